#pragma once

// Backup and restore of the archive with the engine's own tool, gbak.
//
// A backup writes a dated file into the program's BAK folder while the
// program keeps its connection (the engine runs in SuperClassic, so gbak can
// attach beside it). A restore never writes over the live archive: gbak
// makes a new file beside it, and only a complete file that opens and holds
// the program's tables takes the archive's place, the old archive being kept
// in BAK. Whatever fails before that leaves the archive exactly as it was.
// The tool itself is run by workspace/BackupTool.h.
//
// Thread: the user-interface thread; the caller keeps the menus and the
// navigation bar from starting anything else while gbak runs.

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

namespace app {

class TfrmMaster;

// The file dialog of the restore: the chosen file, or an empty text when
// cancelled. Tests put their own answer in its place; returns the previous.
using BackupFileChooser = std::function<QString(QWidget* parent, const QString& title,
                                                const QString& folder, const QString& filter)>;
BackupFileChooser setBackupFileChooser(BackupFileChooser chooser);

// The two jobs of the main window's CopiaRipristino, with their questions
// and messages (not the final success or failure message, which is the
// menu's). True on success.
// The backup gives the file it wrote in `written`, for the message.
bool creaCopiaDiSicurezza(TfrmMaster& master, QString* written = nullptr);
bool ripristinaCopiaDiSicurezza(TfrmMaster& master);

// The file a restore is made into before it takes the archive's place.
QString restoringFile();
// Removes that file when a restore cut off (the program killed) left it;
// called as the program starts. A restore that another copy of the program
// were running meanwhile fails safely: this copy opens the archive, and a
// restore never replaces an archive someone has open.
void removeLeftoverRestore();
// Where a restore keeps the archive it replaced, for `when`.
QString replacedArchiveFile(const QDateTime& when);

} // namespace app

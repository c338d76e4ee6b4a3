#pragma once

// Backup and restore of the archive with the engine's own tool, gbak.
//
// A backup writes a dated file into the program's BAK folder while the
// program keeps its connection (the engine runs in SuperClassic, so gbak can
// attach beside it). A restore never writes over the live archive: gbak
// makes a new file beside it, and only a complete file that opens and holds
// the program's tables takes the archive's place, the old archive being kept
// in BAK. Whatever fails before that leaves the archive exactly as it was.
//
// The administrator's password reaches gbak through its environment
// (ISC_USER, ISC_PASSWORD), never through its arguments, so no process list
// shows it. gbak runs with the program's FIREBIRD folder, hence the same
// engine settings as the program.
//
// Thread: the user-interface thread. While gbak runs, events are processed
// (the window repaints and answers) and the cursor is the busy one; the
// caller keeps the menus and the navigation bar from starting anything else.

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QWidget;

namespace app {

class TfrmMaster;

// The program's BAK folder.
QString backupFolder();
// "Bk<yyyymmdd>_NN.GBK" in `folder`; the counter has at least two digits.
QString backupFileName(const QString& folder, const QDate& day, int counter);
// The backup file name of `day` with the lowest counter not yet taken.
QString nextBackupFile(const QString& folder, const QDate& day);

// The tool: the file named by [CONNESSIONE] GBAK in Opzioni.INI (a folder
// there means its "gbak"), else gbak on PATH; empty when there is neither.
QString findBackupTool();

// The tool's arguments, each file one argument whatever characters it holds.
QStringList backupArguments(const QString& database, const QString& backupFile);
// "-r" creates the target and refuses to write over an existing file.
QStringList restoreArguments(const QString& backupFile, const QString& target);
// The program's environment (FIREBIRD included) with the credentials added.
QProcessEnvironment toolEnvironment(const QString& password);

// Runs the tool and waits for it while the window stays responsive; true
// when it started and ended with exit code 0. Its output is not shown.
bool runBackupTool(const QString& tool, const QStringList& arguments,
                   const QProcessEnvironment& environment);

// Called with the tool's process as soon as it has started (tests look at
// it, or end it half-way). Returns the observer that was in place.
using BackupToolObserver = std::function<void(QProcess&)>;
BackupToolObserver setBackupToolObserver(BackupToolObserver observer);

// The file dialog of the restore: the chosen file, or an empty text when
// cancelled. Tests put their own answer in its place; returns the previous.
using BackupFileChooser = std::function<QString(QWidget* parent, const QString& title,
                                                const QString& folder, const QString& filter)>;
BackupFileChooser setBackupFileChooser(BackupFileChooser chooser);

// Writes a copy of the archive into BAK with gbak, without asking anything:
// the file written, or an empty file and the reason, in Italian.
struct BackupCopy {
    QString file;
    QString error;
};
BackupCopy copiaArchivio();

// The two jobs of the main window's CopiaRipristino, with their questions
// and messages (not the final success or failure message, which is the
// menu's). True on success.
// The backup gives the file it wrote in `written`, for the message.
bool creaCopiaDiSicurezza(TfrmMaster& master, QString* written = nullptr);
bool ripristinaCopiaDiSicurezza(TfrmMaster& master);

// The file a restore is made into before it takes the archive's place.
QString restoringFile();
// Where a restore keeps the archive it replaced, for `when`.
QString replacedArchiveFile(const QDateTime& when);

} // namespace app

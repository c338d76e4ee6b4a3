#pragma once

// The program's file dialogs: Qt's own dialog (the same on every desktop, in
// Italian, its dates written dd/mm/yyyy and its sizes with the decimal comma
// like every other date and number of the program, not in the machine's
// language), and for saving, the file type chosen in the dialog decides what
// is written.
//
// Thread: the user-interface thread.

#include <QList>
#include <QString>

class QFileDialog;
class QWidget;

namespace controls {

// A kind of file a dialog offers: its name in the list of types and its
// extension, without the point ("PDF", "pdf" is shown as "PDF (*.pdf)").
struct FileType {
    QString name;
    QString extension;
    QString filter() const; // "PDF (*.pdf)"
};

// The name the file gets once its type is known. A name that already ends
// in the extension of one of the types (in any case) keeps it: the user
// typed the type on purpose. Any other name gets the extension of the type
// chosen in the list, even one with a point of its own ("Bilancio
// 13.12.2026" becomes "Bilancio 13.12.2026.pdf").
QString withTypeExtension(const QString& path, const QList<FileType>& types, int chosen);

// Asks where to write a file of one of the types, starting in `folder` with
// the first type chosen; the path with its extension (see above), or an
// empty text when the user gave up. A name that only its new extension
// makes the name of an existing file is confirmed before being taken.
QString askFileToSave(QWidget* parent, const QString& title, const QString& folder,
                      const QList<FileType>& types);

// Asks for an existing file matching the filter ("Stampe (*.QRP)"); empty
// when the user gave up.
QString askFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter);

// Makes a dialog Qt's own and writes its dates as the program does; for a
// dialog set up elsewhere.
void useProgramDialog(QFileDialog& dialog);

// Where the files a user takes away start: the user's documents folder
// (its home when there is none).
QString documentsFolder();

} // namespace controls

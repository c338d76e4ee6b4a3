#pragma once

// The first start: with no archive where the program looks (DataFolder.h)
// and no server named in Opzioni.INI, the user is offered, before the main
// window opens, to create an empty archive, to open the demo archive, or to
// choose an existing archive file.
//
// A new archive is made by the program through the engine, from the schema
// it carries, at today's schema version, with the first company and working
// year the user gives (stored in Opzioni.INI too, so the main window opens on
// them). An existing archive is copied into the data folder, or used where it
// is when it is an "Archivio.GDB" in a folder the user may write (that folder
// then holds the program's files, as a copy on a USB stick does). Whatever
// fails leaves no file behind and is said in Italian; the user may then try
// another way or give up, and the main window opens without an archive.
//
// The three questions go through hooks, so that tests give the answers.
//
// Thread: the user-interface thread.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace app {

enum class FirstStartChoice { Create, Demo, Existing, Cancel };

struct FirstCompany {
    QString name; // the company's name, as typed
    int year = 0; // the working year
};

struct FirstStartHooks {
    // Which way, given the folder where the archive will be.
    std::function<FirstStartChoice(const QString& folder)> choose;
    // The existing archive file; empty when the user gives up.
    std::function<QString()> archiveFile;
    // The first company and year; nothing when the user gives up.
    std::function<std::optional<FirstCompany>()> company;
};

// Takes the place of the real dialogs (a missing member keeps its real
// dialog). Returns the hooks that were in place.
FirstStartHooks setFirstStartHooks(FirstStartHooks hooks);

// Whether the program looks for its archive on this machine and finds none.
bool firstStartNeeded();

// Offers the first start when it is needed. True when the user has just
// made or chosen an archive (false when it was not needed, or given up).
bool offerFirstStart(QWidget* parent = nullptr);

// The steps behind the choices, each leaving nothing behind when it fails.
// Each returns the reason in Italian, or an empty text on success.
//
// A new archive "Archivio.GDB" in `folder` (made when missing), with the
// sample data when `withDemo`, and the first company and year when given
// (stored in the folder's Opzioni.INI too).
QString createArchiveIn(const QString& folder, bool withDemo,
                        const std::optional<FirstCompany>& company = std::nullopt);
// Takes the archive `file` as the program's: used where it is when it is an
// "Archivio.GDB" in a writable folder, else copied into `folder`. Sets
// `usedFolder` to the folder that holds it then.
QString adoptArchive(const QString& file, const QString& folder, QString* usedFolder);
// Adds the first company and year to the archive in `folder` and stores them
// in its Opzioni.INI.
QString addFirstCompany(const QString& folder, const FirstCompany& company);
// Whether the archive in `folder` has no company yet.
bool archiveHasNoCompany(const QString& folder);

} // namespace app

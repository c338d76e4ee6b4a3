#pragma once

// Where the program keeps the files it reads and writes: the archive
// Archivio.GDB, Opzioni.INI, the BAK folder of backups, the grid layouts, and
// the engine's settings and lock files.
//
// The program's own folder (the executable's) when it is writable and holds
// an archive: a checkout, ./run.sh, a copy on a USB stick. Everything stays
// there, the engine included, as it always did.
//
// Otherwise the user's data folder, ~/.local/share/Quarzola (Qt's generic
// data location and "Quarzola"): an installed program's folder belongs to the
// system and is shared by every user. An archive chosen at the first start
// may be used where it is, in a writable folder of its own: that folder then
// takes the place of the user's data folder, and the user's data folder
// records it in its Opzioni.INI (section "ARCHIVIO", key "CARTELLA").
//
// The embedded engine of an installed program reads its settings from, and
// keeps its lock files in, the subfolder "firebird" of the user's data folder:
// the system's lock folder belongs to the Firebird server's account, where an
// ordinary user may not write, and a lock folder shared between users would
// belong to the first who made it.
//
// Every file name goes through workspace::programFile() (Settings.h), which asks
// dataFolder() unless a test has pointed it elsewhere.

#include <QString>

namespace workspace {

// ~/.local/share/Quarzola, as Qt's standard locations give it; empty when
// there is no home folder.
QString userDataFolder();

// The decision, from what the disk holds now: `programFolder` when it is
// writable and holds Archivio.GDB; else the folder recorded in
// `userFolder`'s Opzioni.INI when it holds Archivio.GDB; else `userFolder`.
QString decideDataFolder(const QString& programFolder, const QString& userFolder);

// The folder of the program's files: decided at the first call from the
// executable's folder and the user's data folder, then kept for the run.
QString dataFolder();

// Points the folder of the program's files at `folder` for the rest of the
// run (tests); an empty text has it decided again at the next call.
void setDataFolder(const QString& folder);

// Makes `folder` the folder of the program's files from now on and records
// the choice in the user's data folder (the user's data folder itself clears
// the record). False, and nothing changed, when the record cannot be written.
bool useDataFolder(const QString& folder);

// The folder that holds the engine's settings when the program's files are
// not in the program's folder: "firebird" in the user's data folder.
QString engineFolder();

// Points the embedded engine at its settings and its lock folder, before
// anything touches the client library (set later, both are silently ignored),
// and decides dataFolder(). With the program's files in the program's folder,
// FIREBIRD names that folder as before and the lock folder stays the system's.
// Otherwise FIREBIRD names engineFolder(), given a copy of the program's
// firebird.conf when it has none (so that a user may change theirs), and
// FIREBIRD_LOCK its subfolder "lock"; when that folder cannot be made the
// engine falls back to the program's folder. A FIREBIRD set from outside is
// left alone, and so is everything else then. Child processes (gbak) inherit
// both. Needs no QCoreApplication.
void prepareEngine();

} // namespace workspace

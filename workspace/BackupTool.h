#pragma once

// The engine's backup tool, gbak, as the program runs it: where its copies
// go, how they are named, its arguments and environment, and a copy of the
// archive made without asking anything (the menu's backup and the archive
// upgrade both make theirs so).
//
// The administrator's password reaches gbak through its environment
// (ISC_USER, ISC_PASSWORD), never through its arguments, so no process list
// shows it. gbak runs with the program's FIREBIRD folder, hence the same
// engine settings as the program.
//
// Thread: the user-interface thread. While gbak runs, events are processed
// (the window repaints and answers) and the cursor is the busy one.

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace workspace {

// The program's BAK folder.
QString backupFolder();
// "Bk<yyyymmdd>_NN.GBK" in `folder`; the counter has at least two digits.
QString backupFileName(const QString& folder, const QDate& day, int counter);
// The backup file name of `day` with the lowest counter not yet taken.
QString nextBackupFile(const QString& folder, const QDate& day);

// The tool: the file named by [CONNESSIONE] GBAK in Opzioni.INI (a folder
// there means its "gbak"), else gbak on PATH; empty when there is neither.
QString findBackupTool();
// Said when there is no tool.
QString noBackupToolText();

// The tool's arguments, each file one argument whatever characters it holds.
QStringList backupArguments(const QString& database, const QString& backupFile);
// "-r" creates the target and refuses to write over an existing file.
QStringList restoreArguments(const QString& backupFile, const QString& target);
// The program's environment (FIREBIRD included) with the credentials added.
QProcessEnvironment toolEnvironment(const QString& password);

// Runs the tool and waits for it while the window stays responsive; true
// when it started and ended with exit code 0. Its output is not shown. The
// tool ends with the program, however the program ends, and the files it
// makes are readable by their owner alone.
bool runBackupTool(const QString& tool, const QStringList& arguments,
                   const QProcessEnvironment& environment);

// Called with the tool's process as soon as it has started (tests look at
// it, or end it half-way). Returns the observer that was in place.
using BackupToolObserver = std::function<void(QProcess&)>;
BackupToolObserver setBackupToolObserver(BackupToolObserver observer);

// Writes a copy of the archive into BAK with gbak, without asking anything:
// the file written, or an empty file and the reason, in Italian.
struct BackupCopy {
    QString file;
    QString error;
};
BackupCopy copiaArchivio();

} // namespace workspace

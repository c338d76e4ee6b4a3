#include "BackupTool.h"
#include "data/WaitCursor.h"

#include "ArchiveSession.h"
#include "Settings.h"

#include "db/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workspace {

namespace {

const QString kNoTool = QStringLiteral("Impossibile trovare la cartella di Interbase");

BackupToolObserver& toolObserver() {
    static BackupToolObserver observer;
    return observer;
}

} // namespace

QString noBackupToolText() {
    return kNoTool;
}

QString backupFolder() {
    return programFile(QStringLiteral("BAK"));
}

QString backupFileName(const QString& folder, const QDate& day, int counter) {
    return QDir(folder).filePath(QStringLiteral("Bk%1_%2.GBK")
                                     .arg(day.toString(QStringLiteral("yyyyMMdd")))
                                     .arg(counter, 2, 10, QLatin1Char('0')));
}

QString nextBackupFile(const QString& folder, const QDate& day) {
    int counter = 1;
    while (QFileInfo::exists(backupFileName(folder, day, counter)))
        ++counter;
    return backupFileName(folder, day, counter);
}

QString findBackupTool() {
    const IniFile ini(programFile(QStringLiteral("Opzioni.INI")));
    const QString named = ini.readString(QStringLiteral("CONNESSIONE"), QStringLiteral("GBAK"));
    if (!named.isEmpty()) {
        QFileInfo tool(named);
        if (tool.isDir())
            tool.setFile(QDir(named).filePath(QStringLiteral("gbak")));
        if (tool.isFile() && tool.isExecutable())
            return tool.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QStringList backupArguments(const QString& database, const QString& backupFile) {
    return {QStringLiteral("-b"), QStringLiteral("-gar"), QStringLiteral("-tra"), database,
            backupFile};
}

QStringList restoreArguments(const QString& backupFile, const QString& target) {
    return {QStringLiteral("-r"),
            QStringLiteral("-page"),
            QStringLiteral("8192"),
            QStringLiteral("-kill"),
            QStringLiteral("-use_all"),
            backupFile,
            target};
}

QProcessEnvironment toolEnvironment(const QString& password) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    return env;
}

BackupToolObserver setBackupToolObserver(BackupToolObserver observer) {
    return std::exchange(toolObserver(), std::move(observer));
}

bool runBackupTool(const QString& tool, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess process;
    // The tool never outlives the program, killed or not: a restore would
    // go on writing a file nobody takes, a backup a copy nobody knows of.
    // What it writes is private from its first byte.
    const pid_t program = getpid();
    process.setChildProcessModifier([program] {
        ::umask(S_IRWXG | S_IRWXO);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Ended already, between the fork and the line above.
        if (::getppid() != program)
            ::_exit(127);
    });
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    bool ended = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            ended = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::started, &loop, [&] {
        if (toolObserver())
            toolObserver()(process);
    });

    data::WaitCursor busy(Qt::BusyCursor);
    process.start();
    if (!ended)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        // The loop was ended from outside (the program is quitting): the
        // tool goes too, and the job has not been done.
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.error() != QProcess::FailedToStart &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

BackupCopy copiaArchivio() {
    BackupCopy copy;
    const QString tool = findBackupTool();
    if (tool.isEmpty()) {
        copy.error = kNoTool;
        return copy;
    }
    const QString folder = backupFolder();
    if (!QDir().mkpath(folder)) {
        copy.error = QStringLiteral("Impossibile creare la cartella %1").arg(folder);
        return copy;
    }
    const QString file = nextBackupFile(folder, QDate::currentDate());
    // The archive as the connection reaches it: this machine's file, or the
    // server's when one is named.
    const db::ConnectParams archive = ArchiveSession::ConnBeforeConnect();
    // A copy holds everything the archive holds: its owner alone reads it
    // (the tool writes it so from the start).
    if (runBackupTool(tool, backupArguments(archive.database, file),
                      toolEnvironment(archive.password))) {
        copy.file = file;
        return copy;
    }
    // A file cut short must never be offered for a restore.
    QFile::remove(file);
    copy.error = QStringLiteral("lo strumento %1 non è riuscito a scrivere la copia %2")
                     .arg(QFileInfo(tool).fileName(), QDir::toNativeSeparators(file));
    return copy;
}

} // namespace workspace

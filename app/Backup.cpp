#include "Backup.h"

#include "Master.h"
#include "Settings.h"

#include "controls/FileDialogs.h"
#include "controls/MessageBox.h"
#include "db/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace app {

namespace {

const QString kArchive = QStringLiteral("Archivio.GDB");
const QString kNoTool = QStringLiteral("Impossibile trovare la cartella di Interbase");
const QString kAskBackup = QStringLiteral("Effettuo la copia di sicurezza dell'archivio?");
const QString kAskRestore = QStringLiteral("Ripristino la copia di sicurezza dell'archivio?\r"
                                           "ATTENZIONE!!! L'archivio corrente verrà sovrascritto.\r"
                                           "Continuo lo stesso ?");
const QString kDialogTitle = QStringLiteral("Selezionare la copia di sicurezza da ripristinare...");
// Copies brought from elsewhere may carry the extension in lower case.
const QString kDialogFilter = QStringLiteral("Copie sicurezza (*.GBK *.gbk)");

// The tables a restored file must hold to be taken for the program's archive.
const char* const kTables[] = {"AZIENDE",     "ANNI",      "CLIENTI", "FORNITORI",
                               "DESCRIZIONI", "POSIZIONI", "PARTITE", "PARTITE_FIGLI"};

BackupToolObserver& toolObserver() {
    static BackupToolObserver observer;
    return observer;
}

QString chooseWithDialog(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) {
    QFileDialog dialog(parent, title, folder, filter);
    controls::useProgramDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("GBK"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

BackupFileChooser& fileChooser() {
    static BackupFileChooser chooser = &chooseWithDialog;
    return chooser;
}

void error(const QString& text, QWidget* parent) {
    controls::messageBox(text, controls::MessageIcon::Error, controls::MessageButtons::Ok, parent);
}

bool askYes(const QString& text, QWidget* parent) {
    return controls::messageBox(text, controls::MessageIcon::Question,
                                controls::MessageButtons::YesNo,
                                parent) == controls::MessageResult::Yes;
}

db::ConnectParams fileParams(const QString& path, const QString& password) {
    db::ConnectParams p;
    p.database = path;
    p.password = password;
    return p;
}

// The attachments to the archive other than the one asking. A file that
// cannot be opened at all (missing, damaged) has nobody on it that could be
// asked, and is exactly the one a restore must be able to replace: 0.
int otherAttachments(const QString& path, const QString& password) {
    if (!QFile::exists(path))
        return 0;
    try {
        db::Connection c;
        c.open(fileParams(path, password));
        db::Transaction t(c, db::TransactionOptions{false, true});
        const QList<db::Row> rows =
            db::queryAll(t, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                           "AND MON$SYSTEM_FLAG = 0"));
        t.commit();
        return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

// Whether the file opens and holds every table of the program.
bool holdsProgramTables(const QString& path, const QString& password) {
    QStringList names;
    for (const char* t : kTables)
        names << QString::fromLatin1(t);
    try {
        db::Connection c;
        c.open(fileParams(path, password));
        db::Transaction t(c, db::TransactionOptions{false, true});
        int found = 0;
        for (const db::Row& row :
             db::queryAll(t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                            "WHERE RDB$SYSTEM_FLAG = 0")))
            if (names.contains(row.value(0).toString()))
                ++found;
        t.commit();
        return found == names.size();
    } catch (const std::exception&) {
        return false;
    }
}

void refuseAttached(QWidget* parent) {
    controls::messageBox(
        QStringLiteral("Impossibile ripristinare la copia di sicurezza: l'archivio è aperto da "
                       "un altro programma (un'altra copia di Quarzola o uno strumento del "
                       "database).\rChiudere gli altri programmi che usano l'archivio e "
                       "riprovare. L'archivio non è stato modificato."),
        controls::MessageIcon::Warning, controls::MessageButtons::Ok, parent);
}

// Puts the restored file in the archive's place, keeping the archive it
// replaces. Both are renames within the program's folder, so at every moment
// one complete archive is there or in BAK; a failure undoes what was done.
bool swapIn(const QString& restored, const QString& archive) {
    if (!QFile::exists(archive))
        return QFile::rename(restored, archive);
    if (!QDir().mkpath(backupFolder()))
        return false;
    const QFileDevice::Permissions permissions = QFile::permissions(archive);
    const QString first = replacedArchiveFile(QDateTime::currentDateTime());
    QString aside = first;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = first.chopped(4) + QStringLiteral("-%1.GDB").arg(n);
    if (!QFile::rename(archive, aside))
        return false;
    if (!QFile::rename(restored, archive)) {
        QFile::rename(aside, archive);
        return false;
    }
    QFile::setPermissions(archive, permissions);
    return true;
}

// The busy cursor for as long as it lives.
class BusyCursor {
public:
    BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            m_set = false;
    }
    ~BusyCursor() {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = true;
};

} // namespace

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

QString restoringFile() {
    return programFile(QStringLiteral("Archivio-ripristino-in-corso.GDB"));
}

QString replacedArchiveFile(const QDateTime& when) {
    return QDir(backupFolder())
        .filePath(QStringLiteral("Archivio-prima-del-ripristino-%1.GDB")
                      .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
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

BackupFileChooser setBackupFileChooser(BackupFileChooser chooser) {
    if (!chooser)
        chooser = &chooseWithDialog;
    return std::exchange(fileChooser(), std::move(chooser));
}

bool runBackupTool(const QString& tool, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
    QProcess process;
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

    BusyCursor busy;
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
    if (runBackupTool(tool, backupArguments(archive.database, file),
                      toolEnvironment(archive.password))) {
        // A copy holds everything the archive holds: no more readers than it.
        if (QFileInfo::exists(archive.database))
            QFile::setPermissions(file, QFile::permissions(archive.database));
        copy.file = file;
        return copy;
    }
    // A file cut short must never be offered for a restore.
    QFile::remove(file);
    copy.error = QStringLiteral("lo strumento %1 non è riuscito a scrivere la copia %2")
                     .arg(QFileInfo(tool).fileName(), QDir::toNativeSeparators(file));
    return copy;
}

bool creaCopiaDiSicurezza(TfrmMaster& master, QString* written) {
    if (!askYes(kAskBackup, &master))
        return false;
    const BackupCopy copy = copiaArchivio();
    if (written)
        *written = copy.file;
    // Without the tool the user is told here; any other failure is the
    // menu's own message.
    if (copy.error == kNoTool)
        error(kNoTool, &master);
    return !copy.file.isEmpty();
}

bool ripristinaCopiaDiSicurezza(TfrmMaster& master) {
    const ConnectionSettings settings = readConnectionSettings();
    if (!settings.server.trimmed().isEmpty()) {
        controls::messageBox(
            QStringLiteral("L'archivio si trova sul server %1: il programma non può sostituirlo "
                           "da questo computer.\rIl ripristino va eseguito sul server stesso, con "
                           "lo strumento gbak del database.")
                .arg(settings.server.trimmed()),
            controls::MessageIcon::Warning, controls::MessageButtons::Ok, &master);
        return false;
    }
    if (!askYes(kAskRestore, &master))
        return false;
    const QString chosen = fileChooser()(&master, kDialogTitle, backupFolder(), kDialogFilter);
    if (chosen.isEmpty())
        return false;

    master.setRestoreBusy(true);
    struct ClearBusy {
        TfrmMaster& m;
        ~ClearBusy() { m.setRestoreBusy(false); }
    } clearBusy{master};

    // Remembered before the lists close, to come back to them afterwards.
    master.Session->rememberWorkingYear();
    master.ChiudiArchivio();

    const QString tool = findBackupTool();
    if (tool.isEmpty()) {
        error(kNoTool, &master);
        return false;
    }
    // The archive is not opened before the new file is whole: a restore
    // that fails leaves it untouched to the last byte.
    const QString archive = ArchiveSession::ConnBeforeConnect().database;
    const QString restored = restoringFile();
    QFile::remove(restored); // left by a run that was cut off
    const bool made =
        runBackupTool(tool, restoreArguments(chosen, restored), toolEnvironment(settings.password));
    if (!made || !holdsProgramTables(restored, settings.password)) {
        QFile::remove(restored);
        return false;
    }
    // Whoever holds the archive open (another copy of the program, isql)
    // would go on writing into the file moved aside.
    if (otherAttachments(archive, settings.password) > 0) {
        QFile::remove(restored);
        refuseAttached(&master);
        return false;
    }
    if (!swapIn(restored, archive)) {
        QFile::remove(restored);
        return false;
    }
    master.ApriArchivio();
    if (master.Conn.isOpen())
        master.Session->positionWorkingYear();
    return true;
}

} // namespace app

#include "Backup.h"

#include "workspace/ArchiveSession.h"
#include "workspace/BackupTool.h"
#include "workspace/Settings.h"

#include "Master.h"
#include "workspace/Settings.h"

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

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

using workspace::ArchiveSession;
using workspace::BackupCopy;
using workspace::backupFolder;
using workspace::ConnectionSettings;
using workspace::copiaArchivio;
using workspace::findBackupTool;
using workspace::programFile;
using workspace::readConnectionSettings;
using workspace::restoreArguments;
using workspace::runBackupTool;
using workspace::toolEnvironment;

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

} // namespace

QString restoringFile() {
    return programFile(QStringLiteral("Archivio-ripristino-in-corso.GDB"));
}

void removeLeftoverRestore() {
    QFile::remove(restoringFile());
}

QString replacedArchiveFile(const QDateTime& when) {
    return QDir(backupFolder())
        .filePath(QStringLiteral("Archivio-prima-del-ripristino-%1.GDB")
                      .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

BackupFileChooser setBackupFileChooser(BackupFileChooser chooser) {
    if (!chooser)
        chooser = &chooseWithDialog;
    return std::exchange(fileChooser(), std::move(chooser));
}

namespace {

// The restore itself, with the connection closed: true when the archive in
// place is now the one restored from `chosen`.
bool restoreClosedArchive(TfrmMaster& master, const QString& chosen, const QString& password) {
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
        runBackupTool(tool, restoreArguments(chosen, restored), toolEnvironment(password));
    if (!made || !holdsProgramTables(restored, password)) {
        QFile::remove(restored);
        return false;
    }
    // Whoever holds the archive open (another copy of the program, isql)
    // would go on writing into the file moved aside.
    if (otherAttachments(archive, password) > 0) {
        QFile::remove(restored);
        refuseAttached(&master);
        return false;
    }
    if (!swapIn(restored, archive)) {
        QFile::remove(restored);
        return false;
    }
    return true;
}

} // namespace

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
    // Remembered before the lists close, to come back to them afterwards.
    master.Session->rememberWorkingYear();
    master.ChiudiArchivio();
    const bool restored = restoreClosedArchive(master, chosen, settings.password);
    master.setRestoreBusy(false);
    // Good or failed, the program goes on at once on the archive now in
    // place, on the company and year it was working on: the status bar and
    // the next window show them, not the first company's first year.
    master.ApriArchivio();
    if (master.Conn.isOpen())
        master.Session->positionWorkingYear();
    return restored;
}

} // namespace app

/*
 * Runs the first-start flow when no server is configured and there is no archive file in the
 * program folder. A dialog offers to cancel, create a new archive with a first company, create a
 * demo archive, or take an existing file. Each job returns an error text, empty on success;
 * offerFirstStart shows any error and offers the choice again. New and copied archives are built
 * under a temporary name and renamed to the archive's name only once complete. The hooks, when
 * set, replace the three dialogs.
 */
#include "FirstStart.h"
#include "data/WaitCursor.h"

#include "FirstStartDialogs.h"
#include "Signals.h"
#include "workspace/DataFolder.h"
#include "workspace/Settings.h"

#include "controls/MessageBox.h"
#include "db/Database.h"
#include "upgrade/NewArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace app {

using workspace::IniFile;
using workspace::programFile;
using workspace::programFolder;
using workspace::readConnectionSettings;
using workspace::useDataFolder;

namespace {

const QString kArchive = QStringLiteral("Archivio.GDB");
const QString kOptions = QStringLiteral("Opzioni.INI");

// Each hook is checked separately: an empty member means the real dialog is used for that
// question.
FirstStartHooks& hooks() {
    static FirstStartHooks h;
    return h;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Only the file path and the stored password are set; the configured server is not used here.
db::ConnectParams embedded(const QString& path) {
    db::ConnectParams p;
    p.database = path;
    p.password = readConnectionSettings().password;
    return p;
}

// Why nothing can be written in `folder` (made when missing); empty when it
// can be. Said before the engine is asked, which would say it in English.
QString folderProblem(const QString& folder) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("non è possibile creare la cartella %1.").arg(shown(folder));
    const QFileInfo info(folder);
    // Checked after mkpath because an existing read-only folder passes mkpath.
    if (!info.isDir() || !info.isWritable())
        return QStringLiteral("non è permesso scrivere nella cartella %1.").arg(shown(folder));
    return QString();
}

// Both inserts share one transaction, and commit is reached only when both succeed.
qint64 insertCompany(db::Connection& conn, const FirstCompany& company) {
    db::Transaction tr(conn);
    // The company's code comes from the generator and is returned so the working year can point to
    // it.
    const qint64 code = tr.generatorNext(QStringLiteral("GEN_AZIENDE"));
    // Upper case, as the companies' window keeps the name.
    db::exec(
        tr, QStringLiteral("INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (:C, :N)"),
        {{QStringLiteral("C"), code}, {QStringLiteral("N"), company.name.trimmed().toUpper()}});
    db::exec(tr, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (:C, :A)"),
             {{QStringLiteral("C"), code}, {QStringLiteral("A"), company.year}});
    tr.commit();
    return code;
}

// The working company and year the main window opens on.
bool storeWorkingYear(const QString& folder, qint64 company, int year) {
    IniFile ini(QDir(folder).filePath(kOptions));
    ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), company);
    ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), year);
    return ini.save();
}

// Why the file at `path` is not an archive the program can use; empty when
// it is one.
QString archiveProblem(const QString& path) {
    try {
        db::Connection conn;
        conn.open(embedded(path));
        db::Transaction tr(conn, db::TransactionOptions{false, true});
        const QList<db::Row> rows = db::queryAll(
            tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                               "('AZIENDE', 'ANNI', 'PARTITE')"));
        tr.commit();
        // Exactly the three named tables must be present; a file with only AZIENDE and ANNI counts
        // 2 and is refused. Only db::Error is turned into a message.
        if (rows.isEmpty() || rows[0].value(0).toInt() != 3)
            return QStringLiteral("Il file non contiene un archivio di Quarzola.");
    } catch (const db::Error& e) {
        return QStringLiteral("Il file non si apre come archivio di Quarzola:\n%1").arg(e.text());
    }
    return QString();
}

FirstStartChoice askChoice(const QString& folder, QWidget* parent) {
    if (hooks().choose)
        return hooks().choose(folder);
    TfrmPrimoAvvio dialog(folder, parent);
    dialog.exec();
    return dialog.choice();
}

QString askArchiveFile(QWidget* parent) {
    if (hooks().archiveFile)
        return hooks().archiveFile();
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Scegli l'archivio"), QDir::homePath(),
        QStringLiteral("Archivi di Quarzola (*.GDB *.gdb *.FDB *.fdb);;Tutti i file (*)"));
}

std::optional<FirstCompany> askCompany(QWidget* parent) {
    if (hooks().company)
        return hooks().company();
    TfrmPrimaAzienda dialog(parent);
    // A rejected dialog gives nullopt, which offerFirstStart treats as going back to the first
    // choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.company();
}

} // namespace

// Returns the hooks it replaced so a test can put them back.
FirstStartHooks setFirstStartHooks(FirstStartHooks h) {
    FirstStartHooks previous = hooks();
    hooks() = std::move(h);
    return previous;
}

// With a server configured the first start is never offered, whatever the local folder holds.
bool firstStartNeeded() {
    return readConnectionSettings().server.trimmed().isEmpty() &&
           !QFileInfo::exists(programFile(kArchive));
}

QString createArchiveIn(const QString& folder, bool withDemo,
                        const std::optional<FirstCompany>& company) {
    const QString problem = folderProblem(folder);
    if (!problem.isEmpty())
        return QStringLiteral("Impossibile creare l'archivio: %1").arg(problem);
    const QString target = QDir(folder).filePath(kArchive);
    // An existing archive is never overwritten.
    if (QFileInfo::exists(target))
        return QStringLiteral("Nella cartella %1 c'è già un archivio.").arg(shown(folder));
    // Made under another name and given its own only when complete: a
    // failure, or the program stopped half way, never leaves a file that
    // looks like an archive.
    const QString making = QDir(folder).filePath(QStringLiteral("Archivio-in-creazione.GDB"));
    // Clears a file left by a run that stopped half way.
    QFile::remove(making);
    data::WaitCursor wait;
    // Stays 0 without a company, and in that case it is never stored.
    qint64 code = 0;
    try {
        db::Connection conn;
        upgrade::createArchive(conn, embedded(making), withDemo);
        if (company)
            code = insertCompany(conn, *company);
    } catch (const db::Error& e) {
        // The partial file is removed so no half-made archive is left behind.
        QFile::remove(making);
        return QStringLiteral("Impossibile creare l'archivio in %1:\n%2")
            .arg(shown(folder), e.text());
    }
    if (!QFile::rename(making, target)) {
        QFile::remove(making);
        return QStringLiteral("Impossibile creare l'archivio %1.").arg(shown(target));
    }
    // When the settings cannot be written, the new archive is removed as well, so firstStartNeeded
    // offers the first start again on the next run.
    if (company && !storeWorkingYear(folder, code, company->year)) {
        QFile::remove(target);
        return QStringLiteral("Impossibile scrivere le impostazioni %1: l'archivio non è stato "
                              "creato.")
            .arg(shown(QDir(folder).filePath(kOptions)));
    }
    return QString();
}

QString adoptArchive(const QString& file, const QString& folder, QString* usedFolder) {
    const QFileInfo chosen(file);
    if (!chosen.isFile())
        return QStringLiteral("Il file %1 non esiste.").arg(shown(file));
    const QString source = chosen.absoluteFilePath();
    const QString sourceFolder = chosen.absolutePath();
    // The file is used where it is only when it already has the archive's name and both the file
    // and its folder are writable. A read-only file on removable media, for example, is copied
    // instead.
    const bool inPlace = chosen.fileName() == kArchive && chosen.isWritable() &&
                         QFileInfo(sourceFolder).isWritable();
    data::WaitCursor wait;
    if (inPlace) {
        const QString problem = archiveProblem(source);
        if (!problem.isEmpty())
            return QStringLiteral("Impossibile usare %1.\n%2").arg(shown(source), problem);
        // The file's own folder becomes the data folder; nothing is copied.
        if (!useDataFolder(sourceFolder))
            return QStringLiteral("Impossibile ricordare la cartella %1 per i prossimi avvii.")
                .arg(shown(sourceFolder));
        if (usedFolder)
            *usedFolder = sourceFolder;
        return QString();
    }

    const QString problem = folderProblem(folder);
    if (!problem.isEmpty())
        return QStringLiteral("Impossibile copiare l'archivio: %1").arg(problem);
    const QString target = QDir(folder).filePath(kArchive);
    if (QFileInfo::exists(target))
        return QStringLiteral("Nella cartella %1 c'è già un archivio.").arg(shown(folder));
    const QString copying = QDir(folder).filePath(QStringLiteral("Archivio-in-copia.GDB"));
    QFile::remove(copying);
    QFile in(source);
    // Any leftover copy was removed first, because QFile::copy does not overwrite.
    if (!in.copy(copying)) {
        QFile::remove(copying);
        return QStringLiteral("Impossibile copiare %1 in %2:\n%3")
            .arg(shown(source), shown(folder), in.errorString());
    }
    // A copy from a read-only medium would stay read-only, and the engine
    // writes to the archive it opens.
    QFile::setPermissions(copying, QFile::ReadOwner | QFile::WriteOwner);
    // Each later step runs only while refused is still empty, so the first failure is the one
    // reported.
    QString refused = archiveProblem(copying);
    if (refused.isEmpty() && !QFile::rename(copying, target))
        refused = QStringLiteral("Impossibile creare il file %1.").arg(shown(target));
    if (refused.isEmpty() && !useDataFolder(folder)) {
        // The renamed archive is removed again when its folder cannot be remembered.
        QFile::remove(target);
        refused = QStringLiteral("Impossibile ricordare la cartella %1 per i prossimi avvii.")
                      .arg(shown(folder));
    }
    if (!refused.isEmpty()) {
        // After a successful rename this file no longer exists; it matters only for a refusal
        // before the rename.
        QFile::remove(copying);
        return QStringLiteral("Impossibile usare %1.\n%2").arg(shown(source), refused);
    }
    if (usedFolder)
        *usedFolder = folder;
    return QString();
}

bool archiveHasNoCompany(const QString& folder) {
    try {
        db::Connection conn;
        conn.open(embedded(QDir(folder).filePath(kArchive)));
        db::Transaction tr(conn, db::TransactionOptions{false, true});
        const QList<db::Row> rows =
            db::queryAll(tr, QStringLiteral("SELECT COUNT(*) FROM AZIENDE"));
        tr.commit();
        // True only for a count of exactly 0; no rows or an open failure give false, and then no
        // company is asked for.
        return !rows.isEmpty() && rows[0].value(0).toInt() == 0;
    } catch (const db::Error&) {
        // Opening it will say what is wrong.
        return false;
    }
}

QString addFirstCompany(const QString& folder, const FirstCompany& company) {
    qint64 code = 0;
    try {
        db::Connection conn;
        conn.open(embedded(QDir(folder).filePath(kArchive)));
        code = insertCompany(conn, company);
    } catch (const db::Error& e) {
        return QStringLiteral("Impossibile registrare l'azienda:\n%1").arg(e.text());
    }
    // Unlike createArchiveIn, a failure here leaves the inserted company in the archive.
    if (!storeWorkingYear(folder, code, company.year))
        return QStringLiteral("Impossibile scrivere le impostazioni %1.")
            .arg(shown(QDir(folder).filePath(kOptions)));
    return QString();
}

bool offerFirstStart(QWidget* parent) {
    if (!firstStartNeeded())
        return false;
    const QString folder = programFolder();
    // Repeats until a job succeeds or the user cancels; a cancelled sub-dialog goes back to the
    // choice without a message.
    for (;;) {
        QString failure;
        switch (askChoice(folder, parent)) {
        case FirstStartChoice::Cancel:
            return false;
        case FirstStartChoice::Create: {
            const std::optional<FirstCompany> company = askCompany(parent);
            if (!company)
                continue;
            failure = createArchiveIn(folder, false, company);
            break;
        }
        case FirstStartChoice::Demo:
            // The demo archive gets no company, so no working year is written.
            failure = createArchiveIn(folder, true);
            break;
        case FirstStartChoice::Existing: {
            const QString file = askArchiveFile(parent);
            if (file.isEmpty())
                continue;
            QString used;
            failure = adoptArchive(file, folder, &used);
            // An archive with no company yet gets its first one, as a new
            // archive does.
            if (failure.isEmpty() && archiveHasNoCompany(used))
                if (const std::optional<FirstCompany> company = askCompany(parent))
                    failure = addFirstCompany(used, *company);
            break;
        }
        }
        // The client library took SIGTERM and SIGINT at its first attach.
        installTerminationHandler();
        if (failure.isEmpty())
            return true;
        // After the message the loop offers the choice again.
        controls::messageBox(failure, controls::MessageIcon::Error, controls::MessageButtons::Ok,
                             parent);
    }
}

} // namespace app

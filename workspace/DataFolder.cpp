/*
 * Decides, once per run, the folder that holds the program's files and prepares the embedded
 * engine's settings to match. decideDataFolder() checks the disk and returns a folder.
 * dataFolder() stores that result in a static, which setDataFolder() and useDataFolder() can
 * overwrite. prepareEngine() calls dataFolder() first and picks the engine's settings folder from
 * its answer, so it must run before anything else asks where the files are.
 */
#include "DataFolder.h"

#include "Settings.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace workspace {

namespace {

const QString kArchive = QStringLiteral("Archivio.GDB");
const QString kOptions = QStringLiteral("Opzioni.INI");
const QString kSection = QStringLiteral("ARCHIVIO");
const QString kFolderKey = QStringLiteral("CARTELLA");

// An empty value means "not decided yet", so an empty decision is never kept and the next
// dataFolder() call decides again.
QString& decided() {
    static QString folder;
    return folder;
}

bool holdsArchive(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kArchive)).isFile();
}

} // namespace

QString userDataFolder() {
    // Not the application's own location: its name is the window's title.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Quarzola"));
}

QString decideDataFolder(const QString& programFolder, const QString& userFolder) {
    const QFileInfo program(programFolder);
    if (program.isDir() && program.isWritable() && holdsArchive(programFolder))
        return QDir::cleanPath(programFolder);
    if (!userFolder.isEmpty()) {
        const IniFile ini(QDir(userFolder).filePath(kOptions));
        const QString recorded = ini.readString(kSection, kFolderKey);
        if (holdsArchive(recorded))
            return QDir::cleanPath(recorded);
    }
    return QDir::cleanPath(userFolder);
}

QString dataFolder() {
    if (decided().isEmpty())
        decided() = decideDataFolder(db::executableFolder(), userDataFolder());
    return decided();
}

void setDataFolder(const QString& folder) {
    decided() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

bool useDataFolder(const QString& folder) {
    const QString user = userDataFolder();
    const QString chosen = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // With no user folder there is nowhere to record the choice; the folder is still used for this
    // run.
    if (!user.isEmpty()) {
        IniFile ini(QDir(user).filePath(kOptions));
        const bool own = chosen == QDir::cleanPath(user);
        // The user's own folder needs no record. An existing record is still rewritten empty, so
        // choosing /home/u/.local/share/Quarzola after /mnt/x clears CARTELLA instead of leaving
        // /mnt/x there.
        if (!own || ini.hasKey(kSection, kFolderKey)) {
            ini.writeString(kSection, kFolderKey, own ? QString() : chosen);
            if (!QDir().mkpath(user) || !ini.save())
                return false;
        }
    }
    setDataFolder(chosen);
    return true;
}

QString engineFolder() {
    const QString user = userDataFolder();
    return user.isEmpty() ? QString() : QDir(user).filePath(QStringLiteral("firebird"));
}

void prepareEngine() {
    if (qEnvironmentVariableIsSet("FIREBIRD")) {
        // Called only to decide and cache the folder; an outside FIREBIRD settles everything else.
        dataFolder();
        return;
    }
    const QString program = db::executableFolder();
    if (dataFolder() == QDir::cleanPath(program)) {
        db::configureEngine(program);
        return;
    }
    const QString engine = engineFolder();
    const QString lock = QDir(engine).filePath(QStringLiteral("lock"));
    const QString ownConf = QDir(engine).filePath(QStringLiteral("firebird.conf"));
    // The lock subfolder is made first, which also creates the engine folder that the
    // firebird.conf copy below needs.
    bool ready = !engine.isEmpty() && QDir().mkpath(lock);
    if (ready && !QFileInfo::exists(ownConf)) {
        ready = QFile::copy(QDir(program).filePath(QStringLiteral("firebird.conf")), ownConf);
        // The copy keeps the installed file's permissions: read-only.
        if (ready)
            QFile::setPermissions(ownConf, QFile::permissions(ownConf) | QFile::WriteOwner);
    }
    // Any failure (no home folder, a folder that cannot be made, a failed copy) falls back to the
    // program's folder and its system lock folder.
    if (!ready) {
        db::configureEngine(program);
        return;
    }
    db::configureEngine(engine);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

} // namespace workspace

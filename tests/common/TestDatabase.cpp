#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

#ifndef QUARZOLA_SOURCE_DIR
#error "QUARZOLA_SOURCE_DIR must be defined"
#endif

namespace testdb {

QString sourceDir() {
    return QStringLiteral(QUARZOLA_SOURCE_DIR);
}
QString schemaPath() {
    return sourceDir() + QStringLiteral("/database/schema.sql");
}
QString demoPath() {
    return sourceDir() + QStringLiteral("/database/demo.sql");
}

void initEngine() {
    // The build folder holds the program's firebird.conf and a link to the
    // engine's international module, so the engine logs no complaint.
    db::configureEngine(QStringLiteral(QUARZOLA_BINARY_DIR));
}

namespace {
void runIsql(const QString& script, const QString& database) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), script,
                QStringLiteral("-u"), QStringLiteral("SYSDBA"), database});
    if (!isql.waitForFinished(120000) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0)
        throw db::Error(QStringLiteral("isql-fb failed on %1: %2")
                            .arg(script, QString::fromUtf8(isql.readAll())));
}

// Loading the schema with isql takes a good part of a second; a test that
// makes many archives copies one made the first time instead. The template is
// closed when copied, so the copy is a consistent database file.
QString templateFile(bool withSchema, bool withDemo) {
    static QTemporaryDir dir;
    static QHash<int, QString> made;
    const int key = (withSchema ? 1 : 0) | (withDemo ? 2 : 0);
    if (made.contains(key))
        return made[key];
    const QString path = dir.filePath(QStringLiteral("template%1.GDB").arg(key));
    db::ConnectParams p;
    p.database = path;
    p.password = QStringLiteral("masterkey");
    {
        db::Connection conn;
        conn.create(p);
    }
    if (withSchema)
        runIsql(schemaPath(), path);
    if (withDemo)
        runIsql(demoPath(), path);
    made.insert(key, path);
    return path;
}
} // namespace

void copyTemplate(const QString& target, bool withSchema, bool withDemo) {
    initEngine();
    if (!QFile::copy(templateFile(withSchema, withDemo), target))
        throw db::Error(QStringLiteral("Cannot copy the template archive to %1").arg(target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

TempDatabase::TempDatabase(bool withSchema, bool withDemo) {
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("Archivio.GDB"));
    copyTemplate(m_path, withSchema, withDemo);
}

TempDatabase::~TempDatabase() = default;

db::ConnectParams TempDatabase::params() const {
    db::ConnectParams p;
    p.database = m_path;
    p.password = QStringLiteral("masterkey");
    return p;
}

void TempDatabase::runScript(const QString& scriptPath) const {
    runIsql(scriptPath, m_path);
}

} // namespace testdb

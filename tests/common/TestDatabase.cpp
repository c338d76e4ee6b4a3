#include "TestDatabase.h"

#include <QDir>
#include <QProcess>

#ifndef QUARZOLA_SOURCE_DIR
#error "QUARZOLA_SOURCE_DIR must be defined"
#endif

namespace testdb {

QString sourceDir() { return QStringLiteral(QUARZOLA_SOURCE_DIR); }
QString schemaPath() { return sourceDir() + QStringLiteral("/database/schema.sql"); }
QString demoPath() { return sourceDir() + QStringLiteral("/database/demo.sql"); }

void initEngine() { db::configureEngine(sourceDir() + QStringLiteral("/database")); }

TempDatabase::TempDatabase(bool withSchema, bool withDemo) {
    initEngine();
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("Archivio.GDB"));
    {
        db::Connection conn;
        conn.create(params());
    }
    if (withSchema)
        runScript(schemaPath());
    if (withDemo)
        runScript(demoPath());
}

TempDatabase::~TempDatabase() = default;

db::ConnectParams TempDatabase::params() const {
    db::ConnectParams p;
    p.database = m_path;
    p.password = QStringLiteral("masterkey");
    return p;
}

void TempDatabase::runScript(const QString& scriptPath) const {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptPath,
                QStringLiteral("-u"), QStringLiteral("SYSDBA"), m_path});
    if (!isql.waitForFinished(120000) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0)
        throw db::Error(QStringLiteral("isql-fb failed on %1: %2")
                            .arg(scriptPath, QString::fromUtf8(isql.readAll())));
}

} // namespace testdb

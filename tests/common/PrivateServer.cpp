#include "PrivateServer.h"

#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testdb {

namespace {

const char* const kServerBinary = "/usr/sbin/firebird";

// The port the system gives to a socket bound to port 0: free now, and
// almost surely still free when the server binds it a moment later.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw db::Error(QStringLiteral("No socket for a free port"));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);
    if (!ok)
        throw db::Error(QStringLiteral("No free port on 127.0.0.1"));
    return ntohs(addr.sin_port);
}

bool portAnswers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The server and the tools run on its behalf read the private folder's
// configuration and keep their locks there, apart from any other engine on
// the machine.
QProcessEnvironment serverEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw db::Error(QStringLiteral("Cannot write %1").arg(path));
}

QString quoted(QString text) {
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

PrivateServer::PrivateServer(const QString& password) : m_password(password) {
    if (!m_dir.isValid())
        throw db::Error(QStringLiteral("No temporary folder for the server"));
    const QString dir = m_dir.path();
    QDir().mkpath(dir + QStringLiteral("/lock"));
    // The engine looks for its international module under this folder.
    const QString intl = QFile::symLinkTarget(QStringLiteral(QUARZOLA_BINARY_DIR "/intl"));
    if (!intl.isEmpty())
        QFile::link(intl, dir + QStringLiteral("/intl"));
    m_port = freePort();
    const QString security = dir + QStringLiteral("/security3.fdb");
    writeFile(dir + QStringLiteral("/firebird.conf"),
              QStringLiteral("ServerMode = Super\n"
                             "RemoteServicePort = %1\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "SecurityDatabase = %2\n"
                             "TempDirectories = %3\n")
                  .arg(m_port)
                  .arg(security, dir)
                  .toUtf8());

    // The administrator is made through an embedded connection to the new
    // security database, by a tool that reads the private configuration: this
    // process already has its engine set up and would look elsewhere.
    const QString script = dir + QStringLiteral("/security.sql");
    writeFile(script, QStringLiteral("CREATE DATABASE %1;\n"
                                     "CREATE OR ALTER USER SYSDBA PASSWORD %2 USING PLUGIN Srp;\n"
                                     "COMMIT;\n")
                          .arg(quoted(security), quoted(password))
                          .toUtf8());
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment(dir));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                QStringLiteral("SYSDBA"), QStringLiteral("-i"), script});
    const bool made = isql.waitForFinished(60000) && isql.exitStatus() == QProcess::NormalExit &&
                      isql.exitCode() == 0;
    QFile::remove(script);
    if (!made)
        throw db::Error(QStringLiteral("Cannot make the security database: %1")
                            .arg(QString::fromUtf8(isql.readAll())));

    m_process.setProcessEnvironment(serverEnvironment(dir));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QString::fromLatin1(kServerBinary), {});
    if (!m_process.waitForStarted(10000))
        throw db::Error(QStringLiteral("Cannot start %1: %2")
                            .arg(QLatin1String(kServerBinary), m_process.errorString()));
    QElapsedTimer waited;
    waited.start();
    while (!portAnswers(m_port)) {
        if (m_process.state() != QProcess::Running || waited.elapsed() > 30000) {
            const QString output = QString::fromUtf8(m_process.readAll());
            m_process.kill();
            m_process.waitForFinished(5000);
            throw db::Error(QStringLiteral("The private server did not answer on port %1: %2")
                                .arg(m_port)
                                .arg(output));
        }
        QThread::msleep(50);
    }
}

PrivateServer::~PrivateServer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The server shuts down on SIGINT (SIGTERM left it running). About one
    // time in three it then hangs on the way out, its threads all waiting;
    // its folder is thrown away next, so killing it then loses nothing.
    ::kill(pid_t(m_process.processId()), SIGINT);
    const bool stopped = m_process.waitForFinished(1000);
    if (!stopped) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString PrivateServer::url(const QString& path) const {
    return QStringLiteral("localhost/%1:%2").arg(m_port).arg(path);
}

db::ConnectParams PrivateServer::params(const QString& path) const {
    db::ConnectParams p;
    p.database = url(path);
    p.user = QStringLiteral("SYSDBA");
    p.password = m_password;
    return p;
}

QString PrivateServer::newDatabase(const QString& name, bool withSchema) const {
    const QString path = QDir(m_dir.path()).filePath(name);
    copyTemplate(path, withSchema);
    return path;
}

} // namespace testdb

#pragma once

// A Firebird server of the test's own: /usr/sbin/firebird started on a free
// port of 127.0.0.1 with its own configuration, security database and lock
// folder in a temporary folder, so that it neither needs nor touches the
// machine's service. Stopped, and its folder removed, with the object.

#include "db/Database.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testdb {

class PrivateServer {
public:
    // Makes the security database with SYSDBA and the given password, starts
    // the server and waits until its port answers. Throws db::Error with the
    // server's own output when it cannot start.
    explicit PrivateServer(const QString& password);
    ~PrivateServer(); // stops the server, and kills it if it lingers
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    int port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    const QString& password() const { return m_password; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // "localhost/PORT:path", as a client names a file on this server.
    QString url(const QString& path) const;
    // SYSDBA with the server's password, on the file through the server.
    db::ConnectParams params(const QString& path) const;

    // A new archive file in the server's folder, made (with the schema when
    // asked) without this process ever attaching it, so that from now on only
    // the server holds it. Returns its path on the server.
    QString newDatabase(const QString& name, bool withSchema = true) const;

private:
    QTemporaryDir m_dir;
    QString m_password;
    int m_port = 0;
    QProcess m_process;
};

} // namespace testdb

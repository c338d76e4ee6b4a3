// The program reaching its archive through a server named in Opzioni.INI:
// the archive sits on the private server at the program folder's path, and
// [CONNESSIONE] names the server with its port and the password.

#include "PrivateServer.h"
#include "TestDatabase.h"
#include "app/Master.h"
#include "workspace/Settings.h"
#include "controls/MessageBox.h"
#include "registries/Registries.h"
#include "registries/RegistryWindow.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {
const QString kPassword = QStringLiteral("Olio;Nuovo 2026");
const QString kNoArchive = QStringLiteral("Impossibile connettersi all'archivio del programma!!!");
} // namespace

class TestServerSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::PrivateServer> m_server;

    void writeOptions(const QString& server, const QString& password) {
        QFile f(workspace::programFile(QStringLiteral("Opzioni.INI")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[CONNESSIONE]\r\nSERVER=%1\r\nPASSWORD=%2\r\n")
                    .arg(server, password)
                    .toUtf8());
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        registries::registerWindows();
        m_server = std::make_unique<testdb::PrivateServer>(kPassword);
        // The server and the program share this machine, so the program's
        // folder is also the archive's path on the server.
        workspace::setProgramFolder(m_server->folder());
        m_server->newDatabase(QStringLiteral("Archivio.GDB"));
    }

    void cleanupTestCase() { m_server.reset(); }

    void opensTheArchiveOnTheNamedServer() {
        writeOptions(QStringLiteral("localhost/%1").arg(m_server->port()), kPassword);
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.ApriArchivio();
        QVERIFY2(m.Conn.isOpen(), qPrintable(spy.texts().join('\n')));
        QCOMPARE(m.Conn.params().database,
                 QStringLiteral("localhost/%1:%2")
                     .arg(m_server->port())
                     .arg(workspace::programFile(QStringLiteral("Archivio.GDB"))));
        db::Transaction tr(m.Conn, db::TransactionOptions{false, true});
        const auto rows = db::queryAll(tr, "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        QCOMPARE(rows.value(0).value(0).toString().trimmed(), QStringLiteral("TCPv4"));
        QVERIFY(!db::queryAll(tr, "SELECT COUNT(*) FROM PARTITE").isEmpty());
    }

    void aRegistryWindowSavesOverTheServer() {
        writeOptions(QStringLiteral("localhost/%1").arg(m_server->port()), kPassword);
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY2(m.Conn.isOpen(), qPrintable(spy.texts().join('\n')));
        m.openChild(QStringLiteral("Descrizioni"));
        auto* w = m.findChild<registries::RegistryWindow*>();
        QVERIFY(w);
        data::Dataset* ds = w->mainDataset();
        QVERIFY(ds->isOpen());
        QVERIFY(ds->setValues({{QStringLiteral("DESCRIZIONE"), QStringLiteral("olio nuovo")}}));
        QVERIFY2(ds->post(), qPrintable(spy.texts().join('\n')));
        // Saved and committed at once, through the server.
        db::Connection check;
        check.open(m_server->params(m_server->folder() + QStringLiteral("/Archivio.GDB")));
        db::Transaction tr(check, db::TransactionOptions{false, true});
        QCOMPARE(
            db::queryAll(tr, "SELECT COUNT(*) FROM DESCRIZIONI WHERE DESCRIZIONE = 'OLIO NUOVO'")
                .value(0)
                .value(0)
                .toLongLong(),
            1);
        tr.commit();
        QVERIFY(spy.texts().isEmpty());
    }

    void wrongPasswordIsReportedWithoutShowingIt() {
        writeOptions(QStringLiteral("localhost/%1").arg(m_server->port()),
                     QStringLiteral("Sbagliata 1"));
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.ApriArchivio();
        QVERIFY(!m.Conn.isOpen());
        // The server's reason is told, the password never.
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY(spy.texts().first().startsWith(kNoArchive));
        QVERIFY(!spy.texts().join(' ').contains(QStringLiteral("Sbagliata")));
    }
};

QTEST_MAIN(TestServerSettings)
#include "tst_server_settings.moc"

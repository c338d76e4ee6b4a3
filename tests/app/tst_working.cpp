// The working company and year on the demo archive: where the main window
// starts, what the status bar says, and what is written to Opzioni.INI.

#include "TestDatabase.h"

#include "workspace/ArchiveErrors.h"
#include "app/Master.h"
#include "app/SelezioneAziendaAnno.h"
#include "workspace/Settings.h"
#include "app/Startup.h"
#include "controls/DbGrid.h"
#include "controls/MessageBox.h"
#include "data/Dataset.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The demo archive: company 1 "AZIENDA AGRICOLA COLLE DEGLI ULIVI S.S." with
// the years 2025 and 2026; company 2 "CANTINA VALLE DEL SOLE S.R.L." with none.
const QString kColle = QStringLiteral("AZIENDA AGRICOLA COLLE DEGLI ULIVI S.S.");
// Both names appear in the status bar after "Azienda:". By name kColle sorts first, which is why a
// first run lands on company 1.
const QString kValle = QStringLiteral("CANTINA VALLE DEL SOLE S.R.L.");

// A failing QVERIFY only returns from this helper, so the file stays unwritten and the caller's
// later checks fail instead.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The transactions that attachments other than the asking one hold open on
// the archive.
int transactionsHeldByOthers(const testdb::TempDatabase& archive) {
    // The count needs an attachment of its own, and CURRENT_CONNECTION leaves out that
    // attachment's own transaction. Only transactions held by the program, or by anyone else, are
    // counted.
    db::Connection c;
    c.open(archive.params());
    db::Transaction t(c, db::TransactionOptions{false, true});
    return db::queryAll(t, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS "
                                          "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
        .first()
        .value(0)
        .toInt();
}

// A Firebird server of the test's own, on a free port of this machine, with
// its own configuration and security database; stopped when destroyed.
class PrivateServer {
public:
    // The password set for SYSDBA in the private security database, which the server test also
    // writes into Opzioni.INI.
    static constexpr const char* kPassword = "segreta12";

    // Every early return leaves m_ready false, which callers see through isReady(); nothing here
    // throws.
    PrivateServer() {
        if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
            return;
        m_port = freePort();
        const QString folder = m_dir.path();
        QFile conf(m_dir.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        // The server listens only on loopback at the chosen port and keeps its users in a security
        // database inside the temporary folder.
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2/security3.fdb\n")
                       .arg(m_port)
                       .arg(folder)
                       .toUtf8());
        conf.close();
        app::linkEngineModules(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // FIREBIRD points the tool and the server at this folder, so they read the firebird.conf
        // written above and find the intl link made there.
        env.insert(QStringLiteral("FIREBIRD"), folder);

        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        // isql-fb reads the script from its standard input, and closing the write channel ends
        // that input so it exits.
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA")});
        // The security database must exist with the SYSDBA password before the server starts, or
        // no login could succeed.
        isql.write(QStringLiteral("CREATE DATABASE '%1/security3.fdb';\n"
                                  "CREATE OR ALTER USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                                  "COMMIT;\n")
                       .arg(folder, QLatin1String(kPassword))
                       .toUtf8());
        isql.closeWriteChannel();
        // Waits at most 60 seconds. A timeout or a non-zero exit prints isql-fb's merged output
        // and leaves the server unstarted.
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
            qWarning("isql-fb: %s", isql.readAll().constData());
            return;
        }
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QStringLiteral("/usr/sbin/firebird"), QStringList());
        if (!m_server.waitForStarted())
            return;
        // Ready once it accepts connections.
        for (int i = 0; i < 200 && !m_ready; ++i) {
            m_ready = accepts(m_port);
            if (!m_ready)
                QTest::qWait(50);
        }
    }
    // terminate() asks the server to stop; if it has not ended within 10 seconds it is killed.
    ~PrivateServer() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }

    bool isReady() const { return m_ready; }
    int port() const { return m_port; }

private:
    // Binding to port 0 on loopback lets the kernel pick an unused port, read back with
    // getsockname. The socket is then closed so the server can bind the port. Returns 0 if bind or
    // getsockname fails.
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }
    // True only if a TCP connection to the port on loopback is accepted; the connection is dropped
    // at once.
    static bool accepts(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    // Members are destroyed in reverse order, so m_dir outlives m_server and the folder stays
    // while the process object goes.
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    bool m_ready = false;
};

} // namespace

class TestWorking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::initEngine(); }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    // Each row gives the Opzioni.INI content and SQL to run on the demo archive first. It also
    // gives the company and year the status bar must show, and the values written back when the
    // window closes.
    void startAndClose_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("year");
        QTest::addColumn<qint64>("savedCompany");
        QTest::addColumn<qint64>("savedYear");

        QTest::newRow("first run: first company by name, its lowest year")
            << QByteArray() << QStringList() << kColle << "2025" << qint64(1) << qint64(2025);
        QTest::newRow("stored company and year")
            << QByteArray("[GENERALI]\nAZIENDA=1\nANNO=2026\n") << QStringList() << kColle << "2026"
            << qint64(1) << qint64(2026);
        // Code 99 matches no company, so the first company by name and its lowest year are used,
        // as on a first run.
        QTest::newRow("a company that no longer exists")
            << QByteArray("[GENERALI]\nAZIENDA=99\nANNO=2026\n") << QStringList() << kColle
            << "2025" << qint64(1) << qint64(2025);
        // The stored year 2025 belongs only to company 1. Company 2 therefore keeps its place and
        // takes its lowest year, 2030, although 2031 was inserted first.
        QTest::newRow("a year of another company only")
            << QByteArray("[GENERALI]\nAZIENDA=2\nANNO=2025\n")
            << QStringList{"INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2031)",
                           "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2030)"}
            << kValle << "2030" << qint64(2) << qint64(2030);
        // Company 2 has no years in the demo, so the year shown is empty and both saved values are
        // 0.
        QTest::newRow("a company with no years writes 0 and 0")
            << QByteArray("[GENERALI]\nAZIENDA=2\nANNO=2025\n") << QStringList() << kValle << ""
            << qint64(0) << qint64(0);
        QTest::newRow("a damaged file reads as defaults")
            << QByteArray("\xff\xfe[GENERALI\x00]\nAZIENDA=due\n", 26) << QStringList() << kColle
            << "2025" << qint64(1) << qint64(2025);
        // The name is shown as stored, blanks included. Company 2 still has no years, so 0 and 0
        // are saved.
        QTest::newRow("blanks around the name are shown as stored")
            << QByteArray("[GENERALI]\nAZIENDA=2\n")
            << QStringList{"UPDATE AZIENDE SET RAGIONESOCIALE = '  CANTINA  ' WHERE CODICE = 2"}
            << "  CANTINA  "
            << "" << qint64(0) << qint64(0);
    }
    void startAndClose() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, setup);
        QFETCH(QString, company);
        QFETCH(QString, year);
        QFETCH(qint64, savedCompany);
        QFETCH(qint64, savedYear);

        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            for (const QString& sql : setup)
                db::exec(t, sql);
            t.commit();
        }
        // The program reads Opzioni.INI from the program folder, so pointing that folder at the
        // archive's makes the test's file the one used.
        workspace::setProgramFolder(archive.folder());
        const QString iniPath = workspace::programFile(QStringLiteral("Opzioni.INI"));
        if (!ini.isEmpty())
            writeFile(iniPath, ini + "[ALTRO]\nCHIAVE=valore\n");

        controls::MessageSpy spy;
        {
            // The scope destroys the window before the file is read back, so anything written on
            // close is already on disk.
            app::TfrmMaster m;
            m.show();
            QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('\n')));
            QVERIFY(m.Conn.isOpen());
            QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + company);
            QCOMPARE(m.statusAnno(), QStringLiteral("Anno:") + year);
            QVERIFY(m.close());
            // By the time close() has returned true, the connection must be shut.
            QVERIFY(!m.Conn.isOpen());
        }
        const workspace::IniFile saved(iniPath);
        QCOMPARE(saved.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), -1),
                 savedCompany);
        QCOMPARE(saved.readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), -1), savedYear);
        if (!ini.isEmpty())
            QCOMPARE(saved.readString(QStringLiteral("ALTRO"), QStringLiteral("CHIAVE")),
                     QStringLiteral("valore"));
    }

    // Four ways to leave the selection window; each must keep the company and year the user moved
    // to.
    void selectionWindowKeepsTheRowsMovedTo_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Seleziona") << "Seleziona";
        QTest::newRow("Enter in the years") << "Enter";
        QTest::newRow("double click on a year") << "double click";
    }
    void selectionWindowKeepsTheRowsMovedTo() {
        QFETCH(QString, how);
        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            db::exec(t, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2031)"));
            db::exec(t, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2030)"));
            t.commit();
        }
        workspace::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        {
            app::TfrmMaster m;
            m.show();
            QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kColle);

            QStringList seen; // the status bar while the window is open
            bool acted = false;
            // trigger() shows the window modally and returns only once it closes, so the checks
            // run from a zero timer fired inside the window's event loop. QVERIFY here only leaves
            // the lambda, and acted, checked after trigger(), catches a lambda that never got that
            // far.
            QTimer::singleShot(0, this, [&] {
                auto* w =
                    qobject_cast<app::TfrmSelezioneAziendaAnno*>(QApplication::activeModalWidget());
                QVERIFY(w);
                acted = true;
                QCOMPARE(w->windowTitle(), QStringLiteral("Selezione Azienda / Anno"));
                auto* companies = w->IB_Grid1;
                auto* years = w->Griglia;
                QCOMPARE(companies->shownColumns(),
                         (QStringList{"SIGLA", "RAGIONESOCIALE", "TELEFONO1", "NOTE"}));
                QCOMPARE(companies->model()->headerData(1, Qt::Horizontal).toString(),
                         QStringLiteral("Rag.Sociale"));
                // By name, the second company is the cantina.
                companies->setCurrentIndex(companies->model()->index(1, 1));
                // Moving in the company grid changes the main window's status at once, before any
                // choice is confirmed.
                seen << m.statusAzienda() << m.statusAnno();
                // Company 2's two years, 2030 and 2031: row 1 is 2031, the year every way of
                // leaving must keep.
                QCOMPARE(years->model()->rowCount(), 2);
                const QModelIndex later = years->model()->index(1, 0);
                if (how == QLatin1String("double click")) {
                    // The single click makes the row current; the double click that follows is
                    // expected to close the window.
                    const QPoint at = years->visualRect(later).center();
                    QTest::mouseClick(years->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(years->viewport(), Qt::LeftButton, {}, at);
                } else {
                    years->setCurrentIndex(later);
                }
                seen << m.statusAnno();
                if (how == QLatin1String("close box"))
                    w->close();
                else if (how == QLatin1String("Seleziona"))
                    w->BitBtn1->click();
                else if (how == QLatin1String("Enter"))
                    QTest::keyClick(years, Qt::Key_Return);
                // If the window is still open, reject() ends its loop so trigger() can return
                // before the test fails; without it the test would hang.
                if (w->isVisible()) {
                    w->reject();
                    QFAIL("the window did not close");
                }
            });
            m.mnuSelezioneAziendaAnno->trigger();
            QVERIFY(acted);
            // While the window was open the status showed the cantina, then its first year, then
            // the year moved to.
            QCOMPARE(seen, (QStringList{QStringLiteral("Azienda:") + kValle,
                                        QStringLiteral("Anno:2030"), QStringLiteral("Anno:2031")}));
            QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kValle);
            QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2031"));
            QVERIFY(m.close());
        }
        // And the next start begins there.
        app::TfrmMaster again;
        again.show();
        QCOMPARE(again.statusAzienda(), QStringLiteral("Azienda:") + kValle);
        QCOMPARE(again.statusAnno(), QStringLiteral("Anno:2031"));
        QVERIFY(spy.shown().isEmpty());
        QVERIFY(again.close());
    }

    void noTransactionIsHeldWhileIdle() {
        // Any transaction left open holds back the engine's garbage
        // collection for every user of the archive.
        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            db::exec(t, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2030)"));
            t.commit();
        }
        workspace::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        // Company 1's lowest year is shown; the 2030 added above belongs to company 2 only.
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2025"));
        QCOMPARE(transactionsHeldByOthers(archive), 0);

        // Moving the working company reads its years; the rows stay, the
        // transaction goes once control is back in the loop.
        QVERIFY(m.Aziende->locate(QStringLiteral("CODICE"), {2}));
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:2030"));
        // QTRY_VERIFY keeps processing events until the transaction has ended, failing only after
        // its timeout.
        QTRY_VERIFY(!m.Tran.isActive());
        QCOMPARE(transactionsHeldByOthers(archive), 0);
        // The year rows stay readable after their transaction is gone.
        QCOMPARE(m.Anni->value(QStringLiteral("ANNO")).toLongLong(), qint64(2030));
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kValle);

        // Closed and opened again, as a restore does: the lists are back,
        // and nothing is held either.
        m.ChiudiArchivio();
        QVERIFY(!m.Conn.isOpen());
        // With the archive closed, the company part of the status bar is empty.
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:"));
        m.ApriArchivio();
        QVERIFY(m.Conn.isOpen());
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kColle);
        QCOMPARE(transactionsHeldByOthers(archive), 0);
        QVERIFY(spy.shown().isEmpty());
        QVERIFY(m.close());
    }

    // Each server form is written to Opzioni.INI with the private server's port filled in. Every
    // form must connect, and the wrong password must not.
    void theArchiveOnAServer_data() {
        QTest::addColumn<QString>("server"); // %1: the server's port
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connects");
        QTest::newRow("host/port") << "localhost/%1" << PrivateServer::kPassword << true;
        QTest::newRow("host:port") << "localhost:%1" << PrivateServer::kPassword << true;
        QTest::newRow("address:port") << "127.0.0.1:%1" << PrivateServer::kPassword << true;
        QTest::newRow("a wrong password") << "localhost/%1"
                                          << "sbagliata" << false;
    }
    void theArchiveOnAServer() {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        testdb::TempDatabase archive(true, true);
        PrivateServer firebird;
        // PrivateServer returns early when the binary is missing, so the skip can come after it is
        // built.
        if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
            QSKIP("the Firebird server is not installed");
        QVERIFY(firebird.isReady());
        workspace::setProgramFolder(archive.folder());
        workspace::IniFile ini(workspace::programFile(QStringLiteral("Opzioni.INI")));
        ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("SERVER"),
                        server.arg(firebird.port()));
        ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("PASSWORD"), password);
        QVERIFY(ini.save());

        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        // With a server set, a right password must open the connection and a wrong one must leave
        // it closed.
        QCOMPARE(m.Conn.isOpen(), connects);
        if (connects) {
            QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('\n')));
            QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kColle);
            db::Transaction t(m.Conn);
            const auto rows =
                db::queryAll(t, QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM "
                                               "MON$ATTACHMENTS WHERE "
                                               "MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
            // TCPv4 as the attachment's protocol shows that the connection went over the network
            // to the private server.
            QCOMPARE(rows.first().value(0).toString().trimmed(), QStringLiteral("TCPv4"));
        } else {
            // The server's refusal is given; nothing speaks of damage.
            QCOMPARE(spy.shown().size(), 1);
            const QString text = spy.shown().first().text;
            QVERIFY2(text.startsWith(
                         QStringLiteral("Impossibile connettersi all'archivio del programma!!!\n\n"
                                        "Motivo indicato dal server:\n")),
                     qPrintable(text));
            // The server's reason names the password. The restore advice is kept for damage, and
            // the password typed is not repeated in the message.
            QVERIFY2(text.contains(QStringLiteral("password")), qPrintable(text));
            QVERIFY(!text.contains(workspace::restoreAdvice()));
            QVERIFY(!text.contains(password));
        }
        QVERIFY(m.close());
    }

    void initialisationRunsAfterConnecting() {
        // A company without its code-0 customer gets it back at connect.
        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            db::exec(t, QStringLiteral("DELETE FROM CLIENTI WHERE C_AZIENDA = 2 AND CODICE = 0"));
            t.commit();
        }
        workspace::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        app::TfrmMaster m;
        // Opening the archive alone, without showing the window, must bring back the deleted
        // customer.
        m.ApriArchivio();
        QVERIFY(m.Conn.isOpen());
        {
            db::Transaction t(m.Conn);
            const auto rows = db::queryAll(
                t,
                QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 2 AND CODICE = 0"));
            QCOMPARE(rows.first().value(0).toLongLong(), qint64(1));
        }
        QVERIFY(spy.shown().isEmpty());
    }

    // Four ways of damaging the archive file; each must give exactly one error message rather than
    // a window with no companies.
    void aDamagedArchiveIsReportedNotShownEmpty_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut to half") << "half";
        QTest::newRow("cut to a tenth") << "tenth";
        QTest::newRow("header overwritten") << "header";
        // The engine attaches, and the companies cannot be read.
        QTest::newRow("a page of the companies cleared") << "page";
    }
    void aDamagedArchiveIsReportedNotShownEmpty() {
        QFETCH(QString, damage);
        testdb::TempDatabase archive(true, true);
        // Multiplied together, the two values give the byte offset of that page in the file.
        qint64 pageSize = 0;
        qint64 companiesPage = 0; // where the table keeps the list of its data pages
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            // Both values are read inside this scope, so the connection closes before the file is
            // altered below.
            pageSize = db::queryAll(t, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE"))
                           .first()
                           .value(0)
                           .toLongLong();
            companiesPage =
                db::queryAll(t, QStringLiteral("SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P "
                                               "JOIN RDB$RELATIONS R "
                                               "ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                                               "WHERE R.RDB$RELATION_NAME = 'AZIENDE' "
                                               "AND P.RDB$PAGE_TYPE = 4"))
                    .first()
                    .value(0)
                    .toLongLong();
        }
        {
            QFile f(archive.path());
            const qint64 size = f.size();
            // "page" zeroes one whole page at companiesPage × pageSize. "half" and "tenth" cut the
            // file short, and any other value overwrites its first 1024 bytes with 'x'.
            if (damage == QLatin1String("page")) {
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(companiesPage * pageSize));
                f.write(QByteArray(int(pageSize), '\0'));
            } else if (damage == QLatin1String("half")) {
                QVERIFY(f.resize(size / 2));
            } else if (damage == QLatin1String("tenth")) {
                QVERIFY(f.resize(size / 10));
            } else {
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.write(QByteArray(1024, 'x'));
            }
        }
        workspace::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        // Said once, in Italian, with the server's reason and the way out.
        QCOMPARE(spy.shown().size(), 1);
        const controls::MessageShown& shown = spy.shown().first();
        QCOMPARE(shown.icon, controls::MessageIcon::Error);
        QVERIFY2(shown.text.startsWith(QStringLiteral("Impossibile ")), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(QStringLiteral("Motivo indicato dal server:\n")),
                 qPrintable(shown.text));
        QVERIFY2(shown.text.contains(archive.path()), qPrintable(shown.text));
        QVERIFY2(shown.text.endsWith(workspace::restoreAdvice()), qPrintable(shown.text));
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:"));
        // Only with a cleared page does the engine attach, so only then does the connection stay
        // open, even though the companies could not be read.
        QCOMPARE(m.Conn.isOpen(), damage == QLatin1String("page"));
        QVERIFY(m.close());
    }

    void failingInitialisationIsSwallowed() {
        // An archive whose INIZIALIZZA_DB fails: no message, the queries open.
        testdb::TempDatabase archive(true, true);
        {
            db::Connection c;
            c.open(archive.params());
            db::Transaction t(c);
            db::exec(t, QStringLiteral("ALTER PROCEDURE INIZIALIZZA_DB AS BEGIN "
                                       "EXCEPTION; END"));
            t.commit();
        }
        workspace::setProgramFolder(archive.folder());
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        // The failure at connect shows no message, and both datasets still open on the usual first
        // company.
        QVERIFY(spy.shown().isEmpty());
        QVERIFY(m.Aziende->isOpen() && m.Anni->isOpen());
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:") + kColle);
        QVERIFY(m.close());
    }
};

// QTEST_MAIN supplies main() and runs the private slots; the moc include serves the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TestWorking)
#include "tst_working.moc"

// The Firebird client layer over TCP, against a private server started by
// the test: what an office sees when its archive sits on a server.

#include "PrivateServer.h"
#include "TestDatabase.h"
#include "db/Database.h"

#include <QtTest>
#include <memory>

using db::Decimal;

namespace {
const QString kPassword = QStringLiteral("Sale&Pepe 7");
} // namespace

class TestServer : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::PrivateServer> m_server;
    QString m_path;
    db::Connection m_conn;

private slots:
    void initTestCase() {
        testdb::initEngine();
        m_server = std::make_unique<testdb::PrivateServer>(kPassword);
        m_path = m_server->newDatabase(QStringLiteral("Archivio.GDB"), false);
        m_conn.open(m_server->params(m_path));
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "QTY NUMERIC(15,2), BIG NUMERIC(18,4), D DATE, TS TIMESTAMP, "
                     "MEMO BLOB SUB_TYPE TEXT)");
        db::exec(tr, "CREATE UNIQUE INDEX T_NAME ON T (NAME)");
        db::exec(tr, "CREATE GENERATOR GEN_T");
        db::exec(tr, "CREATE PROCEDURE DOUBLE_IT (X NUMERIC(15,2)) RETURNS (Y NUMERIC(15,2)) "
                     "AS BEGIN Y = X * 2; END");
        db::exec(tr, "CREATE PROCEDURE COUNT_TO (N INTEGER) RETURNS (I INTEGER) AS "
                     "BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END END");
        tr.commit();
    }

    void cleanupTestCase() {
        m_conn.close();
        m_server.reset();
    }

    void cleanup() {
        db::Transaction tr(m_conn);
        db::exec(tr, "DELETE FROM T");
        tr.commit();
    }

    void connectsThroughTheServer() {
        QVERIFY(m_conn.isOpen());
        QVERIFY(m_conn.params().database.startsWith(
            QStringLiteral("localhost/%1:").arg(m_server->port())));
        db::Transaction tr(m_conn, db::TransactionOptions{false, true});
        // The engine names the protocol of the attachment: TCP, not embedded.
        const auto rows = db::queryAll(tr, "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        QCOMPARE(rows.value(0).value(0).toString().trimmed(), QStringLiteral("TCPv4"));
    }

    void wrongCredentialsAreRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "SYSDBA"
                                        << "masterkey";
        QTest::newRow("password in another case") << "SYSDBA" << kPassword.toUpper();
        QTest::newRow("no password") << "SYSDBA"
                                     << "";
        QTest::newRow("unknown user") << "ROSSI" << kPassword;
    }
    void wrongCredentialsAreRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        db::ConnectParams p = m_server->params(m_path);
        p.user = user;
        p.password = password;
        db::Connection c;
        try {
            c.open(p);
            QFAIL("the server should have refused the login");
        } catch (const db::Error& e) {
            QVERIFY2(e.hasCode(335544472), qPrintable(e.text())); // login refused
            QVERIFY(!e.text().contains(kPassword));
        }
        QVERIFY(!c.isOpen());
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QVariant>("big");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("memo");
        QTest::newRow("accents and decimals")
            << "Pomodori San Marzano àèìòù" << QVariant::fromValue(Decimal(123456, 2))
            << QVariant::fromValue(Decimal(-98765432101234, 4)) << QDate(2026, 12, 13)
            << "Lotto di prova\nseconda riga";
        QTest::newRow("nulls") << "Vuoto" << QVariant() << QVariant() << QDate() << QString();
        // A memo longer than one blob segment travels in several.
        QTest::newRow("long memo")
            << "Lungo" << QVariant::fromValue(Decimal(5, 0)) << QVariant::fromValue(Decimal(1, 4))
            << QDate(1999, 1, 31) << QString(100000, QChar(0x00E8));
    }
    void valuesRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QVariant, qty);
        QFETCH(QVariant, big);
        QFETCH(QDate, date);
        QFETCH(QString, memo);
        const QDateTime ts(QDate(2026, 3, 9), QTime(17, 45, 12, 340));
        {
            db::Transaction tr(m_conn);
            QCOMPARE(db::exec(tr,
                              "INSERT INTO T (ID, NAME, QTY, BIG, D, TS, MEMO) "
                              "VALUES (:ID, :NAME, :QTY, :BIG, :D, :TS, :MEMO)",
                              {{"ID", 1},
                               {"NAME", name},
                               {"QTY", qty},
                               {"BIG", big},
                               {"D", date.isValid() ? QVariant(date) : QVariant()},
                               {"TS", ts},
                               {"MEMO", memo.isNull() ? QVariant() : QVariant(memo)}}),
                     1);
            tr.commit();
        }
        db::Transaction tr(m_conn, db::TransactionOptions{false, true});
        const auto rows = db::queryAll(tr, "SELECT * FROM T WHERE NAME = :N", {{"N", name}});
        QCOMPARE(rows.size(), 1);
        const db::Row& r = rows.first();
        QCOMPARE(r.value("NAME").toString(), name);
        QCOMPARE(r.value("QTY").isValid(), qty.isValid());
        if (qty.isValid()) {
            QCOMPARE(r.value("QTY").value<Decimal>(), qty.value<Decimal>());
            QCOMPARE(r.value("QTY").value<Decimal>().scale(), 2);
            QCOMPARE(r.value("BIG").value<Decimal>(), big.value<Decimal>());
        }
        QCOMPARE(r.value("D").toDate(), date);
        QCOMPARE(r.value("TS").toDateTime(), ts);
        QCOMPARE(r.value("MEMO").toString(), memo);
        QCOMPARE(r.isNull(r.layout()->indexOf("MEMO")), memo.isNull());
    }

    void updateWithParameters() {
        db::Transaction tr(m_conn);
        for (int id = 1; id <= 3; ++id)
            db::exec(tr, "INSERT INTO T (ID, NAME, QTY) VALUES (:I, :N, 1)",
                     {{"I", id}, {"N", QStringLiteral("N%1").arg(id)}});
        QCOMPARE(db::exec(tr, "UPDATE T SET QTY = QTY + :ADD WHERE ID >= :FROM",
                          {{"ADD", QVariant::fromValue(Decimal(25, 1))}, {"FROM", 2}}),
                 2);
        const auto rows = db::queryAll(tr, "SELECT SUM(QTY) FROM T");
        QCOMPARE(rows.value(0).value(0).value<Decimal>(), Decimal(800, 2));
    }

    void proceduresAndGenerators() {
        db::Transaction tr(m_conn);
        db::Statement run(tr, "EXECUTE PROCEDURE DOUBLE_IT(:X)");
        run.bind("X", QVariant::fromValue(Decimal(125, 2)));
        run.execute();
        QVERIFY(run.fetch());
        QCOMPARE(run.value("Y").value<Decimal>(), Decimal(250, 2));

        const auto rows = db::queryAll(tr, "SELECT I FROM COUNT_TO(:N)", {{"N", 1000}});
        QCOMPARE(rows.size(), 1000);
        QCOMPARE(rows.last().value(0).toLongLong(), 1000);

        const qint64 first = tr.generatorNext("GEN_T");
        QCOMPARE(tr.generatorNext("GEN_T", 10), first + 10);
    }

    void keyErrorsCarryTheirCodes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("code");
        QTest::newRow("primary key") << "INSERT INTO T (ID) VALUES (1)" << db::kUniqueKey;
        QTest::newRow("unique index")
            << "INSERT INTO T (ID, NAME) VALUES (2, 'UNO')" << db::kUniqueIndex;
    }
    void keyErrorsCarryTheirCodes() {
        QFETCH(QString, sql);
        QFETCH(qint64, code);
        db::Transaction tr(m_conn);
        db::exec(tr, "INSERT INTO T (ID, NAME) VALUES (1, 'UNO')");
        try {
            db::exec(tr, sql);
            QFAIL("the statement should have failed");
        } catch (const db::Error& e) {
            QVERIFY2(e.hasCode(code), qPrintable(e.text()));
            QVERIFY(!e.isLockConflict());
        }
        // The transaction goes on after the refused statement.
        QCOMPARE(db::exec(tr, "INSERT INTO T (ID, NAME) VALUES (3, 'TRE')"), 1);
        tr.commit();
    }

    void lockTimeoutOverTheServer_data() {
        QTest::addColumn<int>("lockTimeout");
        QTest::newRow("no wait") << 0;
        QTest::newRow("one second") << 1;
    }
    void lockTimeoutOverTheServer() {
        QFETCH(int, lockTimeout);
        {
            db::Transaction tr(m_conn);
            db::exec(tr, "INSERT INTO T (ID, NAME, QTY) VALUES (1, 'UNO', 1)");
            tr.commit();
        }
        db::Transaction holder(m_conn);
        QCOMPARE(db::exec(holder, "UPDATE T SET QTY = 2 WHERE ID = 1"), 1);

        db::Connection other;
        other.open(m_server->params(m_path));
        db::TransactionOptions options;
        options.lockTimeout = lockTimeout;
        db::Transaction waiter(other, options);
        try {
            db::exec(waiter, "UPDATE T SET QTY = 3 WHERE ID = 1");
            QFAIL("the update should have met the lock");
        } catch (const db::Error& e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
        waiter.rollback();
        holder.commit();
        // Once the holder is done, the row is free for the other connection.
        QCOMPARE(db::exec(waiter, "UPDATE T SET QTY = 3 WHERE ID = 1"), 1);
        waiter.commit();
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"

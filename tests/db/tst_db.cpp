// The Firebird client layer against a real embedded engine, on a throwaway
// database with tables made here.

#include "TestDatabase.h"
#include "db/Database.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using db::Decimal;

class TestDb : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    db::Connection m_conn;

private slots:
    void initTestCase() {
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "QTY NUMERIC(15,2), BIG NUMERIC(18,4), D DATE, TS TIMESTAMP, "
                     "MEMO BLOB SUB_TYPE TEXT, FLAG CHAR(1), F DOUBLE PRECISION)");
        db::exec(tr, "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, "
                     "T_ID INTEGER REFERENCES T(ID))");
        db::exec(tr, "CREATE UNIQUE INDEX T_NAME ON T (NAME)");
        db::exec(tr, "CREATE GENERATOR GEN_T");
        db::exec(tr, "CREATE EXCEPTION ERR_T 'Quantità insufficiente'");
        db::exec(tr, "CREATE PROCEDURE FAIL_T (N INTEGER) AS BEGIN "
                     "EXCEPTION ERR_T 'Nella partita ' || :N || ' mancano 3,50'; END");
        db::exec(tr, "CREATE PROCEDURE DOUBLE_IT (X INTEGER) RETURNS (Y INTEGER) AS "
                     "BEGIN Y = X * 2; END");
        db::exec(tr, "CREATE PROCEDURE COUNT_TO (N INTEGER) RETURNS (I INTEGER) AS "
                     "BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END END");
        // Every change of a row of T writes two rows more elsewhere.
        db::exec(tr, "CREATE TABLE TALLY (N INTEGER)");
        db::exec(tr, "CREATE TRIGGER T_TALLY FOR T AFTER UPDATE AS BEGIN "
                     "INSERT INTO TALLY (N) VALUES (NEW.ID); "
                     "INSERT INTO TALLY (N) VALUES (NEW.ID); END");
        tr.commit();
    }

    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }

    void cleanup() {
        db::Transaction tr(m_conn);
        db::exec(tr, "DELETE FROM CHILD");
        db::exec(tr, "DELETE FROM T");
        tr.commit();
    }

    void translateParams_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("translated");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "SELECT * FROM T WHERE ID = :ID"
                               << "SELECT * FROM T WHERE ID = ?" << QStringList{"ID"};
        QTest::newRow("repeated") << "WHERE A = :x OR B = :X"
                                  << "WHERE A = ? OR B = ?" << QStringList{"X", "X"};
        QTest::newRow("inside quotes") << "WHERE N = ':NOT' AND M = :YES"
                                       << "WHERE N = ':NOT' AND M = ?" << QStringList{"YES"};
        QTest::newRow("doubled quote") << "WHERE N = 'it''s :NOT' AND M = :P"
                                       << "WHERE N = 'it''s :NOT' AND M = ?" << QStringList{"P"};
        QTest::newRow("comments") << "-- :A\nSELECT /* :B */ :C"
                                  << "-- :A\nSELECT /* :B */ ?" << QStringList{"C"};
        QTest::newRow("procedure args")
            << "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)"
            << "SELECT * FROM VIS_COMPONENTI (?, ?, ?)"
            << QStringList{"C_AZIENDA", "ANNO", "CODICE"};
        QTest::newRow("master link names")
            << "WHERE C_AZIENDA = :MLNK_C_AZIENDA_0"
            << "WHERE C_AZIENDA = ?" << QStringList{"MLNK_C_AZIENDA_0"};
    }
    void translateParams() {
        QFETCH(QString, sql);
        QFETCH(QString, translated);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(db::translateParams(sql, got), translated);
        QCOMPARE(got, names);
    }

    // Every kind of value goes in through a bound parameter and comes back
    // exactly as it went.
    void roundTrip_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text with quotes")
            << "NAME" << QVariant(QStringLiteral("L'olio d'oliva \"extra\"; DROP TABLE T"));
        QTest::newRow("accented text") << "NAME" << QVariant(QStringLiteral("Quantità però €"));
        QTest::newRow("null text") << "NAME" << QVariant();
        QTest::newRow("decimal") << "QTY" << QVariant::fromValue(Decimal(123456789012, 2));
        QTest::newRow("negative decimal") << "QTY" << QVariant::fromValue(Decimal(-5, 2));
        QTest::newRow("decimal 4 places")
            << "BIG" << QVariant::fromValue(Decimal(99999999999999, 4));
        QTest::newRow("null decimal") << "QTY" << QVariant();
        QTest::newRow("date") << "D" << QVariant(QDate(2026, 2, 29 - 1));
        QTest::newRow("old date") << "D" << QVariant(QDate(1858, 11, 17));
        QTest::newRow("timestamp")
            << "TS" << QVariant(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58, 123)));
        QTest::newRow("memo") << "MEMO" << QVariant(QString(70000, QChar(u'è')));
        QTest::newRow("empty memo") << "MEMO" << QVariant(QString(""));
        QTest::newRow("flag") << "FLAG" << QVariant(QStringLiteral("S"));
        QTest::newRow("double") << "F" << QVariant(0.1);
    }
    void roundTrip() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        db::Transaction tr(m_conn);
        db::exec(tr, QStringLiteral("INSERT INTO T (ID, %1) VALUES (1, :V)").arg(column),
                 {{"V", value}});
        const auto rows = db::queryAll(tr, QStringLiteral("SELECT %1 FROM T").arg(column));
        QCOMPARE(rows.size(), 1);
        const QVariant back = rows[0].value(0);
        QCOMPARE(back.isNull(), value.isNull());
        QCOMPARE(rows[0].isNull(0), value.isNull());
        if (!value.isNull())
            QCOMPARE(back, value);
        tr.commit();
    }

    // Text typed into a quantity: exact, with either separator; places beyond
    // what the number can hold are rounded away, while a whole part too large
    // or anything that is not a number gives nothing.
    void decimalParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: not a number
        QTest::newRow("comma") << "12,345"
                               << "12.345";
        QTest::newRow("signs and blanks") << " -0,5 "
                                          << "-0.5";
        QTest::newRow("plus") << "+3"
                              << "3";
        QTest::newRow("many zero places") << "1,000000000000000000001"
                                          << "1.000000000000000000";
        QTest::newRow("many places rounded up") << "0,12345678901234567895"
                                                << "0.1234567890123456790";
        QTest::newRow("many places of a negative") << "-2,50000000000000000009"
                                                   << "-2.500000000000000000";
        QTest::newRow("largest whole part") << "9223372036854775807"
                                            << "9223372036854775807";
        QTest::newRow("whole part too large") << "99999999999999999999"
                                              << "";
        QTest::newRow("rounding past the largest") << "9223372036854775807,9"
                                                   << "";
        QTest::newRow("two separators") << "1,2,3"
                                        << "";
        QTest::newRow("separator alone") << ","
                                         << "";
        QTest::newRow("exponent") << "1e5"
                                  << "";
        QTest::newRow("two signs") << "--1"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void decimalParse() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto d = Decimal::parse(text);
        QCOMPARE(d ? d->toString() : QString(), expected);
    }

    void decimalsFromText() {
        db::Transaction tr(m_conn);
        // The program's number format uses a comma; parsing is exact either way.
        db::exec(tr, "INSERT INTO T (ID, QTY) VALUES (1, :Q)",
                 {{"Q", QVariant::fromValue(*Decimal::parse("12,345"))}});
        const auto rows = db::queryAll(tr, "SELECT QTY FROM T");
        // Rounded half away from zero to the column's two places.
        QCOMPARE(rows[0].value(0).value<Decimal>(), Decimal(1235, 2));
        QCOMPARE(rows[0].value(0).value<Decimal>().toString(QLatin1Char(',')), QString("12,35"));
    }

    void textTooLongIsRefused() {
        db::Transaction tr(m_conn);
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(tr, "INSERT INTO T (ID, NAME) VALUES (1, :N)",
                                                     {{"N", QString(200, QChar('x'))}}));
    }

    void errorCodes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("code");
        QTest::newRow("primary key") << "INSERT INTO T (ID) VALUES (1)" << db::kUniqueKey;
        QTest::newRow("unique index")
            << "INSERT INTO T (ID, NAME) VALUES (2, 'UNO')" << db::kUniqueIndex;
        QTest::newRow("foreign key on insert")
            << "INSERT INTO CHILD VALUES (1, 99)" << db::kForeignKey;
        QTest::newRow("foreign key on delete") << "DELETE FROM T WHERE ID = 3" << db::kForeignKey;
    }
    void errorCodes() {
        QFETCH(QString, sql);
        QFETCH(qint64, code);
        db::Transaction tr(m_conn);
        db::exec(tr, "INSERT INTO T (ID, NAME) VALUES (1, 'UNO')");
        db::exec(tr, "INSERT INTO T (ID, NAME) VALUES (3, 'TRE')");
        db::exec(tr, "INSERT INTO CHILD VALUES (3, 3)");
        try {
            db::exec(tr, sql);
            QFAIL("the statement should have failed");
        } catch (const db::Error& e) {
            QVERIFY2(e.hasCode(code), qPrintable(e.text()));
            QVERIFY(!e.text().isEmpty());
        }
        tr.commit();
    }

    void namedExceptionMessage() {
        db::Transaction tr(m_conn);
        try {
            db::exec(tr, "EXECUTE PROCEDURE FAIL_T 12");
            QFAIL("the procedure should have failed");
        } catch (const db::Error& e) {
            QVERIFY(e.isUserException());
            QCOMPARE(e.exceptionMessage(), QStringLiteral("Nella partita 12 mancano 3,50"));
        }
    }

    // What a data window checks after saving a row: a save that found no row
    // (gone, or its key changed elsewhere) did nothing and must not pass for
    // done. The rows a trigger writes besides do not count.
    void affectedRows_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("update of one row") << "UPDATE T SET NAME = 'X' WHERE ID = 2" << qint64(1);
        QTest::newRow("update that finds nothing")
            << "UPDATE T SET NAME = 'X' WHERE ID = 99" << qint64(0);
        QTest::newRow("update of every row") << "UPDATE T SET QTY = 1" << qint64(3);
        QTest::newRow("delete of one row") << "DELETE FROM T WHERE ID = 1" << qint64(1);
        QTest::newRow("delete that finds nothing") << "DELETE FROM T WHERE ID = 99" << qint64(0);
        QTest::newRow("insert") << "INSERT INTO T (ID) VALUES (4)" << qint64(1);
    }
    void affectedRows() {
        QFETCH(QString, sql);
        db::Transaction tr(m_conn);
        for (int id = 1; id <= 3; ++id)
            db::exec(tr, "INSERT INTO T (ID) VALUES (:ID)", {{"ID", id}});
        QTEST(db::exec(tr, sql), "rows");
    }

    void autoCommitUndoesOnlyTheFailingStatement() {
        db::Transaction tr(m_conn, {.autoCommit = true});
        db::exec(tr, "INSERT INTO T (ID) VALUES (1)");
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(tr, "INSERT INTO T (ID) VALUES (1)"));
        // Another transaction sees the first row without any commit here.
        db::Transaction other(m_conn);
        QCOMPARE(db::queryAll(other, "SELECT ID FROM T").size(), 1);
    }

    void generatorAndProcedures() {
        db::Transaction tr(m_conn);
        const qint64 a = tr.generatorNext("GEN_T");
        QCOMPARE(tr.generatorNext("gen_t"), a + 1);
        QVERIFY_THROWS_EXCEPTION(db::Error, tr.generatorNext("GEN_T; DROP TABLE T"));

        db::Statement ex(tr, "EXECUTE PROCEDURE DOUBLE_IT :X");
        ex.bind("X", 21);
        ex.execute();
        QVERIFY(ex.fetch());
        QCOMPARE(ex.value("Y").toLongLong(), 42);

        const auto rows = db::queryAll(tr, "SELECT * FROM COUNT_TO(:N)", {{"N", 4}});
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last().value("I").toLongLong(), 4);
    }

    void metadata() {
        db::Transaction tr(m_conn);
        db::Statement s(tr, "SELECT ID, NAME, QTY, D, MEMO, NAME AS ALIAS FROM T");
        QCOMPARE(s.columnCount(), 6);
        QCOMPARE(s.column(0).type, db::ColumnType::Integer);
        QCOMPARE(s.column(1).type, db::ColumnType::Text);
        QCOMPARE(s.column(1).length, 40);
        QCOMPARE(s.column(2).type, db::ColumnType::Decimal);
        QCOMPARE(s.column(2).scale, 2);
        QCOMPARE(s.column(3).type, db::ColumnType::Date);
        QCOMPARE(s.column(4).type, db::ColumnType::Memo);
        QCOMPARE(s.column(5).name, QString("ALIAS"));
        QCOMPARE(s.column(5).field, QString("NAME"));
        QCOMPARE(s.column(5).relation, QString("T"));
        QCOMPARE(s.columnIndex("alias"), 5);
        QVERIFY(s.isSelect());
    }

    // Rows arrive one at a time and stay valid after the statement is gone.
    void incrementalFetch() {
        db::Transaction tr(m_conn);
        db::exec(tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "WHILE (I <= 20000) DO BEGIN "
                     "INSERT INTO T (ID, NAME) VALUES (:I, 'R' || :I); I = I + 1; END END");
        QList<db::Row> kept;
        {
            db::Statement s(tr, "SELECT ID, NAME FROM T ORDER BY ID");
            s.execute();
            for (int i = 0; i < 3 && s.fetch(); ++i)
                kept.append(s.row());
            // The cursor can be left open half way and closed without harm.
        }
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[2].value("NAME").toString(), QString("R3"));
        db::Statement s(tr, "SELECT ID FROM T");
        s.execute();
        int n = 0;
        while (s.fetch())
            ++n;
        QCOMPARE(n, 20000);
        QVERIFY(!s.fetch());
    }

    void unknownParameterIsAnError() {
        db::Transaction tr(m_conn);
        db::Statement s(tr, "SELECT * FROM T WHERE ID = :ID");
        QVERIFY_THROWS_EXCEPTION(db::Error, s.bind("NOPE", 1));
        QCOMPARE(s.paramNames(), QStringList{"ID"});
    }

    // A row held by another connection: the update gives up with a lock
    // conflict instead of waiting for the holder, at once or after the timeout.
    void lockTimeoutGivesUpOnAHeldRow_data() {
        QTest::addColumn<int>("lockTimeout");
        QTest::newRow("no wait") << 0;
        QTest::newRow("one second") << 1;
    }
    void lockTimeoutGivesUpOnAHeldRow() {
        QFETCH(int, lockTimeout);
        {
            db::Transaction tr(m_conn);
            db::exec(tr, "INSERT INTO T (ID, NAME, QTY) VALUES (1, 'UNO', 1)");
            tr.commit();
        }
        db::Transaction holder(m_conn);
        QCOMPARE(db::exec(holder, "UPDATE T SET QTY = 2 WHERE ID = 1"), 1);

        db::Connection other;
        other.open(m_db->params());
        db::TransactionOptions options;
        options.lockTimeout = lockTimeout;
        db::Transaction waiter(other, options);
        try {
            db::exec(waiter, "UPDATE T SET QTY = 3 WHERE ID = 1");
            QFAIL("the update should have met the lock");
        } catch (const db::Error& e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
        // Rows nobody holds are still written by the same transaction.
        QCOMPARE(db::exec(waiter, "INSERT INTO T (ID, NAME) VALUES (2, 'DUE')"), 1);
        waiter.commit();
        holder.commit();
        db::Transaction check(m_conn);
        QCOMPARE(db::queryAll(check, "SELECT QTY FROM T WHERE ID = 1")
                     .value(0)
                     .value(0)
                     .value<Decimal>(),
                 Decimal(200, 2));
    }

    void otherErrorsAreNoLockConflict() {
        db::Transaction tr(m_conn);
        db::exec(tr, "INSERT INTO T (ID) VALUES (1)");
        try {
            db::exec(tr, "INSERT INTO T (ID) VALUES (1)");
            QFAIL("the duplicate should have failed");
        } catch (const db::Error& e) {
            QVERIFY(!e.isLockConflict());
        }
    }

    // A statement running in one thread is stopped from another; the error
    // says it was stopped, and the connection goes on serving statements.
    void cancelStopsTheRunningStatement() {
        std::atomic_bool ended{false};
        std::optional<db::Error> failure;
        std::thread worker([&] {
            try {
                db::Transaction tr(m_conn, db::TransactionOptions{false, true});
                db::queryAll(tr, "SELECT COUNT(*) FROM COUNT_TO(200000000)");
            } catch (const db::Error& e) {
                failure.emplace(e);
            }
            ended = true;
        });
        // Asked before the statement runs, the engine has nothing to stop:
        // asked again until it has ended.
        while (!ended) {
            m_conn.cancelOperation();
            QThread::msleep(20);
        }
        worker.join();
        QVERIFY2(failure, "the statement ran to its end");
        QVERIFY(failure->isCancelled());
        QVERIFY(!failure->isLockConflict());
        db::Transaction tr(m_conn);
        QCOMPARE(
            db::queryAll(tr, "SELECT COUNT(*) FROM COUNT_TO(10)").value(0).value(0).toLongLong(),
            10LL);
        tr.commit();
        // With nothing running, a request to stop changes nothing.
        m_conn.cancelOperation();
        db::Transaction next(m_conn);
        QCOMPARE(
            db::queryAll(next, "SELECT COUNT(*) FROM COUNT_TO(3)").value(0).value(0).toLongLong(),
            3LL);
    }

    void closedConnectionIsAnError() {
        db::Connection c;
        db::Transaction tr(c);
        QVERIFY_THROWS_EXCEPTION(db::Error, tr.start());
        db::ConnectParams p = m_db->params();
        p.database = m_db->folder() + "/missing.gdb";
        QVERIFY_THROWS_EXCEPTION(db::Error, c.open(p));
        QVERIFY(!c.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"

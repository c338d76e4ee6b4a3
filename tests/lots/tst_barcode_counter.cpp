// The company's counter of lot codes, without a window: an offer consumes
// nothing, a save takes the code once, and a code another save took first is
// refused with the user's message, also when the two saves overlap.

#include "TestDatabase.h"

#include "lots/BarcodeCounter.h"
#include "report/Barcode.h"

#include <QtTest>
#include <chrono>
#include <future>

namespace {

qint64 counterOf(db::Connection& conn) {
    db::Transaction tr(conn, {.readOnly = true});
    db::Statement st(tr, QStringLiteral("SELECT GENERATORECODBARRE FROM AZIENDE WHERE CODICE = 1"));
    st.execute();
    const qint64 value = st.fetch() ? st.value(0).toLongLong() : -1;
    st.closeCursor();
    tr.commit();
    return value;
}

} // namespace

class TestBarcodeCounter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testdb::initEngine(); }

    void anOfferIsTakenOnce() {
        testdb::TempDatabase archive(true, true);
        db::Connection conn;
        conn.open(archive.params());
        const qint64 counter = counterOf(conn);

        const QString code = lots::offerBarcode(conn, 1);
        QVERIFY2(report::ControllaEAN13(code), qPrintable(code));
        QCOMPARE(lots::offerBarcode(conn, 1), code); // asking again consumes nothing
        QCOMPARE(counterOf(conn), counter);

        {
            // A save that fails after taking the code gives it back.
            db::Transaction tr(conn);
            lots::takeBarcode(tr, 1, code);
            tr.rollback();
        }
        QCOMPARE(counterOf(conn), counter);

        db::Transaction tr(conn);
        lots::takeBarcode(tr, 1, code);
        tr.commit();
        QCOMPARE(counterOf(conn), counter + 1);
        QVERIFY(lots::offerBarcode(conn, 1) != code);

        // The same code saved a second time is refused and moves nothing.
        db::Transaction again(conn);
        try {
            lots::takeBarcode(again, 1, code);
            QFAIL("a code taken twice");
        } catch (const db::Error& error) {
            QVERIFY2(error.exceptionMessage().contains(code) &&
                         error.exceptionMessage().contains(QStringLiteral("già stato dato")),
                     qPrintable(error.exceptionMessage()));
        }
        again.rollback();
        QCOMPARE(counterOf(conn), counter + 1);
    }

    // Two stations offered the same code save at once: the second waits for
    // the first and is then refused, never given the code as well.
    void twoSavesOfTheSameCode() {
        testdb::TempDatabase archive(true, true);
        db::Connection first;
        first.open(archive.params());
        db::Connection second;
        second.open(archive.params());
        const qint64 counter = counterOf(first);
        const QString code = lots::offerBarcode(first, 1);
        QCOMPARE(lots::offerBarcode(second, 1), code);

        db::Transaction tr(first);
        lots::takeBarcode(tr, 1, code);
        std::future<QString> other = std::async(std::launch::async, [&second, code] {
            db::Transaction tr2(second, {.lockTimeout = 30});
            try {
                lots::takeBarcode(tr2, 1, code);
                tr2.commit();
                return QStringLiteral("taken");
            } catch (const db::Error& error) {
                return error.exceptionMessage();
            }
        });
        QTest::qWait(300);
        // Held by the first save.
        QVERIFY(other.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
        tr.commit();
        const QString result = other.get();
        QVERIFY2(result.contains(QStringLiteral("già stato dato")), qPrintable(result));
        QCOMPARE(counterOf(first), counter + 1);
    }
};

QTEST_GUILESS_MAIN(TestBarcodeCounter)
#include "tst_barcode_counter.moc"

// A report fed by a query of the client layer, on a throwaway database: values
// print as they do in the windows, and rerunning the cursor starts over.

#include "PageText.h"
#include "TestDatabase.h"
#include "report/Renderer.h"
#include "report/StatementCursor.h"

#include <QGuiApplication>
#include <QTest>

using namespace report;

class TestReportQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::initEngine(); }
    void rowsOfAQuery();
};

void TestReportQuery::rowsOfAQuery() {
    testdb::TempDatabase file(false);
    db::Connection conn;
    conn.open(file.params());
    {
        db::Transaction ddl(conn);
        db::exec(ddl, "CREATE TABLE RIGHE (N INTEGER NOT NULL, Q NUMERIC(15,2), D VARCHAR(60))");
        ddl.commit();
    }
    db::Transaction tr(conn);
    db::exec(tr, "INSERT INTO RIGHE VALUES (1, 12.5, 'prima')");
    db::exec(tr, "INSERT INTO RIGHE VALUES (2, NULL, NULL)");
    db::exec(tr, "INSERT INTO RIGHE VALUES (3, 1234.05, 'terza')");

    db::Statement s(tr, "SELECT N, Q, D FROM RIGHE WHERE N >= :DA ORDER BY N");
    s.bind("DA", 1);
    StatementCursor rows(s);
    Report r;
    r.cursor = &rows;
    Band& detail = r.addBand(BandKind::Detail, 20);
    detail.add(r.field("n", {0, 0, 50, 0})); // names found without regard to case
    detail.add(r.field("Q", {60, 0, 100, 0}));
    detail.add(r.field("D", {170, 0, 100, 0}));
    detail.add(r.field("MISSING", {280, 0, 100, 0}));
    Control total;
    total.kind = ControlKind::Expression;
    total.text = "SUM(Q)";
    total.rect = QRect(60, 0, 100, 0);
    total.font = r.font;
    r.addBand(BandKind::Summary, 20).add(total);

    for (int run = 0; run < 2; ++run) { // a second run reads the rows again
        QList<QPicture> pages;
        Renderer(r).run([&](QPicture&& p) { pages.append(std::move(p)); });
        QCOMPARE(pages.size(), 1);
        QCOMPARE(readPage(pages[0]).strings(),
                 (QStringList{"1", "12,50", "prima", "2", "3", "1234,05", "terza", "1246,55"}));
    }
    rows.first();
    QCOMPARE(rows.value("N").toInt(), 1);
    rows.next();
    rows.next();
    rows.next();
    QVERIFY(rows.eof());
    QVERIFY(rows.value("N").isNull());
}

QTEST_MAIN(TestReportQuery)
#include "tst_report_query.moc"

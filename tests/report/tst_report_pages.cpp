// Pages made from bands and rows: where the bands land, what they print, how
// they grow, and production on the worker thread.

#include "PageText.h"
#include "SampleReport.h"
#include "report/PageProducer.h"
#include "report/Renderer.h"

#include <QGuiApplication>
#include <QTest>
#include <stdexcept>

using namespace report;

static QList<QPicture> render(Report& r) {
    QList<QPicture> pages;
    Renderer(r).run([&](QPicture&& p) { pages.append(std::move(p)); });
    return pages;
}

static QList<PageText> read(const QList<QPicture>& pages) {
    QList<PageText> out;
    for (const QPicture& p : pages)
        out.append(readPage(p));
    return out;
}

// A cursor whose rows end in an error, as a query over a lost connection.
class FailingCursor : public TableCursor {
public:
    FailingCursor() : TableCursor({"A"}, {{1}, {2}, {3}}) {}
    void next() override {
        if (++m_read == 2)
            throw std::runtime_error("connessione persa");
        TableCursor::next();
    }

private:
    int m_read = 0;
};

class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    void listingOnTwoPages();
    void wrappedTextGrowsItsBand();
    void noRowsStillPrintsOnePage();
    void summaries_data();
    void summaries();
    void barcode_data();
    void barcode();
    void subDetailsPerRow();
    void producerSignalsEveryPage();
    void producerStopsAndWaits();
    void producerReportsAFailingCursor();
};

void TestReportPages::listingOnTwoPages() {
    SampleListing s(80);
    const QList<PageText> pages = read(render(s.report));
    QCOMPARE(pages.size(), 2);

    QVERIFY(pages[0].contains("Elenco Partite"));
    QVERIFY(!pages[1].contains("Elenco Partite"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(pages[i].strings().count("Codice"), 1); // the heading on every page
        const DrawnText* number = pages[i].find(QString::number(i + 1));
        QVERIFY2(number && number->at.y() > 1053, qPrintable(QString::number(i)));
    }
    // Every row once, in order, each below the one before.
    int found = 0;
    for (const PageText& page : pages) {
        qreal lastY = 0;
        for (const DrawnText& t : page.texts)
            if (t.text.startsWith(u'L') && t.text.size() == 6) {
                QCOMPARE(t.text, QStringLiteral("L%1").arg(++found, 5, 10, QChar(u'0')));
                QVERIFY(t.at.y() >= lastY + 20);
                QVERIFY(t.at.y() < 1053);
                lastY = t.at.y();
            }
    }
    QCOMPARE(found, 80);
    // The print handler's two decimals, and the summary only on the last page.
    QVERIFY(pages[0].contains("2,50"));
    QVERIFY(pages[1].contains("200,00"));
    QVERIFY(!pages[0].contains("8100,00"));
    const DrawnText* total = pages[1].find("8100,00");
    QVERIFY(total);
    QVERIFY(total->at.y() > 1013 && total->at.y() < 1053);
    QVERIFY(pages[1].find("80"));
}

void TestReportPages::wrappedTextGrowsItsBand() {
    SampleListing s(12, 10);
    const PageText page = readPage(render(s.report).first());
    const qreal y9 = page.find("L00009")->at.y();
    const qreal y10 = page.find("L00010")->at.y();
    const qreal y11 = page.find("L00011")->at.y();
    QCOMPARE(y10 - y9, 20.0);
    QVERIFY2(y11 - y10 >= 20 + 2 * 10, qPrintable(QString::number(y11 - y10)));
    // The long text is all there, on lines inside its column.
    QString joined;
    for (const DrawnText& t : page.texts)
        if (t.at.y() >= y10 && t.at.y() < y11 && t.at.x() >= 38 + 275 && t.at.x() < 38 + 575)
            joined += t.text + u' ';
    QCOMPARE(joined.simplified(),
             QStringLiteral("Olio extravergine di oliva da olive raccolte a mano nel podere 10, "
                            "frangitura a freddo entro 24 ore"));
}

void TestReportPages::noRowsStillPrintsOnePage() {
    SampleListing s(0);
    const QList<PageText> pages = read(render(s.report));
    QCOMPARE(pages.size(), 1);
    for (const char* text : {"Elenco Partite", "Codice", "Quantità", "Quarzola 0.10", "1", "0"})
        QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
}

void TestReportPages::summaries_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sum") << "SUM(Q)"
                         << "19,5";
    QTest::newRow("lower case, spaces") << " sum ( q ) "
                                        << "19,5";
    QTest::newRow("count") << "COUNT"
                           << "5";
    QTest::newRow("count star") << "COUNT(*)"
                                << "5";
    QTest::newRow("average of the numbers") << "AVG(Q)"
                                            << "6,5";
    QTest::newRow("min") << "MIN(Q)"
                         << "2,5";
    QTest::newRow("max") << "MAX(Q)"
                         << "10";
    QTest::newRow("a column: its last value") << "Q"
                                              << "abc";
}

void TestReportPages::summaries() {
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    TableCursor rows({"Q"}, {{2.5}, {10}, {QVariant()}, {QStringLiteral("7")}, {"abc"}});
    Report r;
    r.cursor = &rows;
    r.addBand(BandKind::Detail, 20);
    Control c;
    c.kind = ControlKind::Expression;
    c.text = formula;
    c.rect = QRect(0, 0, 100, 0);
    c.font = r.font;
    r.addBand(BandKind::Summary, 20).add(c);
    const PageText page = readPage(render(r).first());
    QCOMPARE(page.strings(), QStringList{expected});
}

void TestReportPages::barcode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("thirteen digits, right check digit") << "8001234567897" << true;
    QTest::newRow("twelve digits: check digit added") << "800123456789" << true;
    QTest::newRow("wrong check digit") << "8001234567890" << false;
    QTest::newRow("letters") << "ABCDEFGHIJKLM" << false;
    QTest::newRow("eight digits") << "12345670" << false;
    QTest::newRow("empty") << "" << false;
}

void TestReportPages::barcode() {
    QFETCH(QString, code);
    QFETCH(bool, drawn);
    TableCursor rows({"LOTTO"}, {{code}});
    Report r;
    r.cursor = &rows;
    Control c;
    c.kind = ControlKind::Barcode;
    c.column = QStringLiteral("LOTTO");
    c.rect = QRect(616, 8, 96, 50);
    r.addBand(BandKind::Detail, 97, true).add(c);
    const PageText page = readPage(render(r).first());
    QCOMPARE(page.filledRects > 20, drawn);
    if (drawn) { // the digits under the bars
        const QString digits = page.strings().join(QString()).remove(u' ');
        QCOMPARE(digits.right(12), QStringLiteral("001234567897"));
    }
}

void TestReportPages::subDetailsPerRow() {
    TableCursor lot({"LOTTO"}, {{"A1"}});
    TableCursor parts({"LOTTO_OUT"}, {{"C1"}, {"C2"}});
    TableCursor uses({"LOTTO_OUT"}, {});
    Report r;
    r.cursor = &lot;
    r.addBand(BandKind::Detail, 97).add(r.field("LOTTO", {8, 8, 100, 0}));
    r.addBand(BandKind::SubHeader, 48).add(r.label("Componenti", {323, 0}));
    Band& b4 = r.addBand(BandKind::SubDetail, 32);
    b4.cursor = &parts;
    b4.add(r.field("LOTTO_OUT", {85, 8, 100, 0}));
    r.addBand(BandKind::SubHeader, 48).add(r.label("Utilizzi", {330, 0}));
    Band& b6 = r.addBand(BandKind::SubDetail, 32);
    b6.cursor = &uses;
    b6.add(r.field("LOTTO_OUT", {85, 8, 100, 0}));
    const PageText page = readPage(render(r).first());
    QCOMPARE(page.strings(), (QStringList{"A1", "Componenti", "C1", "C2", "Utilizzi"}));
    QCOMPARE(page.find("C2")->at.y() - page.find("C1")->at.y(), 32.0);
}

void TestReportPages::producerSignalsEveryPage() {
    SampleListing s(500);
    PageProducer producer(s.report);
    // The worker's signals are queued: those still on their way when the
    // test ends die with this receiver instead of writing to its locals.
    QObject receiver;
    QList<int> announced;
    bool finished = false, complete = false;
    connect(&producer, &PageProducer::pageReady, &receiver, [&](int n) { announced << n; });
    connect(&producer, &PageProducer::finished, &receiver, [&](int, bool ok) {
        finished = true;
        complete = ok;
    });
    producer.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
    QVERIFY(complete);
    QVERIFY(producer.isComplete());
    QVERIFY(producer.pageCount() > 5);
    QList<int> expected;
    for (int i = 1; i <= producer.pageCount(); ++i)
        expected << i;
    QCOMPARE(announced, expected);
    QCOMPARE(producer.document().pages.size(), producer.pageCount());
    QVERIFY(readPage(producer.page(producer.pageCount())).contains("500"));
    QVERIFY(producer.page(0).isNull());
}

void TestReportPages::producerStopsAndWaits() {
    SampleListing s(200000);
    PageProducer producer(s.report);
    // The worker's signals are queued: those still on their way when the
    // test ends die with this receiver instead of writing to its locals.
    QObject receiver;
    int announced = 0;
    connect(&producer, &PageProducer::pageReady, &receiver, [&](int) { ++announced; });
    producer.start();
    QTRY_VERIFY_WITH_TIMEOUT(announced > 0, 120000);
    producer.stop();
    QVERIFY(!producer.isRunning());
    QVERIFY(!producer.isComplete());
    QVERIFY(producer.pageCount() < 2000);
    // The rows are ours again: reading them does not race the worker.
    s.rows->first();
    QCOMPARE(s.rows->value("CODICE").toString(), QStringLiteral("L00001"));
}

void TestReportPages::producerReportsAFailingCursor() {
    FailingCursor rows;
    Report r;
    r.cursor = &rows;
    r.addBand(BandKind::Detail, 20).add(r.field("A", {0, 0, 50, 0}));
    PageProducer producer(r);
    // The worker's signals are queued: those still on their way when the
    // test ends die with this receiver instead of writing to its locals.
    QObject receiver;
    bool finished = false, complete = true;
    connect(&producer, &PageProducer::finished, &receiver, [&](int, bool ok) {
        finished = true;
        complete = ok;
    });
    producer.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    QVERIFY(!complete);
    QCOMPARE(producer.errorText(), QStringLiteral("connessione persa"));
}

QTEST_MAIN(TestReportPages)
#include "tst_report_pages.moc"

// Where bands fall on pages, how they grow and where centred items start:
// plain arithmetic, no painter.

#include "report/PageLayout.h"

#include <QTest>

using namespace report;

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void a4Frame_data();
    void a4Frame();
    void flow_data();
    void flow();
    void summaryRestsOnFooter_data();
    void summaryRestsOnFooter();
    void grownBand_data();
    void grownBand();
    void centred_data();
    void centred();
};

void TestReportLayout::a4Frame_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bodyWidth");
    QTest::newRow("portrait") << false << 794 << 1123 << 718;
    QTest::newRow("landscape") << true << 1123 << 794 << 1047;
}

void TestReportLayout::a4Frame() {
    QFETCH(bool, landscape);
    const PageFrame f =
        PageFrame::a4(landscape ? QPageLayout::Landscape : QPageLayout::Portrait, 10);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bodyWidth);
    QCOMPARE(f.width, width);
    QCOMPARE(f.height, height);
    QCOMPARE(f.bodyWidth(), bodyWidth);
    QCOMPARE(f.top, 38);
}

// Each step: "H<n>" sets the repeated heading, a number places a band of that
// height. Each placement is written "page:y", with "+h<y>" when the band
// opened a page whose heading goes at y.
void TestReportLayout::flow_data() {
    QTest::addColumn<int>("footer");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // Portrait A4, margins 38: the footer of 32 starts at 1085 - 32 = 1053.
    QTest::newRow("bands follow each other") << 32 << QStringList{"105", "32", "20", "20"}
                                             << QStringList{"0:38", "0:143", "0:175", "0:195"};
    QTest::newRow("a band that ends on the footer's top stays")
        << 32 << QStringList{"995", "20"} << QStringList{"0:38", "0:1033"};
    QTest::newRow("one unit more breaks, heading first on the new page")
        << 32 << QStringList{"105", "32", "H32", "859", "20"}
        << QStringList{"0:38", "0:143", "0:175", "1:70+h38"};
    QTest::newRow("no footer: the bottom margin is the limit")
        << 0 << QStringList{"1000", "47", "1"} << QStringList{"0:38", "0:1038", "1:38"};
    QTest::newRow("a band taller than a page still goes, alone")
        << 32 << QStringList{"20", "2000", "20"} << QStringList{"0:38", "1:38", "2:38"};
}

static QString written(const Placement& p) {
    QString s = QStringLiteral("%1:%2").arg(p.page).arg(p.y);
    if (p.headerY >= 0)
        s += QStringLiteral("+h%1").arg(p.headerY);
    return s;
}

void TestReportLayout::flow() {
    QFETCH(int, footer);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    PageFlow flow(PageFrame::a4(QPageLayout::Portrait, 10), footer);
    QStringList got;
    for (const QString& step : steps) {
        if (step.startsWith(u'H'))
            flow.setRepeatedHeader(step.mid(1).toInt());
        else
            got << written(flow.place(step.toInt()));
    }
    QCOMPARE(got, expected);
}

void TestReportLayout::summaryRestsOnFooter_data() {
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("expected");
    QTest::newRow("room left: on the footer") << 100 << "0:1013";
    QTest::newRow("exactly room") << 1053 - 38 - 40 << "0:1013";
    QTest::newRow("no room: on the footer of a new page, under its heading")
        << 1053 - 38 - 39 << "1:1013+h38";
}

void TestReportLayout::summaryRestsOnFooter() {
    QFETCH(int, used);
    QFETCH(QString, expected);
    PageFlow flow(PageFrame::a4(QPageLayout::Portrait, 10), 32);
    flow.place(used);
    flow.setRepeatedHeader(32);
    QCOMPARE(written(flow.placeAtBottom(40)), expected);
    QCOMPARE(flow.pageCount(), expected.startsWith(u'1') ? 2 : 1);
}

void TestReportLayout::grownBand_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<QList<int>>("box"); // top, design height, needed height
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing grows") << 32 << QList<int>{} << 32;
    QTest::newRow("text fits its field") << 32 << QList<int>{8, 16, 12} << 32;
    QTest::newRow("three lines keep the space below") << 32 << QList<int>{8, 16, 48} << 8 + 48 + 8;
    QTest::newRow("field drawn past the band's bottom") << 20 << QList<int>{0, 30, 60} << 60;
    QTest::newRow("two fields: the taller wins")
        << 32 << QList<int>{8, 16, 48, 8, 16, 80} << 8 + 80 + 8;
}

void TestReportLayout::grownBand() {
    QFETCH(int, design);
    QFETCH(QList<int>, box);
    QList<GrowingBox> boxes;
    for (qsizetype i = 0; i + 2 < box.size(); i += 3)
        boxes.append({box[i], box[i + 1], box[i + 2]});
    QFETCH(int, expected);
    QCOMPARE(grownBandHeight(design, boxes), expected);
}

void TestReportLayout::centred_data() {
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("expected");
    QTest::newRow("portrait page, number 65 wide") << 794 << 65 << 364;
    QTest::newRow("landscape page") << 1123 << 65 << 529;
    QTest::newRow("odd remainder truncated") << 795 << 64 << 365;
    QTest::newRow("wider than its container") << 100 << 121 << -10;
}

void TestReportLayout::centred() {
    QFETCH(int, outer);
    QFETCH(int, own);
    QFETCH(int, expected);
    QCOMPARE(centredLeft(outer, own), expected);
}

QTEST_APPLESS_MAIN(TestReportLayout)
#include "tst_report_layout.moc"

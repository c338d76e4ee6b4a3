// The card list over a real dataset, offscreen: its current card and the
// dataset's current row follow each other both ways, it reads rows as it
// scrolls, it lays the cells of a line out by their widths, and a
// double-click makes the card under the mouse current before it is told.

#include "TestDatabase.h"
#include "controls/CardList.h"
#include "controls/DataSource.h"
#include "data/Format.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using controls::CardCell;
using controls::CardList;
using controls::DataSource;

namespace {
constexpr int kRows = 400; // more than the dataset's first page
}

class TestCardList : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    db::Connection m_conn;
    std::unique_ptr<data::Dataset> m_ds;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<CardList> m_list;

    int current() const { return m_ds->currentRow(); }
    int currentId() const { return m_ds->value("ID").toInt(); }
    QPoint centreOf(int row) const { return m_list->cardRect(row).center(); }

private slots:
    void initTestCase() {
        data::initFormats();
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), "
                     "QTY NUMERIC(15,2), NOTE VARCHAR(60))");
        tr.commit();
        db::Transaction fill(m_conn);
        db::exec(fill, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                      "WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO ART VALUES (:I, 'ARTICOLO ' || :I, :I * 1.5, "
                                      "'NOTA ' || :I); I = I + 1; END END")
                           .arg(kRows));
        fill.commit();
    }

    void init() {
        m_ds = std::make_unique<data::Dataset>(m_conn);
        m_ds->setSql("SELECT *\nFROM ART");
        m_ds->setKeyColumns({"ART.ID"});
        m_ds->setReadOnly(true);
        m_source = std::make_unique<DataSource>(m_ds.get());
        m_list = std::make_unique<CardList>(m_source.get());
        m_list->setLines(
            {{CardCell{"NAME", "Nome", 100}},
             {CardCell{"QTY", "Qtà", 60, true, Qt::AlignRight}, CardCell{"NOTE", "Note", 100}}});
        m_list->setLineHeight(15);
        m_list->resize(200, 200);
        QVERIFY(m_ds->open());
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

    void cleanup() {
        m_list.reset();
        m_source.reset();
        m_ds.reset();
    }

    void showsEveryLineOfACard() {
        QCOMPARE(m_list->cardHeight(), 2 * 15 + 1);
        QCOMPARE(m_list->cellText(0, 0, 0), QStringLiteral("ARTICOLO 1"));
        QCOMPARE(m_list->cellText(2, 1, 0), QStringLiteral("4,50"));
        QCOMPARE(m_list->cellText(2, 1, 1), QStringLiteral("NOTA 3"));
        QCOMPARE(m_list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(m_list->verticalScrollBar()->isVisible());
    }

    // A fixed cell keeps its width whatever the list's width; the shared
    // cells fill what is left, in proportion, to the last pixel.
    void cellWidths_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 160;
        QTest::newRow("wide") << 420;
    }
    void cellWidths() {
        QFETCH(int, width);
        m_list->setLines({{CardCell{"QTY", "Qtà", 60, true}, CardCell{"NAME", "Nome", 100},
                           CardCell{"NOTE", "Note", 50}}});
        const QRect card(0, 0, width, 15);
        const QRect qty = m_list->cellRect(card, 0, 0);
        const QRect name = m_list->cellRect(card, 0, 1);
        const QRect note = m_list->cellRect(card, 0, 2);
        QCOMPARE(qty.width(), 60);
        QVERIFY(name.left() > qty.right());
        QVERIFY(note.left() > name.right());
        QVERIFY(qAbs(name.width() - 2 * note.width()) <= 2); // whole pixels
        QVERIFY(note.right() <= card.right() && note.right() >= card.right() - 4);
    }

    // For a row, a cell whose text is short lends what it does not need.
    void shortCellLendsItsRoom() {
        m_list->setLines({{CardCell{"ID", "Id", 100}, CardCell{"NAME", "Nome", 100}}});
        // Too narrow for both whole: "3" keeps its own width only.
        const QRect card(0, 0, 120, 15);
        const QRect id = m_list->cellRect(card, 0, 0, 2);
        const QRect name = m_list->cellRect(card, 0, 1, 2);
        QCOMPARE(m_list->cellText(2, 0, 0), QStringLiteral("3"));
        QVERIFY(id.width() < 40);
        QVERIFY(name.width() > 120 - id.width() - 15);
        QVERIFY(name.left() > id.right());
        QVERIFY(name.right() <= card.right() && name.right() >= card.right() - 4);
        // Without a row, the nominal shares.
        QVERIFY(qAbs(m_list->cellRect(card, 0, 0).width() - m_list->cellRect(card, 0, 1).width()) <=
                1);
    }

    // A fixed cell too narrow for its value grows rather than cut a number.
    void fixedCellNeverCutsItsValue() {
        m_list->setLines({{CardCell{"QTY", "Qtà", 20, true}, CardCell{"NAME", "Nome", 100}}});
        const QRect card(0, 0, 200, 15);
        QCOMPARE(m_list->cellRect(card, 0, 0).width(), 20); // no row: as designed
        const QRect qty = m_list->cellRect(card, 0, 0, 2);
        const QRect name = m_list->cellRect(card, 0, 1, 2);
        QCOMPARE(m_list->cellText(2, 0, 0), QStringLiteral("4,50"));
        const QFontMetrics values(m_list->font());
        QVERIFY(qty.width() > 20 + values.horizontalAdvance("4,50") / 2);
        QVERIFY(name.left() > qty.right());
        QVERIFY(name.right() <= card.right() && name.right() >= card.right() - 4);
    }

    // Keys move the dataset, and the card they reach comes into view. Row
    // numbers count from the first row held (End reads the last rows only),
    // so the row reached is told by its ID.
    void keysMoveTheRow_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("id");
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 3;
        QTest::newRow("up at the top") << QList<int>{Qt::Key_Up} << 1;
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << -1; // a screenful
        QTest::newRow("end") << QList<int>{Qt::Key_End} << kRows;
        QTest::newRow("end then up") << QList<int>{Qt::Key_End, Qt::Key_Up} << kRows - 1;
        QTest::newRow("end then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
    }
    void keysMoveTheRow() {
        QFETCH(QList<int>, keys);
        QFETCH(int, id);
        QCOMPARE(current(), 0);
        for (int k : keys)
            QTest::keyClick(m_list.get(), Qt::Key(k));
        if (id < 0)
            id = m_list->viewport()->height() / m_list->cardHeight() + 1;
        QCOMPARE(currentId(), id);
        QVERIFY(!m_list->cardRect(current()).isEmpty());
        QCOMPARE(m_list->rowAt(centreOf(current())), current());
        QCOMPARE(m_list->cellText(current(), 0, 0), QStringLiteral("ARTICOLO %1").arg(id));
        // The list's end is read from the end, not through every row.
        QVERIFY(m_ds->fetchedCount() < kRows);
    }

    // A move of the dataset from elsewhere scrolls the list, also to rows
    // it had not read yet.
    void datasetMovesTheList() {
        QVERIFY(m_ds->locate("ID", {350}));
        QCOMPARE(currentId(), 350);
        QVERIFY(!m_list->cardRect(current()).isEmpty());
        const QString top = m_list->cellText(m_list->topRow(), 0, 0);
        // The rows above the one found are read in after it shows: the list
        // moves with them, the same cards in view, and can scroll up.
        QTRY_VERIFY(m_list->verticalScrollBar()->value() > 0);
        QCOMPARE(currentId(), 350);
        QCOMPARE(m_list->cellText(m_list->topRow(), 0, 0), top);
        QVERIFY(!m_list->cardRect(current()).isEmpty());
        QCOMPARE(m_list->cellText(current() - 1, 0, 0), QStringLiteral("ARTICOLO 349"));
        QVERIFY(m_ds->fetchedCount() < kRows);
        QVERIFY(m_ds->first());
        QCOMPARE(m_list->verticalScrollBar()->value(), 0);
        QCOMPARE(currentId(), 1);
    }

    // A step up from the first card held, before the rows above it were
    // read, reads them and lands on the row just above.
    void upFromTheFirstRowHeld() {
        QVERIFY(m_ds->locate("ID", {350}));
        QCOMPARE(current(), 0);
        QTest::keyClick(m_list.get(), Qt::Key_Up);
        QCOMPARE(currentId(), 349);
        QVERIFY(!m_list->cardRect(current()).isEmpty());
        QTest::keyClick(m_list.get(), Qt::Key_PageUp);
        QCOMPARE(currentId(), 349 - m_list->viewport()->height() / m_list->cardHeight());
        QVERIFY(!m_list->cardRect(current()).isEmpty());
    }

    void scrollingReadsMoreRows() {
        const int before = m_ds->fetchedCount();
        QVERIFY(before < kRows);
        QScrollBar* bar = m_list->verticalScrollBar();
        for (int i = 0; i < 50 && !m_ds->allFetched(); ++i)
            bar->setValue(bar->maximum());
        QVERIFY(m_ds->allFetched());
        QCOMPARE(bar->maximum(), kRows - m_list->viewport()->height() / m_list->cardHeight());
        QCOMPARE(current(), 0); // scrolling alone leaves the row
    }

    void clickAndDoubleClick() {
        QSignalSpy dbl(m_list.get(), &CardList::doubleClicked);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(current(), 3);
        QCOMPARE(dbl.count(), 0);
        // The current row is the double-clicked one when the signal comes.
        int rowWhenTold = -1;
        connect(m_list.get(), &CardList::doubleClicked, this, [&] { rowWhenTold = current(); });
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, centreOf(1));
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(rowWhenTold, 1);
        // Below the last card of a short list: no card, no signal.
        m_ds->setSql("SELECT *\nFROM ART\nWHERE ID <= 2");
        QVERIFY(m_ds->refresh());
        const QPoint below(10, m_list->cardHeight() * 3);
        QCOMPARE(m_list->rowAt(below), -1);
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(dbl.count(), 1);
    }

    void emptyAndClosedDatasets() {
        m_ds->close();
        QCOMPARE(m_list->rowAt(QPoint(5, 5)), -1);
        QTest::keyClick(m_list.get(), Qt::Key_Down);
        QSignalSpy dbl(m_list.get(), &CardList::doubleClicked);
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dbl.count(), 0);
        m_list->grab(); // paints without a dataset
    }
};

QTEST_MAIN(TestCardList)
#include "tst_card_list.moc"

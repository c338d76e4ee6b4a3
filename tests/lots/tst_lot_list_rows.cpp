// The lot list over a year longer than a few pages, driven from the keyboard
// and the bar as a clerk drives it: whatever jump is made (a lot code typed in
// the search box, Ctrl+End, Last and First, paging), the grid shows the lots
// in the archive's order with no row twice, and the row it highlights is the
// lot the window works on.

#include "../registries/Session.h"

#include "controls/DataBars.h"
#include "controls/DbGrid.h"
#include "controls/IncSearch.h"
#include "data/Dataset.h"
#include "lots/Lots.h"
#include "lots/Partite.h"
#include "workspace/Settings.h"

#include <QHeaderView>
#include <QToolButton>
#include <QtTest>

using namespace regtest;
using lots::TfrmPartite;
using Command = controls::DataSource::Command;

namespace {

constexpr int kLots = 600;
constexpr int kPage = 10;

QString lotCode(int n) {
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

} // namespace

class TestLotListRows : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> m_session;
    TfrmPartite* m_window = nullptr;
    QVariant m_company, m_year;

    // The lots of the working year in the order the list reads them.
    QStringList serverOrder(const QString& orderBy) {
        QStringList codes;
        const int n =
            m_session
                ->scalar("SELECT COUNT(*) FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y",
                         {{"A", m_company}, {"Y", m_year}})
                .toInt();
        for (int i = 0; i < n; ++i)
            codes.append(m_session
                             ->scalar("SELECT LOTTO FROM PARTITE WHERE C_AZIENDA = :A AND "
                                      "ANNO = :Y ORDER BY " +
                                          orderBy + " ROWS :R TO :R",
                                      {{"A", m_company}, {"Y", m_year}, {"R", i + 1}})
                             .toString());
        return codes;
    }

    QStringList m_order;

    // The rows the grid shows are one run of the archive's order, and the
    // highlighted one is the dataset's current row.
    void checkGrid(const char* step) {
        data::Dataset* ds = m_window->Partite;
        QAbstractItemModel* model = m_window->Griglia->model();
        const int lotCol = ds->columnIndex("LOTTO");
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown.append(ds->value(r, lotCol).toString());
        QVERIFY2(!shown.isEmpty(), step);
        const int start = int(m_order.indexOf(shown.first()));
        QVERIFY2(start >= 0, step);
        QCOMPARE(shown, m_order.mid(start, shown.size()));
        QVERIFY2(ds->hasCurrentRow(), step);
        const QModelIndex highlighted = m_window->Griglia->currentIndex();
        QVERIFY2(highlighted.isValid(), step);
        QCOMPARE(highlighted.row(), ds->currentRow());
        const QModelIndexList selected = m_window->Griglia->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), ds->currentRow());
        // ... and wholly in sight, not left half hidden at the bottom.
        QCoreApplication::processEvents();
        const QRect row = m_window->Griglia->visualRect(m_window->Griglia->currentIndex());
        QVERIFY2(
            m_window->Griglia->viewport()->rect().contains(QRect(0, row.top(), 1, row.height())),
            step);
    }

    QString currentLot() { return m_window->Partite->value("LOTTO").toString(); }

    void pressBar(Command command) {
        QToolButton* b = m_window->IB_NavigationBar1->button(command);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
        data::Dataset::setDefaultPageSize(kPage);
    }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    void init() {
        m_session = std::make_unique<Session>();
        data::Dataset* years = m_session->master().DsAnni->dataset();
        m_company = years->value("C_AZIENDA");
        m_year = years->value("ANNO");
        // A year's lots with codes in the order they were made, dated so
        // that date order and code order differ.
        m_session->exec(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE A INTEGER = %2; DECLARE Y INTEGER = %3; "
                "DECLARE I INTEGER = 1; "
                "BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO PARTITE (C_AZIENDA, ANNO, DATA, LOTTO, DESCRIZIONE, QUANTITA) "
                "VALUES (:A, :Y, DATEADD(MOD(:I * 7, 90) DAY TO CAST(:Y || '-01-01' AS DATE)), "
                "LPAD(:I, 10, '0'), 'OLIO ' || :I, 10); I = I + 1; END END")
                .arg(kLots)
                .arg(m_company.toInt())
                .arg(m_year.toInt()));
        // More lots sharing a date and a description than a page holds, at
        // both ends of those orders: the rows of a page can all tie.
        m_session->exec(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE A INTEGER = %1; DECLARE Y INTEGER = %2; "
                "DECLARE I INTEGER = 1; "
                "BEGIN WHILE (I <= 120) DO BEGIN "
                "INSERT INTO PARTITE (C_AZIENDA, ANNO, DATA, LOTTO, DESCRIZIONE, QUANTITA) "
                "VALUES (:A, :Y, CAST(:Y || IIF(:I <= 60, '-12-31', '-01-01') AS DATE), "
                "IIF(:I <= 60, 'ZZZZ', '0') || LPAD(:I, 3, '0'), IIF(:I <= 60, 'ZZ', 'A'), 10); "
                "I = I + 1; END END")
                .arg(m_company.toInt())
                .arg(m_year.toInt()));
        m_window = m_session->open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
    }

    void cleanup() {
        m_window = nullptr;
        m_session.reset();
    }

    // A lot code typed in the search box of the list ordered by "Lotto":
    // the lot found, the ones just before it above it, once each.
    void typedLotCodeShowsItsNeighbours() {
        data::Dataset* ds = m_window->Partite;
        const int section = m_window->Griglia->sectionOf("LOTTO");
        QTest::mouseClick(m_window->Griglia->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(m_window->Griglia->columnViewportPosition(section) + 5, 5));
        QCOMPARE(ds->orderingColumn(), "LOTTO");
        m_order = serverOrder("LOTTO, CODICE");
        m_window->IncSearch->setFocus();
        QTest::keyClicks(m_window->IncSearch, lotCode(312));
        QCOMPARE(currentLot(), lotCode(312));
        checkGrid("found");
        QVERIFY(ds->fetchedCount() < kLots / 2);
        // Up the list: the lots before it, in their order.
        m_window->Griglia->setFocus();
        for (int i = 1; i <= 25; ++i) {
            QTest::keyClick(m_window->Griglia, Qt::Key_Up);
            QCoreApplication::processEvents();
            QCOMPARE(currentLot(), m_order.at(m_order.indexOf(lotCode(312)) - i));
        }
        checkGrid("up");
        QTest::keyClick(m_window->Griglia, Qt::Key_PageUp);
        QCoreApplication::processEvents();
        checkGrid("page up");
    }

    // Ctrl+End goes to the last lot of the list and makes it the lot shown.
    void ctrlEndGoesToTheLastLot() {
        data::Dataset* ds = m_window->Partite;
        m_order = serverOrder("DATA, CODICE");
        m_window->Griglia->setFocus();
        QTest::keyClick(m_window->Griglia, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(currentLot(), m_order.last());
        QVERIFY(ds->isLast());
        checkGrid("ctrl+end");
        QTest::keyClick(m_window->Griglia, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(currentLot(), m_order.first());
        checkGrid("ctrl+home");
    }

    // A heading clicked again turns the order while a lot in the middle of
    // the list is current: the list is read anew around it, and Ctrl+Home
    // then reaches the true first lot of the turned order, not the lot
    // after the page read when the list was opened.
    void turnedOrderKeepsItsFirstRows_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("startDescending");
        QTest::addColumn<bool>("tall"); // a window that shows more rows than a page
        QTest::addColumn<int>("page");
        for (const char* column : {"DATA", "LOTTO", "DESCRIZIONE"}) {
            for (bool tall : {false, true})
                for (int page : {kPage, 50}) {
                    QTest::addRow("%s, ascending to descending%s, page %d", column,
                                  tall ? ", tall" : "", page)
                        << QString(column) << false << tall << page;
                    QTest::addRow("%s, descending to ascending%s, page %d", column,
                                  tall ? ", tall" : "", page)
                        << QString(column) << true << tall << page;
                }
        }
    }
    void turnedOrderKeepsItsFirstRows() {
        QFETCH(QString, column);
        QFETCH(bool, startDescending);
        QFETCH(bool, tall);
        QFETCH(int, page);
        data::Dataset::setDefaultPageSize(page);
        const auto restore = qScopeGuard([] { data::Dataset::setDefaultPageSize(kPage); });
        data::Dataset* ds = m_window->Partite;
        if (tall) {
            m_window->window()->showMaximized();
            m_window->window()->resize(1280, 1000);
            QCoreApplication::processEvents();
        }
        const auto clickHeading = [&] {
            const int section = m_window->Griglia->sectionOf(column);
            QTest::mouseClick(m_window->Griglia->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(m_window->Griglia->columnViewportPosition(section) + 5, 5));
            QCoreApplication::processEvents();
        };
        clickHeading();
        if (ds->orderingDescending() != startDescending)
            clickHeading();
        QCOMPARE(ds->orderingColumn(), column);
        QCOMPARE(ds->orderingDescending(), startDescending);
        m_window->Griglia->setFocus();
        QTest::keyClick(m_window->Griglia, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(m_window->Griglia, Qt::Key_PageUp);
        QCoreApplication::processEvents();
        const QString kept = currentLot();
        clickHeading();
        QCOMPARE(ds->orderingDescending(), !startDescending);
        m_order = serverOrder(column + (startDescending ? "" : " DESC") + ", CODICE");
        QCOMPARE(currentLot(), kept);
        checkGrid("turned");
        m_window->Griglia->setFocus();
        QTest::keyClick(m_window->Griglia, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(currentLot(), m_order.first());
        checkGrid("ctrl+home");
        // Nothing above the first lot, and the last one still at the end.
        QTest::keyClick(m_window->Griglia, Qt::Key_Up);
        QCoreApplication::processEvents();
        QCOMPARE(currentLot(), m_order.first());
        QTest::keyClick(m_window->Griglia, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(currentLot(), m_order.last());
    }

    // Last, First, then page after page from the top: the lots that follow
    // the first ones, never a jump to the end, never the whole year read.
    void lastFirstThenPagingDown() {
        data::Dataset* ds = m_window->Partite;
        m_order = serverOrder("DATA, CODICE");
        pressBar(Command::Last);
        QCOMPARE(currentLot(), m_order.last());
        checkGrid("last");
        pressBar(Command::First);
        QCOMPARE(currentLot(), m_order.first());
        checkGrid("first");
        m_window->Griglia->setFocus();
        int previous = 0;
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(m_window->Griglia, Qt::Key_PageDown);
            QCoreApplication::processEvents();
            const int at = int(m_order.indexOf(currentLot()));
            QVERIFY2(at > previous && at < previous + 40, qPrintable(QString::number(at)));
            previous = at;
            checkGrid("page down");
        }
        QVERIFY(ds->fetchedCount() < kLots);
    }
};

QTEST_MAIN(TestLotListRows)
#include "tst_lot_list_rows.moc"

// A search the engine must walk the whole list for, in a window under the
// offscreen platform on a real database: it says that it is working, the
// window keeps drawing, every key but Esc is dropped, and Esc stops it,
// leaving the list as it was and the connection ready for the next search.

#include "TestDatabase.h"
#include "controls/DataActions.h"
#include "controls/DataSource.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/MessageBox.h"
#include "data/EngineWait.h"
#include "data/Format.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using controls::DataSource;
using State = data::Dataset::State;

namespace {

// Articles, each with the greatest name among the others: a text no index
// serves whose every value costs a walk of the table, so that a pattern
// matching none of them walks the table once per article.
constexpr int kArticles = 3000;

struct Window : QWidget {
    data::Dataset ds;
    DataSource source{&ds};
    controls::DbEdit* name;
    controls::DbEdit* other;
    controls::DbGrid* grid;
    controls::DataActions* actions;

    explicit Window(db::Connection& conn) : ds(conn) {
        ds.setSql("SELECT ID, NAME, OTHER\nFROM ART_VIEW");
        ds.setKeyColumns({"ID"});
        ds.setOrderingItems({"ID"});
        ds.setOrderingItemNo(1);
        auto* layout = new QVBoxLayout(this);
        name = new controls::DbEdit(&source, "NAME", this);
        other = new controls::DbEdit(&source, "OTHER", this);
        grid = new controls::DbGrid(&source, this);
        layout->addWidget(name);
        layout->addWidget(other);
        layout->addWidget(grid);
        actions = new controls::DataActions(&source, this);
        resize(480, 360);
    }
};

} // namespace

class TestSearchStop : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    db::Connection m_conn;
    QStringList m_notes;

    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

private slots:
    void initTestCase() {
        data::initFormats();
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
        tr.commit();
        db::exec(tr, "CREATE VIEW ART_VIEW (ID, NAME, OTHER) AS SELECT A.ID, A.NAME, "
                     "(SELECT MAX(B.NAME) FROM ART B WHERE B.ID <> A.ID) FROM ART A");
        db::exec(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                    "WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO ART VALUES (:I, 'ARTICOLO ' || LPAD(:I, 5, '0')); "
                                    "I = I + 1; END END")
                         .arg(kArticles));
        tr.commit();
        data::EngineWait::setIndicator([this](const QString& text, int) { m_notes.append(text); });
    }

    void cleanupTestCase() {
        data::EngineWait::setIndicator({});
        m_conn.close();
        m_db.reset();
    }

    void escStopsASearchThatWalksTheList() {
        controls::MessageSpy spy;
        Window w(m_conn);
        QVERIFY(w.ds.open());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grid->setFocus();
        QVERIFY(w.ds.moveTo(2));
        const QVariant before = w.ds.value("ID");

        key(Qt::Key_F8);
        QCOMPARE(w.ds.state(), State::Search);
        w.other->setFocus();
        QTest::keyClicks(w.other, "*ZZZ*");

        // While the search runs: a letter typed and F6 are dropped, the note
        // and the wait cursor are up, then Esc stops it.
        bool sawBusy = false, sawCursor = false;
        QString typedMeanwhile;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!data::EngineWait::busy(&m_conn))
                return;
            poll.stop();
            sawBusy = true;
            sawCursor = QApplication::overrideCursor() &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::keyClick(w.other, Qt::Key_A);
            QTest::keyClick(w.other, Qt::Key_F6);
            typedMeanwhile = w.other->text();
            QTest::keyClick(w.other, Qt::Key_Escape);
        });
        poll.start();
        key(Qt::Key_F5);
        poll.stop();

        QVERIFY2(sawBusy, "the search ended before it could be stopped");
        QVERIFY(sawCursor);
        QCOMPARE(typedMeanwhile, QStringLiteral("*ZZZ*"));
        QCOMPARE(m_notes.value(0), data::EngineWait::busyText());
        QCOMPARE(m_notes.value(1), QStringLiteral("Ricerca interrotta"));
        QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join('\n')));
        QVERIFY(!data::EngineWait::busy());

        // The list is as it was, on the same row; the criterion typed waits
        // to be corrected.
        QCOMPARE(w.ds.state(), State::Search);
        QVERIFY(!w.ds.hasCriteria());
        QCOMPARE(w.ds.criterion("OTHER"), QStringLiteral("*ZZZ*"));
        QCOMPARE(w.ds.value("ID"), before);
        QVERIFY(w.ds.fetchedCount() > 3);

        // The next search runs on the same connection.
        QTest::keyClick(w.other, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.other, Qt::Key_Delete);
        w.name->setFocus();
        QTest::keyClicks(w.name, "ARTICOLO 0001*");
        key(Qt::Key_F5);
        QCOMPARE(w.ds.state(), State::Browse);
        QVERIFY(w.ds.hasCriteria());
        QVERIFY(w.ds.allFetched());
        QCOMPARE(w.ds.fetchedCount(), 10);
        QCOMPARE(w.ds.value("NAME").toString(), QStringLiteral("ARTICOLO 00010"));
        QVERIFY(spy.texts().isEmpty());
    }
};

QTEST_MAIN(TestSearchStop)
#include "tst_search_stop.moc"

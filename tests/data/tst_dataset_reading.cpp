// How datasets read and save against other users of the same archive: no
// transaction left open while a list sits idle, lists continued by key with no
// gap and no repeated row in any order, the last row read from the end, saves
// that notice a row changed or locked by someone else, and a grid model told
// of every change before it happens.

#include "PrivateServer.h"
#include "TestDatabase.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using data::Dataset;
using State = data::Dataset::State;

class TestDatasetReading : public QObject {
    Q_OBJECT

    // Embedded, or through a private server when the test is run so
    // (QUARZOLA_TEST_SERVER set): the same behaviour is asked of both.
    std::unique_ptr<testdb::TempDatabase> m_db;
    std::unique_ptr<testdb::PrivateServer> m_server;
    db::ConnectParams m_params;
    QString m_path;
    db::Connection m_conn;  // the program's
    db::Connection m_other; // another user's
    QStringList m_shown;

    std::unique_ptr<Dataset> articles(db::Connection& conn, int orderingItem = 1) {
        auto ds = std::make_unique<Dataset>(conn);
        ds->setSql("SELECT *\nFROM ART\nFOR UPDATE");
        ds->setKeyColumns({"ART.ID"});
        ds->setOrderingItems({"ID", "NAME", "D"});
        ds->setOrderingItemNo(orderingItem);
        ds->setErrorDisplay([this](const QString& text) { m_shown.append(text); });
        return ds;
    }

    void exec(db::Connection& conn, const QString& sql,
              const QList<QPair<QString, QVariant>>& params = {}) {
        db::Transaction tr(conn);
        db::exec(tr, sql, params);
        tr.commit();
    }

    void fill(int rows) {
        exec(m_conn, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= "
                                    "%1) DO BEGIN INSERT INTO ART (ID, NAME) VALUES (:I, 'R' || "
                                    ":I); I = I + 1; END END")
                         .arg(rows));
    }

    QList<qint64> serverOrder(const QString& orderBy) {
        db::Transaction tr(m_conn, {.readOnly = true});
        QList<qint64> out;
        for (const db::Row& r : db::queryAll(tr, "SELECT ID FROM ART ORDER BY " + orderBy))
            out.append(r.value(0).toLongLong());
        tr.commit();
        return out;
    }

    static QList<qint64> held(Dataset& ds) {
        QList<qint64> out;
        const int col = ds.columnIndex("ID");
        for (int r = 0; r < ds.fetchedCount(); ++r)
            out.append(ds.value(r, col).toLongLong());
        return out;
    }

    // Next transaction less the oldest snapshot, as the engine's own
    // statistics tool reads them off the header page: how far garbage
    // collection is held back.
    qint64 snapshotLag() {
        QProcess fbstat;
        if (m_server) {
            // The server holds the file: it tells its own figures.
            db::Connection probe;
            probe.open(m_params);
            db::Transaction tr(probe, {.readOnly = true});
            const qint64 lag =
                db::queryAll(tr, "SELECT MON$NEXT_TRANSACTION - MON$OLDEST_SNAPSHOT FROM "
                                 "MON$DATABASE")
                    .value(0)
                    .value(0)
                    .toLongLong();
            tr.commit();
            return lag;
        }
        fbstat.start("fbstat", {"-h", m_path});
        if (!fbstat.waitForFinished(20000))
            return -1;
        const QString out = QString::fromLocal8Bit(fbstat.readAllStandardOutput());
        auto field = [&out](const QString& name) {
            const QRegularExpression re(name + QStringLiteral("\\s+(\\d+)"));
            return re.match(out).captured(1).toLongLong();
        };
        return field("Next transaction") - field("Oldest snapshot");
    }

    // Transactions open now on the program's connection.
    qint64 openTransactions() {
        qint64 mine = 0;
        {
            db::Transaction tr(m_conn, {.readOnly = true});
            mine = db::queryAll(tr, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")
                       .value(0)
                       .value(0)
                       .toLongLong();
            tr.commit();
        }
        db::Transaction tr(m_other, {.readOnly = true});
        const auto rows =
            db::queryAll(tr, "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :A",
                         {{"A", mine}});
        tr.commit();
        return rows.value(0).value(0).toLongLong();
    }

    void commitsElsewhere(int n) {
        for (int i = 0; i < n; ++i)
            exec(m_other, "UPDATE ART SET QTY = :Q WHERE ID = 1", {{"Q", i}});
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("QUARZOLA_TEST_SERVER")) {
            m_server = std::make_unique<testdb::PrivateServer>(QStringLiteral("Lettura 2026"));
            m_path = m_server->newDatabase(QStringLiteral("reading.fdb"), false);
            m_params = m_server->params(m_path);
        } else {
            m_db = std::make_unique<testdb::TempDatabase>(false);
            m_path = m_db->path();
            m_params = m_db->params();
        }
        m_conn.open(m_params);
        exec(m_conn, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "QTY NUMERIC(15,2), D DATE, NOTE BLOB SUB_TYPE TEXT)");
        m_other.open(m_params);
    }

    void init() {
        m_shown.clear();
        Dataset::setDefaultIdleRelease(3000);
        Dataset::setLockTimeout(5);
    }

    void cleanup() { exec(m_conn, "DELETE FROM ART"); }

    void cleanupTestCase() {
        m_other.close();
        m_conn.close();
        m_db.reset();
        m_server.reset();
    }

    // ------------------------------------------------------------ transactions

    void aSmallListIsReadWholeAndItsTransactionEnded() {
        fill(5);
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        QVERIFY(ds->allFetched());
        QVERIFY(!ds->isReading());
        QCOMPARE(held(*ds), QList<qint64>({1, 2, 3, 4, 5}));
    }

    void anIdleListLetsTheOldestSnapshotAdvance() {
        fill(2000);
        // The measure sees a transaction held open (as the program once held
        // one from start to exit)...
        {
            db::Transaction held(m_conn);
            held.start();
            commitsElsewhere(20);
            QVERIFY2(snapshotLag() >= 20, qPrintable(QString::number(snapshotLag())));
        }
        // ...and a list's reading ends a moment after the last request for
        // rows: nothing of the program's connection is left open.
        auto ds = articles(m_conn);
        ds->setIdleRelease(50);
        data::DatasetModel model(ds.get());
        QVERIFY(ds->open());
        model.fetchMore(QModelIndex());
        QVERIFY(ds->isReading());
        QCOMPARE(openTransactions(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!ds->isReading(), 2000);
        QCOMPARE(openTransactions(), 0);
        const int had = ds->fetchedCount();
        commitsElsewhere(20);
        QVERIFY2(snapshotLag() <= 5, qPrintable(QString::number(snapshotLag())));
        // Scrolling on continues where it stopped, without a gap or a repeat,
        // and sees what others committed since after that point.
        exec(m_other, "INSERT INTO ART (ID, NAME) VALUES (0, 'PRIMA')");
        exec(m_other, "INSERT INTO ART (ID, NAME) VALUES (2001, 'DOPO')");
        model.fetchMore(QModelIndex());
        QCOMPARE(ds->fetchedCount(), had + 50);
        ds->fetchAll();
        QList<qint64> expected;
        for (qint64 i = 1; i <= 2001; ++i)
            expected.append(i);
        QCOMPARE(held(*ds), expected);
        QVERIFY(!ds->isReading());
    }

    // ------------------------------------------------------------ keyset order

    void everyOrderIsContinuedWithoutGapOrRepeat_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<bool>("withNulls");
        QTest::newRow("key") << 1 << "ID" << true;
        QTest::newRow("key descending") << -1 << "ID DESC" << true;
        QTest::newRow("text with repeats and nulls") << 2 << "NAME, ID" << true;
        QTest::newRow("text descending") << -2 << "NAME DESC, ID" << true;
        QTest::newRow("date with nulls") << 3 << "D, ID" << true;
        QTest::newRow("date descending") << -3 << "D DESC, ID" << true;
        // A column that may hold NULLs but holds none is read in bounded
        // windows: the rows must be the same.
        QTest::newRow("text without nulls") << 2 << "NAME, ID" << false;
        QTest::newRow("text without nulls, descending") << -2 << "NAME DESC, ID" << false;
        QTest::newRow("date without nulls") << 3 << "D, ID" << false;
        QTest::newRow("date without nulls, descending") << -3 << "D DESC, ID" << false;
    }

    void everyOrderIsContinuedWithoutGapOrRepeat() {
        QFETCH(int, item);
        QFETCH(QString, orderBy);
        QFETCH(bool, withNulls);
        // Names and dates repeated, some missing: only the key breaks ties.
        exec(m_conn, QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                         "INSERT INTO ART (ID, NAME, D) VALUES (:I, "
                         "IIF(MOD(:I, %1) = 0, NULL, 'N' || MOD(:I * 13, 11)), "
                         "IIF(MOD(:I, %2) = 0, NULL, DATEADD(MOD(:I, 9) DAY TO DATE "
                         "'2026-01-01'))); I = I + 1; END END")
                         .arg(withNulls ? 7 : 1000)
                         .arg(withNulls ? 5 : 1000));
        const QList<qint64> expected = serverOrder(orderBy);
        // Forwards, the reading ended after every few rows.
        auto ds = articles(m_conn, item);
        QVERIFY(ds->open());
        while (!ds->allFetched()) {
            ds->releaseReader();
            QVERIFY(ds->fetchMore(17) > 0);
        }
        QCOMPARE(held(*ds), expected);
        // From the end backwards, up to the first row.
        auto back = articles(m_conn, item);
        QVERIFY(back->open());
        QVERIFY(back->last());
        QCOMPARE(back->value("ID").toLongLong(), expected.last());
        int steps = 0;
        while (back->prior()) {
            back->releaseReader();
            ++steps;
        }
        QCOMPARE(steps, expected.size() - 1);
        QCOMPARE(back->currentRow(), 0);
        QVERIFY(back->allFetched());
        QCOMPARE(held(*back), expected);
        QVERIFY(m_shown.isEmpty());
    }

    void headAndTailMeetFromBothSides() {
        fill(500);
        auto ds = articles(m_conn);
        data::DatasetModel model(ds.get());
        QVERIFY(ds->open());
        QVERIFY(ds->last());
        QVERIFY(ds->hasGap());
        const int head = ds->gapAt();
        QCOMPARE(ds->value(head, ds->columnIndex("ID")).toLongLong(),
                 500 - (ds->fetchedCount() - head) + 1);
        // The current row keeps its place as rows arrive before it.
        while (ds->hasGap())
            QVERIFY(ds->fetchMore(40) > 0 || !ds->hasGap());
        QCOMPARE(ds->value("ID").toLongLong(), 500);
        QCOMPARE(ds->currentRow(), 499);
        QCOMPARE(model.rowCount(), 500);
        QList<qint64> expected;
        for (qint64 i = 1; i <= 500; ++i)
            expected.append(i);
        QCOMPARE(held(*ds), expected);
    }

    void findingARowLooksInTheGapToo() {
        fill(2000);
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        QVERIFY(ds->last());
        QVERIFY(ds->locate("ID", {1000}));
        QCOMPARE(ds->value("ID").toLongLong(), 1000);
        const QList<qint64> ids = held(*ds);
        for (int i = 1; i < ids.size(); ++i)
            QVERIFY2(ids[i - 1] < ids[i], qPrintable(QString::number(ids[i])));
        QVERIFY(ds->seekPrefix("NAME", "R1999"));
        QCOMPARE(ds->value("ID").toLongLong(), 1999);
    }

    void aTextIsSoughtWhereItStands() {
        fill(20000);
        const QList<qint64> expected = serverOrder("NAME, ID");
        auto ds = articles(m_conn, 2);
        data::DatasetModel model(ds.get());
        QVERIFY(ds->open());
        QVERIFY(ds->seekPrefix("NAME", "r7777"));
        QCOMPARE(ds->value("NAME").toString(), "R7777");
        QVERIFY(ds->fetchedCount() < 1000);
        QCOMPARE(model.rowCount(), ds->fetchedCount());
        // A prefix nothing has: no move.
        const int at = ds->currentRow();
        QVERIFY(!ds->seekPrefix("NAME", "RZ"));
        QVERIFY(!ds->seekPrefix("NAME", "Q"));
        QCOMPARE(ds->value("NAME").toString(), "R7777");
        QCOMPARE(ds->currentRow(), at);
        // Around it the list reads on both ways, and whole it is the list.
        QVERIFY(ds->prior());
        QCOMPARE(ds->value("ID").toLongLong(), expected[expected.indexOf(7777) - 1]);
        QVERIFY(ds->next() && ds->next());
        QCOMPARE(ds->value("ID").toLongLong(), expected[expected.indexOf(7777) + 1]);
        // A refresh there stays there, still without reading the list.
        QVERIFY(ds->refresh());
        QCOMPARE(ds->value("ID").toLongLong(), expected[expected.indexOf(7777) + 1]);
        QVERIFY(ds->fetchedCount() < 1000);
        // The end is read from the end.
        QVERIFY(ds->last());
        QCOMPARE(ds->value("ID").toLongLong(), expected.last());
        QVERIFY(ds->seekPrefix("NAME", "R5"));
        ds->fetchAll();
        QCOMPARE(held(*ds), expected);
        QCOMPARE(model.rowCount(), expected.size());
        QVERIFY(m_shown.isEmpty());
    }

    // The search box on a date, a number, or a list in descending order asks
    // the server for the first match in the list's order and reads from
    // there: every match below lies further down than the rows it may hold.
    void searchingSeeksInEveryOrder_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("id");
        // Else nothing begins with the whole text: the list stays where the
        // text begun left it.
        QTest::addColumn<bool>("found");
        const auto row = [](const char* name, int item, const QString& orderBy,
                            const QString& typed, int id, bool found) {
            QTest::newRow(name) << item << orderBy << typed << id << found;
        };
        row("a whole date", 3, "D, ID", "10/03/2021", 4340, true);
        row("a date begun", 3, "D, ID", "10/03/2", 690, true);
        row("a date, descending", -3, "D DESC, ID", "10/03/2", 4340, true);
        row("no such date", 3, "D, ID", "31/02", 300, false);
        row("a number", 4, "QTY, ID", "6000", 4000, true);
        row("a number with decimals", 4, "QTY, ID", "4999,5", 3333, true);
        row("a number, descending", -4, "QTY DESC, ID", "15", 1066, true);
        row("a text, descending", -2, "NAME DESC, ID", "r12", 1299, true);
    }
    void searchingSeeksInEveryOrder() {
        QFETCH(int, item);
        QFETCH(QString, orderBy);
        QFETCH(QString, typed);
        QFETCH(int, id);
        QFETCH(bool, found);
        exec(m_conn, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                     "INSERT INTO ART (ID, NAME, QTY, D) VALUES (:I, 'R' || :I, :I * 1.5, "
                     "DATEADD(:I / 10 DAY TO DATE '2020-01-01')); I = I + 1; END END");
        const QList<qint64> expected = serverOrder(orderBy);
        auto ds = articles(m_conn);
        ds->setOrderingItems({"ID", "NAME", "D", "QTY"});
        ds->setOrderingItemNo(item);
        QVERIFY(ds->open());
        QCOMPARE(ds->value("ID").toLongLong(), expected.first());
        // Typed a key at a time, as the box asks.
        bool last = false;
        for (qsizetype n = 1; n <= typed.size(); ++n)
            last = ds->seekPrefix(ds->orderingColumn(), typed.left(n));
        QCOMPARE(last, found);
        QCOMPARE(ds->value("ID").toLongLong(), id);
        QVERIFY2(ds->fetchedCount() <= 4 * Dataset::defaultPageSize(),
                 qPrintable(QString::number(ds->fetchedCount())));
        // The rows around it are the list's, both ways.
        const qsizetype at = expected.indexOf(id);
        QVERIFY(ds->prior());
        QCOMPARE(ds->value("ID").toLongLong(), expected[at - 1]);
        QVERIFY(ds->next() && ds->next());
        QCOMPARE(ds->value("ID").toLongLong(), expected[at + 1]);
        QVERIFY(m_shown.isEmpty());
    }

    // A refresh near the end whose row another user deleted looks for it
    // from the end backwards, then through the whole list from the head:
    // no row is lost or repeated (the head's page was lost), in either
    // direction of the order, with more rows tied than a page holds.
    void aRowGoneNearTheEndLosesNoOtherRow_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("date") << 3 << "D, ID";
        QTest::newRow("date, descending") << -3 << "D DESC, ID";
        QTest::newRow("name, descending") << -2 << "NAME DESC, ID";
    }
    void aRowGoneNearTheEndLosesNoOtherRow() {
        QFETCH(int, item);
        QFETCH(QString, orderBy);
        // Three dates and four names for 700 rows.
        exec(m_conn, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 700) DO BEGIN "
                     "INSERT INTO ART (ID, NAME, D) VALUES (:I, 'R' || MOD(:I, 4), "
                     "DATEADD(MOD(:I, 3) DAY TO DATE '2026-01-01')); I = I + 1; END END");
        auto ds = articles(m_conn);
        ds->setOrderingItemNo(item);
        QVERIFY(ds->open());
        QVERIFY(ds->last());
        QVERIFY(ds->prior() && ds->prior());
        exec(m_other, "DELETE FROM ART WHERE ID = :I", {{"I", ds->value("ID")}});
        const QList<qint64> expected = serverOrder(orderBy);
        ds->refresh();
        ds->fetchAll();
        QCOMPARE(held(*ds), expected);
        QVERIFY(m_shown.isEmpty());
    }

    // Going back to a bookmark after a refresh that kept the row, as a
    // window does after a save: the rows before it stay unread.
    void aBookmarkOfTheCurrentRowIsReachedWithoutReadingTheList() {
        fill(20000);
        auto ds = articles(m_conn, 2);
        QVERIFY(ds->open());
        QVERIFY(ds->seekPrefix("NAME", "r7777"));
        const Dataset::Bookmark here = ds->bookmark();
        QVERIFY(ds->refresh());
        const int held = ds->fetchedCount();
        QVERIFY(ds->gotoBookmark(here));
        QCOMPARE(ds->value("NAME").toString(), "R7777");
        QCOMPARE(ds->fetchedCount(), held);
        QVERIFY(held < 1000);
        // Another row's bookmark is still found where it stands.
        QVERIFY(ds->first());
        QVERIFY(ds->gotoBookmark(here));
        QCOMPARE(ds->value("NAME").toString(), "R7777");
        QVERIFY(m_shown.isEmpty());
    }

    void aRefreshNearTheEndStaysThereWithoutReadingTheList() {
        fill(5000);
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        QVERIFY(ds->last());
        QVERIFY(ds->prior());
        QVERIFY(ds->refresh());
        QCOMPARE(ds->value("ID").toLongLong(), 4999);
        QVERIFY(ds->fetchedCount() < 1000);
        QVERIFY(ds->next());
        QVERIFY(ds->isLast());
    }

    void theModelHearsOfEveryChangeFirst() {
        fill(300);
        auto ds = articles(m_conn);
        data::DatasetModel model(ds.get());
        // Before a change the model still shows the dataset's rows as they
        // were; after it, as they are.
        QStringList faults;
        auto same = [&](const char* when) {
            if (model.rowCount() != ds->fetchedCount())
                faults.append(QStringLiteral("%1: %2 / %3")
                                  .arg(when)
                                  .arg(model.rowCount())
                                  .arg(ds->fetchedCount()));
        };
        connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { same("reset?"); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { same("reset"); });
        connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this, [&] { same("insert?"); });
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&] { same("insert"); });
        connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] { same("remove?"); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] { same("remove"); });
        QVERIFY(ds->open());
        model.fetchMore(QModelIndex());
        QVERIFY(ds->moveTo(3));
        QVERIFY(ds->insert());
        QVERIFY(ds->cancel());
        QVERIFY(ds->insert());
        QVERIFY(ds->setValue("ID", 1000));
        QVERIFY(ds->post());
        ds->setConfirmDelete(false);
        QVERIFY(ds->deleteRow());
        QVERIFY(ds->post());
        QVERIFY(ds->last());
        QVERIFY(ds->prior());
        while (ds->hasGap())
            ds->fetchBackward(50);
        QVERIFY(ds->refresh());
        ds->setOrderingItemNo(-1);
        ds->close();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // ------------------------------------------------------------ saves

    void aRowChangedByAnotherUserIsNotOverwritten() {
        fill(3);
        auto mine = articles(m_conn);
        auto theirs = articles(m_other);
        QVERIFY(mine->open() && theirs->open());
        QVERIFY(theirs->setValues({{"NAME", "LORO"}, {"QTY", "4"}}));
        QVERIFY(theirs->post());
        QVERIFY(mine->edit());
        QVERIFY(mine->setValue("NAME", "MIO"));
        QSignalSpy shown(mine.get(), &Dataset::fieldChanged);
        QVERIFY(!mine->post());
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("modificata da un altro utente"));
        QCOMPARE(mine->state(), State::Edit); // the edit stays on screen
        QCOMPARE(mine->value("NAME").toString(), "MIO");
        // What the other user changed and this one did not shows at once.
        QCOMPARE(mine->value("QTY").value<db::Decimal>(), db::Decimal(400, 2));
        QVERIFY(shown.contains(QVariantList{mine->columnIndex("QTY")}));
        // Saving again is the user's decision to write over it.
        QVERIFY(mine->post());
        db::Transaction tr(m_other, {.readOnly = true});
        QCOMPARE(db::queryAll(tr, "SELECT NAME FROM ART WHERE ID = 1").value(0).value(0).toString(),
                 "MIO");
    }

    void changesToDifferentColumnsBothStay() {
        fill(3);
        auto mine = articles(m_conn);
        auto theirs = articles(m_other);
        QVERIFY(mine->open() && theirs->open());
        QVERIFY(theirs->setValues({{"NAME", "LORO"}}));
        QVERIFY(theirs->post());
        QVERIFY(mine->setValues({{"QTY", "7,5"}, {"NOTE", "nota mia"}}));
        QVERIFY2(mine->post(), qPrintable(m_shown.join('\n')));
        // The saved row is read again: the other user's name shows too.
        QCOMPARE(mine->value("NAME").toString(), "LORO");
        db::Transaction tr(m_other, {.readOnly = true});
        const auto row = db::queryAll(tr, "SELECT NAME, QTY, NOTE FROM ART WHERE ID = 1").value(0);
        QCOMPARE(row.value(0).toString(), "LORO");
        QCOMPARE(row.value(1).value<db::Decimal>(), db::Decimal(750, 2));
        QCOMPARE(row.value(2).toString(), "nota mia");
    }

    void aLockedRowIsReportedAfterABoundedWait() {
        fill(3);
        Dataset::setLockTimeout(1);
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        db::Transaction holder(m_other);
        db::exec(holder, "UPDATE ART SET QTY = 1 WHERE ID = 1");
        QVERIFY(ds->setValues({{"NAME", "ATTESA"}}));
        QVERIFY(!ds->post());
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("in uso da un altro utente"));
        QCOMPARE(ds->state(), State::Edit);
        holder.rollback();
        QVERIFY2(ds->post(), qPrintable(m_shown.join('\n')));
    }

    void memosAreReadWhenShown() {
        fill(3);
        exec(m_conn, "UPDATE ART SET NOTE = 'prima nota' WHERE ID = 1");
        exec(m_conn, "UPDATE ART SET NOTE = 'vecchia' WHERE ID = 2");
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        QVERIFY(ds->runningSql().contains("CAST(NULL AS BLOB"));
        exec(m_other, "UPDATE ART SET NOTE = 'nuova' WHERE ID = 2");
        QCOMPARE(ds->value("NOTE").toString(), "prima nota");
        QVERIFY(ds->next());
        // Read when shown: what the note is now, not when the list was read.
        QCOMPARE(ds->value("NOTE").toString(), "nuova");
        QVERIFY(ds->next());
        QVERIFY(!ds->value("NOTE").isValid());
        // An edit starts from the note as read, and saves it.
        QVERIFY(ds->prior());
        QVERIFY(ds->setValues({{"NAME", "CON NOTA"}}));
        QCOMPARE(ds->value("NOTE").toString(), "nuova");
        QVERIFY(ds->post());
        QCOMPARE(ds->value("NOTE").toString(), "nuova");
    }

    void whatASaveStoresWithItsRowCommitsWithItOrNotAtAll() {
        fill(3);
        exec(m_conn, "CREATE TABLE COUNTER (N INTEGER)");
        exec(m_conn, "INSERT INTO COUNTER (N) VALUES (0)");
        auto ds = articles(m_conn);
        bool fail = false;
        ds->setSaveHook([&](db::Transaction& tr, State kind) {
            QCOMPARE(kind, State::Insert);
            db::exec(tr, "UPDATE COUNTER SET N = N + 1");
            if (fail)
                db::exec(tr, "INSERT INTO NO_SUCH_TABLE VALUES (1)");
        });
        auto counter = [this] {
            db::Transaction tr(m_other, {.readOnly = true});
            const qint64 n =
                db::queryAll(tr, "SELECT N FROM COUNTER").value(0).value(0).toLongLong();
            tr.commit();
            return n;
        };
        QVERIFY(ds->open());
        QVERIFY(ds->insert());
        QVERIFY(ds->setValues({{"ID", 10}, {"NAME", "DIECI"}}));
        QVERIFY(ds->post());
        QCOMPARE(counter(), 1);
        // The hook fails: neither the row nor the counter is stored.
        fail = true;
        QVERIFY(ds->insert());
        QVERIFY(ds->setValues({{"ID", 11}, {"NAME", "UNDICI"}}));
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(counter(), 1);
        db::Transaction tr(m_other, {.readOnly = true});
        QVERIFY(db::queryAll(tr, "SELECT 1 FROM ART WHERE ID = 11").isEmpty());
        tr.commit();
        fail = false;
        QVERIFY(ds->post());
        QCOMPARE(counter(), 2);
        exec(m_conn, "DROP TABLE COUNTER");
    }

    void setValuesIsAllOrNothing() {
        fill(3);
        auto ds = articles(m_conn);
        QVERIFY(ds->open());
        QVERIFY(!ds->setValues({{"NAME", "NUOVO"}, {"QTY", "tre"}}));
        QCOMPARE(ds->state(), State::Edit);
        QCOMPARE(ds->value("NAME").toString(), "R1");
        QVERIFY(ds->setValues({{"NAME", "NUOVO"}, {"QTY", "3"}}));
        QVERIFY(ds->post());
        QCOMPARE(ds->value("NAME").toString(), "NUOVO");
        // While searching they are criteria.
        QVERIFY(ds->search());
        QVERIFY(ds->setValues({{"NAME", "R3"}}));
        QCOMPARE(ds->criterion("NAME"), "R3");
        QVERIFY(ds->post());
        QCOMPARE(held(*ds), QList<qint64>({3}));
    }
};

QTEST_GUILESS_MAIN(TestDatasetReading)
#include "tst_dataset_reading.moc"

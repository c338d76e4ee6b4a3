// Datasets against the real embedded engine, on small tables made here: the
// state machine, saving, generators and defaults, master and parameter links,
// column attributes, ordering, searching, locate, refresh, error hooks and
// incremental fetching.

#include "TestDatabase.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Values.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using data::Dataset;
using State = data::Dataset::State;

Q_DECLARE_METATYPE(data::Dataset::State)

class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    db::Connection m_conn;
    std::unique_ptr<db::Transaction> m_tr;
    QStringList m_shown; // what the error display showed

    // Generators change at once for every transaction this way (SET
    // GENERATOR would wait for a commit).
    void setGenerator(const QString& name, qint64 value) {
        db::queryAll(*m_tr,
                     QStringLiteral("SELECT GEN_ID(%1, %2 - GEN_ID(%1, 0)) FROM RDB$DATABASE")
                         .arg(name)
                         .arg(value));
    }

    // A dataset on ART as a registry window sets it up.
    std::unique_ptr<Dataset> articles(const QString& sql = "SELECT *\nFROM ART\nFOR UPDATE") {
        auto ds = std::make_unique<Dataset>(*m_tr);
        ds->setSql(sql);
        ds->setKeyColumns({"ART.ID"});
        ds->setGeneratorLinks({"ID=GEN_ART"});
        ds->setOrderingItems({"ID", "NAME", "QTY", "D"});
        ds->setOrderingItemNo(1);
        ds->setColumnAttributes({"FLAG=BOOLEAN=S,N", "NAME=BLANKISNULL"});
        ds->setErrorDisplay([this](const QString& text) { m_shown.append(text); });
        return ds;
    }

    void addArticle(int id, const QString& name, const QString& qty, const QDate& d,
                    const QString& flag) {
        db::exec(*m_tr, "INSERT INTO ART (ID, NAME, QTY, D, FLAG) VALUES (:I, :N, :Q, :D, :F)",
                 {{"I", id}, {"N", name}, {"Q", qty}, {"D", d}, {"F", flag}});
    }

    void addFive() {
        addArticle(1, "MELE ROSSE", "10,00", QDate(2005, 3, 1), "S");
        addArticle(2, "PERE", "2,50", QDate(2005, 3, 10), "N");
        addArticle(3, "MELE GIALLE", "0", QDate(2005, 2, 1), "S");
        addArticle(4, "O'BRIEN 50%", "7,25", QDate(2006, 1, 1), "N");
        addArticle(5, "ARANCE", "100,00", QDate(2005, 3, 1), "S");
    }

    // The heads in code order, as the master of the tests with details.
    static void orderedHeads(Dataset& head) {
        head.setSql("SELECT * FROM HEAD");
        head.setOrderingItems({"CODE"});
        head.setOrderingItemNo(1);
    }

    // Lines following their head by HEAD_CODE.
    static void linesOf(Dataset& lines, Dataset& head, const QString& sql) {
        lines.setSql(sql);
        lines.setMaster(&head);
        lines.setMasterLinks({"HEAD_CODE=HEAD.CODE"});
    }

    qint64 count(const QString& sql, const QList<QPair<QString, QVariant>>& p = {}) {
        return db::queryAll(*m_tr, sql, p).value(0).value(0).toLongLong();
    }

    QList<qint64> ids(Dataset& ds) {
        ds.fetchAll();
        QList<qint64> out;
        const int col = ds.columnIndex("ID");
        for (int r = 0; r < ds.fetchedCount(); ++r)
            out.append(ds.value(r, col).toLongLong());
        return out;
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<data::Dataset::State>();
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "QTY NUMERIC(15,2), D DATE, FLAG CHAR(1), NOTE BLOB SUB_TYPE TEXT)");
        db::exec(tr, "CREATE GENERATOR GEN_ART");
        db::exec(tr, "CREATE TABLE HEAD (CODE INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(20))");
        db::exec(tr, "CREATE TABLE LINE (HEAD_CODE INTEGER NOT NULL REFERENCES HEAD (CODE), "
                     "CODICE INTEGER NOT NULL, DESCR VARCHAR(20), DONE CHAR(1), "
                     "PRIMARY KEY (HEAD_CODE, CODICE))");
        db::exec(tr, "CREATE GENERATOR GEN_LINE");
        db::exec(tr, "CREATE TABLE NOKEY (A INTEGER, B VARCHAR(10))");
        db::exec(tr, "CREATE EXCEPTION ERR_ART 'Rifiutato'");
        // Rows that the server numbers and completes by itself.
        db::exec(tr, "CREATE TABLE AUTO (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
                     "LEN INTEGER)");
        db::exec(tr, "CREATE GENERATOR GEN_AUTO");
        db::exec(
            tr,
            "CREATE TABLE DEFS (ID INTEGER NOT NULL PRIMARY KEY, "
            "D DATE DEFAULT CURRENT_DATE, N INTEGER DEFAULT 5, T VARCHAR(10) DEFAULT 'NESSUNO')");
        db::exec(tr, "CREATE TRIGGER AUTO_BIU FOR AUTO BEFORE INSERT OR UPDATE AS BEGIN "
                     "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR GEN_AUTO; "
                     "NEW.LEN = CHAR_LENGTH(NEW.NAME); END");
        db::exec(tr, "CREATE TRIGGER ART_NEG FOR ART BEFORE INSERT OR UPDATE AS BEGIN "
                     "IF (NEW.QTY < 0) THEN EXCEPTION ERR_ART 'Nell''articolo ' || NEW.ID || "
                     "' mancano ' || (-NEW.QTY); END");
        db::exec(tr, "CREATE PROCEDURE LINES_OF (H INTEGER) RETURNS (CODICE_OUT INTEGER, "
                     "DESCR_OUT VARCHAR(20), DONE_OUT CHAR(1)) AS BEGIN "
                     "FOR SELECT CODICE, DESCR, DONE FROM LINE WHERE HEAD_CODE = :H "
                     "INTO :CODICE_OUT, :DESCR_OUT, :DONE_OUT DO SUSPEND; END");
        tr.commit();
    }

    void init() {
        m_tr = std::make_unique<db::Transaction>(m_conn, db::TransactionOptions{true});
        m_shown.clear();
    }

    void cleanup() {
        db::exec(*m_tr, "DELETE FROM LINE");
        db::exec(*m_tr, "DELETE FROM HEAD");
        db::exec(*m_tr, "DELETE FROM ART");
        db::exec(*m_tr, "DELETE FROM NOKEY");
        db::exec(*m_tr, "DELETE FROM AUTO");
        db::exec(*m_tr, "DELETE FROM DEFS");
        m_tr.reset();
    }

    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }

    // ---------------------------------------------------------------- states

    void stateMachine_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<State>("to");

        QTest::newRow("browse, edit") << "browse"
                                      << "edit" << true << State::Edit;
        QTest::newRow("browse, insert") << "browse"
                                        << "insert" << true << State::Insert;
        QTest::newRow("browse, delete") << "browse"
                                        << "delete" << true << State::Delete;
        QTest::newRow("browse, search") << "browse"
                                        << "search" << true << State::Search;
        QTest::newRow("browse, cancel") << "browse"
                                        << "cancel" << true << State::Browse;
        QTest::newRow("edit, cancel") << "edit"
                                      << "cancel" << true << State::Browse;
        QTest::newRow("edit, post") << "edit"
                                    << "post" << true << State::Browse;
        QTest::newRow("edit, search drops the edit") << "edit"
                                                     << "search" << true << State::Search;
        QTest::newRow("insert, search drops the row") << "insert"
                                                      << "search" << true << State::Search;
        QTest::newRow("delete, search drops the mark") << "delete"
                                                       << "search" << true << State::Search;
        QTest::newRow("delete, cancel") << "delete"
                                        << "cancel" << true << State::Browse;
        QTest::newRow("search, cancel") << "search"
                                        << "cancel" << true << State::Browse;
        QTest::newRow("search, edit refused") << "search"
                                              << "edit" << false << State::Search;
        QTest::newRow("search, delete refused") << "search"
                                                << "delete" << false << State::Search;
        QTest::newRow("empty, edit refused") << "empty"
                                             << "edit" << false << State::Browse;
        QTest::newRow("empty, delete refused") << "empty"
                                               << "delete" << false << State::Browse;
        QTest::newRow("empty, insert") << "empty"
                                       << "insert" << true << State::Insert;
        QTest::newRow("read-only, edit refused") << "readonly"
                                                 << "edit" << false << State::Browse;
        QTest::newRow("read-only, insert refused") << "readonly"
                                                   << "insert" << false << State::Browse;
        QTest::newRow("procedure, edit refused") << "procedure"
                                                 << "edit" << false << State::Browse;
        QTest::newRow("closed, edit refused") << "closed"
                                              << "edit" << false << State::Inactive;
        QTest::newRow("closed, search refused") << "closed"
                                                << "search" << false << State::Inactive;
    }

    void stateMachine() {
        QFETCH(QString, from);
        QFETCH(QString, action);
        if (from != "empty") {
            addFive();
            db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
            db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE) VALUES (1, 1)");
        }
        auto ds =
            articles(from == "procedure" ? "SELECT * FROM LINES_OF (1)" : "SELECT * FROM ART");
        if (from == "procedure")
            ds->setOrderingItems({});
        ds->setReadOnly(from == "readonly");
        if (from != "closed")
            QVERIFY(ds->open());
        ds->first();
        if (from == "edit") {
            QVERIFY(ds->edit());
            QVERIFY(ds->setValue("NAME", "CAMBIATO"));
        } else if (from == "insert") {
            QVERIFY(ds->insert());
        } else if (from == "delete") {
            QVERIFY(ds->deleteRow());
        } else if (from == "search") {
            QVERIFY(ds->search());
        }
        const int rowsBefore = ds->fetchedCount() - (from == "insert" ? 1 : 0);
        QSignalSpy states(ds.get(), &Dataset::stateChanged);

        bool result = false;
        if (action == "edit")
            result = ds->edit();
        else if (action == "insert")
            result = ds->insert();
        else if (action == "delete")
            result = ds->deleteRow();
        else if (action == "search")
            result = ds->search();
        else if (action == "post")
            result = ds->post();
        else if (action == "cancel")
            result = ds->cancel();

        QTEST(result, "accepted");
        QTEST(ds->state(), "to");
        QFETCH(State, to);
        if (!states.isEmpty())
            QCOMPARE(states.last().at(0).value<State>(), to);
        QVERIFY(m_shown.isEmpty());
        if (action == "search" && from != "browse" && from != "closed") {
            // Dropped without a question: nothing reached the database, the
            // list is as it was and the row shows its stored values.
            QCOMPARE(ds->fetchedCount(), rowsBefore);
            QCOMPARE(count("SELECT COUNT(*) FROM ART"), 5);
            QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE NAME = 'CAMBIATO'"), 0);
            QCOMPARE(ds->text("NAME"), "MELE ROSSE");
        }
    }

    // ---------------------------------------------------------------- saving

    void editPostsOnlyTheRow() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {2}));
        QVERIFY(ds->edit());
        QVERIFY(ds->setText("QTY", "3,75"));
        QVERIFY(ds->setText("D", data::formatValue(QDate(2007, 7, 7))));
        QCOMPARE(ds->text("QTY"), "3,75");
        QSignalSpy posted(ds.get(), &Dataset::afterPost);
        QVERIFY(ds->post());
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0][0].value<State>(), State::Edit);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 2 AND QTY = 3.75 AND D = '2007-07-07'"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE QTY = 3.75"), 1);
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(ds->value("QTY").value<db::Decimal>(), db::Decimal(375, 2));
    }

    void insertTakesGeneratorMasterAndDefaultsAtTheCurrentRow() {
        addFive();
        setGenerator("GEN_ART", 99);
        auto ds = articles();
        ds->setDefaultValues({"D=TODAY", "QTY=0", "FLAG=S", "ID=7"});
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {3}));
        QSignalSpy inserted(ds.get(), &Dataset::afterInsert);
        QVERIFY(ds->insert());
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(ds->currentRow(), 2);               // where row 3 stood, not at the end
        QCOMPARE(ds->value("ID").toLongLong(), 100); // the generator wins over a default
        QCOMPARE(ds->value("D").toDate(), QDate::currentDate());
        QCOMPARE(ds->value("QTY").value<db::Decimal>(), db::Decimal(0, 2));
        QVERIFY(ds->asBoolean("FLAG"));
        QVERIFY(ds->setText("NAME", "KIWI"));
        QVERIFY(ds->post());
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(ds->currentRow(), 2);
        QCOMPARE(ds->value(3, ds->columnIndex("ID")).toLongLong(), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 100 AND NAME = 'KIWI' AND FLAG = 'S' "
                       "AND D = CURRENT_DATE AND QTY = 0"),
                 1);
        QCOMPARE(ds->recordCount(), 6);
    }

    void cancelledInsertLeavesNoTrace() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {4}));
        QSignalSpy scrolls(ds.get(), &Dataset::afterScroll);
        const int fetched = ds->fetchedCount();
        QVERIFY(ds->insert());
        QCOMPARE(ds->fetchedCount(), fetched + 1);
        QCOMPARE(ds->currentRow(), 3);
        QVERIFY(ds->cancel());
        QCOMPARE(ds->value("ID").toLongLong(), 4);
        QCOMPARE(scrolls.size(), 2);
        QCOMPARE(ids(*ds), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(count("SELECT COUNT(*) FROM ART"), 5);
    }

    void deleteIsTwoStep() {
        addFive();
        auto ds = articles();
        QStringList prompts;
        bool answer = false;
        ds->setDeleteConfirmer([&](const QString& p) {
            prompts.append(p);
            return answer;
        });
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {2}));
        QVERIFY(ds->deleteRow());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 2"), 1);
        QVERIFY(!ds->post()); // answered Cancel
        QCOMPARE(ds->state(), State::Delete);
        QCOMPARE(prompts, QStringList{"Sei sicuro di voler cancellare la registrazione corrente?"});
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 2"), 1);
        answer = true;
        QVERIFY(ds->post());
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 2"), 0);
        QCOMPARE(ds->value("ID").toLongLong(), 3); // the next row becomes current
        QCOMPARE(ids(*ds), (QList<qint64>{1, 3, 4, 5}));
    }

    // A row sent without its key gets one from a trigger: the dataset reads
    // it back, with what the triggers computed, and can save the row again.
    void rowKeyedByTheServerIsReadBackAndSavedAgain() {
        setGenerator("GEN_AUTO", 40);
        db::exec(*m_tr, "INSERT INTO AUTO (NAME) VALUES ('PRIMA')");
        Dataset ds(*m_tr);
        ds.setSql("SELECT *\nFROM AUTO\nFOR UPDATE");
        ds.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(ds.open());
        QVERIFY(ds.insert());
        QVERIFY(ds.setText("NAME", "UVA"));
        QVERIFY(ds.post());
        QCOMPARE(ds.value("ID").toLongLong(), 42);
        QCOMPARE(ds.value("LEN").toLongLong(), 3);
        QVERIFY(ds.edit());
        QVERIFY(ds.setText("NAME", "MELONE"));
        QVERIFY(ds.post());
        QCOMPARE(ds.value("LEN").toLongLong(), 6);
        QCOMPARE(count("SELECT COUNT(*) FROM AUTO WHERE ID = 42 AND NAME = 'MELONE'"), 1);
        QVERIFY(ds.deleteRow());
        QVERIFY(ds.post());
        QCOMPARE(count("SELECT COUNT(*) FROM AUTO"), 1);
        QVERIFY(m_shown.isEmpty());
    }

    // A column of a new row that nobody filled takes the table's default; one
    // that was emptied (a date cleared, a lookup closed without a choice) is
    // stored empty, not replaced by the default.
    void newRowKeepsWhatWasEmptiedOnPurpose_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("given"); // invalid: the column is left alone
        QTest::addColumn<QString>("stored");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("date left alone") << "D" << QVariant() << today;
        QTest::newRow("date emptied") << "D" << QVariant("") << "NULL";
        QTest::newRow("date given") << "D" << QVariant(QDate(2025, 3, 1)) << "2025-03-01";
        QTest::newRow("number left alone") << "N" << QVariant() << "5";
        QTest::newRow("number emptied") << "N" << QVariant("") << "NULL";
        QTest::newRow("text left alone") << "T" << QVariant() << "NESSUNO";
        QTest::newRow("text set to nothing")
            << "T" << QVariant(QVariant::fromValue(nullptr)) << "NULL";
    }
    void newRowKeepsWhatWasEmptiedOnPurpose() {
        QFETCH(QString, column);
        QFETCH(QVariant, given);
        Dataset ds(*m_tr);
        ds.setSql("SELECT * FROM DEFS FOR UPDATE");
        ds.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(ds.open());
        QVERIFY(ds.insert());
        QVERIFY(ds.setValue("ID", 1));
        if (given.isValid())
            QVERIFY(ds.setValue(column, given.typeId() == QMetaType::Nullptr ? QVariant() : given));
        QVERIFY2(ds.post(), qPrintable(m_shown.join('\n')));
        const QVariant v = db::queryAll(*m_tr, "SELECT " + column + " FROM DEFS").value(0).value(0);
        const QString stored = !v.isValid()                     ? QStringLiteral("NULL")
                               : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                                : v.toString();
        QTEST(stored, "stored");
        QCOMPARE(ds.text(column), data::formatValue(v)); // read back as stored
    }

    // A save whose key finds no row (deleted or renumbered elsewhere since it
    // was read) has written nothing: it is not taken for done.
    void saveThatFindsNoRowIsNotDone_data() {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<qint64>("rowsLeft");
        QTest::newRow("edit of a deleted row") << "DELETE FROM ART WHERE ID = 2" << false << 4ll;
        QTest::newRow("edit of a renumbered row")
            << "UPDATE ART SET ID = 20 WHERE ID = 2" << false << 5ll;
        QTest::newRow("delete of a deleted row") << "DELETE FROM ART WHERE ID = 2" << true << 4ll;
        QTest::newRow("delete of a renumbered row")
            << "UPDATE ART SET ID = 20 WHERE ID = 2" << true << 5ll;
    }
    void saveThatFindsNoRowIsNotDone() {
        QFETCH(QString, elsewhere);
        QFETCH(bool, deleting);
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {2}));
        db::Transaction other(m_conn, db::TransactionOptions{true});
        db::exec(other, elsewhere);
        QSignalSpy posted(ds.get(), &Dataset::afterPost);
        if (deleting) {
            QVERIFY(ds->deleteRow());
        } else {
            QVERIFY(ds->edit());
            QVERIFY(ds->setText("NAME", "CAMBIATO"));
        }
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), deleting ? State::Delete : State::Edit);
        QCOMPARE(posted.size(), 0);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown[0].contains("non è più presente nell'archivio"), qPrintable(m_shown[0]));
        QTEST(count("SELECT COUNT(*) FROM ART"), "rowsLeft");
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE NAME = 'CAMBIATO'"), 0);
        QVERIFY(ds->cancel());
        QVERIFY(ds->refresh());
    }

    // Only what the list takes from the table as it stands is written back: a
    // sub-select that reads the same table, even under a column's own name,
    // is shown and never saved.
    void onlyTheTablesOwnColumnsAreWritable_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("writable");
        const QString first = "(SELECT L2.DESCR FROM LINE L2 WHERE L2.HEAD_CODE = LINE.HEAD_CODE "
                              "AND L2.CODICE = 1)";
        QTest::newRow("every column")
            << "SELECT * FROM LINE" << QStringList{"HEAD_CODE", "CODICE", "DESCR", "DONE"};
        QTest::newRow("sub-select of the same table")
            << "SELECT LINE.*, " + first + " AS FIRST_DESCR FROM LINE FOR UPDATE"
            << QStringList{"HEAD_CODE", "CODICE", "DESCR", "DONE"};
        QTest::newRow("sub-select under a column's name")
            << "SELECT " + first + " AS DESCR, LINE.* FROM LINE"
            << QStringList{"HEAD_CODE", "CODICE", "DESCR", "DONE"};
        QTest::newRow("renamed columns") << "SELECT CODICE AS N, LINE.DESCR D, HEAD_CODE FROM LINE"
                                         << QStringList{"N", "D", "HEAD_CODE"};
        QTest::newRow("one column twice")
            << "SELECT CODICE, DESCR, DESCR AS AGAIN, HEAD_CODE FROM LINE"
            << QStringList{"CODICE", "DESCR", "HEAD_CODE"};
    }
    void onlyTheTablesOwnColumnsAreWritable() {
        QFETCH(QString, sql);
        Dataset ds(*m_tr);
        ds.setSql(sql);
        QVERIFY(ds.open());
        QStringList got;
        for (int i = 0; i < ds.columnCount(); ++i)
            if (ds.isWritable(i))
                got << ds.columnName(i);
        QTEST(got, "writable");
    }

    // A column read twice is written once, and searched and ordered under
    // either name.
    void columnReadTwiceIsSearchedAndOrderedByEitherName() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'BETA')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 2, 'ALFA')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 3, 'ALBA')");
        Dataset ds(*m_tr);
        ds.setSql("SELECT CODICE, DESCR, DESCR AS AGAIN, HEAD_CODE FROM LINE");
        ds.setOrderingItems({"AGAIN"});
        ds.setOrderingItemNo(-1);
        ds.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(ds.open());
        QVERIFY(ds.search());
        QVERIFY(ds.setText("AGAIN", "al"));
        QVERIFY(ds.post());
        ds.fetchAll();
        QCOMPARE(ds.fetchedCount(), 2);
        QCOMPARE(ds.text("AGAIN"), "ALFA");
        QVERIFY(m_shown.isEmpty());
    }

    void subSelectValueIsNeverSaved() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'PRIMA')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 2, 'SECONDA')");
        setGenerator("GEN_LINE", 100);
        Dataset ds(*m_tr);
        ds.setSql("SELECT LINE.*, (SELECT L2.DESCR FROM LINE L2 WHERE L2.HEAD_CODE = "
                  "LINE.HEAD_CODE AND L2.CODICE = 1) AS FIRST_DESCR\nFROM LINE\nFOR UPDATE");
        ds.setGeneratorLinks({"CODICE=GEN_LINE"});
        ds.setOrderingItems({"CODICE"});
        ds.setOrderingItemNo(1);
        ds.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(ds.open());
        QVERIFY(ds.locate("CODICE", {2}));
        QVERIFY(ds.edit());
        QVERIFY(ds.setText("FIRST_DESCR", "SCRITTA"));
        QVERIFY(ds.setText("DESCR", "CAMBIATA"));
        QVERIFY(ds.post());
        QCOMPARE(ds.text("FIRST_DESCR"), "PRIMA"); // read again: what the sub-select gives
        QVERIFY(ds.insert());
        QVERIFY(ds.setValue("HEAD_CODE", 1));
        QVERIFY(ds.setText("FIRST_DESCR", "SCRITTA"));
        QVERIFY2(ds.post(), qPrintable(m_shown.join('\n')));
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE DESCR = 'SCRITTA'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE CODICE = 1 AND DESCR = 'PRIMA'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE CODICE = 2 AND DESCR = 'CAMBIATA'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM LINE"), 3);
    }

    void tableWithoutKeyIsWrittenByItsValues() {
        db::exec(*m_tr, "INSERT INTO NOKEY (A, B) VALUES (1, 'X')");
        db::exec(*m_tr, "INSERT INTO NOKEY (A, B) VALUES (1, 'X')");
        db::exec(*m_tr, "INSERT INTO NOKEY (A, B) VALUES (2, NULL)");
        Dataset ds(*m_tr);
        ds.setSql("SELECT * FROM NOKEY");
        ds.setOrderingItems({"A"});
        ds.setOrderingItemNo(-1);
        QVERIFY(ds.open());
        QVERIFY(ds.edit());
        QVERIFY(ds.setText("B", "Y"));
        QVERIFY(ds.post());
        QCOMPARE(count("SELECT COUNT(*) FROM NOKEY WHERE A = 2 AND B = 'Y'"), 1);
        QVERIFY(ds.next());
        QVERIFY(ds.deleteRow());
        QVERIFY(ds.post());
        QCOMPARE(count("SELECT COUNT(*) FROM NOKEY WHERE A = 1"), 1); // one of the twins
    }

    // ---------------------------------------------------------------- links

    // Reading the master again, or moving it to a row with the same linked
    // value, leaves the detail where it was, edit included; a real change of
    // the linked value saves the edit first and shows the new rows.
    void detailRunsAgainOnlyWhenTheLinkedValueChanges() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE, TITLE) VALUES (1, 'UNO')");
        db::exec(*m_tr, "INSERT INTO HEAD (CODE, TITLE) VALUES (2, 'DUE')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'A')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (2, 2, 'B')");
        Dataset head(*m_tr);
        orderedHeads(head);
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT *\nFROM LINE\nFOR UPDATE");
        QVERIFY(head.open());
        QVERIFY(lines.open());
        QVERIFY(lines.edit());
        QVERIFY(lines.setText("DESCR", "IN CORSO"));
        QVERIFY(head.refresh());
        QCOMPARE(lines.state(), State::Edit);
        QCOMPARE(lines.text("DESCR"), "IN CORSO");
        QVERIFY(head.next());
        QCOMPARE(lines.state(), State::Browse);
        QCOMPARE(lines.text("DESCR"), "B");
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE CODICE = 1 AND DESCR = 'IN CORSO'"), 1);
    }

    // A detail row that cannot be saved keeps the master on its row: moving
    // on would throw away what was typed.
    void detailRowThatCannotBeSavedKeepsTheMaster() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (2)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'A')");
        Dataset head(*m_tr);
        orderedHeads(head);
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT *\nFROM LINE\nFOR UPDATE");
        lines.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(head.open());
        QVERIFY(lines.open());
        const QString tooLong(30, QChar('X')); // the column holds 20
        QVERIFY(lines.edit());
        QVERIFY(lines.setText("DESCR", tooLong));
        QVERIFY(!head.next());
        QCOMPARE(head.value("CODE").toLongLong(), 1);
        QCOMPARE(lines.state(), State::Edit);
        QCOMPARE(lines.text("DESCR"), tooLong);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(!head.insert());
        QCOMPARE(head.state(), State::Browse);
        QVERIFY(lines.setText("DESCR", "CORTA"));
        QVERIFY(head.next());
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE DESCR = 'CORTA'"), 1);
    }

    // The same holds down a chain: a detail of a detail saves what is typed
    // in it when the first master moves.
    void detailOfADetailSavesWhenTheFirstMasterMoves() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (2)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'A')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (2, 2, 'B')");
        Dataset head(*m_tr);
        orderedHeads(head);
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT * FROM LINE");
        Dataset line(*m_tr);
        line.setSql("SELECT * FROM LINE FOR UPDATE");
        line.setMaster(&lines);
        line.setMasterLinks({"HEAD_CODE=LINE.HEAD_CODE", "CODICE=LINE.CODICE"});
        QVERIFY(head.open());
        QVERIFY(lines.open());
        QVERIFY(line.open());
        QVERIFY(line.edit());
        QVERIFY(line.setText("DESCR", "SCRITTA"));
        QVERIFY(head.next());
        QCOMPARE(line.state(), State::Browse);
        QCOMPARE(line.text("DESCR"), "B");
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE CODICE = 1 AND DESCR = 'SCRITTA'"), 1);
    }

    // A row of a detail names its master row: while that master row is new
    // and unsaved, saving the detail row saves the master row first; giving
    // the new master row up gives up the detail row made for it.
    void detailRowOfANewMasterRow() {
        Dataset head(*m_tr);
        head.setSql("SELECT * FROM HEAD FOR UPDATE");
        head.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT *\nFROM LINE\nFOR UPDATE");
        lines.setGeneratorLinks({"CODICE=GEN_LINE"});
        lines.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(head.open());
        QVERIFY(lines.open());

        QVERIFY(head.insert());
        QVERIFY(head.setValue("CODE", 7));
        QVERIFY(lines.insert());
        QCOMPARE(lines.value("HEAD_CODE").toLongLong(), 7);
        QVERIFY(lines.setText("DESCR", "PRIMA RIGA"));
        QSignalSpy headPosted(&head, &Dataset::afterPost);
        QVERIFY(lines.post());
        QCOMPARE(headPosted.size(), 1);
        QCOMPARE(head.state(), State::Browse);
        QCOMPARE(lines.state(), State::Browse);
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE HEAD_CODE = 7 AND DESCR = 'PRIMA RIGA'"),
                 1);

        QVERIFY(head.insert());
        QVERIFY(head.setValue("CODE", 8));
        QVERIFY(lines.insert());
        QVERIFY(lines.setText("DESCR", "MAI SALVATA"));
        QVERIFY(head.cancel());
        QCOMPARE(lines.state(), State::Browse);
        QCOMPARE(head.value("CODE").toLongLong(), 7);
        lines.fetchAll();
        QCOMPARE(lines.fetchedCount(), 1);
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM HEAD"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM LINE"), 1);
    }

    // A master row saved with other linked values (here the text the detail
    // rows are matched on) shows the detail rows of its new values.
    void savedMasterRowShowsItsNewDetailRows() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE, TITLE) VALUES (1, 'UNO')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'UNO')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 2, 'DUE')");
        Dataset head(*m_tr);
        head.setSql("SELECT * FROM HEAD FOR UPDATE");
        Dataset lines(*m_tr);
        lines.setSql("SELECT *\nFROM LINE");
        lines.setMaster(&head);
        lines.setMasterLinks({"DESCR=HEAD.TITLE"});
        QVERIFY(head.open());
        QVERIFY(lines.open());
        QCOMPARE(lines.value("CODICE").toLongLong(), 1);
        QVERIFY(head.edit());
        QVERIFY(head.setText("TITLE", "DUE"));
        QVERIFY(head.post());
        QCOMPARE(lines.value("CODICE").toLongLong(), 2);
        lines.fetchAll();
        QCOMPARE(lines.fetchedCount(), 1);
    }

    void masterLinksFollowTheMasterAndFillNewRows() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE, TITLE) VALUES (1, 'UNO')");
        db::exec(*m_tr, "INSERT INTO HEAD (CODE, TITLE) VALUES (2, 'DUE')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'A')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 2, 'B')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (2, 3, 'C')");
        Dataset head(*m_tr);
        orderedHeads(head);
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT *\nFROM LINE\nFOR UPDATE");
        lines.setGeneratorLinks({"CODICE=GEN_LINE"});
        lines.setOrderingItems({"CODICE"});
        lines.setOrderingItemNo(1);
        QVERIFY(lines.open()); // before its master: nothing to show yet
        QVERIFY(lines.isEmpty());
        QVERIFY(!lines.canInsert());
        QVERIFY(head.open());
        lines.fetchAll();
        QCOMPARE(lines.fetchedCount(), 2);
        QVERIFY(head.next());
        lines.fetchAll();
        QCOMPARE(lines.fetchedCount(), 1);
        QCOMPARE(lines.text("DESCR"), "C");

        QVERIFY(lines.insert());
        QCOMPARE(lines.value("HEAD_CODE").toLongLong(), 2);
        QVERIFY(lines.setText("DESCR", "NUOVA"));
        QVERIFY(lines.post());
        QCOMPARE(count("SELECT COUNT(*) FROM LINE WHERE HEAD_CODE = 2 AND DESCR = 'NUOVA'"), 1);

        QVERIFY(head.prior());
        QCOMPARE(lines.recordCount(), 2);
        QVERIFY(lines.printSql().contains("LINE.HEAD_CODE = :MLNK_HEAD_CODE_0"));
    }

    void parameterLinksRunTheProcedureForTheMasterRow() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (2)");
        db::exec(*m_tr,
                 "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR, DONE) VALUES (1, 9, 'Z', 'S')");
        db::exec(*m_tr,
                 "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR, DONE) VALUES (1, 8, 'Y', 'N')");
        Dataset head(*m_tr);
        orderedHeads(head);
        head.setPositionOnOpen(false);
        Dataset uses(*m_tr);
        uses.setSql("SELECT *\nFROM LINES_OF (:H)");
        uses.setMaster(&head);
        uses.setMasterParamLinks({"H=HEAD.CODE"});
        uses.setColumnAttributes({"DONE_OUT=BOOLEAN=S,N"});
        uses.setOrderingItems({"CODICE_OUT"});
        uses.setOrderingItemNo(1);
        QVERIFY(head.open());
        QVERIFY(uses.open());
        QVERIFY(!head.hasCurrentRow());
        QVERIFY(uses.isEmpty()); // no current master row: no rows
        QVERIFY(head.locate("CODE", {1}));
        uses.fetchAll();
        QCOMPARE(uses.fetchedCount(), 2);
        QVERIFY(uses.first());
        QCOMPARE(uses.value("CODICE_OUT").toLongLong(), 8);
        QVERIFY(!uses.asBoolean("DONE_OUT"));
        QVERIFY(uses.next());
        QVERIFY(uses.asBoolean("DONE_OUT"));
        QVERIFY(uses.isBoolean("DONE_OUT"));
        QVERIFY(!uses.canEdit()); // a procedure's rows cannot be written
        QVERIFY(uses.search());
        QVERIFY(uses.setText("DESCR_OUT", "z"));
        QVERIFY(uses.post());
        QCOMPARE(uses.recordCount(), 1);
        QCOMPARE(uses.value("CODICE_OUT").toLongLong(), 9);
        QVERIFY(head.next());
        QVERIFY(uses.isEmpty() || (uses.fetchAll(), uses.fetchedCount() == 0));
    }

    // ---------------------------------------------------------------- columns

    void attributesAndCase_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("stored"); // SQL condition on the saved row

        QTest::newRow("upper case") << "NAME" << QVariant("mele verdi") << "NAME = 'MELE VERDI'";
        QTest::newRow("blank is null") << "NAME" << QVariant("   ") << "NAME IS NULL";
        QTest::newRow("no blank-is-null keeps empty") << "NOTE" << QVariant("") << "NOTE = ''";
        QTest::newRow("flag ticked") << "FLAG" << QVariant(true) << "FLAG = 'S'";
        QTest::newRow("flag cleared") << "FLAG" << QVariant(false) << "FLAG = 'N'";
        QTest::newRow("decimal from text") << "QTY" << QVariant("1,5") << "QTY = 1.5";
    }

    void attributesAndCase() {
        QFETCH(QString, column);
        QFETCH(QVariant, input);
        QFETCH(QString, stored);
        addArticle(1, "X", "1", QDate(2005, 1, 1), "S");
        auto ds = articles();
        ds->setUpperCaseColumns({"ART.NAME"});
        QVERIFY(ds->open());
        QVERIFY(ds->edit());
        if (input.typeId() == QMetaType::Bool)
            QVERIFY(ds->setBoolean(column, input.toBool()));
        else
            QVERIFY(ds->setValue(column, input));
        QVERIFY(ds->post());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 1 AND " + stored), 1);
    }

    void unreadableValueIsReported() {
        addArticle(1, "X", "1", QDate(2005, 1, 1), "S");
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->edit());
        QVERIFY(!ds->setText("QTY", "dieci"));
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("dieci"));
        QCOMPARE(ds->value("QTY").value<db::Decimal>(), db::Decimal(100, 2));
        QCOMPARE(ds->state(), State::Edit);
    }

    // ---------------------------------------------------------------- ordering

    void ordering_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("ID ascending") << 1 << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("ID descending") << -1 << QList<qint64>{5, 4, 3, 2, 1};
        QTest::newRow("NAME ascending") << 2 << QList<qint64>{5, 3, 1, 4, 2};
        QTest::newRow("QTY descending") << -3 << QList<qint64>{5, 1, 4, 2, 3};
    }

    void ordering() {
        QFETCH(int, item);
        addFive();
        auto ds = articles();
        ds->setOrderingItemNo(item);
        QVERIFY(ds->open());
        QTEST(ids(*ds), "expected");
    }

    void headingClickReordersAndKeepsTheRow() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {4}));
        QSignalSpy ordering(ds.get(), &Dataset::orderingChanged);
        QVERIFY(ds->toggleOrdering("NAME"));
        QCOMPARE(ds->orderingItemNo(), 2);
        QCOMPARE(ds->orderingColumn(), "NAME");
        QVERIFY(!ds->orderingDescending());
        QCOMPARE(ds->value("ID").toLongLong(), 4);
        QVERIFY(ds->toggleOrdering("NAME"));
        QCOMPARE(ds->orderingItemNo(), -2);
        QVERIFY(ds->orderingDescending());
        QCOMPARE(ds->value("ID").toLongLong(), 4);
        QCOMPARE(ids(*ds), (QList<qint64>{2, 4, 1, 3, 5}));
        QVERIFY(!ds->toggleOrdering("NOTE")); // no ordering item
        QCOMPARE(ordering.size(), 2);
    }

    // ---------------------------------------------------------------- searching

    void criteria_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QList<qint64>>("expected");
        const QString march = data::formatValue(QDate(2005, 3, 1));
        QTest::newRow("text begins with, any case") << "NAME"
                                                    << "mele" << QList<qint64>{1, 3};
        QTest::newRow("wildcards") << "NAME"
                                   << "*R?SSE" << QList<qint64>{1};
        QTest::newRow("quote and percent are plain") << "NAME"
                                                     << "o'brien 50%" << QList<qint64>{4};
        QTest::newRow("text equal") << "NAME"
                                    << "=pere" << QList<qint64>{2};
        QTest::newRow("number equal") << "QTY"
                                      << "10" << QList<qint64>{1};
        QTest::newRow("number greater") << "QTY"
                                        << ">7,25" << QList<qint64>{1, 5};
        QTest::newRow("number at most") << "QTY"
                                        << "<=2,5" << QList<qint64>{2, 3};
        QTest::newRow("number not equal") << "QTY"
                                          << "<>0" << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("date equal") << "D" << march << QList<qint64>{1, 5};
        QTest::newRow("date from") << "D"
                                   << ">=" + march << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("flag") << "FLAG"
                              << "n" << QList<qint64>{2, 4};
        QTest::newRow("empty") << "NOTE"
                               << "=" << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("none matches") << "NAME"
                                      << "ZZZ" << QList<qint64>{};
    }

    void criteria() {
        QFETCH(QString, column);
        QFETCH(QString, criterion);
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->search());
        QVERIFY(ds->setText(column, criterion));
        QCOMPARE(ds->criterion(column), criterion);
        QSignalSpy posted(ds.get(), &Dataset::afterPost);
        QVERIFY2(ds->post(), qPrintable(m_shown.join('\n')));
        QCOMPARE(ds->state(), State::Browse);
        QVERIFY(ds->hasCriteria());
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0][0].value<State>(), State::Search);
        QTEST(ids(*ds), "expected");
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ds->recordCount(), expected.size());
        // The value never enters the statement's text: it is a parameter, and
        // the only literal left is LIKE's escape character.
        const QString sql = ds->runningSql();
        if (criterion != "=") {
            QVERIFY(sql.contains(":SRCH_0"));
            QCOMPARE(sql.count('\''), sql.contains("ESCAPE") ? 2 : 0);
        }
    }

    void badCriterionKeepsSearching() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->search());
        QVERIFY(ds->setText("NAME", "MELE"));
        QVERIFY(ds->setText("QTY", "dieci"));
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Search);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("\"QTY\""));
        QVERIFY(m_shown[0].contains("dieci"));
        QVERIFY(!ds->hasCriteria());
        QCOMPARE(ds->criterion("NAME"), "MELE"); // what was typed stays to be corrected
        QVERIFY(ds->setText("QTY", ""));
        QVERIFY(ds->post());
        QCOMPARE(ids(*ds), (QList<qint64>{1, 3}));
    }

    // A criterion that the server refuses only when it reads the first row
    // is a search that did not run: the dataset keeps searching, and the
    // criteria in force and their rows stay.
    void criterionRefusedOnTheFirstRowKeepsSearching() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->search());
        QVERIFY(ds->setText("NAME", "mele"));
        QVERIFY(ds->post());
        QVERIFY(ds->search());
        QVERIFY(ds->setText("NAME", QString(2000, QChar('A'))));
        QSignalSpy posted(ds.get(), &Dataset::afterPost);
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Search);
        QCOMPARE(posted.size(), 0);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(ds->cancel());
        QCOMPARE(ds->criterion("NAME"), "mele");
        QCOMPARE(ids(*ds), (QList<qint64>{1, 3}));
    }

    void searchingAgainShowsAndClearsTheCriteria() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QSignalSpy changed(ds.get(), &Dataset::criteriaChanged);
        QVERIFY(ds->search());
        QVERIFY(ds->setText("FLAG", "S"));
        QVERIFY(ds->post());
        QCOMPARE(changed.size(), 1);
        QVERIFY(ds->search());
        QCOMPARE(ds->criterion("FLAG"), "S"); // the criterion in force is offered again
        QVERIFY(ds->cancel());
        QVERIFY(ds->hasCriteria()); // cancelling a search keeps the one in force
        QVERIFY(ds->search());
        QVERIFY(ds->setText("FLAG", ""));
        QVERIFY(ds->post());
        QVERIFY(!ds->hasCriteria());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(ids(*ds).size(), 5);
    }

    void printStatementCarriesLinksAndCriteria() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 1, 'O''HARA')");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE, DESCR) VALUES (1, 2, 'OTTO')");
        Dataset head(*m_tr);
        head.setSql("SELECT * FROM HEAD");
        QVERIFY(head.open());
        Dataset lines(*m_tr);
        linesOf(lines, head, "SELECT *\nFROM LINE\nWHERE CODICE > 0\nFOR UPDATE");
        lines.setOrderingItems({"CODICE", "DESCR"});
        lines.setOrderingItemNo(-2);
        QVERIFY(lines.open());
        QVERIFY(lines.search());
        QVERIFY(lines.setText("DESCR", "o'h"));
        QVERIFY(lines.post());
        QCOMPARE(lines.recordCount(), 1);

        const QString sql = lines.printSql();
        QCOMPARE(sql, "SELECT *\nFROM LINE\nWHERE (CODICE > 0)\nAND LINE.HEAD_CODE = "
                      ":MLNK_HEAD_CODE_0\nAND LINE.DESCR STARTING WITH 'O''H'\n"
                      "FOR UPDATE");
        QCOMPARE(lines.orderingColumn(), "DESCR");
        QVERIFY(lines.orderingDescending());
        // What the print procedure does with it selects exactly the rows shown.
        QString printed = sql;
        printed.replace(":MLNK_HEAD_CODE_0", "1");
        printed.replace("FOR UPDATE", "ORDER BY DESCR DESC");
        const auto rows = db::queryAll(*m_tr, printed);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("DESCR").toString(), "O'HARA");
    }

    // ---------------------------------------------------------------- finding

    void locate_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("current");
        QTest::newRow("one key") << "ID" << QVariantList{4} << true << qint64(4);
        QTest::newRow("key given as text") << "ID" << QVariantList{"5"} << true << qint64(5);
        QTest::newRow("several fields")
            << "NAME;D" << QVariantList{"PERE", QDate(2005, 3, 10)} << true << qint64(2);
        QTest::newRow("exact, not a prefix") << "NAME" << QVariantList{"PER"} << false << qint64(1);
        QTest::newRow("missing row stays") << "ID" << QVariantList{42} << false << qint64(1);
        QTest::newRow("unknown field") << "NOPE" << QVariantList{1} << false << qint64(1);
        QTest::newRow("count mismatch") << "ID;NAME" << QVariantList{1} << false << qint64(1);
    }

    void locate() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QTEST(ds->locate(fields, values), "found");
        QTEST(ds->value("ID").toLongLong(), "current");
    }

    void refreshReturnsToItsRow() {
        addFive();
        auto ds = articles();
        ds->setOrderingItemNo(2); // by NAME
        QVERIFY(ds->open());
        QVERIFY(ds->locate("ID", {1}));
        const int before = ds->currentRow();
        // Others commit rows that sort before it.
        db::Transaction other(m_conn, db::TransactionOptions{true});
        db::exec(other, "INSERT INTO ART (ID, NAME) VALUES (10, 'AAA')");
        db::exec(other, "INSERT INTO ART (ID, NAME) VALUES (11, 'BBB')");
        QSignalSpy scrolls(ds.get(), &Dataset::afterScroll);
        QVERIFY(ds->refresh());
        QCOMPARE(ds->value("ID").toLongLong(), 1);
        QCOMPARE(ds->currentRow(), before + 2);
        QCOMPARE(scrolls.size(), 1);
        // A row that is gone: back to the first row.
        db::exec(other, "DELETE FROM ART WHERE ID = 1");
        QVERIFY(ds->refresh());
        QCOMPARE(ds->currentRow(), 0);
        QCOMPARE(ds->value("ID").toLongLong(), 10);
    }

    void seekPrefixFollowsTheOrderingColumn() {
        addFive();
        auto ds = articles();
        ds->setOrderingItemNo(2);
        QVERIFY(ds->open());
        QVERIFY(ds->seekPrefix("NAME", "me"));
        QCOMPARE(ds->value("ID").toLongLong(), 3); // MELE GIALLE sorts first
        QVERIFY(!ds->seekPrefix("NAME", "MX"));
        QCOMPARE(ds->value("ID").toLongLong(), 3);
    }

    // ---------------------------------------------------------------- errors

    void errorHandlerTakesOverADuplicateKey() {
        addFive();
        auto ds = articles();
        ds->setGeneratorLinks({});
        QList<qint64> codes;
        bool takeOver = true;
        ds->setErrorHandler([&](const db::Error& e) {
            codes = e.codes();
            return takeOver;
        });
        QVERIFY(ds->open());
        QVERIFY(ds->insert());
        QVERIFY(ds->setValue("ID", 3));
        QVERIFY(ds->setText("NAME", "DOPPIO"));
        QSignalSpy posted(ds.get(), &Dataset::afterPost);
        QVERIFY(!ds->post());
        QVERIFY(codes.contains(db::kUniqueKey));
        QCOMPARE(ds->state(), State::Insert); // the user can correct it or cancel
        QCOMPARE(ds->text("NAME"), "DOPPIO");
        QVERIFY(m_shown.isEmpty()); // taken over: the standard display stays silent
        QCOMPARE(posted.size(), 0);

        takeOver = false;
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("PRIMARY", Qt::CaseInsensitive) ||
                m_shown[0].contains("unique", Qt::CaseInsensitive));

        QVERIFY(ds->setValue("ID", 6));
        QVERIFY(ds->post());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 6 AND NAME = 'DOPPIO'"), 1);
    }

    // A refusal raised by the schema's own rules reaches the user as its own
    // message, without the engine's lines around it.
    void schemaRefusalShowsItsOwnMessage() {
        addFive();
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->edit());
        QVERIFY(ds->setText("QTY", "-3,5"));
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Edit);
        QCOMPARE(m_shown, QStringList{"Nell'articolo 1 mancano 3.50"});
    }

    void failedDeleteReachesTheDeleteErrorHandler() {
        db::exec(*m_tr, "INSERT INTO HEAD (CODE) VALUES (1)");
        db::exec(*m_tr, "INSERT INTO LINE (HEAD_CODE, CODICE) VALUES (1, 1)");
        Dataset head(*m_tr);
        head.setSql("SELECT * FROM HEAD FOR UPDATE");
        head.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        int deleteErrors = 0;
        head.setDeleteErrorHandler([&](const db::Error& e) {
            ++deleteErrors;
            return e.hasCode(db::kForeignKey);
        });
        QVERIFY(head.open());
        QVERIFY(head.deleteRow());
        QVERIFY(!head.post());
        QCOMPARE(deleteErrors, 1);
        QCOMPARE(head.state(), State::Delete); // still marked
        QVERIFY(m_shown.isEmpty());
        // The error handler sees it first and may keep it from the delete hook.
        head.setErrorHandler([](const db::Error&) { return true; });
        QVERIFY(!head.post());
        QCOMPARE(deleteErrors, 1);
        QVERIFY(head.cancel());
        QCOMPARE(head.state(), State::Browse);
        QCOMPARE(count("SELECT COUNT(*) FROM HEAD"), 1);
    }

    void beforePostMayFillOrAbort() {
        auto ds = articles();
        bool refuse = true;
        connect(ds.get(), &Dataset::beforePost, this, [&] {
            if (refuse)
                ds->abort();
            else
                ds->setText("NAME", "DAL GESTORE");
        });
        QVERIFY(ds->open());
        QVERIFY(ds->insert());
        QVERIFY(!ds->post());
        QCOMPARE(ds->state(), State::Insert);
        refuse = false;
        QVERIFY(ds->post());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE NAME = 'DAL GESTORE'"), 1);
    }

    void badStatementIsReportedAndLeavesItClosed() {
        Dataset ds(*m_tr);
        ds.setSql("SELECT * FROM NO_SUCH_TABLE");
        ds.setErrorDisplay([this](const QString& t) { m_shown.append(t); });
        QVERIFY(!ds.open());
        QCOMPARE(ds.state(), State::Inactive);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].contains("NO_SUCH_TABLE"));
    }

    // ---------------------------------------------------------------- fetching

    void fetchesOnlyWhatIsAskedFor() {
        db::exec(*m_tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO "
                        "BEGIN INSERT INTO ART (ID, NAME) VALUES (:I, 'R' || :I); I = I + 1; END "
                        "END");
        auto ds = articles();
        data::DatasetModel model(ds.get());
        model.setFetchBatch(50);
        QVERIFY(ds->open());
        const int opened = ds->fetchedCount();
        QVERIFY(opened >= 1 && opened <= 100); // a first page, not the list
        QCOMPARE(model.rowCount(), opened);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), opened + 50);
        QCOMPARE(ds->recordCount(), 3000); // counted by the server
        QCOMPARE(ds->fetchedCount(), opened + 50);
        QVERIFY(ds->next());
        QCOMPARE(ds->fetchedCount(), opened + 50);
        // The last row is read from the end, not by reading all before it.
        QVERIFY(ds->last());
        QCOMPARE(ds->value("ID").toLongLong(), 3000);
        QVERIFY(ds->fetchedCount() < 500);
        QVERIFY(ds->hasGap());
        QCOMPARE(model.rowCount(), ds->fetchedCount());
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QVERIFY(ds->isLast());
    }

    void rowInsertedWhileTheCursorIsOpenIsListedOnce() {
        db::exec(*m_tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO "
                        "BEGIN INSERT INTO ART (ID, NAME) VALUES (:I, 'R'); I = I + 1; END END");
        setGenerator("GEN_ART", 1000);
        auto ds = articles();
        QVERIFY(ds->open());
        QVERIFY(ds->insert());
        QVERIFY(ds->post());
        QCOMPARE(ds->recordCount(), 501);
        QCOMPARE(ids(*ds).count(1001), 1);
        QCOMPARE(ds->fetchedCount(), 501);
    }

    void modelShowsFlagsItemsAndTheOrderingHeading() {
        addFive();
        auto ds = articles();
        ds->setGridHeadings({"NAME=Nome"});
        data::DatasetModel model(ds.get());
        model.setColumns({"NAME", "FLAG", "QTY"});
        model.setDisplayItems("NAME", {"Pere Williams"}, {"PERE"});
        QVERIFY(ds->open());
        ds->fetchAll();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "Nome");
        QCOMPARE(model.index(1, 0).data().toString(), "Pere Williams");
        QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.index(1, 1).data().isValid());
        QCOMPARE(model.index(1, 2).data().toString(), "2,50");
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
        QVERIFY(ds->toggleOrdering("NAME"));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0, 255, 255));
        // Editing shows in the grid before it is saved.
        QVERIFY(ds->locate("ID", {2}));
        QVERIFY(ds->edit());
        QVERIFY(ds->setText("QTY", "9"));
        QCOMPARE(model.index(ds->currentRow(), 2).data().toString(), "9,00");
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"

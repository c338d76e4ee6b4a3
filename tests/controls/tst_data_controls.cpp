// Data-aware controls under the offscreen platform, on a real database: a
// small window with the bars, the key actions, edits, a check box, a memo and
// the list grid over a throwaway table.

#include "TestDatabase.h"
#include "controls/DataActions.h"
#include "controls/DataBars.h"
#include "controls/DataSource.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/DbLabel.h"
#include "controls/DbMemo.h"
#include "controls/GridLayout.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "data/Format.h"
#include "data/Values.h"

#include <QAction>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using controls::DataSource;
using controls::MessageResult;
using Command = controls::DataSource::Command;
using State = data::Dataset::State;

// Registered so the state can travel through QVariant, for example in signal spies or data rows.
Q_DECLARE_METATYPE(data::Dataset::State)

namespace {

// The state colours the tests expect: yellow while editing, lime while inserting, red while
// deleting, aqua while searching; aqua also marks the grid heading the list is ordered by.
const QColor kYellow(255, 255, 0), kLime(0, 255, 0), kRed(255, 0, 0), kAqua(0, 255, 255);

// A registry-like window over ART.
struct Window : QWidget {
    // ds is declared before source so it is built first and destroyed last; source is constructed
    // with its address.
    data::Dataset ds;
    DataSource source{&ds};
    controls::DbNavigationBar* nav;
    controls::DbUpdateBar* update;
    controls::DbSearchBar* search;
    controls::DbEdit* name;
    controls::DbEdit* qty;
    controls::DbDateEdit* date;
    controls::DbCheckBox* flag;
    controls::DbCheckBox* ownColour;
    controls::DbComboBox* kind;
    controls::DbMemo* note;
    controls::DbLabel* label;
    controls::IncSearch* inc;
    controls::DbGrid* grid;
    controls::DataActions* actions;

    // The dataset works inside the test's own transaction, so the window must be destroyed before
    // that transaction goes.
    explicit Window(db::Transaction& tr) : ds(tr) {
        ds.setSql("SELECT *\nFROM ART\nFOR UPDATE");
        ds.setKeyColumns({"ART.ID"});
        // ID takes its value from GEN_ART on insert: with the generator left at 100 by init(), a
        // new row gets 101.
        ds.setGeneratorLinks({"ID=GEN_ART"});
        // FLAG is shown as a boolean where "S" is checked and "N" unchecked, which is why the
        // check boxes follow the stored letter.
        ds.setColumnAttributes({"FLAG=BOOLEAN=S,N", "NAME=BLANKISNULL"});
        // Typed text in NAME becomes capitals: "mele rosse" reads "MELE ROSSE".
        ds.setUpperCaseColumns({"NAME"});
        // A new row starts with FLAG "S" and KIND "01", which the insert test finds in the saved
        // row.
        ds.setDefaultValues({"FLAG=S", "KIND=01"});
        // Headings map column names to captions: the grid's first heading reads "Nome".
        ds.setGridHeadings({"NAME=Nome", "QTY=Qtà", "FLAG=Attivo"});
        // Only these columns can order the list; a click on the FLAG heading therefore changes
        // nothing.
        ds.setOrderingItems({"ID", "NAME", "QTY"});
        ds.setOrderingItemNo(1);

        auto* layout = new QVBoxLayout(this);
        auto* bars = new QHBoxLayout;
        nav = new controls::DbNavigationBar(&source, this);
        update = new controls::DbUpdateBar(&source, this);
        search = new controls::DbSearchBar(&source, this);
        inc = new controls::IncSearch(&source, this);
        // The incremental search box turns typed letters into capitals, so "p" shows "P".
        inc->setUpperCaseInput(true);
        bars->addWidget(nav);
        bars->addWidget(update);
        bars->addWidget(search);
        bars->addWidget(inc);
        bars->addStretch();
        layout->addLayout(bars);
        name = new controls::DbEdit(&source, "NAME", this);
        qty = new controls::DbEdit(&source, "QTY", this);
        date = new controls::DbDateEdit(&source, "D", this);
        flag = new controls::DbCheckBox("Attivo?", &source, "FLAG", this);
        // A second box on the same column that keeps its own colour whatever the state, to show
        // the state colouring can be turned off per control.
        ownColour = new controls::DbCheckBox("Proprio colore", &source, "FLAG", this);
        ownColour->setKeepOwnColor(true);
        kind = new controls::DbComboBox(&source, "KIND", this);
        // Shown captions and stored values pair by position: "Acquisto" stores "01", "Vendita"
        // stores "04".
        kind->setItems({"Acquisto", "Vendita"}, {"01", "04"});
        note = new controls::DbMemo(&source, "NOTE", this);
        label = new controls::DbLabel(&source, "NAME", this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{name, qty, date, flag, ownColour, kind, note, label})
            layout->addWidget(w);
        note->setFixedHeight(40);
        grid = new controls::DbGrid(&source, this);
        grid->setHeadingColor(QColor(255, 255, 187));
        // D has no width of its own; NAME is the column that takes the room left over.
        grid->setDesignedColumns({"NAME=WIDTH=150", "QTY=WIDTH=60", "FLAG=WIDTH=50", "D"});
        grid->setStretchColumn("NAME");
        layout->addWidget(grid);
        // Built with its defaults: six actions, F2 to F6 and F8, with no modifier.
        actions = new controls::DataActions(&source, this);
        resize(520, 420);
    }
};

// The Base role is the background of the text fields, the colour the state scheme changes.
QColor baseOf(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

} // namespace

class TestDataControls : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    // One connection is opened in initTestCase and shared by every test; each test gets a new
    // transaction on it.
    db::Connection m_conn;
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<Window> m_w;
    // Holds the layout files written by the grid tests; it lives as long as the test object.
    QTemporaryDir m_dir;

    // Generators change at once for every transaction this way (SET
    // GENERATOR would wait for a commit).
    void setGenerator(const QString& name, qint64 value) {
        // GEN_ID adds its second argument and returns the result, so adding the difference lands
        // on value exactly: a generator at 7 asked for 100 gets 93 added and reads 100.
        db::queryAll(*m_tr,
                     QStringLiteral("SELECT GEN_ID(%1, %2 - GEN_ID(%1, 0)) FROM RDB$DATABASE")
                         .arg(name)
                         .arg(value));
    }

    qint64 count(const QString& sql) {
        // First column of the first row; with no row, QList::value gives an empty QVariant and so
        // 0.
        return db::queryAll(*m_tr, sql).value(0).value(0).toLongLong();
    }

    void addArticle(int id, const QString& name, const QString& qty, const QString& flag) {
        db::exec(*m_tr,
                 "INSERT INTO ART (ID, NAME, QTY, D, FLAG, KIND) "
                 "VALUES (:I, :N, :Q, '2005-03-01', :F, '01')",
                 {{"I", id}, {"N", name}, {"Q", qty}, {"F", flag}});
    }

    // Opens the window with three rows and makes it active, so that its
    // shortcuts reach the actions.
    void openWindow() {
        // Quantities go in as text with a comma decimal; the controls show them with two decimals,
        // "2,50".
        addArticle(1, "MELE", "10", "S");
        addArticle(2, "PERE", "2,5", "N");
        addArticle(3, "ARANCE", "7", "S");
        m_w = std::make_unique<Window>(*m_tr);
        QVERIFY(m_w->ds.open());
        m_w->show();
        // The window must be active, because the actions' shortcuts only fire inside it.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Keys sent by key() then land on the grid unless a test moves the focus.
        m_w->grid->setFocus();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to the focused widget, or to the window when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_w.get(), k,
                        mods);
    }

    // Looks through the bars in order and clicks the first button of the command; a missing or
    // disabled button fails the test, since a user could not press it either.
    void press(Command c) {
        QToolButton* b = nullptr;
        for (controls::DataBar* bar :
             std::initializer_list<controls::DataBar*>{m_w->nav, m_w->update, m_w->search})
            if (!b)
                b = bar->button(c);
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), "button disabled");
        b->click();
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<data::Dataset::State>();
        data::initFormats();
        // Without the schema: the file is empty and the test makes its one table below.
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "QTY NUMERIC(15,2), D DATE, FLAG CHAR(1), KIND CHAR(2), "
                     "NOTE BLOB SUB_TYPE TEXT)");
        db::exec(tr, "CREATE GENERATOR GEN_ART");
        // Committed so the table and the generator exist for the transactions each test opens
        // later.
        tr.commit();
    }

    void init() {
        // A fresh transaction per test, on the shared connection.
        m_tr = std::make_unique<db::Transaction>(m_conn, db::TransactionOptions{true});
        // Every test starts with the generator at 100, whatever earlier tests inserted.
        setGenerator("GEN_ART", 100);
    }

    void cleanup() {
        // The window goes first, as its dataset works on the transaction reset just after.
        m_w.reset();
        // Emptied so that the next test can insert IDs 1 to 3 again without breaking the primary
        // key.
        db::exec(*m_tr, "DELETE FROM ART");
        m_tr.reset();
    }

    void cleanupTestCase() {
        // Closed before the database object goes, since that object removes the folder holding the
        // file.
        m_conn.close();
        m_db.reset();
    }

    // ---------------------------------------------------------------- binding

    void controlsFollowTheCurrentRow() {
        openWindow();
        Window& w = *m_w;
        QCOMPARE(w.name->text(), "MELE");
        // Two decimals with a comma, from the stored 10.
        QCOMPARE(w.qty->text(), "10,00");
        QCOMPARE(w.date->text(), data::formatDate(QDate(2005, 3, 1)));
        QVERIFY(w.flag->isChecked());
        QCOMPARE(w.kind->currentText(), "Acquisto");
        QCOMPARE(w.label->text(), "MELE");
        QVERIFY(w.name->isReadOnly()); // no automatic edit: browsing is read only
        press(Command::Next);
        QCOMPARE(w.name->text(), "PERE");
        QCOMPARE(w.qty->text(), "2,50");
        QVERIFY(!w.flag->isChecked());
        QCOMPARE(w.grid->currentIndex().row(), 1);
        // And the other way: choosing a row in the grid moves the dataset.
        w.grid->setCurrentIndex(w.grid->model()->index(2, 0));
        QCOMPARE(w.ds.currentRow(), 2);
        QCOMPARE(w.name->text(), "ARANCE");
    }

    // ---------------------------------------------------------------- posting

    void editPostsThroughBarsAndKeys_data() {
        QTest::addColumn<bool>("keys");
        QTest::newRow("update bar") << false;
        QTest::newRow("F2, F5") << true;
    }

    void editPostsThroughBarsAndKeys() {
        QFETCH(bool, keys);
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        // The same edit is reached either by F2 or by the update bar's button, per data row.
        keys ? key(Qt::Key_F2) : press(Command::Edit);
        QCOMPARE(w.ds.state(), State::Edit);
        QVERIFY(!w.name->isReadOnly());
        w.name->setFocus();
        w.name->selectAll();
        QTest::keyClicks(w.name, "mele rosse");
        QCOMPARE(w.name->text(), "MELE ROSSE"); // capitals as typed
        w.qty->setFocus();
        w.qty->selectAll();
        QTest::keyClicks(w.qty, "12,5");
        keys ? key(Qt::Key_F5) : press(Command::Post);
        QCOMPARE(w.ds.state(), State::Browse);
        // A good save shows no message at all.
        QVERIFY(spy.shown().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 1 AND NAME = 'MELE ROSSE' "
                       "AND QTY = 12.5"),
                 1);
        QCOMPARE(w.qty->text(), "12,50");
        QVERIFY(w.name->isReadOnly());
    }

    void insertAndDeleteThroughTheKeys() {
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        key(Qt::Key_F3);
        QCOMPARE(w.ds.state(), State::Insert);
        // init() left GEN_ART at 100, so the generator link gives the new row 101.
        QCOMPARE(w.ds.value("ID").toLongLong(), 101);
        QVERIFY(w.flag->isChecked()); // default "S"
        w.name->setFocus();
        QTest::keyClicks(w.name, "kiwi");
        // The click at x = 5, half way down, falls on the box's indicator and unchecks the default
        // "S".
        QTest::mouseClick(w.flag, Qt::LeftButton, {}, QPoint(5, w.flag->height() / 2));
        QVERIFY(!w.flag->isChecked());
        key(Qt::Key_F5);
        QCOMPARE(w.ds.state(), State::Browse);
        // KIND is "01" although never touched: the default value was saved.
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 101 AND NAME = 'KIWI' AND FLAG = 'N' "
                       "AND KIND = '01'"),
                 1);

        // Two-step delete: F4 marks, F5 asks; Cancel keeps the row marked.
        w.grid->setFocus();
        // F4 only marks the row; nothing is deleted until F5 is confirmed.
        key(Qt::Key_F4);
        QCOMPARE(w.ds.state(), State::Delete);
        // The spy gives Cancel to the next message box instead of showing it.
        spy.queueAnswer(MessageResult::Cancel);
        key(Qt::Key_F5);
        QCOMPARE(spy.shown().size(), 1);
        QCOMPARE(spy.shown()[0].text, "Sei sicuro di voler cancellare la registrazione corrente?");
        QCOMPARE(spy.shown()[0].icon, controls::MessageIcon::Warning);
        QCOMPARE(spy.shown()[0].buttons, controls::MessageButtons::OkCancel);
        QCOMPARE(w.ds.state(), State::Delete);
        // Still in the delete state, the fields stay red.
        QCOMPARE(baseOf(w.name), kRed);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 101"), 1);
        // No answer is queued now, and the row goes this time.
        key(Qt::Key_F5); // OK this time
        QCOMPARE(w.ds.state(), State::Browse);
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 101"), 0);
    }

    void searchWhileEditingDropsTheEditSilently() {
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        key(Qt::Key_F2);
        w.name->setFocus();
        w.name->selectAll();
        QTest::keyClicks(w.name, "CAMBIATO");
        // F8 leaves the edit without a question and without saving it.
        key(Qt::Key_F8);
        QCOMPARE(w.ds.state(), State::Search);
        QVERIFY(spy.shown().isEmpty());
        QCOMPARE(w.name->text(), ""); // the field now takes a criterion
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE NAME = 'CAMBIATO'"), 0);
        // Criteria through the controls, applied with F5.
        QTest::keyClicks(w.name, "pe");
        key(Qt::Key_F5);
        QCOMPARE(w.ds.state(), State::Browse);
        QVERIFY(w.ds.hasCriteria());
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QCOMPARE(w.name->text(), "PERE");
    }

    void flagCriterionCyclesThroughNoCriterion() {
        openWindow();
        Window& w = *m_w;
        key(Qt::Key_F8);
        // A partly checked box means no criterion on FLAG; each click then sets one.
        QCOMPARE(w.flag->checkState(), Qt::PartiallyChecked);
        w.flag->click();
        QCOMPARE(w.ds.criterion("FLAG"), "S");
        w.flag->click();
        QCOMPARE(w.ds.criterion("FLAG"), "N");
        key(Qt::Key_F5);
        // Only PERE is stored with FLAG "N".
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QVERIFY(!w.flag->isChecked());
    }

    void unreadableValueStopsTheSave_data() {
        QTest::addColumn<QString>("typed");
        // The comma is the decimal separator here, so a point can only group thousands, and
        // "1.23,4" puts it where no thousands group ends.
        QTest::newRow("letters") << "dieci";
        QTest::newRow("point as decimal separator") << "1.5";
        QTest::newRow("point out of place") << "1.23,4";
    }

    void unreadableValueStopsTheSave() {
        QFETCH(QString, typed);
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        key(Qt::Key_F2);
        w.qty->setFocus();
        w.qty->selectAll();
        QTest::keyClicks(w.qty, typed);
        key(Qt::Key_F5);
        // The save is refused and the edit goes on, with an error naming both the typed text and
        // the field's label.
        QCOMPARE(w.ds.state(), State::Edit);
        QVERIFY(!spy.texts().isEmpty());
        QVERIFY(spy.texts().last().contains(typed));
        QVERIFY(spy.texts().last().contains(w.ds.displayLabel("QTY")));
        QCOMPARE(spy.shown().last().icon, controls::MessageIcon::Error);
        // The field keeps what was typed so it can be corrected.
        QCOMPARE(w.qty->text(), typed);
        // The stored quantity is still the original 10.
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 1 AND QTY = 10"), 1);
    }

    void leavingAnUnreadableValueSaysSoOnce() {
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        key(Qt::Key_F2);
        w.qty->setFocus();
        w.qty->selectAll();
        QTest::keyClicks(w.qty, "1.5");
        // Leaving the field with Tab checks the value already; exactly one message must come.
        QTest::keyClick(w.qty, Qt::Key_Tab);
        QCOMPARE(spy.texts().size(), 1);
        QCOMPARE(w.qty->text(), QStringLiteral("1.5"));
    }

    void pointGroupsThousands_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A point groups thousands: "1.000" is stored as 1000 and "1.234,5" as 1234.5.
        QTest::newRow("thousand") << "1.000"
                                  << "1000";
        QTest::newRow("thousands and decimals") << "1.234,5"
                                                << "1234.5";
        QTest::newRow("negative") << "-12.345,67"
                                  << "-12345.67";
    }

    void pointGroupsThousands() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openWindow();
        Window& w = *m_w;
        controls::MessageSpy spy;
        key(Qt::Key_F2);
        w.qty->setFocus();
        w.qty->selectAll();
        QTest::keyClicks(w.qty, typed);
        key(Qt::Key_F5);
        // On failure, the shown messages are printed with the test's report.
        QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join('\n')));
        QCOMPARE(w.ds.state(), State::Browse);
        // The stored value is written straight into the SQL as a number literal.
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 1 AND QTY = " + stored), 1);
    }

    void automaticEditOnTyping_data() {
        QTest::addColumn<bool>("autoEdit");
        QTest::newRow("off: typing does nothing") << false;
        QTest::newRow("on: typing starts the edit") << true;
    }

    void automaticEditOnTyping() {
        QFETCH(bool, autoEdit);
        openWindow();
        Window& w = *m_w;
        // Turns typing in a browsing field into the start of an edit, or not.
        w.source.setAutoEdit(autoEdit);
        w.ds.refresh(); // controls re-read whether they may be typed into
        w.name->setFocus();
        // The cursor goes to the end without selecting, so "X" is appended: "MELE" becomes
        // "MELEX".
        w.name->end(false);
        QTest::keyClicks(w.name, "X");
        QCOMPARE(w.ds.state(), autoEdit ? State::Edit : State::Browse);
        QCOMPARE(w.name->text(), autoEdit ? "MELEX" : "MELE");
        if (autoEdit) {
            // Only the automatic edit has something to save.
            QVERIFY(w.ds.post());
            QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE NAME = 'MELEX'"), 1);
        }
    }

    // ---------------------------------------------------------------- state

    void coloursFollowTheState_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("browsing") << "" << QColor();
        QTest::newRow("editing") << "edit" << kYellow;
        QTest::newRow("inserting") << "insert" << kLime;
        QTest::newRow("deleting") << "delete" << kRed;
        QTest::newRow("searching") << "search" << kAqua;
    }

    void coloursFollowTheState() {
        QFETCH(QString, command);
        QFETCH(QColor, colour);
        openWindow();
        Window& w = *m_w;
        // The colours before any state change, to check that browsing and cancel give them back.
        const QColor own = baseOf(w.name);
        const QColor ownBox = w.ownColour->palette().color(w.ownColour->backgroundRole());
        const QColor ownHighlight = w.grid->palette().color(QPalette::Highlight);
        if (command == "edit")
            w.ds.edit();
        else if (command == "insert")
            w.ds.insert();
        else if (command == "delete")
            w.ds.deleteRow();
        else if (command == "search")
            w.ds.search();
        // An invalid colour stands for the browsing row: the fields keep their own colour.
        const QColor expected = colour.isValid() ? colour : own;
        for (QWidget* c : std::initializer_list<QWidget*>{w.name, w.qty, w.date, w.note, w.kind})
            QCOMPARE(baseOf(c), expected);
        QCOMPARE(w.flag->palette().color(w.flag->backgroundRole()),
                 colour.isValid() ? colour : ownBox);
        // A check box only paints its background while it carries a state colour.
        QCOMPARE(w.flag->autoFillBackground(), colour.isValid());
        QCOMPARE(w.ownColour->palette().color(w.ownColour->backgroundRole()), ownBox);
        // The grid's current row too, its text readable on the colour.
        QCOMPARE(w.grid->palette().color(QPalette::Highlight),
                 colour.isValid() ? colour : ownHighlight);
        // On red the current row's text turns white; on the other state colours it is black.
        if (colour.isValid())
            QCOMPARE(w.grid->palette().color(QPalette::HighlightedText),
                     colour == kRed ? QColor(Qt::white) : QColor(Qt::black));
        // Back to browsing: every control has its own colour again.
        w.ds.cancel();
        QCOMPARE(baseOf(w.name), own);
        QCOMPARE(w.grid->palette().color(QPalette::Highlight), ownHighlight);
        // A data source without the scheme never colours its controls.
        w.source.setColorScheme(false);
        w.ds.edit();
        QCOMPARE(baseOf(w.name), own);
    }

    void actionsFollowTheState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("browsing") << "browse" << QStringList{"Edita", "Nuovo", "Elimina", "Search"};
        QTest::newRow("editing") << "edit" << QStringList{"Aggiorna", "Cancella", "Search"};
        QTest::newRow("inserting") << "insert" << QStringList{"Aggiorna", "Cancella", "Search"};
        QTest::newRow("deleting") << "delete" << QStringList{"Aggiorna", "Cancella", "Search"};
        QTest::newRow("searching") << "search" << QStringList{"Aggiorna", "Cancella"};
        QTest::newRow("empty list") << "empty" << QStringList{"Nuovo", "Search"};
        QTest::newRow("closed") << "closed" << QStringList{};
    }

    void actionsFollowTheState() {
        QFETCH(QString, state);
        openWindow();
        Window& w = *m_w;
        if (state == "edit")
            w.ds.edit();
        else if (state == "insert")
            w.ds.insert();
        else if (state == "delete")
            w.ds.deleteRow();
        else if (state == "search")
            w.ds.search();
        else if (state == "closed")
            w.ds.close();
        else if (state == "empty") {
            // A search for a name no row has, applied, leaves the list open but empty.
            w.ds.search();
            w.ds.setText("NAME", "ZZZ");
            w.ds.post();
        }
        QStringList enabled;
        for (QAction* a : w.actions->actions())
            if (a->isEnabled())
                enabled.append(a->text());
        // QTEST compares the enabled captions, in action order, with the row's "enabled" column.
        QTEST(enabled, "enabled");
        // The update bar's buttons must agree with the actions of the same command.
        QCOMPARE(w.update->button(Command::Post)->isEnabled(), enabled.contains("Aggiorna"));
        QCOMPARE(w.update->button(Command::Edit)->isEnabled(), enabled.contains("Edita"));
    }

    void actionsCarryTheirKeysCaptionsAndHints() {
        openWindow();
        QStringList seen;
        for (QAction* a : m_w->actions->actions())
            seen.append(
                QStringLiteral("%1|%2|%3").arg(a->shortcut().toString(), a->text(), a->toolTip()));
        // Refresh has no action here: the list of six ends at F8 with no F7.
        QCOMPARE(seen, (QStringList{
                           "F2|Edita|Modifica il record", "F3|Nuovo|Inserisce un record",
                           "F4|Elimina|Cancella il record", "F5|Aggiorna|Salva le modifiche",
                           "F6|Cancella|Annulla le modifiche", "F8|Search|Ricerca nell'archivio"}));
        // The second set is built with other arguments and holds five actions, its keys carrying
        // Shift.
        controls::DataActions second(&m_w->source, m_w.get(), false, Qt::ShiftModifier);
        QCOMPARE(second.actions().size(), 5);
        QCOMPARE(second.editAction()->shortcut(), QKeySequence("Shift+F2"));
    }

    void navigationBarStopsAtTheEnds() {
        openWindow();
        Window& w = *m_w;
        // On the first row First is off and Next on; on the last row both Next and Last are off.
        QVERIFY(!w.nav->button(Command::First)->isEnabled());
        QVERIFY(w.nav->button(Command::Next)->isEnabled());
        press(Command::Last);
        QCOMPARE(w.name->text(), "ARANCE");
        QVERIFY(!w.nav->button(Command::Next)->isEnabled());
        QVERIFY(!w.nav->button(Command::Last)->isEnabled());
        press(Command::First);
        QCOMPARE(w.name->text(), "MELE");
    }

    // ---------------------------------------------------------------- grid

    void gridKeepsAChangedWidthThroughItsLayoutFile() {
        openWindow();
        const QString path = m_dir.filePath("Articoli.grd");
        // Removed so a file left behind cannot be read instead of the designed columns.
        QFile::remove(path);
        QVERIFY(!m_w->grid->loadLayout(path)); // no file: the designed columns
        QCOMPARE(m_w->grid->shownColumns(), (QStringList{"NAME", "QTY", "FLAG", "D"}));
        // Section 1 is QTY; its new width must reach the file.
        m_w->grid->horizontalHeader()->resizeSection(1, 93);
        QVERIFY(m_w->grid->saveLayout(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(f.readAll());
        // D had no designed width, so only the start of its line is fixed.
        QVERIFY2(saved.startsWith("NAME=WIDTH=150\nQTY=WIDTH=93\nFLAG=WIDTH=50\nD=WIDTH="),
                 qPrintable(saved));

        m_w.reset();
        // A new window, to prove the width comes back from the file and not from the old grid.
        m_w = std::make_unique<Window>(*m_tr);
        QVERIFY(m_w->ds.open());
        QVERIFY(m_w->grid->loadLayout(path));
        QCOMPARE(m_w->grid->horizontalHeader()->sectionSize(1), 93);
        QCOMPARE(m_w->grid->columnList().value(0).width, 150);
    }

    void damagedLayoutFileGivesTheDesignedColumns_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // Each row holds content the reader must refuse as a whole: undecodable bytes, a column
        // the table lacks, a bad width, a line that is no name, a repeated column, a setting with
        // no value.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfeNAME", 8);
        QTest::newRow("unknown column") << QByteArray("NAME=WIDTH=90\nNOPE=WIDTH=50\n");
        QTest::newRow("width not a number") << QByteArray("NAME=WIDTH=abc\n");
        QTest::newRow("negative width") << QByteArray("NAME=WIDTH=-5\n");
        QTest::newRow("not a name") << QByteArray("NAME WIDTH 90\n");
        QTest::newRow("repeated column") << QByteArray("NAME\nNAME\n");
        QTest::newRow("setting without value") << QByteArray("NAME=WIDTH\n");
    }

    void damagedLayoutFileGivesTheDesignedColumns() {
        QFETCH(QByteArray, content);
        openWindow();
        const QString path = m_dir.filePath("Rotto.grd");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // A different list first, so the test shows a refused file brings back the designed
        // columns rather than keeping what was shown.
        m_w->grid->setColumnList({{"QTY", 40}}); // whatever was shown before
        QVERIFY(!m_w->grid->loadLayout(path));
        QCOMPARE(m_w->grid->shownColumns(), (QStringList{"NAME", "QTY", "FLAG", "D"}));
        // QTY's width is the designed 60, not the 40 set just before.
        QCOMPARE(m_w->grid->columnList().value(1).width, 60);
    }

    // The same list written by hand or by another editor reads the same.
    void editedLayoutFileIsRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("as written") << QByteArray("NAME=WIDTH=90\nQTY\n");
        QTest::newRow("windows line ends") << QByteArray("NAME=WIDTH=90\r\nQTY\r\n");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFNAME=WIDTH=90\nQTY\n");
        // Spaces, a lower-case name, a closing semicolon and empty lines are all tolerated; the
        // name comes back in capitals.
        QTest::newRow("blanks and empty lines")
            << QByteArray("\n  name = WIDTH = 90 ;\n\n QTY\n\n");
        QTest::newRow("no last line end") << QByteArray("NAME=WIDTH=90\nQTY");
    }
    void editedLayoutFileIsRead() {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath("Scritto.grd");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        const auto cols = controls::readGridLayout(path);
        QVERIFY(cols);
        // A column with no width given reads as -1.
        QCOMPARE(*cols, (QList<controls::GridColumn>{{"NAME", 90}, {"QTY", -1}}));
    }

    void layoutLinesKeepOtherSettingsOut() {
        // The name is turned to capitals, the TITLE setting after the semicolon is dropped and the
        // empty line is skipped; writing back keeps only the width.
        const auto cols =
            controls::parseGridColumns({"nominativo=WIDTH=236;TITLE=Nome", "SIGLA", ""});
        QVERIFY(cols);
        QCOMPARE(*cols, (QList<controls::GridColumn>{{"NOMINATIVO", 236}, {"SIGLA", -1}}));
        QCOMPARE(controls::formatGridColumns(*cols),
                 (QStringList{"NOMINATIVO=WIDTH=236", "SIGLA"}));
    }

    void unwritableLayoutFileIsOnlyReported() {
        openWindow();
        // Saving into a folder that does not exist returns false.
        QVERIFY(!m_w->grid->saveLayout(m_dir.filePath("no/such/folder/X.grd")));
    }

    void gridHeadingOrdersAndIsMarked() {
        openWindow();
        Window& w = *m_w;
        auto* model = w.grid->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "Nome");
        // Headings carry the colour set on the grid through the model's background role.
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 187));
        // PERE is made current before the click, to check it stays current after the order
        // changes.
        QVERIFY(w.ds.locate("ID", {2}));
        const QHeaderView* header = w.grid->horizontalHeader();
        // A click 10 pixels into the first heading, which is NAME, orders the list by it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCOMPARE(w.ds.orderingColumn(), "NAME");
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 kAqua);
        QCOMPARE(model->index(0, 0).data().toString(), "ARANCE");
        QCOMPARE(w.name->text(), "PERE"); // the same row stays current
        // Ordered by name the rows are ARANCE, MELE, PERE, so PERE is now row 2.
        QCOMPARE(w.grid->currentIndex().row(), 2);
        // A second click on the same heading reverses the order: PERE first.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QVERIFY(w.ds.orderingDescending());
        QCOMPARE(model->index(0, 0).data().toString(), "PERE");
        // A column with no ordering item does nothing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
        QCOMPARE(w.ds.orderingColumn(), "NAME");
    }

    void gridStretchesItsColumnAndShowsFlags() {
        openWindow();
        Window& w = *m_w;
        const QHeaderView* header = w.grid->horizontalHeader();
        int total = 0;
        for (int i = 0; i < header->count(); ++i)
            total += header->sectionSize(i);
        // The stretched column takes whatever is left, so the widths add up to the viewport
        // exactly and NAME ends wider than its designed 150.
        QCOMPARE(total, w.grid->viewport()->width());
        QVERIFY(header->sectionSize(0) > 150);
        // The FLAG column shows a check state instead of the letter: row 0 is "S".
        QCOMPARE(w.grid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(w.grid->editTriggers() == QAbstractItemView::NoEditTriggers);
        // The grid's rows are 17 pixels high.
        QCOMPARE(w.grid->verticalHeader()->defaultSectionSize(), 17);
    }

    // A grid given another dataset keeps one selection model (its headers
    // share it), not one per dataset it has shown, and still follows the
    // current row.
    void gridDropsTheOldSelectionModel() {
        openWindow();
        Window& w = *m_w;
        // QPointer turns null when the object is deleted, which is what the switch must do.
        QPointer<QItemSelectionModel> first = w.grid->selectionModel();
        data::Dataset other(*m_tr);
        other.setSql("SELECT *\nFROM ART\nFOR UPDATE");
        QVERIFY(other.open());
        w.source.setDataset(&other);
        QVERIFY(!first);
        w.source.setDataset(&w.ds);
        // Back on the first dataset, the grid still owns a single selection model.
        QCOMPARE(w.grid->findChildren<QItemSelectionModel*>().size(), 1);
        QVERIFY(w.ds.last());
        QCOMPARE(w.grid->selectionModel()->currentIndex().row(), w.ds.currentRow());
    }

    void gridFetchesOnlyWhatItShows() {
        // 5000 rows made by one block on the server, so the list is far longer than the view.
        db::exec(*m_tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO "
                        "BEGIN INSERT INTO ART (ID, NAME) VALUES (:I, 'R'); I = I + 1; END END");
        m_w = std::make_unique<Window>(*m_tr);
        QVERIFY(m_w->ds.open());
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // QTRY waits while the view fetches the rows it needs; well under 500 must do for a
        // 420-pixel window.
        QTRY_VERIFY(m_w->ds.fetchedCount() > 1);
        QVERIFY(m_w->ds.fetchedCount() < 500);
        // Scrolling to the bottom fetches more, but still not everything.
        m_w->grid->scrollToBottom();
        QTRY_VERIFY(m_w->ds.fetchedCount() > 51);
        QVERIFY(!m_w->ds.allFetched());
    }

    void incrementalSearchMovesOnTheOrderingColumn() {
        openWindow();
        Window& w = *m_w;
        // The incremental search seeks on the ordering column, here the names.
        QVERIFY(w.ds.toggleOrdering("NAME"));
        w.inc->setFocus();
        QTest::keyClicks(w.inc, "p");
        QCOMPARE(w.inc->text(), "P");
        QCOMPARE(w.name->text(), "PERE");
        QVERIFY(!w.inc->isShowingNotFound());
        // Nothing begins with "PX": the row stays and the box shows it found nothing.
        QTest::keyClicks(w.inc, "x");
        QCOMPARE(w.name->text(), "PERE"); // nothing begins with "PX": no move
        QCOMPARE(w.ds.state(), State::Browse);
        // ... and the box says so, until the text finds a row again.
        QVERIFY(w.inc->isShowingNotFound());
        QCOMPARE(w.inc->toolTip(), "Nessuna riga inizia con \"PX\"");
        // Back to "P", the text finds PERE again and the mark goes.
        QTest::keyClick(w.inc, Qt::Key_Backspace);
        QCOMPARE(w.name->text(), "PERE");
        QVERIFY(!w.inc->isShowingNotFound());
        // A heading clicked with the text in the box seeks it again in the
        // new order: no code begins with "P"; a name does.
        QVERIFY(w.ds.toggleOrdering("ID"));
        QTRY_VERIFY(w.inc->isShowingNotFound());
        QVERIFY(w.ds.toggleOrdering("NAME"));
        QTRY_VERIFY(!w.inc->isShowingNotFound());
        QCOMPARE(w.name->text(), "PERE");
    }

    void ellipsisAndDoubleClickReport() {
        openWindow();
        Window& w = *m_w;
        // Spies for the ellipsis button and for a double click on the field.
        QSignalSpy button(w.name, &controls::DbEdit::buttonClicked);
        QSignalSpy twice(w.name, &controls::DbEdit::doubleClicked);
        QVERIFY(!w.name->isButtonVisible());
        w.name->setButtonVisible(true);
        QVERIFY(w.name->isButtonVisible());
        QTest::mouseClick(w.name->button(), Qt::LeftButton);
        QTest::mouseDClick(w.name, Qt::LeftButton);
        QCOMPARE(button.size(), 1);
        QCOMPARE(twice.size(), 1);
        // The date field's button is its calendar; a chosen day is written.
        QVERIFY(w.ds.edit());
        // The date field's calendar writes the chosen day into the dataset while editing.
        w.date->chooseDate(QDate(2030, 6, 15));
        QCOMPARE(w.ds.value("D").toDate(), QDate(2030, 6, 15));
        QCOMPARE(w.date->text(), data::formatDate(QDate(2030, 6, 15)));
    }

    void comboWritesTheStoredValue() {
        openWindow();
        Window& w = *m_w;
        QSignalSpy changed(w.kind, &controls::DbComboBox::changed);
        QVERIFY(w.ds.edit());
        w.kind->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
        // would.
        emit w.kind->activated(1);
        QCOMPARE(w.ds.text("KIND"), "04");
        QCOMPARE(changed.size(), 1);
        QVERIFY(w.ds.cancel());
        QCOMPARE(w.kind->currentText(), "Acquisto");
        QVERIFY(w.ds.search());
        // In a search the combo gains a blank item, for no criterion: three items now.
        QCOMPARE(w.kind->currentText(), ""); // the blank "no criterion" item
        QCOMPARE(w.kind->count(), 3);
    }

    // An edit of a text column takes no more than the column holds (what is
    // typed past it is dropped, never refused by the database); numbers and
    // criteria are not cut.
    void textStopsAtTheColumnLength() {
        openWindow();
        Window& w = *m_w;
        // 40 from NAME VARCHAR(40); a numeric field keeps QLineEdit's default limit of 32767.
        QCOMPARE(w.name->maxLength(), 40);
        QCOMPARE(w.qty->maxLength(), 32767);
        key(Qt::Key_F3);
        w.name->setFocus();
        // Fifty letters typed, forty kept, in capitals.
        QTest::keyClicks(w.name, QString(50, QLatin1Char('x')));
        QCOMPARE(w.name->text(), QString(40, QLatin1Char('X')));
        key(Qt::Key_F5);
        QCOMPARE(w.ds.state(), State::Browse);
        // The saved name has exactly forty characters.
        QCOMPARE(count("SELECT CHAR_LENGTH(NAME) FROM ART WHERE ID = 101"), 40);

        key(Qt::Key_F8);
        // A criterion is not cut; cancelling with F6 brings the column's limit back.
        QCOMPARE(w.name->maxLength(), 32767);
        key(Qt::Key_F6);
        QCOMPARE(w.name->maxLength(), 40);
    }

    void insertOnlyFieldChangesOnlyOnANewRow() {
        openWindow();
        Window& w = *m_w;
        // The combo may only change the value of a row being inserted.
        w.kind->setInsertOnly(true);
        QVERIFY(w.ds.edit());
        // During an edit the choice is ignored and the combo goes back to the stored "Acquisto".
        emit w.kind->activated(1); // a saved row keeps its value
        QCOMPARE(w.ds.text("KIND"), "01");
        QCOMPARE(w.kind->currentText(), "Acquisto");
        QVERIFY(w.ds.cancel());
        QVERIFY(w.ds.insert());
        emit w.kind->activated(1);
        QCOMPARE(w.ds.text("KIND"), "04");
    }

    void lookupTextBecomesValueOrCriterion() {
        openWindow();
        Window& w = *m_w;
        // Text set from outside is refused while browsing and the field keeps its value.
        QVERIFY(!w.name->setFieldText("NO")); // browsing: refused
        QCOMPARE(w.name->text(), "MELE");
        QVERIFY(w.ds.search());
        QVERIFY(w.name->setFieldText("ARA"));
        // In a search the text becomes the criterion; applied, it leaves only ARANCE.
        QCOMPARE(w.ds.criterion("NAME"), "ARA");
        QVERIFY(w.ds.post());
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QVERIFY(w.ds.edit());
        // In an edit it becomes the value, turned to capitals like typed text.
        QVERIFY(w.name->setFieldText("arance bio"));
        QCOMPARE(w.ds.text("NAME"), "ARANCE BIO");
    }

    void snapshot() {
        openWindow();
        // QTRY waits until the view has fetched the three rows.
        QTRY_COMPARE(m_w->grid->model()->rowCount(), 3); // the view fetches what it shows
        m_w->ds.edit();
        const QImage shot = m_w->grab().toImage();
        QVERIFY(!shot.isNull());
        // The picture is saved only when the environment variable names a folder.
        const QString folder = qEnvironmentVariable("QUARZOLA_SNAPSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + "/data_controls.png"));
        // The edit shows its state colour in the picture.
        const QPoint inside = m_w->name->mapTo(m_w.get(), QPoint(m_w->name->width() - 30, 6));
        // The grabbed image is in device pixels, so the point is scaled by its ratio before
        // reading.
        QCOMPARE(shot.pixelColor(inside * shot.devicePixelRatio()), kYellow);
    }
};

QTEST_MAIN(TestDataControls)
#include "tst_data_controls.moc"

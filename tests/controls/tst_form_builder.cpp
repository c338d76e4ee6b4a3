// A bound form made with the form builder, offscreen, on a real database: a
// page of two bands over a throwaway table, its controls following the rows,
// taking edits, naming their fields and sitting where the lines put them.

#include "TestDatabase.h"
#include "controls/DataSource.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbMemo.h"
#include "controls/FormBuilder.h"
#include "controls/MessageBox.h"
#include "data/Format.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using controls::DataSource;
using controls::FormBuilder;
using State = data::Dataset::State;

namespace {

const QColor kBand(255, 255, 187);

// A details page over ART, as a data window builds it.
struct Form : QWidget {
    data::Dataset ds;
    DataSource source{&ds};
    QList<QFrame*> bands;

    explicit Form(db::Transaction& tr) : ds(tr) {
        ds.setSql("SELECT *\nFROM ART\nFOR UPDATE");
        ds.setKeyColumns({"ART.ID"});
        ds.setColumnAttributes({"FLAG=BOOLEAN=S,N"});
        ds.setUpperCaseColumns({"NAME"});
        ds.setDisplayLabels({"QTY=Quantità"});

        auto* page = new QVBoxLayout(this);
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(2);
        FormBuilder f(this, &source);
        bands << f.addBand(90);
        f.addLine({{"Nome", f.edit("NAME"), 1}, {"Codice", f.lookupEdit("CODE", 80)}});
        f.addLine({{"Qtà:", f.edit("QTY", 80)},
                   {QString(), nullptr},
                   {{}, f.checkBox("&Attivo?", "FLAG")}});
        f.addLine({{"Data di carico", f.dateEdit("D", 90)},
                   {"Tipo", f.comboBox("KIND", {"Acquisto", "Vendita"}, {"01", "04"}, 110)}},
                  true);
        QFrame* rule = f.hLine();
        rule->setObjectName("rule");
        f.addWide(rule);
        bands << f.addBand(0);
        QLabel* heading = f.heading("Annotazioni", kBand);
        heading->setObjectName("heading");
        f.addWide(heading);
        f.addStacked("Note &estese", f.memo("NOTE"), 1);
        resize(480, 320);
    }

    template <typename T = QWidget> T* field(const QString& name) const {
        return findChild<T*>(name);
    }
    QLabel* labelOf(QWidget* w) const {
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == w)
                return l;
        return nullptr;
    }
};

// The cell of a band's grid that holds the widget, itself or in a line.
struct Place {
    int row = -1;
    int column = -1;
    int span = 0;
    bool inLine = false;
};

Place placeOf(QFrame* band, QWidget* w) {
    auto* grid = qobject_cast<QGridLayout*>(band->layout());
    for (int i = 0; grid && i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        const bool inLine = item->layout() && item->layout()->indexOf(w) >= 0;
        if (item->widget() == w || inLine) {
            Place p;
            int rowSpan = 0;
            grid->getItemPosition(i, &p.row, &p.column, &rowSpan, &p.span);
            p.inLine = inLine;
            return p;
        }
    }
    return {};
}

} // namespace

class TestFormBuilder : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    db::Connection m_conn;
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<Form> m_form;

    qint64 count(const QString& sql) {
        return db::queryAll(*m_tr, sql).value(0).value(0).toLongLong();
    }

    void openForm() {
        db::exec(*m_tr, "INSERT INTO ART VALUES (1, 'MELE', 'A1', 10, '2005-03-01', 'S', '01', "
                        "'Raccolta di marzo')");
        db::exec(*m_tr, "INSERT INTO ART VALUES (2, 'PERE', 'B7', 2.5, '2005-04-02', 'N', '04', "
                        "NULL)");
        m_form = std::make_unique<Form>(*m_tr);
        QVERIFY(m_form->ds.open());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

private slots:
    void initTestCase() {
        data::initFormats();
        m_db = std::make_unique<testdb::TempDatabase>(false);
        m_conn.open(m_db->params());
        db::Transaction tr(m_conn);
        db::exec(tr, "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                     "CODE VARCHAR(10), QTY NUMERIC(15,2), D DATE, FLAG CHAR(1), KIND CHAR(2), "
                     "NOTE BLOB SUB_TYPE TEXT)");
        tr.commit();
    }

    void init() { m_tr = std::make_unique<db::Transaction>(m_conn, db::TransactionOptions{true}); }

    void cleanup() {
        m_form.reset();
        db::exec(*m_tr, "DELETE FROM ART");
        m_tr.reset();
    }

    void cleanupTestCase() {
        m_conn.close();
        m_db.reset();
    }

    void controlsFollowTheRowAndTakeEdits() {
        openForm();
        Form& f = *m_form;
        auto* name = f.field<controls::DbEdit>("eNAME");
        auto* flag = f.field<controls::DbCheckBox>("chkFLAG");
        QCOMPARE(name->text(), "MELE");
        QCOMPARE(f.field<controls::DbEdit>("eCODE")->text(), "A1");
        QVERIFY(f.field<controls::DbEdit>("eCODE")->isButtonVisible());
        QVERIFY(!name->isButtonVisible());
        QCOMPARE(f.field<controls::DbEdit>("eQTY")->text(), "10,00");
        QCOMPARE(f.field<controls::DbEdit>("eD")->text(), data::formatDate(QDate(2005, 3, 1)));
        QVERIFY(qobject_cast<controls::DbDateEdit*>(f.field("eD")));
        QVERIFY(flag->isChecked());
        QCOMPARE(f.field<controls::DbComboBox>("cmbKIND")->currentText(), "Acquisto");
        QCOMPARE(f.field<controls::DbMemo>("memNOTE")->toPlainText(), "Raccolta di marzo");

        QVERIFY(f.ds.next());
        QCOMPARE(name->text(), "PERE");
        QCOMPARE(f.field<controls::DbEdit>("eQTY")->text(), "2,50");
        QVERIFY(!flag->isChecked());
        QCOMPARE(f.field<controls::DbComboBox>("cmbKIND")->currentText(), "Vendita");
        QCOMPARE(f.field<controls::DbMemo>("memNOTE")->toPlainText(), QString());

        controls::MessageSpy spy;
        QVERIFY(f.ds.edit());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "pere kaiser");
        flag->click();
        QVERIFY(f.ds.post());
        QVERIFY(spy.shown().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM ART WHERE ID = 2 AND NAME = 'PERE KAISER' "
                       "AND FLAG = 'S'"),
                 1);
    }

    void captionsNameTheirColumns_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label"); // the dataset's display label after
        QTest::newRow("edit in the captions' column") << "NAME"
                                                      << "Nome"
                                                      << "Nome";
        QTest::newRow("edit after its caption") << "CODE"
                                                << "Codice"
                                                << "Codice";
        QTest::newRow("colon dropped, designed label kept") << "QTY"
                                                            << "Qtà"
                                                            << "Quantità";
        QTest::newRow("check box: mark and question dropped") << "FLAG"
                                                              << "Attivo"
                                                              << "Attivo";
        QTest::newRow("date") << "D"
                              << "Data di carico"
                              << "Data di carico";
        QTest::newRow("combo box") << "KIND"
                                   << "Tipo"
                                   << "Tipo";
        QTest::newRow("memo under its caption") << "NOTE"
                                                << "Note estese"
                                                << "Note estese";
        QTest::newRow("column not on the form") << "ID"
                                                << ""
                                                << "ID";
    }

    void captionsNameTheirColumns() {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        openForm();
        Form& f = *m_form;
        QCOMPARE(f.source.fieldCaption(column), caption);
        QCOMPARE(f.source.fieldCaption(column.toLower()), caption);
        if (!caption.isEmpty()) {
            // A column shown again elsewhere keeps its first caption.
            auto* again = new controls::DbEdit(&f.source, column, &f);
            FormBuilder::caption("Altro nome", again)->setParent(&f);
            QCOMPARE(f.source.fieldCaption(column), caption);
        }
        f.source.applyCaptionsAsLabels();
        QCOMPARE(f.ds.displayLabel(column), label);
    }

    void controlsSitWhereTheirLinesPutThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("captionAt"); // captions' column, line, above
        QTest::addColumn<int>("width");
        QTest::newRow("first field") << "eNAME" << 0 << 0 << 1 << 1 << "Nome"
                                     << "column" << -1;
        QTest::newRow("second field") << "eCODE" << 0 << 0 << 1 << 1 << "Codice"
                                      << "line" << 80;
        QTest::newRow("next line") << "eQTY" << 0 << 1 << 1 << 1 << "Qtà:"
                                   << "column" << 80;
        QTest::newRow("after a gap") << "chkFLAG" << 0 << 1 << 1 << 1 << ""
                                     << "" << -1;
        QTest::newRow("own column") << "eD" << 0 << 2 << 0 << 2 << "Data di carico"
                                    << "line" << 90;
        QTest::newRow("own column, second") << "cmbKIND" << 0 << 2 << 0 << 2 << "Tipo"
                                            << "line" << 110;
        QTest::newRow("rule") << "rule" << 0 << 3 << 0 << 2 << ""
                              << "" << -1;
        QTest::newRow("heading") << "heading" << 1 << 0 << 0 << 2 << ""
                                 << "" << -1;
        QTest::newRow("memo") << "memNOTE" << 1 << 2 << 0 << 2 << "Note &estese"
                              << "above" << -1;
    }

    void controlsSitWhereTheirLinesPutThem() {
        QFETCH(QString, name);
        QFETCH(int, band);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, span);
        QFETCH(QString, caption);
        QFETCH(QString, captionAt);
        QFETCH(int, width);
        openForm();
        Form& f = *m_form;
        QWidget* w = f.field(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), f.bands[band]);
        const Place p = placeOf(f.bands[band], w);
        QCOMPARE(p.row, row);
        QCOMPARE(p.column, column);
        QCOMPARE(p.span, span);
        if (width > 0)
            QCOMPARE(w->width(), width);
        QLabel* label = f.labelOf(w);
        QCOMPARE(label ? label->text() : QString(), caption);
        if (!label)
            return;
        const Place at = placeOf(f.bands[band], label);
        if (captionAt == "column") {
            QCOMPARE(at.row, row);
            QCOMPARE(at.column, 0);
            QVERIFY(!at.inLine);
        } else if (captionAt == "line") {
            QCOMPARE(at.row, row);
            QCOMPARE(at.column, column);
            QVERIFY(at.inLine);
            QVERIFY(label->geometry().right() < w->geometry().left());
        } else {
            QCOMPARE(at.row, row - 1);
            QCOMPARE(at.span, 2);
            QVERIFY(label->geometry().bottom() < w->geometry().top());
        }
    }

    void bandsAndLinesShareTheirEdges() {
        openForm();
        Form& f = *m_form;
        QFrame* top = f.bands[0];
        QFrame* rest = f.bands[1];
        QCOMPARE(top->height(), 90);
        // The last band takes the rest of the page, the memo the rest of it.
        QCOMPARE(rest->geometry().bottom(), f.rect().bottom());
        QCOMPARE(f.field("memNOTE")->geometry().bottom(), rest->contentsRect().bottom() - 3);
        // Captions in one column, fields after them; a line of its own starts
        // at the band's left edge.
        QCOMPARE(f.labelOf(f.field("eNAME"))->x(), f.labelOf(f.field("eQTY"))->x());
        QCOMPARE(f.labelOf(f.field("eD"))->x(), f.labelOf(f.field("eNAME"))->x());
        QCOMPARE(f.field("eNAME")->x(), f.field("eQTY")->x());
        // A gap pushes what follows to the right end, where a stretched line
        // ends too.
        QCOMPARE(f.field("chkFLAG")->geometry().right(), f.field("eCODE")->geometry().right());
        QCOMPARE(f.field("rule")->width(), top->contentsRect().width() - 8);
        auto* heading = f.field<QLabel>("heading");
        QVERIFY(heading->autoFillBackground());
        QCOMPARE(heading->palette().color(QPalette::Window), kBand);
        QVERIFY(heading->font().bold());
    }

    void bareContainerBecomesABand() {
        QWidget panel;
        DataSource source;
        FormBuilder f(&panel, &source);
        QVERIFY(qobject_cast<QGridLayout*>(panel.layout()));
        QCOMPARE(f.grid(), panel.layout());
        controls::DbEdit* edit = f.edit("NAME", 120);
        f.addLine({{"Nome", edit}});
        QCOMPARE(edit->parentWidget(), &panel);
        QCOMPARE(source.fieldCaption("NAME"), "Nome");
        // A panel laid out as a grid already takes the lines as it is.
        QWidget gridPanel;
        auto* grid = new QGridLayout(&gridPanel);
        FormBuilder g(&gridPanel, &source);
        QCOMPARE(g.grid(), grid);
    }
};

QTEST_MAIN(TestFormBuilder)
#include "tst_form_builder.moc"

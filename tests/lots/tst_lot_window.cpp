// The lot window driven as a user drives it, on the demo archive: opening
// from "Partite", the list, new lots of each kind stored as typed, the
// operation fixed once saved, the panel following the operation, the pages
// locked while a lot is being typed.

#include "../registries/Session.h"

#include "controls/DataBars.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/IncSearch.h"
#include "data/Format.h"
#include "lots/Lots.h"
#include "lots/Partite.h"
#include "workspace/Settings.h"

#include <QApplication>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace regtest;
using lots::TfrmPartite;
using regtest::ChildKind;
using State = data::Dataset::State;

Q_DECLARE_METATYPE(data::Dataset::State)

namespace {

// The edit of a column on the panel in front (the same column has an edit on
// every panel).
controls::DbEdit* panelEdit(TfrmPartite* w, const QString& column) {
    for (auto* e : w->pnlOperazioni->currentWidget()->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

QVariant workingValue(Session& s, const char* column) {
    return s.master().DsAnni->dataset()->value(QString::fromLatin1(column));
}

// A quantity in hundredths, as the window shows it.
qint64 shownCents(data::Dataset* ds, const QString& column) {
    const std::optional<double> v = data::parseNumber(ds->text(column));
    return v ? qRound64(*v * 100) : -1;
}

void doubleClickRow(controls::DbGrid* grid, int row) {
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void clickTab(QTabWidget* pages, QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
}

} // namespace

class TestLotWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
    }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    void opensFromPartiteOnce() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        QCOMPARE(w->objectName(), "frmPartite");
        QCOMPARE(w->windowTitle(), "Partite Merce");
        QCOMPARE(w->minimumSize(), QSize(500, 480));
        QCOMPARE(w->PageControl1->currentWidget(), w->tsElenco);
        QCOMPARE(w->PageControl1->tabText(0), "&Elenco");
        QCOMPARE(w->PageControl1->tabText(1), "&Dettagli");
        QCOMPARE(s.open(ChildKind::Partite), w);
        int lotWindows = 0;
        for (QMdiSubWindow* sub : s.master().findChild<QMdiArea*>()->subWindowList())
            lotWindows += qobject_cast<TfrmPartite*>(sub->widget()) != nullptr;
        QCOMPARE(lotWindows, 1);
        QVERIFY(w->layoutPath().endsWith("/Partite.grd"));
    }

    // The working year's lots, by date, the operation by its name.
    void listShowsTheWorkingYearByDate() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        QCOMPARE(w->Griglia->shownColumns(),
                 QStringList({"OPERAZIONE", "ATTIVA", "BLOCCATA", "DATA", "LOTTO", "DESCRIZIONE",
                              "UNITAMISURA", "QUANTITA", "QUANTITARIMASTA", "SCADENZA",
                              "AUTOPRODOTTO", "SCARTO", "NOTEBREVI"}));
        QCOMPARE(ds->orderingColumn(), "DATA");
        QVERIFY(!ds->orderingDescending());

        ds->fetchAll();
        const QVariant company = workingValue(s, "C_AZIENDA");
        const QVariant year = workingValue(s, "ANNO");
        const int stored =
            s.scalar("SELECT COUNT(*) FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y",
                     {{"A", company}, {"Y", year}})
                .toInt();
        QVERIFY(stored > 1);
        QCOMPARE(ds->fetchedCount(), stored);

        const int dateCol = ds->columnIndex("DATA");
        const int opCol = ds->columnIndex("OPERAZIONE");
        const int opSection = w->Griglia->sectionOf("OPERAZIONE");
        QAbstractItemModel* model = w->Griglia->model();
        for (int r = 0; r < ds->fetchedCount(); ++r) {
            if (r > 0)
                QVERIFY(ds->value(r - 1, dateCol).toDate() <= ds->value(r, dateCol).toDate());
            const QString code = ds->value(r, opCol).toString();
            const int position = int(lots::operationCodes().indexOf(code));
            QVERIFY2(position >= 0, qPrintable(code));
            QCOMPARE(model->index(r, opSection).data().toString(),
                     lots::operationNames().at(position));
        }
    }

    // A new lot typed as a user does: the operation chosen, the fields of its
    // panel, F5; the archive holds what was typed and the defaults.
    void userEntersALot_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("lotto");
        QTest::addColumn<QString>("descrizione");
        QTest::addColumn<QString>("quantita");
        QTest::addColumn<QString>("stored");
        QTest::newRow("purchase") << 0 << "ACQ-77"
                                  << "Olive Leccino"
                                  << "1250,5"
                                  << "1250.5";
        QTest::newRow("harvest") << 1 << "RAC-12"
                                 << "Olive Coratina"
                                 << "800"
                                 << "800";
    }
    void userEntersALot() {
        QFETCH(int, operation);
        QFETCH(QString, lotto);
        QFETCH(QString, descrizione);
        QFETCH(QString, quantita);
        QFETCH(QString, stored);

        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        s.key(Qt::Key_F3);
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        QCOMPARE(w->pnlOperazioni->currentWidget(), w->pnlAcquisto);
        QCOMPARE(QApplication::focusWidget(), w->IB_Edit1);
        QCOMPARE(w->cmbxOperazione->currentText(), "Acquisto");

        w->cmbxOperazione->setFocus();
        for (int i = 0; i < operation; ++i)
            QTest::keyClick(w->cmbxOperazione, Qt::Key_Down);
        QCOMPARE(w->cmbxOperazione->currentText(), lots::operationNames().at(operation));
        QCOMPARE(w->pnlOperazioni->currentIndex(), operation);

        QTest::keyClicks(panelEdit(w, "LOTTO"), lotto);
        QTest::keyClicks(panelEdit(w, "DESCRIZIONE"), descrizione);
        controls::DbEdit* quantity = panelEdit(w, "QUANTITA");
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, quantita);
        s.key(Qt::Key_F5);
        QCOMPARE(ds->state(), State::Browse);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().shown().value(0).text));
        QCOMPARE(ds->value("LOTTO").toString(), lotto);

        const QVariant code = ds->value("CODICE");
        QVERIFY(code.toLongLong() > 0);
        const QString where =
            QStringLiteral(" FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y AND CODICE = :C");
        const QList<QPair<QString, QVariant>> key = {
            {"A", workingValue(s, "C_AZIENDA")}, {"Y", workingValue(s, "ANNO")}, {"C", code}};
        const auto stored_ = [&](const char* column) {
            return s.scalar(QStringLiteral("SELECT %1").arg(QLatin1String(column)) + where, key);
        };
        QCOMPARE(stored_("OPERAZIONE").toString(), lots::operationCodes().at(operation));
        QCOMPARE(stored_("LOTTO").toString(), lotto);
        QCOMPARE(stored_("DESCRIZIONE").toString(), descrizione);
        QCOMPARE(stored_("CAST(QUANTITA AS VARCHAR(20))").toString().toDouble(), stored.toDouble());
        QCOMPARE(stored_("DATA").toDate(), QDate::currentDate());
        QCOMPARE(stored_("DATADOCUMENTO").toDate(), QDate::currentDate());
        QCOMPARE(stored_("ATTIVA").toString(), "S");
        // Bought goods are not self-produced; harvested ones are.
        QCOMPARE(stored_("AUTOPRODOTTO").toString(), operation == 0 ? "N" : "S");
        QCOMPARE(stored_("SCARTO").toString(), "N");
        QCOMPARE(stored_("C_FORNITORE").toInt(), 0);
        QCOMPARE(stored_("C_CLIENTE").toInt(), 0);
        QCOMPARE(stored_("DES_FORNITORE").toString(), "NESSUNO");
        QCOMPARE(stored_("DES_CLIENTE").toString(), "NESSUNO");
    }

    // Dates typed and shown the Italian way whatever the machine's language
    // (this test runs again under LANG=C.UTF-8): the expiry typed as
    // "30/06/2028", the document's date as "5-1-27", the list searched with
    // ">=30.06.28" on the multiple-search page.
    // A scanner types a GS1 label into the search box as keys: the
    // symbology identifier, the data, the group separator as Ctrl+]. The list
    // goes to the lot of the label's AI 10, whatever orders it; a plain lot
    // code typed is searched as before.
    void aScannedLabelFindsItsLot_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("lot");
        QTest::newRow("GS1-128, lot last") << "]C10108051234100020152704303103560000"
                                           << "108051234000023"
                                           << "8051234000023";
        QTest::newRow("DataMatrix, GS after the lot") << "]d2010805123410001310RS-2025/118"
                                                      << "15270430"
                                                      << "RS-2025/118";
        QTest::newRow("typed with parentheses") << "(01)08051234100013(10)VS-25-4471"
                                                << ""
                                                << "VS-25-4471";
    }
    void aScannedLabelFindsItsLot() {
        QFETCH(QString, first);
        QFETCH(QString, rest);
        QFETCH(QString, lot);
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        w->Partite->first();
        w->IncSearch->setFocus();
        QTest::keyClicks(w->IncSearch, first);
        if (!rest.isEmpty()) {
            QTest::keyClick(w->IncSearch, Qt::Key_BracketRight, Qt::ControlModifier);
            QTest::keyClicks(w->IncSearch, rest);
        }
        QCOMPARE(w->Partite->text(QStringLiteral("LOTTO")), lot);
        QVERIFY(w->IncSearch->text().contains(QChar(0x241D)) == !rest.isEmpty());
    }

    // Labels scanned one after another, each ended by the scanner's Enter:
    // each finds its own lot, the box holding the last label alone.
    void scansOneAfterAnother() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        w->Partite->first();
        w->IncSearch->setFocus();
        const auto scan = [w](const QString& first, const QString& rest) {
            QTest::keyClicks(w->IncSearch, first);
            QTest::keyClick(w->IncSearch, Qt::Key_BracketRight, Qt::ControlModifier);
            QTest::keyClicks(w->IncSearch, rest);
            QTest::keyClick(w->IncSearch, Qt::Key_Return);
        };
        scan("]C10108051234100020152704303103560000", "108051234000023");
        QCOMPARE(w->Partite->text(QStringLiteral("LOTTO")), QStringLiteral("8051234000023"));
        scan("]d2010805123410001310RS-2025/118", "15270430");
        QCOMPARE(w->Partite->text(QStringLiteral("LOTTO")), QStringLiteral("RS-2025/118"));
        QVERIFY2(w->IncSearch->text().startsWith(QStringLiteral("]d2"), Qt::CaseInsensitive),
                 qPrintable(w->IncSearch->text()));
    }

    void italianDatesWhateverTheLanguage() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        s.key(Qt::Key_F3);
        QTest::keyClicks(panelEdit(w, "LOTTO"), "SCAD-1");
        const auto type = [](controls::DbEdit* field, const QString& text) {
            QVERIFY(field);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
        };
        type(panelEdit(w, "SCADENZA"), "30/06/2028");
        type(panelEdit(w, "DATADOCUMENTO"), "5-1-27");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().shown().value(0).text));
        QCOMPARE(ds->state(), State::Browse);
        const QList<QPair<QString, QVariant>> key = {{"A", workingValue(s, "C_AZIENDA")},
                                                     {"Y", workingValue(s, "ANNO")},
                                                     {"C", ds->value("CODICE")}};
        const QString where =
            QStringLiteral(" FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y AND CODICE = :C");
        QCOMPARE(s.scalar("SELECT SCADENZA" + where, key).toDate(), QDate(2028, 6, 30));
        QCOMPARE(s.scalar("SELECT DATADOCUMENTO" + where, key).toDate(), QDate(2027, 1, 5));
        QCOMPARE(panelEdit(w, "SCADENZA")->text(), "30/06/2028");
        QCOMPARE(panelEdit(w, "DATADOCUMENTO")->text(), "05/01/2027");
        QAbstractItemModel* grid = w->Griglia->model();
        QCOMPARE(grid->index(ds->currentRow(), w->Griglia->sectionOf("SCADENZA")).data().toString(),
                 "30/06/2028");

        s.key(Qt::Key_F8);
        QCOMPARE(ds->state(), State::Search);
        clickTab(w->PageControl1, w->tsRicerca);
        controls::DbEdit* expiry = nullptr;
        for (auto* e : w->tsRicerca->findChildren<controls::DbEdit*>())
            if (e->column() == "SCADENZA")
                expiry = e;
        type(expiry, ">=30.06.28");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().shown().value(0).text));
        QCOMPARE(ds->state(), State::Browse);
        ds->fetchAll();
        const int expected =
            s.scalar("SELECT COUNT(*) FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y AND "
                     "SCADENZA >= DATE '2028-06-30'",
                     {key[0], key[1]})
                .toInt();
        QVERIFY(expected >= 1);
        QCOMPARE(ds->fetchedCount(), expected);
        QVERIFY(ds->locate(QStringLiteral("CODICE"), {key[2].second}));
    }

    // The operation is chosen while inserting and never changed after.
    void operationChosenOnlyWhileInserting_data() {
        QTest::addColumn<Qt::Key>("start");
        QTest::addColumn<bool>("changes");
        QTest::newRow("new lot") << Qt::Key_F3 << true;
        QTest::newRow("saved lot") << Qt::Key_F2 << false;
    }
    void operationChosenOnlyWhileInserting() {
        QFETCH(Qt::Key, start);
        QFETCH(bool, changes);

        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        QVERIFY(ds->locate("OPERAZIONE", {"01"}));
        s.key(start);
        QVERIFY(ds->isEditing());
        w->cmbxOperazione->setFocus();
        QTest::keyClick(w->cmbxOperazione, Qt::Key_Down);
        QCOMPARE(ds->value("OPERAZIONE").toString(), changes ? "02" : "01");
        QCOMPARE(w->cmbxOperazione->currentText(), changes ? "Raccolta" : "Acquisto");
        QCOMPARE(w->pnlOperazioni->currentWidget(), changes ? w->pnlRaccolta : w->pnlAcquisto);
    }

    // Choosing another operation for a new lot leaves none of the fields
    // that only the operations left behind hold.
    void changedOperationClearsTheOthersFields() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        s.key(Qt::Key_F3);
        // What the supplier picker writes on a purchase, and a lot code typed.
        QVERIFY(ds->setValues(
            {{"C_FORNITORE", 1}, {"DES_FORNITORE", "OLIVICOLTURA ROSSI"}, {"LOTTO", "PROVA"}}));
        w->cmbxOperazione->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->cmbxOperazione, Qt::Key_Down);
        QCOMPARE(ds->value("OPERAZIONE").toString(), "04");
        // A sale's lot code comes from its source lot only.
        QVERIFY(ds->isNull("LOTTO"));
        QCOMPARE(ds->value("C_FORNITORE").toInt(), 0);
        QCOMPARE(ds->value("DES_FORNITORE").toString(), "NESSUNO");

        // What the source-lot and customer pickers write on a sale.
        QVERIFY(ds->setValues({{"C_PADRE", 1},
                               {"LOTTO", "8051234000030"},
                               {"UNITAMISURA", "PZ"},
                               {"QUANTITA", 174},
                               {"C_CLIENTE", 1},
                               {"DES_CLIENTE", "BOTTEGA"}}));
        QTest::keyClick(w->cmbxOperazione, Qt::Key_Down);
        QCOMPARE(ds->value("OPERAZIONE").toString(), "05");
        QCOMPARE(ds->value("C_PADRE").toInt(), 1); // a scrap has its source lot too
        QCOMPARE(ds->value("C_CLIENTE").toInt(), 0);
        QCOMPARE(ds->value("DES_CLIENTE").toString(), "NESSUNO");

        QTest::keyClick(w->cmbxOperazione, Qt::Key_Up);
        QTest::keyClick(w->cmbxOperazione, Qt::Key_Up);
        QCOMPARE(ds->value("OPERAZIONE").toString(), "03");
        QVERIFY(ds->isNull("C_PADRE"));
        // The source's identity goes with it: kept, the new lot would carry
        // another lot's code.
        QVERIFY(ds->isNull("LOTTO"));
        QVERIFY(ds->isNull("UNITAMISURA"));
        QCOMPARE(ds->value("QUANTITA").toInt(), 0);
        QCOMPARE(w->pnlOperazioni->currentWidget(), w->pnlTrasformazione);
    }

    // Moving along the list brings each lot's own panel to the front.
    void panelFollowsTheCurrentLot() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        QSet<int> seen;
        bool more = ds->first();
        while (more) {
            const int position =
                int(lots::operationCodes().indexOf(ds->value("OPERAZIONE").toString()));
            QCOMPARE(w->pnlOperazioni->currentIndex(), position);
            seen.insert(position);
            more = ds->next();
        }
        QVERIFY2(seen.size() >= 3, "the demo year should hold several kinds of lot");
    }

    // While a lot is being typed its details stay in front; browsing, the
    // pages change freely.
    void pagesLockedWhileALotIsTyped() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        s.key(Qt::Key_F2);
        QCOMPARE(w->Partite->state(), State::Edit);
        clickTab(w->PageControl1, w->tsElenco);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        s.key(Qt::Key_F6);
        QCOMPARE(w->Partite->state(), State::Browse);
        clickTab(w->PageControl1, w->tsElenco);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsElenco);
    }

    // An ingredient link entered on a transformation: after saving it the
    // ingredient's quantities and uses are those the database keeps, and the
    // list stays on the transformation.
    void savedLinkRefreshesLotsAndUses() {
        using Command = controls::DataSource::Command;
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QList<QPair<QString, QVariant>> year = {{"A", workingValue(s, "C_AZIENDA")},
                                                      {"Y", workingValue(s, "ANNO")}};
        const QString inYear = QStringLiteral(" FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y");
        const QVariant ingredient = s.scalar("SELECT MIN(CODICE)" + inYear +
                                                 " AND OPERAZIONE = '01' AND QUANTITARIMASTA >= 10",
                                             year);
        const QVariant transformation =
            s.scalar("SELECT MIN(CODICE)" + inYear + " AND OPERAZIONE = '03'", year);
        QVERIFY(ingredient.isValid() && transformation.isValid());
        const auto usedCents = [&] {
            return s
                .scalar("SELECT CAST(QUANTITAUSATA * 100 AS BIGINT)" + inYear + " AND CODICE = :C",
                        year + QList<QPair<QString, QVariant>>{{"C", ingredient}})
                .toLongLong();
        };
        const qint64 usedBefore = usedCents();

        QVERIFY(ds->locate("CODICE", {ingredient}));
        QVERIFY(!w->pnlBtnIngredienti->isEnabled());
        QVERIFY(ds->locate("CODICE", {transformation}));
        QCOMPARE(w->pnlOperazioni->currentWidget(), w->pnlTrasformazione);
        QVERIFY(w->pnlBtnIngredienti->isEnabled());
        clickTab(w->PageControl1, w->tsComponenti);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsComponenti);
        w->Ingredienti->fetchAll();
        const int linksBefore = w->Ingredienti->fetchedCount();

        QVERIFY(w->DsIngredienti->execute(Command::Insert));
        // The lot picker's part: the ingredient chosen.
        QVERIFY(w->Ingredienti->setValue("C_PARTITA", ingredient));
        controls::DbEdit* quantity = nullptr;
        for (auto* e : w->tsComponenti->findChildren<controls::DbEdit*>())
            if (e->column() == "QUANTITA")
                quantity = e;
        QVERIFY(quantity);
        quantity->setFocus();
        QTest::keyClicks(quantity, "10");
        QVERIFY(w->DsIngredienti->execute(Command::Post));
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(s.spy().shown().value(0).text));

        QCOMPARE(ds->value("CODICE"), transformation);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsComponenti);
        w->Ingredienti->fetchAll();
        QCOMPARE(w->Ingredienti->fetchedCount(), linksBefore + 1);
        QCOMPARE(usedCents(), usedBefore + 1000);
        const QString lotto = s.scalar("SELECT LOTTO" + inYear + " AND CODICE = :C",
                                       year + QList<QPair<QString, QVariant>>{{"C", ingredient}})
                                  .toString();
        QVERIFY(w->Ingredienti->locate("C_PARTITA", {ingredient}));
        QCOMPARE(w->Ingredienti->value("LOTTO").toString(), lotto);

        // The ingredient, as the list now shows it, and its uses.
        QVERIFY(ds->locate("CODICE", {ingredient}));
        QCOMPARE(shownCents(ds, "QUANTITAUSATA"), usedBefore + 1000);
        w->Figli->fetchAll();
        bool listed = false;
        for (int r = 0; r < w->Figli->fetchedCount(); ++r)
            listed |= w->Figli->value(r, w->Figli->columnIndex("CODICE_OUT")) == transformation;
        QVERIFY(listed);
    }

    // A double-click on a component or a use moves the list to that lot and
    // shows its details; a lot the search criteria hide is said to be so,
    // and the list stays.
    void doubleClickJumpsToTheLot_data() {
        QTest::addColumn<bool>("fromComponents");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("component") << true << false;
        QTest::newRow("use") << false << false;
        QTest::newRow("component hidden by search") << true << true;
    }
    void doubleClickJumpsToTheLot() {
        QFETCH(bool, fromComponents);
        QFETCH(bool, hidden);
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QList<QPair<QString, QVariant>> year = {{"A", workingValue(s, "C_AZIENDA")},
                                                      {"Y", workingValue(s, "ANNO")}};
        // A stored link of the working year: its transformation and its
        // first ingredient.
        const QString links =
            QStringLiteral(" FROM PARTITE_FIGLI WHERE C_AZIENDA = :A AND ANNO = :Y");
        const QVariant made = s.scalar("SELECT MIN(C_FIGLIO)" + links, year);
        QVERIFY(made.isValid());
        const QVariant used = s.scalar("SELECT MIN(C_PARTITA)" + links + " AND C_FIGLIO = :F",
                                       year + QList<QPair<QString, QVariant>>{{"F", made}});
        const QVariant from = fromComponents ? made : used;
        const QVariant to = fromComponents ? used : made;

        if (hidden) {
            QVERIFY(ds->search());
            QVERIFY(ds->setCriterion("CODICE", from.toString()));
            QVERIFY(ds->post());
            QVERIFY(ds->hasCriteria());
        }
        QVERIFY(ds->locate("CODICE", {from}));
        controls::DbGrid* grid = fromComponents ? w->GrigliaComp : w->GrigliaTrasf;
        data::Dataset* rows = fromComponents ? w->Ingredienti : w->Figli;
        clickTab(w->PageControl1, fromComponents ? w->tsComponenti : w->tsTrasformazioni);
        rows->fetchAll();
        int row = -1;
        const int col = rows->columnIndex(fromComponents ? "C_PARTITA" : "CODICE_OUT");
        for (int r = 0; r < rows->fetchedCount() && row < 0; ++r)
            if (rows->value(r, col) == to)
                row = r;
        QVERIFY(row >= 0);
        doubleClickRow(grid, row);

        if (hidden) {
            QCOMPARE(s.spy().shown().size(), 1);
            QVERIFY(s.spy().shown().first().text.contains("criteri di ricerca"));
            QCOMPARE(ds->value("CODICE"), from);
            QCOMPARE(w->PageControl1->currentWidget(), w->tsComponenti);
        } else {
            QVERIFY(s.spy().shown().isEmpty());
            QCOMPARE(ds->value("CODICE"), to);
            QCOMPARE(w->PageControl1->currentWidget(), w->tsDettagli);
        }
    }

    // A link being typed stays: the list cannot be moved or given a new lot,
    // and the window does not close, until the link is saved or cancelled.
    void pendingLinkKeepsTheList() {
        using Command = controls::DataSource::Command;
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        QVERIFY(ds->locate("OPERAZIONE", {"03"}));
        const QVariant lot = ds->value("CODICE");
        clickTab(w->PageControl1, w->tsComponenti);
        QVERIFY(w->DsIngredienti->execute(Command::Insert));
        QCOMPARE(w->Ingredienti->state(), State::Insert);

        QVERIFY(!w->Griglia->isEnabled());
        QVERIFY(!w->IB_NavigationBar1->isEnabled());
        s.key(Qt::Key_F3);
        s.key(Qt::Key_F8);
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(ds->value("CODICE"), lot);
        QCOMPARE(w->Ingredienti->state(), State::Insert);
        QVERIFY(!s.closeWindow(w));
        QVERIFY(s.spy().shown().last().text == kPending);

        QVERIFY(w->DsIngredienti->execute(Command::Cancel));
        QVERIFY(w->Griglia->isEnabled());
        s.key(Qt::Key_F3);
        QCOMPARE(ds->state(), State::Insert);
    }

    // The multiple-search page is there only while the list is searched.
    void searchPageOnlyWhileSearching() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        const int page = w->PageControl1->indexOf(w->tsRicerca);
        QCOMPARE(w->PageControl1->tabText(page), "&Ricerca Multipla");
        QVERIFY(!w->PageControl1->isTabVisible(page));
        s.key(Qt::Key_F8);
        QCOMPARE(w->Partite->state(), State::Search);
        QVERIFY(w->PageControl1->isTabVisible(page));
        s.key(Qt::Key_F6);
        QCOMPARE(w->Partite->state(), State::Browse);
        QVERIFY(!w->PageControl1->isTabVisible(page));
    }

    // At the window's first size every field of the multiple-search page
    // is wide enough to read what is typed in it.
    void searchPageFieldsReadable() {
        Session s;
        auto* w = s.open<TfrmPartite>(ChildKind::Partite);
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(660, 480));
        s.key(Qt::Key_F8);
        clickTab(w->PageControl1, w->tsRicerca);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsRicerca);
        const auto fields = w->tsRicerca->findChildren<controls::DbEdit*>();
        QCOMPARE(fields.size(), 13);
        for (const controls::DbEdit* e : fields)
            QVERIFY2(e->width() >= 70,
                     qPrintable(QStringLiteral("%1: %2 px").arg(e->column()).arg(e->width())));
        s.key(Qt::Key_F6);
    }
};

QTEST_MAIN(TestLotWindow)
#include "tst_lot_window.moc"

// A season recorded in the lot window the way an office clerk records it,
// with the pickers of its fields and the barcode buttons, on the demo
// archive: after each save the quantities the window shows are those the
// archive holds, and what the archive refuses leaves the row being typed.

#include "../registries/Session.h"

#include "report/Barcode.h"
#include "workspace/Settings.h"
#include "controls/DataBars.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "data/Format.h"
#include "lookups/Zoom.h"
#include "lots/Lots.h"
#include "lots/Partite.h"

#include "app/Master.h"
#include <QApplication>
#include <QBrush>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace regtest;
using regtest::ChildKind;
using lots::TfrmPartite;
using State = data::Dataset::State;
using Command = controls::DataSource::Command;
using Params = QList<QPair<QString, QVariant>>;

namespace {

enum Operation { Acquisto, Raccolta, Trasformazione, Vendita, Scarto };

// The edit of a column on the panel in front.
controls::DbEdit* panelEdit(TfrmPartite* w, const QString& column) {
    for (auto* e : w->pnlOperazioni->currentWidget()->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

controls::DbEdit* componentEdit(TfrmPartite* w, const QString& column) {
    for (auto* e : w->tsComponenti->findChildren<controls::DbEdit*>())
        if (e->column() == column)
            return e;
    return nullptr;
}

void typeInto(controls::DbEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void clickTab(QTabWidget* pages, QWidget* page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
}

// What a picker offered, and whether it was shown at all.
struct Picked {
    bool shown = false;
    QList<QVariantList> rows; // the columns asked for, row by row
};

// Presses the field's ellipsis and, in the picker, chooses the row whose
// column `by` holds `value` (Enter), or closes it without a choice when
// `value` is invalid. `seen` lists columns to read from every offered row.
Picked pickWith(controls::DbEdit* field, const QString& by, const QVariant& value,
                const QStringList& seen = {}) {
    Picked result;
    QTimer::singleShot(0, [&] {
        auto* zoom = qobject_cast<lookups::TfrmZoom*>(QApplication::activeModalWidget());
        if (!zoom)
            return;
        result.shown = true;
        data::Dataset* ds = zoom->Ds->dataset();
        ds->fetchAll();
        for (int r = 0; r < ds->fetchedCount(); ++r) {
            QVariantList row;
            for (const QString& column : seen)
                row.append(ds->value(r, ds->columnIndex(column)));
            result.rows.append(row);
        }
        if (value.isValid() && ds->locate(by, {value})) {
            zoom->Griglia->setFocus();
            QTest::keyClick(zoom->Griglia, Qt::Key_Return);
        }
        if (zoom->isVisible())
            zoom->close();
    });
    QTest::mouseClick(field->button(), Qt::LeftButton);
    QApplication::processEvents();
    return result;
}

class Season {
public:
    explicit Season(Session& s) : s(s) {
        w = s.open<TfrmPartite>(ChildKind::Partite);
        if (w)
            w->activateWindow();
        const auto working = [&](const char* column) {
            return s.master().DsAnni->dataset()->value(QString::fromLatin1(column));
        };
        year = {{"A", working("C_AZIENDA")}, {"Y", working("ANNO")}};
    }

    // F3 and the operation chosen in the list, as the user does.
    void newLot(Operation operation) {
        s.key(Qt::Key_F3);
        w->cmbxOperazione->setFocus();
        for (int i = 0; i < int(operation); ++i)
            QTest::keyClick(w->cmbxOperazione, Qt::Key_Down);
    }

    QVariant stored(const QString& column, const QVariant& code) {
        return s.scalar(QStringLiteral("SELECT %1 FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y "
                                       "AND CODICE = :C")
                            .arg(column),
                        year + Params{{"C", code}});
    }
    // Quantity used, left and the active flag, as stored: "30.00/70.00/S".
    QString quantities(const QVariant& code) {
        return stored("CAST(QUANTITAUSATA AS NUMERIC(18,2)) || '/' || "
                      "CAST(QUANTITARIMASTA AS NUMERIC(18,2)) || '/' || ATTIVA",
                      code)
            .toString();
    }
    // The same, as the window shows the current lot.
    QString shownQuantities() {
        const auto number = [&](const char* column) {
            const std::optional<double> v =
                data::parseNumber(w->Partite->text(QString::fromLatin1(column)));
            return v ? QString::number(*v, 'f', 2) : QStringLiteral("?");
        };
        return number("QUANTITAUSATA") + "/" + number("QUANTITARIMASTA") + "/" +
               w->Partite->value("ATTIVA").toString();
    }
    // The working company and year are bound where the statement names them.
    QVariant scalar(const QString& sql, const Params& more = {}) {
        Params params;
        for (const auto& p : year + more)
            if (sql.contains(QLatin1Char(':') + p.first))
                params.append(p);
        return s.scalar(sql, params);
    }
    qint64 barcodeCounter() {
        return s.scalar("SELECT GENERATORECODBARRE FROM AZIENDE WHERE CODICE = :A", {year.first()})
            .toLongLong();
    }
    QString firstMessage() const { return s.spy().shown().value(0).text; }

    Session& s;
    TfrmPartite* w = nullptr;
    Params year;
};

} // namespace

class TestLotSeason : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::initEngine();
        lots::registerWindows();
    }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    // Olives bought and harvested, pressed into oil, the oil sold and partly
    // scrapped, a sale too large refused: all from the lot window.
    void userRecordsASeason() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QVariant supplier = x.scalar("SELECT MIN(CODICE) FROM FORNITORI WHERE C_AZIENDA = :A "
                                           "AND CODICE > 0 AND ATTIVO = 'S'");
        const QString supplierName =
            s.scalar("SELECT RAGIONESOCIALE FROM FORNITORI WHERE C_AZIENDA = :A AND CODICE = :F",
                     {x.year.first(), {"F", supplier}})
                .toString();
        const QString description = s.scalar("SELECT MIN(DESCRIZIONE) FROM DESCRIZIONI").toString();
        QVERIFY(supplier.isValid() && !description.isEmpty());

        // The purchase: supplier and description from their pickers.
        x.newLot(Acquisto);
        typeInto(panelEdit(w, "LOTTO"), "OLIVE-ACQ-1");
        QVERIFY(pickWith(w->eFornitore, "CODICE", supplier).shown);
        QCOMPARE(ds->value("DES_FORNITORE").toString(), supplierName);
        QCOMPARE(ds->value("C_FORNITORE").toLongLong(), supplier.toLongLong());
        QVERIFY(pickWith(panelEdit(w, "DESCRIZIONE"), "DESCRIZIONE", description).shown);
        typeInto(panelEdit(w, "QUANTITA"), "1000");
        typeInto(panelEdit(w, "UNITAMISURA"), "KG");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        const QVariant bought = ds->value("CODICE");
        QCOMPARE(x.stored("C_FORNITORE", bought).toLongLong(), supplier.toLongLong());
        QCOMPARE(x.stored("DES_FORNITORE", bought).toString(), supplierName);
        QCOMPARE(x.stored("DESCRIZIONE", bought).toString(), description);

        // The harvest, its lot code a barcode of the company.
        const qint64 counter = x.barcodeCounter();
        x.newLot(Raccolta);
        QTest::mouseClick(w->btnCodBarreRaccolta, Qt::LeftButton);
        const QString barcode = ds->value("LOTTO").toString();
        QCOMPARE(barcode.size(), 13);
        QCOMPARE(report::CalcolaCheckDigit(barcode.left(12)), barcode);
        typeInto(panelEdit(w, "QUANTITA"), "500");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        const QVariant harvested = ds->value("CODICE");
        QCOMPARE(x.stored("LOTTO", harvested).toString(), barcode);
        QCOMPARE(x.barcodeCounter(), counter + 1);

        // The oil, and its two ingredients through the picker.
        x.newLot(Trasformazione);
        typeInto(panelEdit(w, "LOTTO"), "OLIO-1");
        typeInto(panelEdit(w, "QUANTITA"), "150");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        const QVariant oil = ds->value("CODICE");
        QVERIFY(w->pnlBtnIngredienti->isEnabled());
        clickTab(w->PageControl1, w->tsComponenti);
        struct Ingredient {
            QVariant code;
            const char* used;
            const char* left;
        };
        for (const Ingredient& ingredient : {Ingredient{bought, "600", "600.00/400.00/S"},
                                             Ingredient{harvested, "500", "500.00/0.00/N"}}) {
            QTest::mouseClick(
                w->findChild<controls::DbUpdateBar*>("IB_UpdateBar2")->button(Command::Insert),
                Qt::LeftButton);
            QCOMPARE(w->Ingredienti->state(), State::Insert);
            const Picked offered = pickWith(w->eLottoTrasf, "CODICE", ingredient.code, {"CODICE"});
            QVERIFY(offered.shown);
            for (const QVariantList& row : offered.rows)
                QVERIFY2(row.first() != oil, "the oil offered as its own ingredient");
            QCOMPARE(w->Ingredienti->value("C_PARTITA"), ingredient.code);
            QCOMPARE(w->Ingredienti->value("LOTTO"), x.stored("LOTTO", ingredient.code));
            typeInto(componentEdit(w, "QUANTITA"), QString::fromLatin1(ingredient.used));
            QTest::mouseClick(
                w->findChild<controls::DbUpdateBar*>("IB_UpdateBar2")->button(Command::Post),
                Qt::LeftButton);
            QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
            QCOMPARE(w->Ingredienti->state(), State::Browse);
            QCOMPARE(ds->value("CODICE"), oil);
            QCOMPARE(x.quantities(ingredient.code), QString::fromLatin1(ingredient.left));
        }
        w->Ingredienti->fetchAll();
        QCOMPARE(w->Ingredienti->fetchedCount(), 2);

        // Each ingredient lists the oil among its uses, with what it gave.
        QVERIFY(ds->locate("CODICE", {bought}));
        QCOMPARE(x.shownQuantities(), "600.00/400.00/S");
        w->Figli->fetchAll();
        QCOMPARE(w->Figli->fetchedCount(), 1);
        QCOMPARE(w->Figli->value("CODICE_OUT"), oil);
        // What the oil took of the olives is in the olives' unit.
        QCOMPARE(w->Figli->value("UNITAMISURA_OUT").toString(), "KG");
        QCOMPARE(x.stored("AUTOPRODOTTO", bought).toString(), "N");

        // A sale of the oil: its identity from the source lot, the customer
        // from the picker.
        QVERIFY(ds->locate("CODICE", {oil}));
        const QVariant customer = x.scalar(
            "SELECT MIN(CODICE) FROM CLIENTI WHERE C_AZIENDA = :A AND CODICE > 0 AND ATTIVO = 'S'");
        x.newLot(Vendita);
        QVERIFY(pickWith(w->eLottoVend, "CODICE", oil).shown);
        QCOMPARE(ds->value("LOTTO").toString(), "OLIO-1");
        QCOMPARE(ds->value("C_PADRE"), oil);
        QCOMPARE(data::parseNumber(ds->text("QUANTITA")).value_or(-1), 150.0);
        QVERIFY(pickWith(w->eCliente, "CODICE", customer).shown);
        typeInto(panelEdit(w, "QUANTITA"), "100");
        typeInto(panelEdit(w, "NUMERODOCUMENTO"), "FATTURA 12");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        const QVariant sale = ds->value("CODICE");
        QCOMPARE(x.stored("C_CLIENTE", sale).toLongLong(), customer.toLongLong());
        QCOMPARE(x.stored("C_PADRE", sale), oil);
        QCOMPARE(x.quantities(oil), "100.00/50.00/S");

        // Some oil scrapped.
        x.newLot(Scarto);
        QVERIFY(pickWith(w->eLottoScarto, "CODICE", oil).shown);
        typeInto(panelEdit(w, "QUANTITA"), "10");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        QCOMPARE(x.quantities(oil), "110.00/40.00/S");

        // More than is left: the archive's message, the sale still typed,
        // nothing stored.
        const QVariant sales = x.scalar("SELECT COUNT(*) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                        "ANNO = :Y AND C_PADRE = :C",
                                        {{"C", oil}});
        x.newLot(Vendita);
        QVERIFY(pickWith(w->eLottoVend, "CODICE", oil).shown);
        typeInto(panelEdit(w, "QUANTITA"), "100");
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().shown().size(), 1);
        // The oil named by its lot code, as the user knows it.
        QCOMPARE(x.firstMessage(), "Quantità insufficiente nella partita \"" +
                                       x.stored("LOTTO", oil).toString() + "\": mancano 60,00");
        QCOMPARE(ds->state(), State::Insert);
        QCOMPARE(x.scalar("SELECT COUNT(*) FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y AND "
                          "C_PADRE = :C",
                          {{"C", oil}}),
                 sales);
        s.key(Qt::Key_F6);

        // The list shows the oil as the archive holds it.
        QVERIFY(ds->locate("CODICE", {oil}));
        QCOMPARE(x.shownQuantities(), x.quantities(oil));
    }

    // The barcode counter moves once for each generated code a saved lot
    // takes, and for nothing else.
    void barcodeCounter_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("advanced");
        QTest::newRow("two presses, one code, one save")
            << QStringList{"press", "press", "save"} << 1;
        QTest::newRow("code overwritten by hand") << QStringList{"press", "type", "save"} << 0;
        QTest::newRow("new lot cancelled") << QStringList{"press", "cancel"} << 0;
        QTest::newRow("sale copying the code") << QStringList{"press", "save", "sale"} << 1;
        QTest::newRow("lot saved with no code") << QStringList{"save"} << 0;
        QTest::newRow("code cancelled, then kept")
            << QStringList{"press", "cancel", "press", "save"} << 1;
        QTest::newRow("two lots, two codes") << QStringList{"press", "save", "press", "save"} << 2;
        // A saved lot given a generated code takes it as a new lot would:
        // the next new lot gets the next code.
        QTest::newRow("saved lot given a code, then a new lot")
            << QStringList{"save", "edit", "press", "save", "press", "save"} << 2;
        QTest::newRow("saved lot: code overwritten by hand")
            << QStringList{"save", "edit", "press", "type", "save"} << 0;
        QTest::newRow("saved lot: edit cancelled")
            << QStringList{"save", "edit", "press", "cancel"} << 0;
        QTest::newRow("saved lot: code kept, edited again")
            << QStringList{"save", "edit", "press", "save", "edit", "save"} << 1;
    }
    void barcodeCounter() {
        QFETCH(QStringList, steps);
        QFETCH(int, advanced);
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const qint64 counter = x.barcodeCounter();
        QStringList codes;
        bool typing = false;
        for (const QString& step : steps) {
            if (!typing && step != "sale" && step != "edit") {
                x.newLot(Raccolta);
                typeInto(panelEdit(w, "QUANTITA"), "50");
                typing = true;
            }
            if (step == "press") {
                QTest::mouseClick(w->btnCodBarreRaccolta, Qt::LeftButton);
                codes.append(ds->value("LOTTO").toString());
            } else if (step == "edit") {
                w->Griglia->setFocus();
                s.key(Qt::Key_F2);
                QCOMPARE(ds->state(), State::Edit);
                typeInto(panelEdit(w, "QUANTITA"), "60");
                typing = true;
            } else if (step == "type") {
                typeInto(panelEdit(w, "LOTTO"), "A MANO 1");
            } else if (step == "cancel") {
                s.key(Qt::Key_F6);
                typing = false;
            } else if (step == "save") {
                s.key(Qt::Key_F5);
                QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
                typing = false;
            } else if (step == "sale") {
                const QVariant source = ds->value("CODICE");
                x.newLot(Vendita);
                QVERIFY(pickWith(w->eLottoVend, "CODICE", source).shown);
                QCOMPARE(ds->value("LOTTO").toString(), codes.last());
                typeInto(panelEdit(w, "QUANTITA"), "5");
                s.key(Qt::Key_F5);
                QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
            }
        }
        QCOMPARE(x.barcodeCounter(), counter + advanced);
        // A code pressed again before any save is the same; after a save
        // that kept it, the next one.
        if (codes.size() == 2)
            QCOMPARE(codes[0] == codes[1], advanced < 2);
        // No two lots of the company hold the same generated code.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM (SELECT LOTTO FROM PARTITE WHERE C_AZIENDA = :A "
                          "AND OPERAZIONE IN ('01', '02', '03') AND LOTTO IS NOT NULL "
                          "GROUP BY LOTTO HAVING COUNT(*) > 1)",
                          {x.year.first()})
                     .toInt(),
                 0);
    }

    // Two users generate the same code: the second to save is told, keeps
    // the lot typed, and the next press gives a new code.
    void sameCodeTakenByAnotherUser() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        x.newLot(Raccolta);
        typeInto(panelEdit(w, "QUANTITA"), "50");
        QTest::mouseClick(w->btnCodBarreRaccolta, Qt::LeftButton);
        const QString mine = ds->value("LOTTO").toString();
        // The other user's lot took the code and moved the counter.
        s.exec("EXECUTE PROCEDURE AGGIORNA_CB_LOTTI (:A)", {x.year.first()});
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().shown().size(), 1);
        QVERIFY2(x.firstMessage().contains(mine), qPrintable(x.firstMessage()));
        QCOMPARE(ds->state(), State::Insert);
        QTest::mouseClick(w->btnCodBarreRaccolta, Qt::LeftButton);
        QVERIFY(ds->value("LOTTO").toString() != mine);
        const qint64 counter = x.barcodeCounter();
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().shown().size(), 1);
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(x.barcodeCounter(), counter + 1);
    }

    // A code offered here and left unused, then taken by another user's
    // lot: editing that lot here leaves its code and the counter alone.
    void editingALotHoldingACodeOfferedHere() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        x.newLot(Raccolta);
        QTest::mouseClick(w->btnCodBarreRaccolta, Qt::LeftButton);
        const QString offered = ds->value("LOTTO").toString();
        s.key(Qt::Key_F6);
        s.exec("INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, LOTTO, QUANTITA) "
               "VALUES (:A, :Y, '02', :L, 40)",
               x.year + Params{{"L", offered}});
        s.exec("EXECUTE PROCEDURE AGGIORNA_CB_LOTTI (:A)", {x.year.first()});
        const qint64 counter = x.barcodeCounter();
        QVERIFY(ds->refresh());
        QVERIFY(ds->locate("LOTTO", {offered}));
        w->Griglia->setFocus();
        s.key(Qt::Key_F2);
        QCOMPARE(ds->state(), State::Edit);
        typeInto(panelEdit(w, "QUANTITA"), "45");
        s.key(Qt::Key_F5);
        QVERIFY2(s.spy().shown().isEmpty(), qPrintable(x.firstMessage()));
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(x.barcodeCounter(), counter);
    }

    // The registry pickers: a choice copied into the lot, no choice empties
    // the field; while searching, the name becomes a criterion; while
    // browsing, the ellipsis does nothing.
    void registryPickers() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QVariant supplier = x.scalar("SELECT MAX(CODICE) FROM FORNITORI WHERE C_AZIENDA = :A "
                                           "AND CODICE > 0 AND ATTIVO = 'S'");

        QVERIFY(!pickWith(w->eFornitore, "CODICE", supplier).shown);

        x.newLot(Acquisto);
        QVERIFY(pickWith(w->eFornitore, "CODICE", supplier).shown);
        QCOMPARE(ds->value("C_FORNITORE").toLongLong(), supplier.toLongLong());
        QVERIFY(pickWith(w->eFornitore, "CODICE", QVariant()).shown);
        QVERIFY(!ds->value("C_FORNITORE").isValid());
        QVERIFY(!ds->value("DES_FORNITORE").isValid());

        // Typed and then chosen: the choice stays when the field is left.
        controls::DbEdit* description = panelEdit(w, "DESCRIZIONE");
        const QString chosen = s.scalar("SELECT MIN(DESCRIZIONE) FROM DESCRIZIONI").toString();
        typeInto(description, "SCRITTA A MANO");
        QVERIFY(pickWith(description, "DESCRIZIONE", chosen).shown);
        panelEdit(w, "POSIZIONE")->setFocus();
        QCOMPARE(ds->value("DESCRIZIONE").toString(), chosen);
        s.key(Qt::Key_F6);

        // Searching: the customer's name is the criterion, its code is not.
        const QVariant customer = x.scalar(
            "SELECT MIN(CODICE) FROM CLIENTI WHERE C_AZIENDA = :A AND CODICE > 0 AND ATTIVO = 'S'");
        const QString name =
            s.scalar("SELECT NOMINATIVO FROM CLIENTI WHERE C_AZIENDA = :A AND CODICE = :C",
                     {x.year.first(), {"C", customer}})
                .toString();
        s.key(Qt::Key_F8);
        QCOMPARE(ds->state(), State::Search);
        QVERIFY(pickWith(w->eCliente, "CODICE", customer).shown);
        QCOMPARE(ds->criterion("DES_CLIENTE"), name);
        QVERIFY(ds->criterion("C_CLIENTE").isEmpty());
        s.key(Qt::Key_F5);
        ds->fetchAll();
        QVERIFY(ds->fetchedCount() > 0);
        for (int r = 0; r < ds->fetchedCount(); ++r)
            QCOMPARE(ds->value(r, ds->columnIndex("DES_CLIENTE")).toString(), name);
    }

    // The lot pickers: closing without a choice changes nothing; while
    // searching only the lot code becomes a criterion; the ingredient
    // ellipsis acts only on a link being typed.
    void lotPickers() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QVariant source = x.scalar("SELECT MIN(CODICE) FROM PARTITE WHERE C_AZIENDA = :A "
                                         "AND ANNO = :Y AND OPERAZIONE = '01' AND "
                                         "QUANTITARIMASTA > 0 AND DATA <= CURRENT_DATE");
        QVERIFY(source.isValid());

        x.newLot(Vendita);
        QVERIFY(pickWith(w->eLottoVend, "CODICE", source).shown);
        QCOMPARE(ds->value("C_PADRE"), source);
        QVERIFY(pickWith(w->eLottoVend, "CODICE", QVariant()).shown);
        QCOMPARE(ds->value("C_PADRE"), source);
        QCOMPARE(ds->value("LOTTO"), x.stored("LOTTO", source));
        s.key(Qt::Key_F6);

        s.key(Qt::Key_F8);
        QVERIFY(pickWith(w->eLottoVend, "CODICE", source).shown);
        QCOMPARE(ds->criterion("LOTTO"), x.stored("LOTTO", source).toString());
        QVERIFY(ds->criterion("QUANTITA").isEmpty());
        QVERIFY(ds->criterion("C_PADRE").isEmpty());
        s.key(Qt::Key_F6);

        // A transformation browsed: no link typed, no picker.
        QVERIFY(ds->locate("OPERAZIONE", {"03"}));
        clickTab(w->PageControl1, w->tsComponenti);
        QVERIFY(!pickWith(w->eLottoTrasf, "CODICE", source).shown);
    }

    // A lot a recall holds back: marked in the list and on its details,
    // never offered as a source, and a sale typed from it is refused.
    void blockedLot() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;
        const QVariant lot = x.scalar("SELECT MIN(CODICE) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                      "ANNO = :Y AND OPERAZIONE = '01' AND QUANTITARIMASTA > 0 "
                                      "AND DATA <= CURRENT_DATE");
        QVERIFY(lot.isValid());
        s.exec("UPDATE PARTITE SET BLOCCATA = 'S' WHERE C_AZIENDA = :A AND ANNO = :Y AND "
               "CODICE = :C",
               x.year + Params{{"C", lot}});
        w->Griglia->setFocus();
        s.key(Qt::Key_F7);
        QVERIFY(ds->locate("CODICE", {lot}));
        const int row = ds->currentRow();
        const QModelIndex cell = w->Griglia->model()->index(row, 0);
        QVERIFY(cell.data(Qt::BackgroundRole).isValid());
        QVERIFY(cell.data(Qt::BackgroundRole).value<QBrush>().color() != QColor(Qt::red));
        QVERIFY(w->chkBloccata->isChecked());
        QVERIFY(ds->moveTo(row == 0 ? 1 : 0));
        QVERIFY(!w->chkBloccata->isChecked());
        QVERIFY(
            !w->Griglia->model()->index(ds->currentRow(), 0).data(Qt::BackgroundRole).isValid());

        x.newLot(Vendita);
        const Picked offered = pickWith(w->eLottoVend, "CODICE", QVariant(), {"CODICE"});
        QVERIFY(offered.shown);
        QVERIFY(!offered.rows.isEmpty());
        for (const QVariantList& r : offered.rows)
            QVERIFY(r.first() != lot);
        // Typed past the picker, the archive refuses it and says why.
        QVERIFY(ds->setValues({{"C_PADRE", lot}, {"QUANTITA", 1}}));
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().shown().size(), 1);
        QVERIFY2(x.firstMessage().contains("bloccata"), qPrintable(x.firstMessage()));
        QCOMPARE(ds->state(), State::Insert);
        s.key(Qt::Key_F6);

        // What a blocked lot gave stays while the recall lasts: its sale
        // cannot be deleted, and the message says why.
        s.spy().clear();
        const QVariant sold = x.scalar("SELECT MIN(C_PADRE) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                       "ANNO = :Y AND OPERAZIONE = '04'");
        const QVariant sale = x.scalar("SELECT MIN(CODICE) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                       "ANNO = :Y AND OPERAZIONE = '04' AND C_PADRE = :C",
                                       {{"C", sold}});
        s.exec("UPDATE PARTITE SET BLOCCATA = 'S' WHERE C_AZIENDA = :A AND ANNO = :Y AND "
               "CODICE = :C",
               x.year + Params{{"C", sold}});
        QVERIFY(ds->locate("CODICE", {sale}));
        w->Griglia->setFocus();
        s.key(Qt::Key_F4);
        s.spy().queueAnswer(controls::MessageResult::Ok);
        s.key(Qt::Key_F5);
        QVERIFY(x.stored("CODICE", sale).isValid());
        QVERIFY2(s.spy().texts().value(1).contains("bloccata per un richiamo"),
                 qPrintable(s.spy().texts().join(" / ")));
        s.key(Qt::Key_F6);
    }

    // The status bar counts the working year's lots with goods left past or
    // near their expiry; a click shows them in the lot window.
    void expiryAlert() {
        const QString stock = "SELECT %1(CODICE) FROM PARTITE WHERE C_AZIENDA = 1 AND ANNO = 2025 "
                              "AND QUANTITARIMASTA > 0";
        Session s({"UPDATE PARTITE SET SCADENZA = NULL",
                   "UPDATE PARTITE SET SCADENZA = CURRENT_DATE - 1 WHERE C_AZIENDA = 1 AND "
                   "ANNO = 2025 AND CODICE = (" +
                       stock.arg("MIN") + ")",
                   "UPDATE PARTITE SET SCADENZA = CURRENT_DATE + 30 WHERE C_AZIENDA = 1 AND "
                   "ANNO = 2025 AND CODICE = (" +
                       stock.arg("MAX") + ")"});
        app::TfrmMaster& m = s.master();
        QCOMPARE(m.Anni->value("ANNO").toInt(), 2025);
        QTRY_VERIFY(m.btnScadenze->isVisible());
        QCOMPARE(m.btnScadenze->text(), "1 partita scaduta, 1 in scadenza");

        QTest::mouseClick(m.btnScadenze, Qt::LeftButton);
        auto* w = qobject_cast<TfrmPartite*>(s.child(ChildKind::Partite));
        QVERIFY(w);
        QVERIFY(w->Partite->hasCriteria());
        QCOMPARE(w->Partite->state(), State::Browse);
        w->Partite->fetchAll();
        QCOMPARE(w->Partite->fetchedCount(), 2);
        QCOMPARE(w->PageControl1->currentWidget(), w->tsElenco);

        // A lot saved with an expiry within the 30 days is counted at once.
        QVERIFY(w->Partite->locate("CODICE", {s.scalar(stock.arg("MIN"))}));
        s.key(Qt::Key_F2);
        w->Partite->setValue("SCADENZA", QDate::currentDate().addDays(10));
        s.key(Qt::Key_F5);
        QCOMPARE(w->Partite->state(), State::Browse);
        QCOMPARE(m.btnScadenze->text(), "2 in scadenza");

        // One day more is past the 30 days: no longer counted.
        s.exec("UPDATE PARTITE SET SCADENZA = CURRENT_DATE + 31 WHERE C_AZIENDA = 1 AND "
               "ANNO = 2025 AND CODICE = (" +
               stock.arg("MAX") + ")");
        m.aggiornaScadenze();
        QCOMPARE(m.btnScadenze->text(), "1 in scadenza");
    }

    // What the archive refuses leaves the lot typed, with its message.
    void refusedLots() {
        Session s;
        Season x(s);
        TfrmPartite* w = x.w;
        QVERIFY(w);
        data::Dataset* ds = w->Partite;

        // A sale without a source lot.
        x.newLot(Vendita);
        typeInto(panelEdit(w, "QUANTITA"), "3");
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().shown().size(), 1);
        QVERIFY2(x.firstMessage().startsWith("Una vendita o uno scarto deve indicare"),
                 qPrintable(x.firstMessage()));
        QCOMPARE(ds->state(), State::Insert);
        s.key(Qt::Key_F6);
        s.spy().clear();

        // A purchase of a negative quantity: refused as such, the field named.
        x.newLot(Acquisto);
        typeInto(panelEdit(w, "LOTTO"), "Q3B");
        typeInto(panelEdit(w, "QUANTITA"), "-1");
        s.key(Qt::Key_F5);
        QCOMPARE(s.spy().texts(), QStringList{"La \"Quantità iniziale\" non può essere negativa"});
        QCOMPARE(ds->state(), State::Insert);
        s.key(Qt::Key_F6);
        s.spy().clear();

        // A lot that others drew from cannot go.
        const QVariant used = x.scalar("SELECT MIN(C_PADRE) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                       "ANNO = :Y AND OPERAZIONE = '04'");
        QVERIFY(used.isValid());
        QVERIFY(ds->locate("CODICE", {used}));
        w->Griglia->setFocus();
        s.key(Qt::Key_F4);
        s.spy().queueAnswer(controls::MessageResult::Ok);
        s.key(Qt::Key_F5);
        QVERIFY(x.stored("CODICE", used).isValid());
        QCOMPARE(s.spy().texts().value(0), kConfirmDelete);
        QVERIFY2(s.spy().texts().value(1) == kDeleteFailed ||
                     s.spy().texts().value(1) == kForeignKey,
                 qPrintable(s.spy().texts().join(" / ")));
        QCOMPARE(ds->state(), State::Delete);
        s.key(Qt::Key_F6);
        QCOMPARE(ds->state(), State::Browse);
        QCOMPARE(ds->value("CODICE"), used);

        // A sale deleted gives its quantity back at once.
        s.spy().clear();
        const QVariant sale = x.scalar("SELECT MIN(CODICE) FROM PARTITE WHERE C_AZIENDA = :A AND "
                                       "ANNO = :Y AND C_PADRE = :C AND OPERAZIONE = '04'",
                                       {{"C", used}});
        const QString before = x.quantities(used);
        QVERIFY(ds->locate("CODICE", {sale}));
        w->Griglia->setFocus();
        s.key(Qt::Key_F4);
        s.spy().queueAnswer(controls::MessageResult::Ok);
        s.key(Qt::Key_F5);
        QVERIFY2(!x.stored("CODICE", sale).isValid(), qPrintable(x.firstMessage()));
        QVERIFY(x.quantities(used) != before);
        QVERIFY(ds->locate("CODICE", {used}));
        QCOMPARE(x.shownQuantities(), x.quantities(used));
    }
};

QTEST_MAIN(TestLotSeason)
#include "tst_lot_season.moc"

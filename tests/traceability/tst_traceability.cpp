// The traceability window driven as a user drives it, on the demo archive
// with a working year of the test's own: olives (201) and bottles (202) go
// into oil (203) and oil into bottled oil (204), which is sold to two
// customers (205, 206) and partly scrapped (207). The walk starts from the
// bottled oil with the picker and goes by double-clicks.

#include "Session.h"

#include "controls/CardList.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "lookups/Zoom.h"
#include "traceability/Traceability.h"
#include "traceability/Visualizzazione.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using regtest::Session;
using traceability::TfrmVisualizzazione;

namespace {

QString lot(int code, const QString& operation, const QString& date, const QString& lotto,
            const QString& description, const QString& quantity, const QString& padre = "NULL",
            const QString& customer = "0") {
    return QStringLiteral("INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, "
                          "DESCRIZIONE, QUANTITA, C_PADRE, C_CLIENTE, NOTEBREVI, UNITAMISURA) "
                          "VALUES (1, 2024, %1, '%2', '%3', '%4', '%5', %6, %7, %8, 'NOTA %1', "
                          "'PZ')")
        .arg(code)
        .arg(operation, date, lotto, description, quantity, padre, customer);
}

QString link(int component, int number, int product, int quantity) {
    return QStringLiteral("INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, "
                          "C_FIGLIO, QUANTITA) VALUES (1, 2024, %1, %2, %3, %4)")
        .arg(component)
        .arg(number)
        .arg(product)
        .arg(quantity);
}

const QStringList kChain = {
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)",
    lot(201, "02", "2024-10-10", "L-OLIVE", "OLIVE FRANTOIO", "1000"),
    lot(202, "01", "2024-10-02", "L-BOTT", "BOTTIGLIE 0,75 L", "500"),
    lot(203, "03", "2024-10-12", "L-OLIO", "OLIO EXTRAVERGINE", "150"),
    lot(204, "03", "2024-10-20", "L-IMB", "OLIO IN BOTTIGLIA", "200"),
    // The later component first: the list orders by date, not by link.
    link(203, 1, 204, 150),
    link(202, 2, 204, 200),
    link(201, 3, 203, 1000),
    lot(205, "04", "2024-11-05", "L-IMB", "VENDITA BOTTEGA", "60", "204", "1"),
    lot(206, "04", "2024-11-02", "L-IMB", "VENDITA NERI", "100", "204", "2"),
    lot(207, "05", "2024-11-03", "L-IMB", "BOTTIGLIE ROTTE", "5", "204"),
    // Another year's lot: never reached from this one.
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2023)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DESCRIZIONE) VALUES (1, 2023, 204, 'VECCHIA')",
};
const QByteArray kIni = "[GENERALI]\nAZIENDA=1\nANNO=2024\n";

// The codes of a list's rows, in order.
QList<int> codes(data::Dataset* ds) {
    QList<int> out;
    if (!ds->isOpen())
        return out;
    ds->fetchAll();
    for (int r = 0; r < ds->fetchedCount(); ++r)
        out << ds->value(r, ds->columnIndex("CODICE_OUT")).toInt();
    return out;
}

int currentCode(TfrmVisualizzazione* w) {
    return w->Partite->hasCurrentRow() ? w->Partite->value("CODICE").toInt() : 0;
}

} // namespace

class TestTraceability : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> m_session;
    QPointer<TfrmVisualizzazione> m_window;

    TfrmVisualizzazione* open() {
        auto* w = m_session->open<TfrmVisualizzazione>(regtest::ChildKind::Visualizzazione);
        if (w)
            w->activateWindow();
        return w;
    }

    // Chooses with the picker: the lot with this code, or nothing (0: the
    // picker is closed without a choice).
    void pick(TfrmVisualizzazione* w, int code, bool* shown = nullptr) {
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* zoom = qobject_cast<lookups::TfrmZoom*>(QApplication::activeModalWidget());
            if (!zoom)
                return;
            seen = true;
            if (code && zoom->Ds->dataset()->locate("CODICE", {code})) {
                zoom->Griglia->setFocus();
                QTest::keyClick(zoom->Griglia, Qt::Key_Return);
            }
            if (zoom->isVisible())
                zoom->close();
        });
        QTest::mouseClick(w->ePartita->button(), Qt::LeftButton);
        if (shown)
            *shown = seen;
        QVERIFY(seen);
    }

    // Double-clicks the card of the lot with this code in a list.
    void doubleClick(controls::CardList* list, int code) {
        data::Dataset* ds = list->dataSource()->dataset();
        const int row = int(codes(ds).indexOf(code));
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("no card for %1").arg(code)));
        QVERIFY(ds->moveTo(row)); // brings the card into view
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(row).center());
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        data::initFormats();
        m_session = std::make_unique<Session>(kChain, kIni);
        traceability::registerWindows();
    }
    void cleanupTestCase() { m_session.reset(); }

    void init() {
        m_window = open();
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup() {
        if (m_window)
            QVERIFY(m_session->closeWindow(m_window));
        QVERIFY(!m_session->child(regtest::ChildKind::Visualizzazione));
    }

    void opensEmpty() {
        TfrmVisualizzazione* w = m_window;
        QCOMPARE(w->windowTitle(), QStringLiteral("Visualizzazione tracciabilità"));
        QCOMPARE(w->lblTitolo->text(), QStringLiteral("Partita corrente"));
        QCOMPARE(w->gbComponenti->title(), QStringLiteral(" Componenti "));
        QCOMPARE(w->gbUtilizzi->title(), QStringLiteral(" Utilizzi "));
        QCOMPARE(m_session->master().pnlAbout->text(), w->panelCaption());
        QVERIFY(m_session->master().pnlHelp->text().startsWith("F2 : Modifica -- F3 : Aggiungi"));
        QVERIFY(w->Partite->isOpen());
        QVERIFY(!w->Partite->hasCurrentRow());
        QVERIFY(w->ePartita->text().isEmpty());
        QVERIFY(w->eQuantita->text().isEmpty());
        QVERIFY(codes(w->Padri).isEmpty());
        QVERIFY(codes(w->Figli).isEmpty());
        QVERIFY(w->ePartita->isButtonVisible());
        QCOMPARE(w->minimumSize(), QSize(620, 420));
    }

    // Back from the bottled oil to the olives, and forward again to a sale.
    void walk() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        QCOMPARE(currentCode(w), 204);
        QCOMPARE(w->ePartita->text(), QStringLiteral("OLIO IN BOTTIGLIA"));
        QCOMPARE(w->eQuantitaUsata->text(), QStringLiteral("165,00"));
        QCOMPARE(w->cmbxOperazione->currentText(), QStringLiteral("Trasformazione"));

        struct Step {
            const char* list; // "C" components, "U" uses
            int code;         // the card double-clicked
            QList<int> components;
            QList<int> uses;
            const char* description;
            const char* operation;
        };
        const QList<Step> steps = {
            {"-", 204, {202, 203}, {206, 207, 205}, "OLIO IN BOTTIGLIA", "Trasformazione"},
            {"C", 203, {201}, {204}, "OLIO EXTRAVERGINE", "Trasformazione"},
            {"C", 201, {}, {203}, "OLIVE FRANTOIO", "Raccolta"},
            {"U", 203, {201}, {204}, "OLIO EXTRAVERGINE", "Trasformazione"},
            {"U", 204, {202, 203}, {206, 207, 205}, "OLIO IN BOTTIGLIA", "Trasformazione"},
            {"U", 207, {204}, {}, "BOTTIGLIE ROTTE", "Scarto"},
            {"C", 204, {202, 203}, {206, 207, 205}, "OLIO IN BOTTIGLIA", "Trasformazione"},
            {"U", 206, {204}, {}, "VENDITA NERI", "Vendita"},
        };
        for (const Step& s : steps) {
            const QByteArray at = QByteArray(s.list) + " " + QByteArray::number(s.code);
            if (QByteArray(s.list) != "-")
                doubleClick(QByteArray(s.list) == "C" ? w->LedgPadri : w->LedgFigli, s.code);
            QVERIFY2(currentCode(w) == s.code, at);
            QVERIFY2(w->ePartita->text() == QLatin1String(s.description), at);
            QVERIFY2(w->cmbxOperazione->currentText() == QLatin1String(s.operation), at);
            QVERIFY2(codes(w->Padri) == s.components, at);
            QVERIFY2(codes(w->Figli) == s.uses, at);
        }
    }

    // What passed along each link, and which use is a sale or a scrap.
    void usesOfTheBottledOil() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        data::Dataset* f = w->Figli;
        QCOMPARE(codes(f), (QList<int>{206, 207, 205}));
        QStringList seen;
        for (int r = 0; r < f->fetchedCount(); ++r)
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(w->LedgFigli->cellText(r, 0, 0), w->LedgFigli->cellText(r, 1, 0),
                             f->value(r, f->columnIndex("SCARTO_OUT")).toString(),
                             f->value(r, f->columnIndex("CLIENTE_OUT")).toString());
        QCOMPARE(seen, (QStringList{"VENDITA NERI 100,00 N GASTRONOMIA F.LLI NERI S.N.C.",
                                    "BOTTIGLIE ROTTE 5,00 S ",
                                    "VENDITA BOTTEGA 60,00 N RISTORANTE LA BOTTEGA DEL GUSTO"}));
        QCOMPARE(w->LedgPadri->cellText(0, 2, 0), QStringLiteral("L-BOTT"));
        QCOMPARE(w->LedgPadri->cellText(0, 2, 1), data::formatDate(QDate(2024, 10, 2)));
        QCOMPARE(w->LedgPadri->cellText(0, 1, 1), QStringLiteral("NOTA 202"));
    }

    // Nothing happens: the picker closed without a choice, an empty list,
    // no lot current.
    void nothingHappens_data() {
        QTest::addColumn<int>("start");   // the lot chosen first; 0 for none
        QTest::addColumn<QString>("act"); // "cancel", "components", "uses"
        QTest::newRow("picker closed, no lot") << 0 << "cancel";
        QTest::newRow("picker closed, a lot") << 204 << "cancel";
        QTest::newRow("empty components") << 201 << "components";
        QTest::newRow("empty uses") << 206 << "uses";
        QTest::newRow("components, no lot") << 0 << "components";
        QTest::newRow("uses, no lot") << 0 << "uses";
    }
    void nothingHappens() {
        QFETCH(int, start);
        QFETCH(QString, act);
        TfrmVisualizzazione* w = m_window;
        if (start)
            pick(w, start);
        const QList<int> components = codes(w->Padri);
        const QList<int> uses = codes(w->Figli);
        const QString shown = w->ePartita->text();
        if (act == "cancel") {
            pick(w, 0);
        } else {
            controls::CardList* list = act == "components" ? w->LedgPadri : w->LedgFigli;
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
            w->LedgPadriDblClick(list); // as if a card had been hit
        }
        QCOMPARE(currentCode(w), start);
        QCOMPARE(w->ePartita->text(), shown);
        QCOMPARE(codes(w->Padri), components);
        QCOMPARE(codes(w->Figli), uses);
        QVERIFY(m_session->spy().texts().isEmpty());
    }

    // A lot saved elsewhere after the window opened is offered by the
    // picker and becomes current.
    void lotAddedAfterOpening() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 203);
        m_session->exec(lot(220, "01", "2024-12-01", "L-NUOVA", "OLIVE NUOVE", "30"));
        pick(w, 220);
        QCOMPARE(currentCode(w), 220);
        QCOMPARE(w->ePartita->text(), QStringLiteral("OLIVE NUOVE"));
        QVERIFY(codes(w->Padri).isEmpty());
        m_session->exec("DELETE FROM PARTITE WHERE ANNO = 2024 AND CODICE = 220");
    }

    // A use saved after the walk began: the lot's lists and quantities are
    // fresh when it is reached again, and the new use can be walked to.
    void useSavedDuringTheWalk() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        doubleClick(w->LedgPadri, 203);
        QCOMPARE(currentCode(w), 203);
        m_session->exec(lot(221, "04", "2024-12-10", "L-IMB", "VENDITA TARDIVA", "10", "204", "1"));
        doubleClick(w->LedgFigli, 204);
        QCOMPARE(currentCode(w), 204);
        QCOMPARE(codes(w->Figli), (QList<int>{206, 207, 205, 221}));
        QCOMPARE(w->eQuantitaUsata->text(), QStringLiteral("175,00"));
        QCOMPARE(w->eQuantitaRimasta->text(), QStringLiteral("25,00"));
        doubleClick(w->LedgFigli, 221);
        QCOMPARE(currentCode(w), 221);
        QCOMPARE(w->ePartita->text(), QStringLiteral("VENDITA TARDIVA"));
        QCOMPARE(codes(w->Padri), (QList<int>{204}));
        // Choosing the lot that is already current reads it and its lists anew.
        doubleClick(w->LedgPadri, 204);
        m_session->exec("DELETE FROM PARTITE WHERE ANNO = 2024 AND CODICE = 221");
        pick(w, 204);
        QCOMPARE(codes(w->Figli), (QList<int>{206, 207, 205}));
        QCOMPARE(w->eQuantitaUsata->text(), QStringLiteral("165,00"));
    }

    // A card whose lot came after the lots were read (its list ran again on
    // its own) is still reached: the lots are read anew once.
    void cardOfALotNotReadYet() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        m_session->exec(lot(222, "05", "2024-12-11", "L-IMB", "ROTTURA TARDIVA", "2", "204"));
        QVERIFY(w->Figli->refresh());
        doubleClick(w->LedgFigli, 222);
        QCOMPARE(currentCode(w), 222);
        QCOMPARE(w->ePartita->text(), QStringLiteral("ROTTURA TARDIVA"));
        m_session->exec("DELETE FROM PARTITE WHERE ANNO = 2024 AND CODICE = 222");
    }

    // No key, no typing and no control changes a lot.
    void neverWrites_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("F3") << int(Qt::Key_F3);
        QTest::newRow("F4") << int(Qt::Key_F4);
        QTest::newRow("Insert") << int(Qt::Key_Insert);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("letter") << int(Qt::Key_X);
    }
    void neverWrites() {
        QFETCH(int, key);
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        for (QWidget* target : QList<QWidget*>{w->ePartita, w->eNote, w->eQuantita, w->LedgPadri,
                                               w->LedgFigli, w->cmbxOperazione}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
            QTest::keyClick(target, Qt::Key_F5);
            for (data::Dataset* ds : {w->Partite, w->Padri, w->Figli})
                QCOMPARE(ds->state(), data::Dataset::State::Browse);
        }
        QTest::mouseClick(w->cbAutoprodotto, Qt::LeftButton);
        QCOMPARE(w->Partite->state(), data::Dataset::State::Browse);
        for (data::Dataset* ds : {w->Partite, w->Padri, w->Figli}) {
            QVERIFY(ds->isReadOnly());
            QVERIFY(!ds->edit());
            QVERIFY(!ds->insert());
            QVERIFY(!ds->deleteRow());
        }
        // What was typed into "Partita" is a search for a lot code, given
        // back with Escape.
        QTest::keyClick(w->ePartita, Qt::Key_Escape);
        QCOMPARE(w->ePartita->text(), QStringLiteral("OLIO IN BOTTIGLIA"));
        QCOMPARE(m_session
                     ->scalar("SELECT NOTEBREVI FROM PARTITE WHERE ANNO = 2024 AND "
                              "CODICE = 204")
                     .toString(),
                 QStringLiteral("NOTA 204"));
    }

    // A lot code or a label typed into "Lotto" as a scanner types it
    // (symbology identifier, Ctrl+] for GS, Enter) makes that lot current,
    // the earliest of those sharing the code; a code that names none is said
    // so and the lot stays. Nothing is written. Also on a machine not set to
    // Italian.
    // "Partita", where a new user first types a code, finds it the same way.
    void scannedIntoTheLotField_data() {
        QTest::addColumn<QStringList>("keys"); // "" between two parts: a GS
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("field");
        QTest::newRow("lot code") << QStringList{"l-olio"} << 203 << "eLotto";
        QTest::newRow("DataMatrix, GS after the lot")
            << QStringList{"]d2010805123410002010L-IMB", "", "17250331"} << 204 << "eLotto";
        QTest::newRow("typed with parentheses")
            << QStringList{"(01)08051234100020(10)L-OLIVE"} << 201 << "eLotto";
        QTest::newRow("no such lot") << QStringList{"L-NESSUNO"} << 202 << "eLotto";
        QTest::newRow("lot code in Partita") << QStringList{"l-olio"} << 203 << "ePartita";
        QTest::newRow("no such lot in Partita") << QStringList{"L-NESSUNO"} << 202 << "ePartita";
    }
    void scannedIntoTheLotField() {
        QFETCH(QStringList, keys);
        QFETCH(int, code);
        QFETCH(QString, field);
        TfrmVisualizzazione* w = m_window;
        controls::DbEdit* typed = field == "ePartita" ? w->ePartita : w->eLotto;
        pick(w, 202);
        m_session->spy().clear();
        typed->setFocus();
        for (const QString& part : keys) {
            if (part.isEmpty())
                QTest::keyClick(typed, Qt::Key_BracketRight, Qt::ControlModifier);
            QTest::keyClicks(typed, part);
        }
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(currentCode(w), code);
        QCOMPARE(w->eLotto->text(), w->Partite->text("LOTTO"));
        QCOMPARE(w->ePartita->text(), w->Partite->text("DESCRIZIONE"));
        QCOMPARE(w->Partite->state(), data::Dataset::State::Browse);
        QVERIFY(typed->isReadOnly());
        const QStringList said = m_session->spy().texts();
        if (code == 202)
            QCOMPARE(said, {"Nessuna partita dell'anno di lavoro ha il lotto \"L-NESSUNO\""});
        else
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u'|')));
        // Its lists followed.
        if (code == 204)
            QCOMPARE(codes(w->Padri), (QList<int>{202, 203}));
        // Typed and given up with Escape: the lot stays.
        QTest::keyClicks(typed, "L-BOT");
        QTest::keyClick(typed, Qt::Key_Escape);
        QCOMPARE(currentCode(w), code);
        QCOMPARE(w->eLotto->text(), w->Partite->text("LOTTO"));
        QCOMPARE(w->ePartita->text(), w->Partite->text("DESCRIZIONE"));
    }

    // One window at a time; closed and opened again it starts with no lot.
    void reopenStartsEmpty() {
        TfrmVisualizzazione* w = m_window;
        pick(w, 204);
        QCOMPARE(open(), w);
        QVERIFY(m_session->closeWindow(w));
        QVERIFY(!m_session->child(regtest::ChildKind::Visualizzazione));
        m_window = open();
        QVERIFY(m_window);
        QVERIFY(!m_window->Partite->hasCurrentRow());
        QVERIFY(m_window->ePartita->text().isEmpty());
        QVERIFY(codes(m_window->Padri).isEmpty());
        QVERIFY(codes(m_window->Figli).isEmpty());
    }
};

QTEST_MAIN(TestTraceability)
#include "tst_traceability.moc"

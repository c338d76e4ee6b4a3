// The recall window driven as a user drives it, on the demo archive with a
// working year of the test's own: olives (10, 100 kg) and salt (11) bought;
// 10 goes into a paste (20) and an oil (21), both into a dressing (30), sold
// to three customers and partly scrapped; 12 is bought and never used. The
// quantities each row carries are worked out by hand below. Apart, a chain
// that changes unit at every step: olives harvested (70, 1200 kg) pressed
// into oil (71, litres), bottled (72, pieces) and sold (73, written in
// cartons).

#include "PageCatcher.h"
#include "Session.h"

#include "controls/DataSource.h"
#include "controls/DbGrid.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "lookups/Zoom.h"
#include "recall/Richiamo.h"
#include "recall/StampaRichiamo.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace recall::colonne;
using recall::TfrmRichiamo;
using regtest::Session;

namespace {

QString lot(int code, const char* operation, const char* quantity, const char* lotto,
            const char* source = "NULL", int customer = 0, int supplier = 0,
            const char* document = "NULL", const char* unit = "KG") {
    return QStringLiteral(
               "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, "
               "DESCRIZIONE, DATA, C_FORNITORE, C_PADRE, C_CLIENTE, NUMERODOCUMENTO, "
               "DATADOCUMENTO, POSIZIONE, SCADENZA, UNITAMISURA) VALUES (1, 2024, %1, '%2', %3, "
               "'%4', 'PARTITA %4', '2024-10-20', %5, %6, %7, %8, %9, 'CELLA %1', "
               "'2025-03-31', '%10')")
        .arg(code)
        .arg(QString::fromLatin1(operation), QString::fromLatin1(quantity),
             QString::fromLatin1(lotto))
        .arg(supplier)
        .arg(QString::fromLatin1(source))
        .arg(customer)
        .arg(QString::fromLatin1(document),
             QString::fromLatin1(qstrcmp(document, "NULL") ? "'2024-11-05'" : "NULL"))
        .arg(QString::fromLatin1(unit));
}

QString link(int ingredient, int product, const char* quantity) {
    return QStringLiteral("INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, "
                          "QUANTITA) VALUES (1, 2024, %1, %2, %3)")
        .arg(ingredient)
        .arg(product)
        .arg(QString::fromLatin1(quantity));
}

const QStringList kChain = {
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)",
    "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) VALUES (1, 901, "
    "'OLIVICOLTURA ALFA')",
    "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) VALUES (1, 902, 'SALINE BETA')",
    "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, TELEFONO1, TELEFONO2, EMAIL) VALUES "
    "(1, 901, 'TRATTORIA ROSSI', '010 111', '333 1111', 'rossi@example.it')",
    "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, TELEFONO1, TELEFONO3) VALUES (1, 902, "
    "'BIANCHI SRL', '02 222', '02 223')",
    "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, EMAIL) VALUES (1, 903, 'VERDI ANNA', "
    "'anna@example.it')",
    lot(10, "01", "100", "OL-10", "NULL", 0, 901),
    lot(11, "01", "50", "SA-11", "NULL", 0, 902),
    lot(12, "01", "5", "OL-12", "NULL", 0, 901),
    lot(20, "03", "60", "PA-20"),
    lot(21, "03", "30", "OI-21"),
    lot(30, "03", "80", "CO-30"),
    link(10, 20, "30"),
    link(11, 20, "10"),
    link(10, 21, "50"),
    link(20, 30, "24"),
    link(21, 30, "8"),
    lot(40, "04", "12", "V-40", "20", 901, 0, "'F-40'"),
    lot(41, "04", "20", "V-41", "30", 902, 0, "'F-41'"),
    lot(42, "04", "10", "V-42", "21", 903, 0, "'F-42'"),
    lot(43, "04", "16", "V-43", "30", 901, 0, "'F-43'"),
    lot(44, "04", "7", "V-44", "10", 903, 0, "'F-44'"),
    lot(50, "05", "5", "S-50", "10"),
    lot(51, "05", "4", "S-51", "30"),
    // A document number as long as its column holds.
    lot(70, "02", "1200", "RA-70", "NULL", 0, 901, "'DDT 70/2024 ORDINE N. 0007-BIS'"),
    lot(71, "03", "180", "OL-71", "NULL", 0, 0, "NULL", "L"),
    lot(72, "03", "240", "BO-72", "NULL", 0, 0, "NULL", "PZ"),
    link(70, 71, "1200"),
    link(71, 72, "180"),
    // Written in cartons: the 100 it took are still pieces of the bottles.
    lot(73, "04", "100", "V-73", "72", 902, 0, "'F-73'", "CT"),
};
// The columns the expected rows below are written in.
const QList<int> kCustomerColumns = {cCliente, cTelefoni, cEmail, cDocumento, cDataDocumento,
                                     cLotto,   cVenduta,  cUnita, cQuota};
const QList<int> kStockColumns = {gLotto,     gDescrizione, gRimasta,  gUnita,
                                  gPosizione, gScadenza,    gBloccata, gQuota};

// Of the olives: 6,33 + 6 + 5,07 + 16,67 + 7 sold; 5 + 4 × 25,33/80 scrapped;
// 8 + 12 + 20 + 40 × 25,33/80 in stock.
const QString kOlivesShares =
    QStringLiteral("Quota della partita: ai clienti 41,07 KG · scartata 6,27 KG · in giacenza "
                   "52,67 KG · totale 100,00 KG");

const QByteArray kIni = "[GENERALI]\nAZIENDA=1\nANNO=2024\n";

// Every row of a tree as "lot/lot/.../lot column column ...", sorted, so
// that trees compare whatever order siblings come in.
QStringList treeRows(QTreeWidget* tree, QList<int> columns) {
    QStringList out;
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item,
                                                                     const QString& above) {
        const QString path = above.isEmpty() ? item->text(0) : above + u'/' + item->text(0);
        QStringList line{path};
        for (int c : columns)
            line << item->text(c);
        out << line.join(u' ');
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    out.sort();
    return out;
}

// The dates of expected rows, written dd/MM/yyyy, as the system's format
// shows them.
QStringList localDates(const QStringList& rows) {
    static const QRegularExpression date("(\\d\\d)/(\\d\\d)/(\\d{4})");
    QStringList out;
    for (const QString& row : rows) {
        QString local;
        qsizetype at = 0;
        for (auto it = date.globalMatch(row); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            local += row.mid(at, m.capturedStart() - at) +
                     data::formatDate(QDate(m.captured(3).toInt(), m.captured(2).toInt(),
                                            m.captured(1).toInt()));
            at = m.capturedEnd();
        }
        out << local + row.mid(at);
    }
    return out;
}

// A list's rows, each the columns given joined by "|", sorted.
QStringList listRows(QTreeWidget* list, const QList<int>& columns) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c : columns)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

QString balance(TfrmRichiamo* w) {
    return QStringLiteral("%1 = %2 + %3 + %4 + %5, %6")
        .arg(w->lblIniziale->text(), w->lblTrasformata->text(), w->lblVenduta->text(),
             w->lblScartata->text(), w->lblRimasta->text(), w->lblDifferenza->text());
}

} // namespace

class TestRecallWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> m_session;
    QPointer<TfrmRichiamo> m_window;

    TfrmRichiamo* open() {
        auto* w = m_session->open<TfrmRichiamo>(regtest::ChildKind::Richiamo);
        if (w)
            w->activateWindow();
        return w;
    }

    // Chooses the lot with this code with the picker, as the user does.
    void pick(TfrmRichiamo* w, int code) {
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* zoom = qobject_cast<lookups::TfrmZoom*>(QApplication::activeModalWidget());
            if (!zoom)
                return;
            seen = true;
            if (zoom->Ds->dataset()->locate("CODICE", {code})) {
                zoom->Griglia->setFocus();
                QTest::keyClick(zoom->Griglia, Qt::Key_Return);
            }
            if (zoom->isVisible())
                zoom->close();
        });
        QTest::mouseClick(w->btnPartita, Qt::LeftButton);
        QVERIFY(seen);
    }

    // The window at its smallest, through the frame that holds it.
    void narrowest(TfrmRichiamo* w) {
        QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
        frame->resize(w->minimumSize() + (frame->size() - w->size()));
        QApplication::processEvents();
        QCOMPARE(w->size(), w->minimumSize());
    }

    QString blocked(int code) {
        return m_session
            ->scalar(QStringLiteral("SELECT BLOCCATA FROM PARTITE WHERE C_AZIENDA = 1 AND "
                                    "ANNO = 2024 AND CODICE = %1")
                         .arg(code))
            .toString();
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        data::initFormats();
        m_session = std::make_unique<Session>(kChain, kIni);
        recall::registerWindows();
    }
    void cleanupTestCase() { m_session.reset(); }

    void init() {
        m_window = open();
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_session->spy().clear();
    }
    void cleanup() {
        if (m_window)
            QVERIFY(m_session->closeWindow(m_window));
        QVERIFY(!m_session->child(regtest::ChildKind::Richiamo));
        m_session->exec("UPDATE PARTITE SET BLOCCATA = 'N' WHERE ANNO = 2024");
    }

    // Opened from "Funzioni", one at a time, empty until a lot is chosen.
    void opensOnceAndEmpty() {
        TfrmRichiamo* w = m_window;
        QCOMPARE(w->objectName(), QStringLiteral("frmRichiamo"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Richiamo partita"));
        QCOMPARE(m_session->master().pnlAbout->text(), QStringLiteral("Richiamo partita"));
        QCOMPARE(open(), w);
        QVERIFY(w->ePartita->text().isEmpty());
        QCOMPARE(w->tvValle->topLevelItemCount(), 0);
        for (QPushButton* b : {w->btnBlocca, w->btnSblocca, w->btnStampa, w->btnEsporta})
            QVERIFY(!b->isEnabled());
        QVERIFY(w->lblRegola->text().contains(QStringLiteral("u/Q")));
    }

    // A lot code or a label typed into the lot's field as a scanner types
    // it (symbology identifier, Ctrl+] for GS, Enter) recalls that lot of
    // the working year; a code that names none is said so and the field
    // shows the lot recalled before. Also on a machine not set to Italian.
    void scannedIntoTheLotField_data() {
        QTest::addColumn<QStringList>("keys"); // "" between two parts: a GS
        QTest::addColumn<QString>("shown");
        QTest::newRow("lot code, any case") << QStringList{"oi-21"} << "OI-21";
        QTest::newRow("GS1-128, GS after the lot") << QStringList{"]C10108051234100020"
                                                                  "10CO-30",
                                                                  "", "17250331"}
                                                   << "CO-30";
        QTest::newRow("sheet's EAN-13 after its identifier")
            << QStringList{"]E08051234000016"} << "8051234000016";
        QTest::newRow("no such lot") << QStringList{"(01)08051234100020(10)XX-99"} << "OL-10";
    }
    void scannedIntoTheLotField() {
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        m_session->exec("INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, "
                        "LOTTO, DESCRIZIONE, DATA) VALUES (1, 2024, 80, '02', 9, "
                        "'8051234000016', 'OLIVE RACCOLTE', '2024-10-21')");
        auto remove = qScopeGuard(
            [this] { m_session->exec("DELETE FROM PARTITE WHERE ANNO = 2024 AND CODICE = 80"); });
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        w->ePartita->setFocus();
        for (const QString& part : keys) {
            if (part.isEmpty())
                QTest::keyClick(w->ePartita, Qt::Key_BracketRight, Qt::ControlModifier);
            QTest::keyClicks(w->ePartita, part);
        }
        QTest::keyClick(w->ePartita, Qt::Key_Return);
        QCOMPARE(w->ePartita->text(), shown);
        QVERIFY(w->ePartita->isReadOnly());
        QCOMPARE(w->risultato().found, true);
        QCOMPARE(w->risultato().downstream.front().lot, shown);
        const QStringList said = m_session->spy().texts();
        if (shown == QLatin1String("OL-10"))
            QCOMPARE(said, {"Nessuna partita dell'anno di lavoro ha il lotto \"XX-99\""});
        else
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u'|')));
        // Typed and given up with Escape: the lot stays.
        QTest::keyClicks(w->ePartita, "V-4");
        QTest::keyClick(w->ePartita, Qt::Key_Escape);
        QCOMPARE(w->ePartita->text(), shown);
    }

    // The olives: every path down with what it took and how much of the
    // olives it carries (by hand: a unit of the paste holds 30/60 of them, a
    // unit of the oil 50/30, the dressing 24 × 0,5 + 8 × 50/30 = 25,33 of
    // its 80).
    void olivesDownstream() {
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        QCOMPARE(w->ePartita->text(), QStringLiteral("OL-10"));
        QCOMPARE(
            treeRows(w->tvValle, {vOperazione, vCliente, vDocumento, vQuantita, vQuota}),
            localDates({
                "OL-10 Acquisto   100,00 100,00",
                "OL-10/OI-21 Trasformazione   50,00 50,00",
                "OL-10/OI-21/CO-30 Trasformazione   8,00 13,33",
                "OL-10/OI-21/CO-30/S-51 Scarto   4,00 0,67",
                "OL-10/OI-21/CO-30/V-41 Vendita BIANCHI SRL F-41 del 05/11/2024 20,00 3,33",
                "OL-10/OI-21/CO-30/V-43 Vendita TRATTORIA ROSSI F-43 del 05/11/2024 16,00 2,67",
                "OL-10/OI-21/V-42 Vendita VERDI ANNA F-42 del 05/11/2024 10,00 16,67",
                "OL-10/PA-20 Trasformazione   30,00 30,00",
                "OL-10/PA-20/CO-30 Trasformazione   24,00 12,00",
                "OL-10/PA-20/CO-30/S-51 Scarto   4,00 0,60",
                "OL-10/PA-20/CO-30/V-41 Vendita BIANCHI SRL F-41 del 05/11/2024 20,00 3,00",
                "OL-10/PA-20/CO-30/V-43 Vendita TRATTORIA ROSSI F-43 del 05/11/2024 16,00 2,40",
                "OL-10/PA-20/V-40 Vendita TRATTORIA ROSSI F-40 del 05/11/2024 12,00 6,00",
                "OL-10/S-50 Scarto   5,00 5,00",
                "OL-10/V-44 Vendita VERDI ANNA F-44 del 05/11/2024 7,00 7,00",
            }));
        QCOMPARE(balance(w), QStringLiteral("100,00 = 80,00 + 7,00 + 5,00 + 8,00, 0,00"));
        QVERIFY(w->lblDifferenza->styleSheet().isEmpty());
        // Where the olives ended up, summed exact before rounding: the parts
        // shown add up to 100,01, the total is 100,00.
        QCOMPARE(w->lblQuota->text(), kOlivesShares);
        QCOMPARE(w->gbBilancio->title(), QStringLiteral("Bilancio di massa della partita (KG)"));
        // One row per sale, the same sale over two paths once, summed.
        QCOMPARE(listRows(w->lvClienti, kCustomerColumns),
                 localDates({
                     "BIANCHI SRL|02 222 - 02 223||F-41|05/11/2024|V-41|20,00|KG|6,33",
                     "TRATTORIA ROSSI|010 111 - 333 1111|rossi@example.it|F-40|05/11/2024|V-40|"
                     "12,00|KG|6,00",
                     "TRATTORIA ROSSI|010 111 - 333 1111|rossi@example.it|F-43|05/11/2024|V-43|"
                     "16,00|KG|5,07",
                     "VERDI ANNA||anna@example.it|F-42|05/11/2024|V-42|10,00|KG|16,67",
                     "VERDI ANNA||anna@example.it|F-44|05/11/2024|V-44|7,00|KG|7,00",
                 }));
        QCOMPARE(listRows(w->lvGiacenze, kStockColumns),
                 localDates({"CO-30|PARTITA CO-30|40,00|KG|CELLA 30|31/03/2025|No|12,67",
                             "OI-21|PARTITA OI-21|12,00|KG|CELLA 21|31/03/2025|No|20,00",
                             "OL-10|PARTITA OL-10|8,00|KG|CELLA 10|31/03/2025|No|8,00",
                             "PA-20|PARTITA PA-20|24,00|KG|CELLA 20|31/03/2025|No|12,00"}));
        QCOMPARE(w->tabElenchi->tabText(0), QStringLiteral("Clienti da contattare (5)"));
        QVERIFY(w->btnEsporta->isEnabled());
        QVERIFY2(QRegularExpression("^Risposta in \\d+,\\d\\d s$")
                     .match(w->lblRisposta->text())
                     .hasMatch(),
                 qPrintable(w->lblRisposta->text()));
        QVERIFY(m_session->spy().texts().isEmpty());
    }

    // The dressing: everything it was made from, down to the purchases and
    // their suppliers.
    void dressingUpstream() {
        TfrmRichiamo* w = m_window;
        pick(w, 30);
        QCOMPARE(treeRows(w->tvMonte, {mOperazione, mFornitore, mPresa}),
                 (QStringList{"CO-30 Trasformazione  ", "CO-30/OI-21 Trasformazione  8,00",
                              "CO-30/OI-21/OL-10 Acquisto OLIVICOLTURA ALFA 50,00",
                              "CO-30/PA-20 Trasformazione  24,00",
                              "CO-30/PA-20/OL-10 Acquisto OLIVICOLTURA ALFA 30,00",
                              "CO-30/PA-20/SA-11 Acquisto SALINE BETA 10,00"}));
        QCOMPARE(balance(w), QStringLiteral("80,00 = 0,00 + 36,00 + 4,00 + 40,00, 0,00"));
    }

    // What a row took is in the unit of the row it took it from: the row
    // above downstream, the row itself upstream.
    void unitOfWhatWasTaken_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("downstream")
            << 70 << true
            << QStringList{"RA-70 1200,00 KG", "RA-70/OL-71 1200,00 KG",
                           "RA-70/OL-71/BO-72 180,00 L", "RA-70/OL-71/BO-72/V-73 100,00 PZ"};
        QTest::newRow("upstream") << 72 << false
                                  << QStringList{"BO-72  PZ", "BO-72/OL-71 180,00 L",
                                                 "BO-72/OL-71/RA-70 1200,00 KG"};
    }
    void unitOfWhatWasTaken() {
        QFETCH(int, code);
        QFETCH(bool, down);
        QFETCH(QStringList, rows);
        TfrmRichiamo* w = m_window;
        pick(w, code);
        QCOMPARE(down ? treeRows(w->tvValle, {vQuantita, vUnita})
                      : treeRows(w->tvMonte, {mPresa, mUnita}),
                 rows);
        PageCatcher caught;
        QTest::mouseClick(w->btnStampa, Qt::LeftButton);
        const QStringList texts = caught.strings();
        // On paper each figure carries its unit; the chosen lot has no row
        // of its own in the lists.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QString figure = rows[i].section(u' ', 1);
            QVERIFY2(texts.contains(figure), qPrintable(figure));
        }
        if (!down)
            return;
        QVERIFY(!texts.contains(QStringLiteral("1200,00 L")));
        // The customer's list and the file say the same.
        QCOMPARE(listRows(w->lvClienti, {cLotto, cVenduta, cUnita}), QStringList{"V-73|100,00|PZ"});
        QVERIFY(recall::testoCsvClienti(w->risultato()).contains(QStringLiteral(";100,00;PZ;")));
    }

    // The record says where the lot came from: its own supplier and
    // document in its heading, the supplier on every row upstream.
    void recordSupplier_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("purchase") << 10 << QStringList{"OLIVICOLTURA ALFA"};
        // Printed whole, however long the number.
        QTest::newRow("harvest with its document")
            << 70
            << QStringList{"OLIVICOLTURA ALFA", "DDT 70/2024 ORDINE N. 0007-BIS del 05/11/2024"};
        QTest::newRow("made here") << 20 << QStringList{"OLIVICOLTURA ALFA", "SALINE BETA"};
    }
    void recordSupplier() {
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        TfrmRichiamo* w = m_window;
        pick(w, code);
        PageCatcher caught;
        QTest::mouseClick(w->btnStampa, Qt::LeftButton);
        const QStringList texts = caught.strings();
        for (const QString& e : expected)
            QVERIFY2(texts.contains(e), qPrintable(e));
    }

    // A long e-mail address is printed whole on its line, not broken.
    void recordLongEmail() {
        TfrmRichiamo* w = m_window;
        const QString email = QStringLiteral("ACQUISTI.FRESCHI@SUPERTOSCANI.IT");
        m_session->exec(QStringLiteral("UPDATE CLIENTI SET EMAIL = '%1' WHERE C_AZIENDA = 1 AND "
                                       "CODICE = 902")
                            .arg(email));
        pick(w, 70);
        PageCatcher caught;
        QTest::mouseClick(w->btnStampa, Qt::LeftButton);
        m_session->exec("UPDATE CLIENTI SET EMAIL = NULL WHERE C_AZIENDA = 1 AND CODICE = 902");
        QVERIFY(caught.strings().contains(email));
    }

    void nothingDownstream() {
        TfrmRichiamo* w = m_window;
        pick(w, 12);
        QCOMPARE(treeRows(w->tvValle, {vQuantita, vQuota}), QStringList{"OL-12 5,00 5,00"});
        QCOMPARE(w->lvClienti->topLevelItemCount(), 0);
        QCOMPARE(listRows(w->lvGiacenze, kStockColumns),
                 localDates({"OL-12|PARTITA OL-12|5,00|KG|CELLA 12|31/03/2025|No|5,00"}));
        QCOMPARE(balance(w), QStringLiteral("5,00 = 0,00 + 0,00 + 0,00 + 5,00, 0,00"));
        QCOMPARE(w->tabElenchi->tabText(0), QStringLiteral("Clienti da contattare (0)"));
        // Nobody to contact: no file to export; the record still prints.
        QVERIFY(!w->btnEsporta->isEnabled());
        QVERIFY(w->btnStampa->isEnabled());
    }

    // A sale written past the triggers (an archive repaired by hand) leaves
    // the stored figures short: the difference shows, in red.
    void differenceInRed() {
        TfrmRichiamo* w = m_window;
        m_session->exec("ALTER TRIGGER PARTITE_AIUD INACTIVE");
        m_session->exec(lot(60, "04", "1.5", "V-60", "12", 903));
        m_session->exec("ALTER TRIGGER PARTITE_AIUD ACTIVE");
        pick(w, 12);
        m_session->exec("ALTER TRIGGER PARTITE_AIUD INACTIVE");
        m_session->exec("DELETE FROM PARTITE WHERE ANNO = 2024 AND CODICE = 60");
        m_session->exec("ALTER TRIGGER PARTITE_AIUD ACTIVE");
        QCOMPARE(balance(w), QStringLiteral("5,00 = 0,00 + 1,50 + 0,00 + 5,00, -1,50"));
        QVERIFY(w->lblDifferenza->isVisible());
        QVERIFY(w->lblDifferenza->styleSheet().contains(QStringLiteral("color")));
    }

    // Blocking from the window marks the lot and the stock made from it, and
    // says how many; unblocking takes every one of those marks off again, in
    // one confirmed step. Answering no changes nothing.
    void blockAndUnblock_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirmed") << true;
        QTest::newRow("refused") << false;
    }
    void blockAndUnblock() {
        QFETCH(bool, yes);
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        QVERIFY(!w->btnSblocca->isEnabled());
        const auto answer = yes ? controls::MessageResult::Yes : controls::MessageResult::No;
        m_session->spy().queueAnswer(answer);
        QTest::mouseClick(w->btnBlocca, Qt::LeftButton);
        const QStringList stock = {"10", "20", "21", "30"};
        const QString mark = yes ? "S" : "N";
        for (int code : {10, 20, 21, 30})
            QCOMPARE(blocked(code), mark);
        for (int code : {11, 12, 41, 50})
            QCOMPARE(blocked(code), QStringLiteral("N"));
        QStringList texts = m_session->spy().texts();
        QVERIFY(texts.value(0).startsWith(QStringLiteral("Bloccare la partita OL-10")));
        if (!yes) {
            QCOMPARE(texts.size(), 1);
            return;
        }
        QCOMPARE(texts.value(1), QStringLiteral("Sono state bloccate 4 partite"));
        // The window reads again: the stock shows the marks.
        for (int i = 0; i < w->lvGiacenze->topLevelItemCount(); ++i)
            QCOMPARE(w->lvGiacenze->topLevelItem(i)->text(gBloccata), QStringLiteral("Sì"));
        QCOMPARE(w->lblStato->text(), QStringLiteral("BLOCCATA"));
        QVERIFY(w->btnSblocca->isEnabled());

        m_session->spy().clear();
        QTest::mouseClick(w->btnBlocca, Qt::LeftButton);
        QCOMPARE(m_session->spy().texts().value(1),
                 QStringLiteral("Nessuna partita da bloccare: erano già tutte bloccate"));

        m_session->spy().clear();
        m_session->spy().queueAnswer(controls::MessageResult::Yes);
        QTest::mouseClick(w->btnSblocca, Qt::LeftButton);
        texts = m_session->spy().texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(QStringLiteral("Sbloccare la partita OL-10 e le 3 partite "
                                                    "ottenute da essa che lo stesso blocco aveva "
                                                    "raggiunto (")),
                 qPrintable(texts[0]));
        for (const char* lot : {"PA-20", "OI-21", "CO-30"})
            QVERIFY2(texts[0].contains(QLatin1String(lot)), lot);
        QVERIFY(!texts[0].contains(QStringLiteral("Resta")));
        QCOMPARE(texts[1], QStringLiteral("Sono state sbloccate 4 partite"));
        for (int code : {10, 20, 21, 30})
            QCOMPARE(blocked(code), QStringLiteral("N"));
        QVERIFY(!w->btnSblocca->isEnabled());
        QCOMPARE(w->lblStato->text(), QStringLiteral("non bloccata"));
        for (int i = 0; i < w->lvGiacenze->topLevelItemCount(); ++i)
            QCOMPARE(w->lvGiacenze->topLevelItem(i)->text(gBloccata), QStringLiteral("No"));
    }

    // A lot made from two blocked lots stays blocked while either recall
    // holds it: unblocking the olives frees the oil made from them alone,
    // the paste and the dressing hold the salt, blocked as well. A lot whose
    // own mark went before (taken off alone) still offers to free what the
    // block reached below it.
    void unblockKeepsWhatAnotherBlockHolds() {
        TfrmRichiamo* w = m_window;
        QCOMPARE(recall::bloccaPartite(m_session->master().Conn, 1, 2024, 10), 4);
        QCOMPARE(recall::bloccaPartite(m_session->master().Conn, 1, 2024, 11), 1);
        pick(w, 10);
        m_session->spy().clear();
        m_session->spy().queueAnswer(controls::MessageResult::Yes);
        QTest::mouseClick(w->btnSblocca, Qt::LeftButton);
        QStringList texts = m_session->spy().texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(QStringLiteral("Sbloccare la partita OL-10 e la partita "
                                                    "ottenuta da essa che lo stesso blocco aveva "
                                                    "raggiunto (OI-21)?")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("Restano bloccate PA-20 e CO-30: ottenute "
                                                  "anche da SA-11, ancora bloccata per un altro "
                                                  "richiamo.")),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("Sono state sbloccate 2 partite"));
        for (int code : {10, 21})
            QCOMPARE(blocked(code), QStringLiteral("N"));
        for (int code : {11, 20, 30})
            QCOMPARE(blocked(code), QStringLiteral("S"));
        // What the salt's block reached is still there to free.
        QVERIFY(w->btnSblocca->isEnabled());

        m_session->exec("UPDATE PARTITE SET BLOCCATA = 'N' WHERE ANNO = 2024 AND CODICE IN "
                        "(11, 20)");
        pick(w, 20);
        QCOMPARE(w->lblStato->text(), QStringLiteral("non bloccata"));
        QVERIFY(w->btnSblocca->isEnabled());
        m_session->spy().clear();
        m_session->spy().queueAnswer(controls::MessageResult::Yes);
        QTest::mouseClick(w->btnSblocca, Qt::LeftButton);
        texts = m_session->spy().texts();
        QVERIFY2(texts.value(0).startsWith(QStringLiteral("Sbloccare la partita PA-20 e la "
                                                          "partita ottenuta da essa che lo stesso "
                                                          "blocco aveva raggiunto (CO-30)?")),
                 qPrintable(texts.value(0)));
        QCOMPARE(texts.value(1), QStringLiteral("È stata sbloccata 1 partita"));
        QCOMPARE(blocked(30), QStringLiteral("N"));
        QVERIFY(!w->btnSblocca->isEnabled());
    }

    // A blocked lot with a long description, in the narrowest window: the
    // state and the description are read whole.
    void stateNeverCut() {
        TfrmRichiamo* w = m_window;
        m_session->exec("UPDATE PARTITE SET BLOCCATA = 'S', DESCRIZIONE = 'OLIO EXTRAVERGINE DI "
                        "OLIVA BIOLOGICO IN BOTTIGLIA DA 0,75 L - CONFEZIONE DA SEI BOTTIGLIE' "
                        "WHERE ANNO = 2024 AND CODICE = 72");
        pick(w, 72);
        narrowest(w);
        QCOMPARE(w->lblStato->text(), QStringLiteral("BLOCCATA"));
        for (QLabel* label : {w->lblStato, w->lblPartita}) {
            QVERIFY(label->isVisible());
            const QRect shown(label->mapTo(w, QPoint(0, 0)), label->size());
            QVERIFY2(w->rect().contains(shown), qPrintable(label->objectName()));
        }
        QVERIFY(w->lblStato->width() >= w->lblStato->sizeHint().width());
        QVERIFY(w->lblPartita->height() >= w->lblPartita->heightForWidth(w->lblPartita->width()));
        QVERIFY(w->lblPartita->text().contains(QStringLiteral("CONFEZIONE DA SEI BOTTIGLIE")));
        m_session->exec("UPDATE PARTITE SET DESCRIZIONE = 'PARTITA BO-72' WHERE ANNO = 2024 AND "
                        "CODICE = 72");
    }

    // Each recall is read from its first column, however far the last one
    // was scrolled sideways.
    void scrollResetForEachRecall() {
        TfrmRichiamo* w = m_window;
        narrowest(w);
        pick(w, 10);
        QApplication::processEvents();
        QList<QScrollBar*> bars;
        for (QTreeWidget* t : {w->tvValle, w->lvClienti}) {
            QScrollBar* bar = t->horizontalScrollBar();
            QVERIFY2(bar->maximum() > 0, qPrintable(t->objectName()));
            bar->setValue(bar->maximum());
            bars << bar;
        }
        pick(w, 30);
        QApplication::processEvents();
        for (QScrollBar* bar : bars)
            QCOMPARE(bar->value(), 0);
    }

    // A lot held by another user: blocking fails whole, and says why in
    // Italian.
    void blockingWhileAnotherUserHoldsALot() {
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        db::Connection other;
        other.open(m_session->archiveParams());
        db::Transaction held(other);
        db::exec(held, "UPDATE PARTITE SET NOTEBREVI = 'IN USO' WHERE ANNO = 2024 AND CODICE = 30");
        QTest::mouseClick(w->btnBlocca, Qt::LeftButton);
        held.rollback();
        const QStringList texts = m_session->spy().texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.value(1),
                 QStringLiteral("Blocco non riuscito, nessuna partita è stata bloccata:\n"
                                "Un'altra postazione sta modificando una delle partite: "
                                "riprovare tra qualche istante."));
        for (int code : {10, 20, 21, 30})
            QCOMPARE(blocked(code), QStringLiteral("N"));
    }

    // The exact text for the authority: one header, the decimal comma,
    // fields with ";" or quotes quoted with their quotes doubled.
    void csvText() {
        recall::RecallResult r;
        r.found = true;
        recall::RecallNode root;
        root.lot = QStringLiteral("OL-10");
        root.unit = QStringLiteral("KG");
        r.downstream.push_back(root);
        recall::Delivery sale;
        sale.customer = QStringLiteral("OSTERIA \"DA MARIO\"; S.N.C.");
        sale.phone1 = QStringLiteral("010 111");
        sale.phone3 = QStringLiteral("333 1111");
        sale.email = QStringLiteral("mario@example.it");
        sale.documentNumber = QStringLiteral("F-40");
        sale.documentDate = QDate(2024, 11, 5);
        sale.lot = QStringLiteral("V-40");
        sale.description = QStringLiteral("OLIO 0,75 L");
        sale.date = QDate(2024, 11, 4);
        sale.quantity = db::Decimal(12345, 2);
        sale.unit = QStringLiteral("PZ");
        sale.carried = recall::Quota::fromDecimal(db::Decimal(1, 0))
                           .scaled(db::Decimal(20, 0), db::Decimal(3, 0));
        recall::Delivery scrap;
        scrap.scrap = true;
        scrap.lot = QStringLiteral("S-50");
        scrap.quantity = db::Decimal(5, 0);
        recall::Delivery plain;
        plain.customer = QStringLiteral("VERDI ANNA");
        plain.lot = QStringLiteral("V-44");
        plain.quantity = db::Decimal(7, 0);
        plain.carried = recall::Quota::fromDecimal(db::Decimal(7, 0));
        r.deliveries = {sale, scrap, plain};
        QCOMPARE(recall::testoCsvClienti(r),
                 QStringLiteral(
                     "Partita richiamata;Cliente;Telefono 1;Telefono 2;Telefono 3;E-mail;"
                     "Numero documento;Data documento;Lotto venduto;Descrizione;Data vendita;"
                     "Quantità venduta;Unità di misura;Quantità della partita richiamata (KG)\r\n"
                     "OL-10;\"OSTERIA \"\"DA MARIO\"\"; S.N.C.\";010 111;;333 1111;"
                     "mario@example.it;F-40;05/11/2024;V-40;OLIO 0,75 L;04/11/2024;123,45;PZ;"
                     "6,67\r\n"
                     "OL-10;VERDI ANNA;;;;;;;V-44;;;7,00;;7,00\r\n"));
        QCOMPARE(recall::nomeFileCsv(QStringLiteral("OL/10:A")),
                 QStringLiteral("Richiamo_OL_10_A.csv"));
    }

    // "Esporta CSV" suggests "Richiamo_<lotto>.csv" and writes the file in
    // UTF-8 with the text above.
    void csvFile() {
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("uscita.csv"));
        QString suggested;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(w->btnEsporta, Qt::LeftButton);
        QCOMPARE(suggested, QStringLiteral("Richiamo_OL-10.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QCOMPARE(text, recall::testoCsvClienti(w->risultato()));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 6); // the header and five sales
        QVERIFY(text.contains(
            QStringLiteral("OL-10;BIANCHI SRL;02 222;;02 223;;F-41;05/11/2024;V-41;PARTITA "
                           "V-41;20/10/2024;20,00;KG;6,33\r\n")));
    }

    // The record: the chosen lot, both trees indented, the balance, the
    // customers, the stock and the response time.
    void record() {
        TfrmRichiamo* w = m_window;
        pick(w, 10);
        PageCatcher caught;
        QTest::mouseClick(w->btnStampa, Qt::LeftButton);
        QCOMPARE(caught.previews, 1);
        const QStringList texts = caught.strings();
        for (const QString& expected : {QStringLiteral("Richiamo partita"),
                                        QStringLiteral("OL-10"),
                                        QStringLiteral("Bilancio di massa"),
                                        QStringLiteral("100,00"),
                                        QStringLiteral("80,00"),
                                        QStringLiteral("Il bilancio torna"),
                                        QStringLiteral("Dove è andata (a valle)"),
                                        QStringLiteral("    CO-30"),
                                        QStringLiteral("      V-41"),
                                        QStringLiteral("Clienti da contattare"),
                                        QStringLiteral("BIANCHI SRL"),
                                        QStringLiteral("TRATTORIA ROSSI"),
                                        QStringLiteral("anna@example.it"),
                                        QStringLiteral("16,67"),
                                        QStringLiteral("Giacenze"),
                                        QStringLiteral("CELLA 30"),
                                        QStringLiteral("12,67"),
                                        kOlivesShares,
                                        QStringLiteral("Da che cosa è fatta (a monte)"),
                                        QStringLiteral("Nessuna")})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return QRegularExpression("^Risposta in \\d+,\\d\\d s$").match(t).hasMatch();
        }));
    }
};

QTEST_MAIN(TestRecallWindow)
#include "tst_recall_window.moc"

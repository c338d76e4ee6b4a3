// The Zoom picker driven as a caller and a user drive it, on the demo archive
// with a working year of the test's own (2024 of the first company): what
// each kind lists and hands back, closing without a choice, choosing on an
// empty list, Esc, the "TRASFORM" line, the search box.

#include "Session.h"
#include "db/Conversion.h"

#include "controls/DbGrid.h"
#include "controls/IncSearch.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "lookups/Zoom.h"
#include "report/Barcode.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <functional>

using lookups::kEmptyMarker;
using lookups::TfrmZoom;
using regtest::Session;

namespace {

const QString M = kEmptyMarker;

// The working year 2024: lots 101..108. 105 is a transformation of 101, 106
// is made from 105 and 107 from 106. 102 is dated tomorrow, 103 has nothing
// left.
const QStringList kYear = {
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)",
    "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2023)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA, AUTOPRODOTTO, POSIZIONE, UNITAMISURA, NOTEBREVI, SCADENZA) VALUES "
    "(1, 2024, 101, '01', '2024-01-10', 'L-A', 'ALFA', 10, 'N', 'SILOS INOX 1', 'KG', "
    "'PRIMA SCELTA', NULL)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA) VALUES (1, 2024, 102, '01', CURRENT_DATE + 1, 'L-DOMANI', 'DOMANI', 5)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA) VALUES (1, 2024, 103, '01', '2024-01-05', 'L-FINITA', 'FINITA', 0)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA) VALUES (1, 2024, 105, '03', '2024-02-01', 'L-T', 'TRASFORMATA', 8)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA) VALUES (1, 2024, 106, '03', '2024-03-01', 'L-T2', 'DA TRASFORMATA', 3)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA) VALUES (1, 2024, 107, '03', '2024-04-01', 'L-T3', 'NIPOTE', 3)",
    "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, LOTTO, DESCRIZIONE, "
    "QUANTITA, AUTOPRODOTTO, UNITAMISURA, SCADENZA) VALUES "
    "(1, 2024, 108, '02', '2024-01-20', 'L-B', 'BETA', 12.5, 'S', 'LT', '2025-06-30')",
    "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
    "VALUES (1, 2024, 101, 101, 105, 2)",
    "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
    "VALUES (1, 2024, 105, 102, 106, 1)",
    "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
    "VALUES (1, 2024, 106, 103, 107, 1)",
};
const QByteArray kIni = "[GENERALI]\nAZIENDA=1\nANNO=2024\n";

const QStringList kLotLines = {
    "AUTOPRODOTTO=AUTOPRODOTTO", "DATA=DATA",           "LOTTO=LOTTO",
    "DESCRIZIONE=DESCRIZIONE",   "POSIZIONE=POSIZIONE", "QUANTITA=QUANTITARIMASTA",
    "SCADENZA=SCADENZA"};

QString date(int y, int m, int d) {
    return data::formatDate(QDate(y, m, d));
}

// The values of a column over every row of the picker's list, in order.
QStringList listed(TfrmZoom* w, const QString& column) {
    data::Dataset* ds = w->Ds->dataset();
    ds->fetchAll();
    QStringList out;
    for (int r = 0; r < ds->fetchedCount(); ++r)
        out << data::formatValue(ds->value(r, ds->columnIndex(column)));
    return out;
}

void pressEnterInGrid(TfrmZoom* w) {
    w->Griglia->setFocus();
    QTest::keyClick(w->Griglia, Qt::Key_Return);
}

} // namespace

class TestZoom : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> m_session;

    // Runs one lookup: `act` plays the user while the picker is shown;
    // whatever it leaves open is closed by its title-bar button, so that a
    // failing check never hangs the test.
    void zoom(const QString& kind, QStringList& mapping, const std::function<void(TfrmZoom*)>& act,
              bool* shown = nullptr) {
        if (shown)
            *shown = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TfrmZoom*>(QApplication::activeModalWidget());
            if (!w)
                return;
            if (shown)
                *shown = true;
            act(w);
            if (w->isVisible())
                w->close();
        });
        auto* picker = new TfrmZoom(*m_session->master().Work);
        QCOMPARE(lookups::frmZoom.data(), picker);
        try {
            picker->Seleziona(kind, mapping);
        } catch (...) {
            delete picker;
            throw;
        }
        delete picker;
        QVERIFY(!lookups::frmZoom);
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        m_session = std::make_unique<Session>(kYear, kIni);
        QCOMPARE(m_session->master().Anni->value("ANNO").toInt(), 2024);
    }
    void cleanupTestCase() { m_session.reset(); }

    void kinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("mapping");
        QTest::addColumn<QString>("column");   // a column that tells the rows apart
        QTest::addColumn<QStringList>("rows"); // its values over the list, in order
        QTest::addColumn<int>("choose");       // the row chosen
        QTest::addColumn<QStringList>("back");

        // Suppliers and customers: active ones only, never row 0, by name.
        QTest::newRow("F") << "F"
                           << QStringList{"C_FORNITORE=CODICE", "DES_FORNITORE=RAGIONESOCIALE"}
                           << "CODICE" << QStringList{"5", "1", "3", "2"} << 3
                           << QStringList{"C_FORNITORE=2", "DES_FORNITORE=VETRERIA SENESE S.R.L."};
        QTest::newRow("C") << "C" << QStringList{"C_CLIENTE=CODICE", "DES_CLIENTE=NOMINATIVO"}
                           << "CODICE" << QStringList{"4", "5", "8", "2", "7", "1", "3"} << 1
                           << QStringList{"C_CLIENTE=5", "DES_CLIENTE=BIANCHI MARIO"};
        QTest::newRow("DESCR") << "DESCR" << QStringList{"DESCRIZIONE=DESCRIZIONE"} << "CODICE"
                               << QStringList{"6", "4", "5", "2", "1", "3", "7"} << 6
                               << QStringList{"DESCRIZIONE=TAPPI ANTIRABBOCCO"};
        QTest::newRow("POS") << "POS" << QStringList{"POSIZIONE=DESCRIZIONE"} << "CODICE"
                             << QStringList{"6", "5", "1", "4", "2", "3"} << 2
                             << QStringList{"POSIZIONE=MAGAZZINO OLIVE"};

        // Lots: dated tomorrow (102) or used up (103) only in "PT".
        QTest::newRow("P, no expiry")
            << "P" << kLotLines + QStringList{"C_PADRE=CODICE", "UNITAMISURA=UNITAMISURA"}
            << "CODICE" << QStringList{"101", "108", "105", "106", "107"} << 0
            << QStringList{"AUTOPRODOTTO=N",
                           "DATA=" + date(2024, 1, 10),
                           "LOTTO=L-A",
                           "DESCRIZIONE=ALFA",
                           "POSIZIONE=SILOS INOX 1",
                           "QUANTITA=8,00",
                           "SCADENZA=" + M,
                           "C_PADRE=101",
                           "UNITAMISURA=KG"};
        QTest::newRow("P, with expiry")
            << "P" << kLotLines + QStringList{"C_PADRE=CODICE", "UNITAMISURA=UNITAMISURA"}
            << "CODICE" << QStringList{"101", "108", "105", "106", "107"} << 1
            << QStringList{"AUTOPRODOTTO=S",
                           "DATA=" + date(2024, 1, 20),
                           "LOTTO=L-B",
                           "DESCRIZIONE=BETA",
                           "POSIZIONE=" + M,
                           "QUANTITA=12,50",
                           "SCADENZA=" + date(2025, 6, 30),
                           "C_PADRE=108",
                           "UNITAMISURA=LT"};
        QTest::newRow("PT") << "PT"
                            << QStringList{"C_AZIENDA=C_AZIENDA",
                                           "ANNO=ANNO",
                                           "CODICE=CODICE",
                                           "DATA=DATA",
                                           "LOTTO=LOTTO",
                                           "DESCRIZIONE=DESCRIZIONE",
                                           "QUANTITA=QUANTITARIMASTA",
                                           "AUTOPRODOTTO=AUTOPRODOTTO",
                                           "C_PADRE=CODICE"}
                            << "CODICE"
                            << QStringList{"103", "101", "108", "105", "106", "107", "102"} << 0
                            << QStringList{"C_AZIENDA=1",    "ANNO=2024",
                                           "CODICE=103",     "DATA=" + date(2024, 1, 5),
                                           "LOTTO=L-FINITA", "DESCRIZIONE=FINITA",
                                           "QUANTITA=0,00",  "AUTOPRODOTTO=S",
                                           "C_PADRE=103"};
        // Neither the transformation nor what is made from it, at any depth;
        // its ingredients and the lots it was not made from are offered.
        QTest::newRow("PC, start of a chain")
            << "PC" << QStringList{"LOTTO=LOTTO", "TRASFORM=105", "C_PARTITA=CODICE"} << "CODICE"
            << QStringList{"101", "108"} << 1 << QStringList{"LOTTO=L-B", "C_PARTITA=108"};
        QTest::newRow("PC, middle of a chain")
            << "PC" << QStringList{"C_PARTITA=CODICE", "TRASFORM=106"} << "CODICE"
            << QStringList{"101", "108", "105"} << 2 << QStringList{"C_PARTITA=105"};
        QTest::newRow("PC, end of a chain")
            << "PC" << QStringList{"TRASFORM=107", "C_PARTITA=CODICE"} << "CODICE"
            << QStringList{"101", "108", "105", "106"} << 3 << QStringList{"C_PARTITA=106"};

        // Any other kind, case included, lists nothing.
        QTest::newRow("unknown") << "X" << QStringList{"A=CODICE", "B=LOTTO"} << "CODICE"
                                 << QStringList{} << -1 << QStringList{"A=" + M, "B=" + M};
        QTest::newRow("lower case") << "pt" << QStringList{"A=CODICE"} << "CODICE" << QStringList{}
                                    << -1 << QStringList{"A=" + M};
    }

    void kinds() {
        QFETCH(QString, kind);
        QFETCH(QStringList, mapping);
        QFETCH(QString, column);
        QFETCH(QStringList, rows);
        QFETCH(int, choose);
        QFETCH(QStringList, back);

        bool shown = false;
        zoom(
            kind, mapping,
            [&](TfrmZoom* w) {
                QCOMPARE(listed(w, column), rows);
                if (choose >= 0)
                    w->Griglia->setCurrentIndex(w->Griglia->model()->index(choose, 0));
                pressEnterInGrid(w);
                QVERIFY(!w->isVisible());
            },
            &shown);
        QVERIFY(shown);
        QCOMPARE(mapping, back);
    }

    void layout_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("C") << "C" << QStringList{"Sigla",     "Nominativo", "Tel.1",
                                                 "INDIRIZZO", "Comune",     "Note"};
        QTest::newRow("F") << "F"
                           << QStringList{"Sigla", "Ragione Sociale", "Comune", "Tel.1", "Note"};
        QTest::newRow("P") << "P"
                           << QStringList{
                                  "Data",        "Lotto",       "Operazione", "Cliente/Fornitore",
                                  "Descrizione", "Qtà Rimasta", "Auto?",      "Note",
                                  "Posizione",   "Scadenza",    "Un.Mis."};
        QTest::newRow("PT") << "PT"
                            << QStringList{
                                   "Data",        "Lotto",     "Operazione",  "Cliente/Fornitore",
                                   "Descrizione", "Quantità",  "Qtà Rimasta", "Auto?",
                                   "Note",        "Posizione", "Scadenza",    "Un.Mis."};
        QTest::newRow("DESCR") << "DESCR" << QStringList{"Descrizione Partita"};
        QTest::newRow("POS") << "POS" << QStringList{"Posizione Partita"};
    }

    void layout() {
        QFETCH(QString, kind);
        QFETCH(QStringList, headings);
        QStringList mapping{"X=CODICE"};
        zoom(kind, mapping, [&](TfrmZoom* w) {
            QCOMPARE(w->objectName(), QStringLiteral("frmZoom"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Selezione..."));
            QCOMPARE(w->size(), QSize(508, 400));
            QCOMPARE(w->font().family(), QStringLiteral("Arial"));
            QCOMPARE(w->font().pixelSize(), 13);
            QCOMPARE(w->pnlTop->height(), 33);
            QCOMPARE(w->lblRicerca->text(), QStringLiteral("&Ricerca"));
            QCOMPARE(w->lblRicerca->buddy(), w->IncSearch);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(QApplication::focusWidget(), w->IncSearch);
            QCOMPARE(w->IncSearch->nextInFocusChain(), w->Griglia);
            QCOMPARE(w->Griglia->verticalHeader()->defaultSectionSize(), 17);
            QStringList seen;
            for (int c = 0; c < w->Griglia->model()->columnCount(); ++c)
                seen << w->Griglia->model()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(seen, headings);
            // Whole dates and lot codes; a list of one text fills the grid.
            const QFontMetrics fm(w->Griglia->font());
            const auto fits = [&](const QString& column, const QString& text) {
                const int section = w->Griglia->sectionOf(column);
                return section >= 0 &&
                       w->Griglia->columnWidth(section) > fm.horizontalAdvance(text);
            };
            if (kind == "DESCR" || kind == "POS")
                QCOMPARE(w->Griglia->columnWidth(0), w->Griglia->viewport()->width());
            if (kind == "P" || kind == "PT") {
                QVERIFY(fits("DATA", date(2025, 12, 28)));
                QVERIFY(fits("LOTTO", "8051234000016"));

                // The flag as a check box, not as its letter.
                const int auto_ = int(seen.indexOf("Auto?"));
                const QModelIndex first = w->Griglia->model()->index(0, auto_);
                QVERIFY(w->Griglia->model()->data(first, Qt::CheckStateRole).isValid());
                QVERIFY(w->Griglia->model()->data(first, Qt::DisplayRole).toString().isEmpty());
            }
        });
    }

    void closingChoosesNothing() {
        QStringList mapping{"C_FORNITORE=CODICE", "DES_FORNITORE=RAGIONESOCIALE"};
        zoom("F", mapping, [](TfrmZoom* w) {
            w->Griglia->setCurrentIndex(w->Griglia->model()->index(1, 0));
            QVERIFY(w->Ds->dataset()->hasCurrentRow());
            w->close();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(mapping, (QStringList{"C_FORNITORE=" + M, "DES_FORNITORE=" + M}));
        QCOMPARE(M.size(), 1);
        QCOMPARE(M.at(0).unicode(), ushort(0));
    }

    void escapeDoesNotClose() {
        QStringList mapping{"C_FORNITORE=CODICE"};
        bool stayed = false;
        zoom("F", mapping, [&](TfrmZoom* w) {
            QTest::keyClick(w->IncSearch, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            w->Griglia->setFocus();
            QTest::keyClick(w->Griglia, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            stayed = true;
            pressEnterInGrid(w);
        });
        QVERIFY(stayed);
        QCOMPARE(mapping, QStringList{"C_FORNITORE=5"});
    }

    void choosingOnEmptyList_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double click") << true;
    }

    void choosingOnEmptyList() {
        QFETCH(bool, doubleClick);
        data::Dataset* years = m_session->master().Anni;
        QVERIFY(years->locate("C_AZIENDA;ANNO", {1, 2023}));
        QStringList mapping{"C_PADRE=CODICE", "LOTTO=LOTTO"};
        bool closed = false;
        zoom("P", mapping, [&](TfrmZoom* w) {
            QVERIFY(w->Ds->dataset()->isOpen());
            QVERIFY(w->Ds->dataset()->isEmpty());
            if (doubleClick)
                QTest::mouseDClick(w->Griglia->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
            else
                pressEnterInGrid(w);
            closed = !w->isVisible();
        });
        QVERIFY(years->locate("C_AZIENDA;ANNO", {1, 2024}));
        QVERIFY(closed);
        QCOMPARE(mapping, (QStringList{"C_PADRE=" + M, "LOTTO=" + M}));
    }

    // Typed into the search box and chosen with Enter there, as a clerk
    // does without the mouse.
    void searchBoxEnterChooses() {
        QStringList mapping{"POSIZIONE=DESCRIZIONE"};
        zoom("POS", mapping, [](TfrmZoom* w) {
            w->IncSearch->setFocus();
            // A text that finds nothing chooses nothing: the row the list was
            // left on is not the one sought.
            QTest::keyClicks(w->IncSearch, "nessuna posizione");
            QTest::keyClick(w->IncSearch, Qt::Key_Return);
            QVERIFY(w->isVisible());
            w->IncSearch->clear();
            QTest::keyClicks(w->IncSearch, "silos inox 1");
            QTest::keyClick(w->IncSearch, Qt::Key_Return);
        });
        QCOMPARE(mapping, QStringList{"POSIZIONE=SILOS INOX 1"});
    }

    void doubleClickOnRowChooses() {
        QStringList mapping{"POSIZIONE=DESCRIZIONE"};
        zoom("POS", mapping, [](TfrmZoom* w) {
            const QPoint at = w->Griglia->visualRect(w->Griglia->model()->index(4, 0)).center();
            QTest::mouseClick(w->Griglia->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w->Griglia->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(mapping, QStringList{"POSIZIONE=SILOS INOX 1"});
    }

    void trasformNotAnInteger_data() {
        QTest::addColumn<QStringList>("mapping");
        QTest::newRow("letters") << QStringList{"C_PARTITA=CODICE", "TRASFORM=abc"};
        QTest::newRow("empty") << QStringList{"TRASFORM=", "C_PARTITA=CODICE"};
        QTest::newRow("decimal") << QStringList{"C_PARTITA=CODICE", "TRASFORM=10,5"};
        QTest::newRow("missing") << QStringList{"C_PARTITA=CODICE", "LOTTO=LOTTO"};
    }

    void trasformNotAnInteger() {
        QFETCH(QStringList, mapping);
        const QStringList sent = mapping;
        bool shown = false;
        bool thrown = false;
        try {
            zoom(
                "PC", mapping, [](TfrmZoom*) {}, &shown);
        } catch (const db::ConversionError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!shown);
        QCOMPARE(mapping, sent);
        // The timer set for the picker found nothing to act on.
        QCoreApplication::processEvents();
        QVERIFY(!lookups::frmZoom);
    }

    // A lot's GS1 label scanned into the search box, as a scanner types it
    // (symbology identifier, Ctrl+] for GS), then Enter: the lot of its AI 10
    // is chosen, whatever column orders the list.
    void scannedLabelChooses_data() {
        QTest::addColumn<QStringList>("keys"); // "" between two parts: a GS
        QTest::addColumn<QString>("chosen");
        QTest::newRow("GS1-128, lot last")
            << QStringList{"]C101080512341000201525033110L-B"} << "CODICE=108";
        QTest::newRow("DataMatrix, GS after the lot")
            << QStringList{"]d2010805123410002010L-T2", "", "17250331"} << "CODICE=106";
        QTest::newRow("typed with parentheses")
            << QStringList{"(01)08051234100020(10)L-FINITA"} << "CODICE=103";
    }
    void scannedLabelChooses() {
        QFETCH(QStringList, keys);
        QFETCH(QString, chosen);
        QStringList mapping{"CODICE=CODICE"};
        zoom("PT", mapping, [&](TfrmZoom* w) {
            w->IncSearch->setFocus();
            for (const QString& part : keys) {
                if (part.isEmpty())
                    QTest::keyClick(w->IncSearch, Qt::Key_BracketRight, Qt::ControlModifier);
                QTest::keyClicks(w->IncSearch, part);
            }
            QCOMPARE(w->IncSearch->text().contains(QChar(0x241D)), keys.size() > 1);
            QVERIFY(w->Ds->dataset()->orderingColumn() != QStringLiteral("LOTTO"));
            QTest::keyClick(w->IncSearch, Qt::Key_Return);
        });
        QCOMPARE(mapping, QStringList{chosen});
    }

    // Two products' lots share a lot code: the label's GTIN picks its own,
    // though the other comes first in the list.
    void scannedLabelPicksItsProduct_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("gtinPart"); // what the scanner sends under AI 01
        QTest::addColumn<QString>("chosen");
        QTest::newRow("source lots, the oil") << "P"
                                              << "0108051234100020"
                                              << "C_PADRE=122";
        QTest::newRow("every lot, the oil") << "PT"
                                            << "0108051234100020"
                                            << "CODICE=122";
        QTest::newRow("source lots, no lot of that GTIN") << "P"
                                                          << "0108051234100013"
                                                          << "C_PADRE=121";
    }
    void scannedLabelPicksItsProduct() {
        QFETCH(QString, kind);
        QFETCH(QString, gtinPart);
        QFETCH(QString, chosen);
        Session& s = *m_session;
        const QString lot = "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, "
                            "LOTTO, DESCRIZIONE, QUANTITA) VALUES (1, 2024, %1, '01', '%2', "
                            "'L2025A', '%3', 600)";
        s.exec(lot.arg(121).arg("2024-01-02").arg("TAPPI ANTIRABBOCCO"));
        s.exec(lot.arg(122).arg("2024-01-03").arg("OLIO EXTRAVERGINE DI OLIVA"));
        struct Restore {
            Session& s;
            ~Restore() {
                s.exec("DELETE FROM PARTITE WHERE C_AZIENDA = 1 AND ANNO = 2024 AND CODICE IN "
                       "(121, 122)");
            }
        } restore{s};
        QStringList mapping{kind == "P" ? "C_PADRE=CODICE" : "CODICE=CODICE"};
        zoom(kind, mapping, [&](TfrmZoom* w) {
            w->IncSearch->setFocus();
            QTest::keyClicks(w->IncSearch, "]C1");
            QTest::keyClicks(w->IncSearch, gtinPart);
            QTest::keyClicks(w->IncSearch, "10L2025A");
            QTest::keyClick(w->IncSearch, Qt::Key_Return);
        });
        QCOMPARE(mapping, QStringList{chosen});
    }

    // The search box finds by the column that orders the list, the one the
    // user ordered it by included.
    void searchBox() {
        QStringList mapping{"C_FORNITORE=CODICE"};
        zoom("F", mapping, [](TfrmZoom* w) {
            QTest::keyClicks(w->IncSearch, "tap");
            QCOMPARE(w->Ds->dataset()->value("CODICE").toInt(), 3);
            const int sigla = w->Griglia->sectionOf("SIGLA");
            QTest::mouseClick(
                w->Griglia->horizontalHeader()->viewport(), Qt::LeftButton, {},
                QPoint(w->Griglia->horizontalHeader()->sectionViewportPosition(sigla) + 5, 5));
            QCOMPARE(w->Ds->dataset()->orderingColumn(), QStringLiteral("SIGLA"));
            w->IncSearch->clear();
            QTest::keyClicks(w->IncSearch, "ross");
            QCOMPARE(w->Ds->dataset()->value("CODICE").toInt(), 1);
            pressEnterInGrid(w);
        });
        QCOMPARE(mapping, QStringList{"C_FORNITORE=1"});
    }

    // A lot, its sales and its scrap share the lot code and the description:
    // each row of the lot lists shows its operation, and who the goods came
    // from or went to, in sight when the picker opens.
    void lotsToldApart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("mapping");
        // "Lotto | Operazione | Cliente/Fornitore" of the rows of L-A and L-B.
        QTest::addColumn<QStringList>("rows");
        const QStringList stock = {"L-A | Acquisto | FRANTOIO DEL COLLE", "L-B | Raccolta | "};
        QTest::newRow("P") << "P" << QStringList{"C_PADRE=CODICE"} << stock;
        QTest::newRow("PC") << "PC" << QStringList{"C_PARTITA=CODICE", "TRASFORM=107"} << stock;
        QTest::newRow("PT") << "PT" << QStringList{"CODICE=CODICE"}
                            << stock + QStringList{"L-B | Vendita | BIANCHI MARIO",
                                                   "L-B | Vendita | ENOTECA CENTRALE",
                                                   "L-B | Scarto | "};
    }

    void lotsToldApart() {
        QFETCH(QString, kind);
        QFETCH(QStringList, mapping);
        QFETCH(QStringList, rows);
        Session& s = *m_session;
        s.exec("UPDATE PARTITE SET C_FORNITORE = 1, DES_FORNITORE = 'FRANTOIO DEL COLLE' "
               "WHERE C_AZIENDA = 1 AND ANNO = 2024 AND CODICE = 101");
        const QString out = "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, DATA, "
                            "LOTTO, DESCRIZIONE, QUANTITA, C_PADRE, C_CLIENTE, DES_CLIENTE) "
                            "VALUES (1, 2024, %1, '%2', '2024-02-%1', 'L-B', 'BETA', 1, 108, %3, "
                            "'%4')";
        s.exec(out.arg(11).arg("04").arg(5).arg("BIANCHI MARIO"));
        s.exec(out.arg(12).arg("04").arg(1).arg("ENOTECA CENTRALE"));
        s.exec(out.arg(13).arg("05").arg(0).arg("NESSUNO"));
        // The year as the other tests know it, whatever happens here.
        struct Restore {
            Session& s;
            ~Restore() {
                s.exec("DELETE FROM PARTITE WHERE C_AZIENDA = 1 AND ANNO = 2024 AND CODICE IN "
                       "(11, 12, 13)");
                s.exec("UPDATE PARTITE SET C_FORNITORE = 0, DES_FORNITORE = 'NESSUNO' "
                       "WHERE C_AZIENDA = 1 AND ANNO = 2024 AND CODICE = 101");
            }
        } restore{s};

        QStringList seen;
        zoom(kind, mapping, [&](TfrmZoom* w) {
            QAbstractItemModel* model = w->Griglia->model();
            const auto section = [&](const QString& heading) {
                for (int c = 0; c < model->columnCount(); ++c)
                    if (model->headerData(c, Qt::Horizontal).toString() == heading)
                        return c;
                return -1;
            };
            const int lotto = section("Lotto");
            const int operation = section("Operazione");
            const int party = section("Cliente/Fornitore");
            QVERIFY(operation >= 0 && party >= 0);
            w->Ds->dataset()->fetchAll();
            for (int r = 0; r < model->rowCount(); ++r) {
                const auto cell = [&](int c) { return model->index(r, c).data().toString(); };
                if (cell(lotto) == "L-A" || cell(lotto) == "L-B")
                    seen << cell(lotto) + " | " + cell(operation) + " | " + cell(party);
            }
            // Both in sight without scrolling, beside the lot code.
            for (int c : {operation, party})
                QVERIFY(w->Griglia->columnViewportPosition(c) + w->Griglia->columnWidth(c) <=
                        w->Griglia->viewport()->width());
        });
        QCOMPARE(seen, rows);
    }
};

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"

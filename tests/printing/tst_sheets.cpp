// The lot sheet and the traceability sheet on a small archive made here: a
// harvest lot with a generated EAN-13 code, a bought lot, an oil made from
// the two and a sale of it; the preview replaced by a catcher of the pages.

#include "db/Conversion.h"
#include "PageCatcher.h"
#include "PageText.h"
#include "TestDatabase.h"
#include "report/Barcode.h"
#include "db/Database.h"
#include "printing/SchedaPartita.h"
#include "printing/SchedaTracciabilita.h"
#include "report/Cursor.h"
#include "report/Document.h"
#include "report/PageLayout.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace printing;

namespace {

// Picks which of the two printing entry points run() calls; the data columns carry it as int, and
// each test casts it back with Sheet(sheet).
enum Sheet { Partita, Tracciabilita };

// Lot 2's description: longDescriptionGrows expects it wrapped into more than two pieces in the
// component column, and the pieces, joined with single spaces, must give back the whole text.
const QString kLongDescription =
    QStringLiteral("OLIVE DELLA CULTIVAR FRANTOIO RACCOLTE A MANO NEL PODERE CASANUOVA");
// Lot 6's code. It has no spaces, so neither sheet can break it at a word. The lot sheet must cut
// it with an ellipsis, and the traceability sheet of lot 7 must split it over lines.
const QString kLongCode = QStringLiteral("LOTTOSENZASPAZI2025000123");
// The oil's (lot 3) code: thirteen digits, yet the texts rows for lot 3 expect no filled shapes,
// so no barcode is drawn for it.
const QString kBadCheck = QStringLiteral("8051234000017"); // the right check digit is 6

// The three key lines for company 1, year 2025 and the given lot; request(3) gives "C_AZIENDA=1",
// "ANNO=2025", "CODICE=3".
QStringList request(qint64 code) {
    return {QStringLiteral("C_AZIENDA=1"), QStringLiteral("ANNO=2025"),
            QStringLiteral("CODICE=%1").arg(code)};
}

// Dates print the Italian way whatever the machine's language.
QString date(int y, int m, int d) {
    // Day and month are zero-padded to two base-10 digits and the year is left as is, so
    // date(2025, 10, 20) gives "20/10/2025".
    return QStringLiteral("%1/%2/%3")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(y);
}

// Runs a command-line tool; its standard output, or its error text.
QString tool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // A process that never starts also makes waitForFinished return false. Either failure returns
    // "<program> failed: <stderr>", so a QCOMPARE against the expected output shows the tool's own
    // error.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Report units from the paper's left edge of a control at x in its band.
qreal paperX(int x) {
    // Adds the left edge of the A4 portrait frame built with 10 to x, so paperX(8) is frame.left +
    // 8. Every expected x in the placement tests goes through here.
    return report::PageFrame::a4(QPageLayout::Portrait, 10).left + x;
}

} // namespace

// Every test shares the archive that initTestCase fills and commits once. Most tests put a
// PageCatcher on the stack before run() so that the preview's pages land in it. barcodeScans and
// noTransactionDuringPreview swap the preview handler themselves and restore the previous one
// afterwards.
class TestSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    // The one connection opened in initTestCase and closed in cleanupTestCase; every sheet run and
    // every fixture insert goes through it.
    db::Connection m_conn;
    QString m_harvestCode; // made by the company's barcode procedure

    // A fresh sheet object on each call, so nothing carries over between runs. A malformed request
    // throws db::ConversionError out of here, which badRequest relies on.
    void run(Sheet sheet, const QStringList& req) {
        if (sheet == Partita)
            QRPartita().StampaSchedaPartita(m_conn, req);
        else
            QRTracciabilita().StampaSchedaTracciabilita(m_conn, req);
    }

private slots:
    // Company 1 gets every field, company 2 no province, company 3 no town and no year. Lots 1 and
    // 2 are components of the oil, lot 3. Lot 4 is its sale, lots 5 and 6 carry awkward codes, lot
    // 7 is made from lot 6, and company 2 has one lot.
    void initTestCase() {
        testdb::initEngine();
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn.open(m_db->params());
        // All fixture rows go through this one transaction and are committed together at the end.
        db::Transaction tr(m_conn);
        db::exec(tr, QStringLiteral(
                         "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE, INDIRIZZO, CAP, COMUNE, "
                         "SIGLAPROVINCIA, TELEFONO1, PREFISSOCODBARRE, GENERATORECODBARRE) VALUES "
                         "(1, 'OLEIFICIO PROVA S.R.L.', 'VIA DEI FRANTOI 3', '53100', 'SIENA', "
                         "'SI', '0577 123456', '805123', 1)"));
        // No SIGLAPROVINCIA: companyWithoutProvince expects the town line to print as "00100 ROMA
        // ()".
        db::exec(tr, QStringLiteral("INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE, INDIRIZZO, CAP, "
                                    "COMUNE) VALUES (2, 'SENZA PROVINCIA', 'VIA UNO', '00100', "
                                    "'ROMA')"));
        // No COMUNE, and no ANNI row or lot is added for company 3, so companyWithoutTown checks
        // its heading only.
        db::exec(tr, QStringLiteral("INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE, INDIRIZZO, CAP) "
                                    "VALUES (3, 'SENZA COMUNE', 'VIA DUE', '00100')"));
        db::exec(tr, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2025)"));
        db::exec(tr, QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2025)"));
        // Supplier 1 of company 1; lot 2 names it, and its name is expected on lot 2's and on the
        // oil's sheets.
        db::exec(tr, QStringLiteral("INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                                    "VALUES (1, 1, 'AZIENDA AGRICOLA VERDI')"));
        // The customer of the sale, lot 4; the oil's uses table must show this name.
        db::exec(tr, QStringLiteral("INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) "
                                    "VALUES (1, 1, 'RISTORANTE DA MARIO')"));
        // The first row of GENERA_CB_LOTTI for company 1 goes through report::CalcolaCheckDigit.
        // The result is lot 1's code, and barcodeScans expects zbar to read it back exactly.
        m_harvestCode = report::CalcolaCheckDigit(
            db::queryAll(tr, QStringLiteral("SELECT CODICEBARRE FROM GENERA_CB_LOTTI (1)"))
                .first()
                .value(0)
                .toString());
        // Year 2025 is fixed; every other column is a named parameter that addLot binds, and
        // DES_FORNITORE comes from FORNITORI for the given supplier.
        const QString lot = QStringLiteral(
            "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DATA, LOTTO, DESCRIZIONE, QUANTITA, "
            "AUTOPRODOTTO, C_FORNITORE, C_CLIENTE, OPERAZIONE, POSIZIONE, SCADENZA, UNITAMISURA, "
            "C_PADRE, DES_FORNITORE) SELECT :C_AZIENDA, 2025, :CODICE, :DATA, :LOTTO, "
            ":DESCRIZIONE, "
            ":QUANTITA, :AUTOPRODOTTO, :C_FORNITORE, :C_CLIENTE, :OPERAZIONE, :POSIZIONE, "
            ":SCADENZA, :UNITAMISURA, :C_PADRE, F.RAGIONESOCIALE FROM FORNITORI F "
            "WHERE F.C_AZIENDA = :C_AZIENDA AND F.CODICE = :C_FORNITORE");
        // The supplier's name is kept on the lot, as the lot window does.
        auto addLot = [&](int company, int code, QDate day, const QString& lotCode,
                          const QString& text, const QString& quantity, const QString& own,
                          int supplier, int customer, const QString& operation, const QString& unit,
                          const QVariant& parent = {}) {
            // POSIZIONE and SCADENZA are the same for every lot, "MAGAZZINO" and 30/04/2027, which
            // the texts rows expect. Quantities go in as strings such as "12.5" and must print as
            // "12,50". C_PADRE is an empty QVariant unless a parent is given.
            db::exec(tr, lot,
                     {{"C_AZIENDA", company},
                      {"CODICE", code},
                      {"DATA", day},
                      {"LOTTO", lotCode},
                      {"DESCRIZIONE", text},
                      {"QUANTITA", quantity},
                      {"AUTOPRODOTTO", own},
                      {"C_FORNITORE", supplier},
                      {"C_CLIENTE", customer},
                      {"OPERAZIONE", operation},
                      {"POSIZIONE", QStringLiteral("MAGAZZINO")},
                      {"SCADENZA", QDate(2027, 4, 30)},
                      {"UNITAMISURA", unit},
                      {"C_PADRE", parent}});
        };
        // The harvest lot: 1200 KG, own produce. 1000 of it goes into the oil, so its sheet must
        // show 1200,00 initial, 1000,00 used and 200,00 left.
        addLot(1, 1, {2025, 10, 20}, m_harvestCode, QStringLiteral("OLIVE LECCINO"), "1200", "S", 0,
               0, "02", QStringLiteral("KG"));
        // The bought lot: supplier 1, own flag "N" and unit "6". Of its 3, 2.5 goes into the oil,
        // leaving 0,50.
        addLot(1, 2, {2025, 10, 21}, QStringLiteral("ABCDEFGHIJKLM"), kLongDescription, "3", "N", 1,
               0, "01", QStringLiteral("6"));
        // The oil: 12.5 L under the code with the wrong check digit; its components are linked
        // just below.
        addLot(1, 3, {2025, 10, 26}, kBadCheck, QStringLiteral("OLIO EXTRAVERGINE"), "12.5", "S", 0,
               0, "03", QStringLiteral("L"));
        // Each link row makes lot 3 the child of parent P under row code C, with the quantity
        // taken from the parent.
        const QString link = QStringLiteral(
            "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
            "VALUES (1, 2025, :P, :C, 3, :Q)");
        db::exec(tr, link, {{"P", 1}, {"C", 1}, {"Q", QStringLiteral("1000")}});
        db::exec(tr, link, {{"P", 2}, {"C", 2}, {"Q", QStringLiteral("2.5")}});
        // The sale points to the oil through C_PADRE, not through PARTITE_FIGLI. The oil's sheet
        // must still show 4,00 used and 8,50 left (12,50 − 4,00), and the customer, date and code
        // of this lot.
        addLot(1, 4, {2025, 11, 10}, QStringLiteral("V-1"), QStringLiteral("OLIO IN BOTTIGLIA"),
               "4", "S", 0, 1, "04", QStringLiteral("L"), 3);
        // Twelve digits: zint would add a check digit the lot's code lacks.
        addLot(1, 5, {2025, 11, 12}, QStringLiteral("805123000001"), QStringLiteral("OLIVE"), "1",
               "S", 0, 0, "02", QStringLiteral("KG"));
        // Lot 6 with the spaceless long code; all 10 of it goes into lot 7.
        addLot(1, 6, {2025, 11, 13}, kLongCode, QStringLiteral("OLIVE"), "10", "S", 0, 0, "02",
               QStringLiteral("KG"));
        // Lot 7 exists so that the traceability sheet lists lot 6 as a component, in a list row
        // that can grow.
        addLot(1, 7, {2025, 11, 14}, QStringLiteral("P-7"), QStringLiteral("PATE"), "5", "S", 0, 0,
               "03", QStringLiteral("KG"));
        // Parent 6, row code 3, child 7, quantity 10.
        db::exec(tr, QStringLiteral("INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, "
                                    "CODICE, C_FIGLIO, QUANTITA) VALUES (1, 2025, 6, 3, 7, 10)"));
        // Company 2's only lot, printed by companyWithoutProvince.
        addLot(2, 1, {2025, 11, 12}, QStringLiteral("X"), QStringLiteral("ALTRO"), "1", "S", 0, 0,
               "02", QStringLiteral("KG"));
        tr.commit();
    }

    void cleanupTestCase() { m_conn.close(); }

    // What each sheet prints, the quantities with two decimals and the unit
    // as stored, and whether the lot's barcode is drawn.
    void texts_data() {
        // Columns: the sheet, the lot code, exact strings that must be printed, exact strings that
        // must not be, and whether bars are drawn.
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("barcode");
        // Heading and footer strings expected on every sheet; "53100 SIENA (SI)" combines CAP,
        // COMUNE and the province in brackets.
        const QStringList heading = {"OLEIFICIO PROVA S.R.L.", "VIA DEI FRANTOI 3",
                                     "53100 SIENA (SI)",       "0577 123456",
                                     "Quarzola 0.10",          "1"};
        const QStringList lotCaptions = {"Data",     "Lotto",    "Descrizione",       "Posizione",
                                         "Scadenza", "Un.Mis.",  "Quantità iniziale", "Usata",
                                         "Rimasta",  "Fornitore"};
        // "1200" and "KG,00" are absent: the quantity always carries two decimals and the unit is
        // never formatted as a number. The barcode is drawn for the procedure's valid code.
        QTest::newRow("partita: harvest, valid code, used in the oil")
            << int(Partita) << 1
            << heading + lotCaptions +
                   QStringList{"Scheda Informazioni Partita", m_harvestCode, "OLIVE LECCINO",
                               "MAGAZZINO", date(2025, 10, 20), date(2027, 4, 30), "KG", "1200,00",
                               "1000,00", "200,00", "NESSUNO", "Componenti", "Utilizzi", "Auto",
                               "prodotto", "Scarto", "Cliente",
                               // the use: the oil, not a scrap, no customer
                               kBadCheck, "OLIO EXTRAVERGINE", date(2025, 10, 26), "N"}
            << QStringList{"1200", "KG,00"} << true;
        // The unit "6" must appear as stored and never as "6,00". A code of letters gets no bars.
        QTest::newRow("partita: bought, letters, unit 6")
            << int(Partita) << 2
            << QStringList{"ABCDEFGHIJKLM", "6", "3,00", "2,50", "0,50", "AZIENDA AGRICOLA VERDI"}
            << QStringList{"6,00"} << false;
        // "12,5" must not appear, so two decimals are kept even when the stored value has one.
        QTest::newRow("partita: the oil, wrong check digit, two components and a sale")
            << int(Partita) << 3
            << QStringList{kBadCheck,
                           "L",
                           "12,50",
                           "4,00",
                           "8,50",
                           m_harvestCode,
                           "1000,00",
                           "2,50",
                           "S",
                           "NESSUNO",
                           "AZIENDA AGRICOLA VERDI",
                           "V-1",
                           "OLIO IN BOTTIGLIA",
                           "RISTORANTE DA MARIO",
                           date(2025, 11, 10)}
            << QStringList{"12,5"} << false;
        // The twelve-digit code prints as text with no bars.
        QTest::newRow("partita: twelve digits")
            << int(Partita) << 5 << QStringList{"805123000001", "1,00", "KG"} << QStringList{}
            << false;
        // The traceability sheet shows the components with their own flag and supplier. None of
        // the quantities, the uses or the caption "Quantità" appear.
        QTest::newRow("tracciabilita: the oil, wrong check digit")
            << int(Tracciabilita) << 3
            << heading + QStringList{"Scheda Tracciabilità Partita",
                                     "Data",
                                     "Lotto",
                                     "Descrizione",
                                     "Data Scadenza",
                                     "Componenti utilizzati",
                                     "Fornitore",
                                     "Auto",
                                     "prodotto",
                                     kBadCheck,
                                     "OLIO EXTRAVERGINE",
                                     date(2027, 4, 30),
                                     m_harvestCode,
                                     "OLIVE LECCINO",
                                     "S",
                                     "NESSUNO",
                                     "ABCDEFGHIJKLM",
                                     "N",
                                     "AZIENDA AGRICOLA VERDI"} // no quantity, no uses
            << QStringList{"12,50", "1000,00", "Utilizzi", "V-1", "Quantità"} << false;
        // A lot with no components keeps the caption but lists nothing, so "NESSUNO" from the
        // oil's list must not appear; its valid code gets bars.
        QTest::newRow("tracciabilita: harvest, valid code, no components")
            << int(Tracciabilita) << 1
            << QStringList{m_harvestCode, "OLIVE LECCINO", "Componenti utilizzati"}
            << QStringList{"ABCDEFGHIJKLM", "NESSUNO"} << true;
    }
    void texts() {
        QFETCH(int, sheet);
        QFETCH(int, code);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(bool, barcode);
        // Created before run() so that it exists while the sheet opens its preview.
        PageCatcher catcher;
        run(Sheet(sheet), request(code));
        // Exactly one preview with exactly one page, whatever the sheet.
        QCOMPARE(catcher.previews, 1);
        QCOMPARE(catcher.pages.size(), 1);
        const QStringList printed = catcher.strings();
        // QStringList::contains compares whole strings, so each expected text must be a drawn
        // string exactly, not just part of one.
        for (const QString& text : present)
            QVERIFY2(printed.contains(text),
                     qPrintable(text + " missing from: " + printed.join('|')));
        for (const QString& text : absent)
            QVERIFY2(!printed.contains(text), qPrintable(text + " printed"));
        // The barcode is the only filled shape on a sheet: its bars.
        QCOMPARE(catcher.pages.first().filledRects > 0, barcode);
        // The moment of printing, in the heading.
        QVERIFY2(
            !printed
                 .filter(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")))
                 .isEmpty(),
            qPrintable(printed.join('|')));
    }

    // Captions and values where the lot sheet places them.
    void lotSheetPlaces_data() {
        // x is the control's position in its band; the test converts it with paperX.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("x");
        QTest::newRow("date caption") << "Posizione" << 8;
        // The oil's code, where the lot's own value stands on the oil's sheet.
        QTest::newRow("lot value") << kBadCheck << 104;
        // Under the expiry, out of the barcode's way.
        QTest::newRow("supplier caption") << "Fornitore" << 8;
        QTest::newRow("unit caption") << "Un.Mis." << 208;
        QTest::newRow("used caption") << "Usata" << 440;
        QTest::newRow("components heading") << "Componenti" << 323;
        QTest::newRow("uses heading") << "Utilizzi" << 330;
        QTest::newRow("component lot") << "ABCDEFGHIJKLM" << 85;
        QTest::newRow("customer") << "RISTORANTE DA MARIO" << 477;
        QTest::newRow("footer note") << "Quarzola 0.10" << 4;
    }
    void lotSheetPlaces() {
        QFETCH(QString, text);
        QFETCH(int, x);
        PageCatcher catcher;
        run(Partita, request(3));
        // value(0) gives an empty page when none was caught, so a missing page fails on the
        // QVERIFY2 naming the text instead of crashing.
        const DrawnText* t = catcher.pages.value(0).find(text);
        QVERIFY2(t, qPrintable(text));
        // QCOMPARE on qreal compares fuzzily, so the x must match the control's left edge up to
        // rounding.
        QCOMPARE(t->at.x(), paperX(x));
    }

    // Quantities end at the right edge of their 57-wide boxes; the unit is
    // centred in its own.
    void lotSheetAlignment() {
        PageCatcher catcher;
        run(Partita, request(3));
        const PageText page = catcher.pages.value(0);
        const DrawnText* initial = page.find("12,50");
        const DrawnText* left = page.find("8,50");
        QVERIFY(initial && left);
        // The box for the initial quantity starts at band x 343 and is 57 wide; the text must
        // start inside it.
        QVERIFY(initial->at.x() > paperX(343) && initial->at.x() < paperX(343 + 57));
        // A left-aligned string would start at the box's left edge. Requiring more than 20 units
        // past it shows "8,50" was pushed towards paperX(570).
        QVERIFY(left->at.x() > paperX(513) + 20 && left->at.x() < paperX(513 + 57));
        const DrawnText* unit = page.find("L");
        // The same check for the unit: "L" must start more than 20 units into its box from 207 and
        // before its right edge at 237.
        QVERIFY(unit && unit->at.x() > paperX(207) + 20 && unit->at.x() < paperX(207 + 30));
    }

    // A component's description longer than its column wraps inside it, and
    // the row's band grows so the uses heading comes after the whole text.
    void longDescriptionGrows() {
        PageCatcher catcher;
        run(Partita, request(3));
        QStringList pieces;
        qreal lastY = 0;
        // Only strings at the component description column's x that are pieces of kLongDescription
        // count; lastY keeps the lowest of them.
        for (const DrawnText& t : catcher.pages.value(0).texts)
            if (qFuzzyCompare(t.at.x(), paperX(189)) && kLongDescription.contains(t.text)) {
                pieces << t.text;
                lastY = std::max(lastY, t.at.y());
            }
        QVERIFY2(pieces.size() > 2, qPrintable(pieces.join('|')));
        // Joining with single spaces must rebuild the text, so the wrap breaks only at spaces and
        // drops nothing else.
        QCOMPARE(pieces.join(' '), kLongDescription);
        const DrawnText* uses = catcher.pages.value(0).find("Utilizzi");
        // The uses heading must sit below the last line of the wrapped description, which shows
        // the band grew.
        QVERIFY(uses && uses->at.y() > lastY);
    }

    // A code too long for its place: cut with an ellipsis on the lot's own
    // line, where the unit follows; broken over lines in a list, where the
    // row can grow, and never run into the description.
    void longLotCode() {
        PageCatcher catcher;
        run(Partita, request(6));
        const PageText sheet = catcher.pages.value(0);
        // The whole code never appears as one string on the lot sheet.
        QVERIFY(!sheet.contains(kLongCode));
        bool cut = false;
        for (const DrawnText& t : sheet.texts)
            cut = cut || (t.text.endsWith(QStringLiteral("…")) &&
                          kLongCode.startsWith(t.text.chopped(1)) && t.text.size() > 5);
        QVERIFY2(cut, qPrintable(sheet.strings().join('|')));

        // The same catcher also takes the traceability sheet of lot 7. The pieces that column()
        // finds at the Lotto column's x must be more than one and must join, with nothing in
        // between, into the whole code.
        run(Tracciabilita, request(7));
        const QStringList pieces = catcher.column(paperX(85), QStringLiteral("Lotto"));
        QVERIFY2(pieces.size() > 1, qPrintable(pieces.join('|')));
        QCOMPARE(pieces.join(QString()), kLongCode);
    }

    // The lot's barcode read as a reader reads it: the sheet written to PDF,
    // the page rendered at 150 dpi, the image decoded by zbar.
    void barcodeScans_data() {
        QTest::addColumn<int>("sheet");
        QTest::newRow("partita") << int(Partita);
        QTest::newRow("tracciabilita") << int(Tracciabilita);
    }
    void barcodeScans() {
        QFETCH(int, sheet);
        // The directory and the PDF inside it are removed when the test returns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("scheda.pdf"));
        QString error;
        // The handler waits for the producer before writing, so the PDF holds the finished
        // document. Any write error lands in error. The previous handler is restored right after
        // run() for the tests that follow.
        const report::PreviewHandler previous =
            report::setPreviewHandler([&](report::PageProducer& producer) {
                producer.wait();
                report::writePdf(producer.document(), pdf, &error);
            });
        run(Sheet(sheet), request(1));
        report::setPreviewHandler(previous);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // pdftoppm renders at 150 dpi to PNG files named from the "pagina" prefix; it is expected
        // to print nothing.
        QCOMPARE(tool(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf,
                       dir.filePath(QStringLiteral("pagina"))}),
                 QString());
        // One image means the PDF had one page.
        const QStringList images = QDir(dir.path()).entryList({QStringLiteral("pagina*.png")});
        QCOMPARE(images.size(), 1);
        // zbarimg with --raw and -q prints only the decoded data. trimmed() drops the line end
        // before the comparison with the procedure's code.
        QCOMPARE(tool(QStringLiteral("zbarimg"),
                      {QStringLiteral("--raw"), QStringLiteral("-q"), dir.filePath(images.first())})
                     .trimmed(),
                 m_harvestCode);
    }

    // The bars at the symbology's nominal size: a module of 0.33 mm, 95
    // modules from the first bar to the last, guard bars 22.85 mm plus 5
    // modules high; the quiet zones inside the band.
    void barcodeAtNominalSize_data() { barcodeScans_data(); }
    void barcodeAtNominalSize() {
        QFETCH(int, sheet);
        PageCatcher catcher;
        run(Sheet(sheet), request(1));
        const QRectF bars = catcher.pages.value(0).filledBounds;
        // 96/25.4 report units to the millimetre. 95 modules of 0.33 mm make 31.35 mm, about 118.5
        // units wide; 22.85 + 1.65 mm make 24.5 mm, about 92.6 units high; each within 0.5.
        const double mm = 96 / 25.4; // report units
        QVERIFY2(qAbs(bars.width() - 95 * 0.33 * mm) < 0.5,
                 qPrintable(QString::number(bars.width())));
        QVERIFY2(qAbs(bars.height() - (22.85 + 5 * 0.33) * mm) < 0.5,
                 qPrintable(QString::number(bars.height())));
        const report::PageFrame frame = report::PageFrame::a4(QPageLayout::Portrait, 10);
        // The left quiet zone of 11 modules, about 13.7 units, must start no further left than
        // frame x 400. The right one of 7 modules must end within the body width.
        QVERIFY(bars.left() - 11 * 0.33 * mm >= frame.left + 400);
        QVERIFY(bars.right() + 7 * 0.33 * mm <= frame.left + frame.bodyWidth());
    }

    void companyWithoutProvince() {
        PageCatcher catcher;
        run(Partita, {QStringLiteral("C_AZIENDA=2"), QStringLiteral("ANNO=2025"),
                      QStringLiteral("CODICE=1")});
        // Bracket and town still print when the province is empty.
        QVERIFY(catcher.strings().contains("00100 ROMA ()"));
    }

    // No town: no brackets with nothing in them.
    void companyWithoutTown() {
        PageCatcher catcher;
        run(Partita, {QStringLiteral("C_AZIENDA=3"), QStringLiteral("ANNO=2025"),
                      QStringLiteral("CODICE=1")});
        const QStringList printed = catcher.strings();
        QVERIFY2(printed.contains("SENZA COMUNE") && printed.contains("00100"),
                 qPrintable(printed.join('|')));
        // No drawn string may contain "()" anywhere, not only the town line.
        for (const QString& text : printed)
            QVERIFY2(!text.contains("()"), qPrintable(text));
    }

    // A lot deleted meanwhile: the preview opens with the heading and the
    // footer only.
    void missingLot_data() {
        QTest::addColumn<int>("sheet");
        QTest::newRow("partita") << int(Partita);
        QTest::newRow("tracciabilita") << int(Tracciabilita);
    }
    void missingLot() {
        QFETCH(int, sheet);
        PageCatcher catcher;
        // Lot 999 does not exist for company 1.
        run(Sheet(sheet), request(999));
        QCOMPARE(catcher.previews, 1);
        QCOMPARE(catcher.pages.size(), 1);
        const QStringList printed = catcher.strings();
        QVERIFY(printed.contains("OLEIFICIO PROVA S.R.L."));
        QVERIFY(printed.contains("Quarzola 0.10"));
        // No caption of the lot's tables appears, and with no filled shapes there are no bars.
        for (const char* text : {"Data", "Lotto", "Componenti", "Componenti utilizzati"})
            QVERIFY2(!printed.contains(text), text);
        QCOMPARE(catcher.pages.first().filledRects, 0);
    }

    // The key must be whole numbers: the error names the value and nothing
    // is read or shown.
    void badRequest_data() {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("req");
        QTest::addColumn<QString>("named");
        // Empty code, a year in letters, a missing company line and "1,5" all fail the
        // whole-number check; named is the key the message must name.
        QTest::newRow("empty code")
            << int(Partita) << QStringList{"C_AZIENDA=1", "ANNO=2025", "CODICE="} << "CODICE";
        QTest::newRow("letters in the year")
            << int(Tracciabilita) << QStringList{"C_AZIENDA=1", "ANNO=duemila", "CODICE=1"}
            << "ANNO";
        QTest::newRow("no company line")
            << int(Partita) << QStringList{"ANNO=2025", "CODICE=1"} << "C_AZIENDA";
        QTest::newRow("decimal code")
            << int(Tracciabilita) << QStringList{"C_AZIENDA=1", "ANNO=2025", "CODICE=1,5"}
            << "CODICE";
    }
    void badRequest() {
        QFETCH(int, sheet);
        QFETCH(QStringList, req);
        QFETCH(QString, named);
        PageCatcher catcher;
        // QFAIL runs only if run() returns without throwing. Other exception types are not caught
        // here.
        try {
            run(Sheet(sheet), req);
            QFAIL("no error");
        } catch (const db::ConversionError& e) {
            const QString message = QString::fromUtf8(e.what());
            // The message must hold both the key's name and the phrase "non è un numero intero".
            QVERIFY2(message.contains(named) && message.contains("non è un numero intero"),
                     qPrintable(message));
        }
        // The error comes before any preview is opened.
        QCOMPARE(catcher.previews, 0);
    }

    // The lines may come in any order and end with a carriage return.
    void requestByName() {
        PageCatcher catcher;
        // Reversed order and a trailing carriage return on every line; lot 2 must still be found.
        run(Tracciabilita, {QStringLiteral("CODICE=2\r"), QStringLiteral("ANNO=2025\r"),
                            QStringLiteral("C_AZIENDA=1\r")});
        QVERIFY(catcher.strings().contains("ABCDEFGHIJKLM"));
    }

    // The sheets hold no transaction while the user looks at them.
    void noTransactionDuringPreview_data() { missingLot_data(); }
    void noTransactionDuringPreview() {
        QFETCH(int, sheet);
        // Starts at -1, so the comparison fails if the handler never runs.
        int held = -1;
        const report::PreviewHandler previous =
            report::setPreviewHandler([&](report::PageProducer& producer) {
                producer.wait();
                db::Connection other;
                other.open(m_db->params());
                // A separate connection in a read-only transaction counts the rows in Firebird's
                // MON$TRANSACTIONS whose attachment is not this one. That includes m_conn's, and
                // the count must be zero while the preview is up.
                db::Transaction tr(other, {.readOnly = true});
                held = db::queryAll(tr, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS "
                                                       "WHERE MON$ATTACHMENT_ID <> "
                                                       "CURRENT_CONNECTION"))
                           .first()
                           .value(0)
                           .toInt();
            });
        run(Sheet(sheet), request(3));
        report::setPreviewHandler(previous);
        QCOMPARE(held, 0);
    }
};

// Creates the application object and runs the private slots in declaration order: initTestCase
// first, cleanupTestCase last, and each data-driven test once per row.
QTEST_MAIN(TestSheets)
#include "tst_sheets.moc"

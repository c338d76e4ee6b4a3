// The listing form: where its columns go in both shapes, its title and
// footer, the two-decimal format, the statement it runs, and listings run on
// a throwaway archive with the preview replaced by a catcher of the pages.

#include "PageCatcher.h"
#include "PageText.h"
#include "TestDatabase.h"
#include "data/Dataset.h"
#include "printing/Stampa.h"
#include "printing/StampaAnagrafica.h"
#include "report/PageLayout.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QApplication>
#include <QTest>

using namespace printing;

namespace {

// Column specs in the form caption|field|alignment|width, as parseColumnSpec reads them. The six
// widths add up to 1650, more than either body width, so the details shape has to wrap them over
// several lines.
const QStringList kCustomerDetails = {"Sigla|SIGLA|L|150",         "Nominativo|NOMINATIVO|L|300",
                                      "Indirizzo|INDIRIZZO|L|300", "Comune|Comune|L|200",
                                      "Telefono|TELEFONO1|L|200",  "Note|NOTEBREVI|L|500"};
// Tabular specs whose widths are 200, 250, 100 and 100. Placed from 5 with gaps of 20, the last
// one ends at 615+100=715, just inside the portrait body of 718.
const QStringList kCustomerTable = {"Nominativo|NOMINATIVO|L|200", "Indirizzo|INDIRIZZO|L|250",
                                    "Comune|Comune|L|100", "Telefono|TELEFONO1|L|100"};

// Builds specs that differ only in width, each with the placeholder caption C, field F and left
// alignment, so the layout cases depend on the widths alone.
QList<ColumnSpec> widths(const QList<int>& ws) {
    QList<ColumnSpec> specs;
    for (int w : ws)
        specs.append(parseColumnSpec(QStringLiteral("C|F|L|%1").arg(w)));
    return specs;
}

// Wraps a statement that has no named bindings, for listings that need no master values.
PrintQuery plain(const db::ConnectParams& database, const QString& sql) {
    return {database, sql, {}};
}

// Collects the top-left corner of each placed column in layout order, so a whole layout can be
// compared with a plain list of points.
QList<QPoint> placesOf(const ColumnLayout& layout) {
    QList<QPoint> out;
    for (const PlacedColumn& c : layout.columns)
        out.append(c.at);
    return out;
}

// Gives the width of the A4 body the listings print into. bandWidths pins it at 718 in portrait
// and 1047 in landscape, which are the bounds the layout cases below are traced against.
int bodyWidth(bool landscape) {
    return report::PageFrame::a4(landscape ? QPageLayout::Landscape : QPageLayout::Portrait, 10)
        .bodyWidth();
}

} // namespace

class TestListing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::initEngine(); }

    void bandWidths() {
        QCOMPARE(bodyWidth(false), 718);
        QCOMPARE(bodyWidth(true), 1047);
    }

    void detailsPlacing_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<int>("height");
        QTest::newRow("landscape")
            << true << QList<QPoint>{{5, 0}, {175, 0}, {495, 0}, {815, 0}, {5, 20}, {225, 20}}
            << 40;
        // In portrait (718) the third would end at 495+300=795, so it wraps to (5,20) and the
        // fourth goes to 325. The fifth would end at 545+200=745 and the sixth at 225+500=725, so
        // each takes a line of its own, and four lines give 80.
        QTest::newRow("portrait") << false << QList<QPoint>{{5, 0},    {175, 0}, {5, 20},
                                                            {325, 20}, {5, 40},  {5, 60}}
                                  << 80;
    }
    void detailsPlacing() {
        QFETCH(bool, landscape);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        const ColumnLayout layout =
            layOutDetails(widths({150, 300, 300, 200, 200, 500}), bodyWidth(landscape));
        QCOMPARE(placesOf(layout), places);
        QCOMPARE(layout.bandHeight, height);
    }

    // The tabular shape keeps every column on one line at y 0, each x being the previous x plus
    // its width plus 20. For the lots widths that gives 5, 105, 275, 475, 545 and 625, and the
    // last ends at 685, inside 718.
    void tabularPlacing_data() {
        QTest::addColumn<QList<int>>("ws");
        QTest::addColumn<QList<int>>("xs");
        QTest::newRow("lots, all six fit")
            << QList<int>{80, 150, 180, 50, 60, 60} << QList<int>{5, 105, 275, 475, 545, 625};
        QTest::newRow("customers, last ends at 715")
            << QList<int>{200, 250, 100, 100} << QList<int>{5, 225, 495, 615};
        // The third column would end at 495+300=795, past 718. It is dropped, and so are the two
        // columns of width 10 after it, even though they would fit.
        QTest::newRow("one past the edge drops the rest")
            << QList<int>{200, 250, 300, 10, 10} << QList<int>{5, 225};
        // The first column alone already ends at 5+800, past the body, so the layout places
        // nothing.
        QTest::newRow("the first too wide drops all") << QList<int>{800, 10} << QList<int>{};
    }
    void tabularPlacing() {
        QFETCH(QList<int>, ws);
        QFETCH(QList<int>, xs);
        const ColumnLayout layout = layOutTabular(widths(ws), bodyWidth(false));
        QList<QPoint> expected;
        for (int x : xs)
            expected.append({x, 0});
        QCOMPARE(placesOf(layout), expected);
        QCOMPARE(layout.bandHeight, 20);
    }

    // The title takes 16 per line for the 8 passed below, and its band adds 50 to that: 16+50=66
    // for one line and 32+50=82 for two.
    void titleAndFooter_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<int>("bandHeight");
        QTest::newRow("one line") << 1 << 16 << 66;
        QTest::newRow("two lines") << 2 << 32 << 82;
    }
    void titleAndFooter() {
        QFETCH(int, lines);
        QFETCH(int, titleHeight);
        QFETCH(int, bandHeight);
        QCOMPARE(printing::titleHeight(lines, 8), titleHeight);
        QCOMPARE(titleBandHeight(lines, 8), bandHeight);
    }

    void pageNumberAndNote() {
        // With the same width of 40, the landscape edge lies 541-377=164 further right than the
        // portrait one.
        QCOMPARE(pageNumberLeft(false, 40), 377);
        QCOMPARE(pageNumberLeft(true, 40), 541);
        QCOMPARE(pageNumberLeft(false, 41), 376); // truncated toward zero
        // The note depends only on the boolean: the short form for false and the long one for
        // true.
        QCOMPARE(footerNote(false), QStringLiteral("Quarzola 0.10"));
        QCOMPARE(footerNote(true), QStringLiteral("Quarzola - Gestione Tracciabilità 0.10"));
    }

    void specifications() {
        // The spec splits on | into caption, field, alignment letter, width and an optional fifth
        // flag, where M marks a money column.
        const ColumnSpec s = parseColumnSpec("Quantità|QUANTITA|R|150|M");
        QCOMPARE(s.caption, QStringLiteral("Quantità"));
        QCOMPARE(s.field, QStringLiteral("QUANTITA"));
        QCOMPARE(s.alignment, Qt::AlignRight);
        QCOMPARE(s.width, 150);
        QVERIFY(s.money);
        // Alignment letters map as R to right and C to centred, and anything else falls back to
        // left. Only an upper-case M sets money; a lower-case m does not.
        QCOMPARE(parseColumnSpec("A|B|C|10").alignment, Qt::AlignHCenter);
        QCOMPARE(parseColumnSpec("A|B|X|10|m").alignment, Qt::AlignLeft);
        QVERIFY(!parseColumnSpec("A|B|X|10|m").money);
    }

    // Expected results of QRDBTextPrint, which rewrites its argument. A number gets a decimal
    // comma and exactly two decimals, rounded as 2,346 becomes 2,35, and its thousands dots are
    // dropped. Blank and non-numeric text is left as it was.
    void twoDecimals_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("one decimal") << "12,5"
                                     << "12,50";
        QTest::newRow("integer") << "3"
                                 << "3,00";
        QTest::newRow("zero") << "0"
                              << "0,00";
        QTest::newRow("rounded") << "2,346"
                                 << "2,35";
        QTest::newRow("negative") << "-1,5"
                                  << "-1,50";
        QTest::newRow("grouped") << "1.234,5"
                                 << "1234,50";
        QTest::newRow("blank") << ""
                               << "";
        QTest::newRow("word") << "KG"
                              << "KG";
    }
    void twoDecimals() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // Called for its effect on in; the comparison reads the same variable afterwards.
        QRDBTextPrint(in);
        QCOMPARE(in, out);
    }

    // removeForUpdate drops FOR UPDATE in any letter case and with any blanks between the words,
    // keeping the text on both sides: the upper case leaves an empty line between two newlines,
    // and the lower case leaves two spaces. Occurrences inside quotes, inside block or line
    // comments, or within a longer name such as FOR_UPDATE are left alone.
    void forUpdateRemoved_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper") << "SELECT * FROM T\nFOR UPDATE\nORDER BY A ASC "
                               << "SELECT * FROM T\n\nORDER BY A ASC ";
        QTest::newRow("lower") << "select * from t for update order by a"
                               << "select * from t  order by a";
        QTest::newRow("two blanks") << "SELECT 1 FROM T For  Update"
                                    << "SELECT 1 FROM T ";
        QTest::newRow("inside a quoted text")
            << "SELECT * FROM T WHERE N LIKE 'O''HARA FOR UPDATE%'\nFOR UPDATE"
            << "SELECT * FROM T WHERE N LIKE 'O''HARA FOR UPDATE%'\n";
        QTest::newRow("inside a comment")
            << "SELECT * FROM T /* for update */ WHERE A = 1 -- FOR UPDATE\nFOR UPDATE"
            << "SELECT * FROM T /* for update */ WHERE A = 1 -- FOR UPDATE\n";
        QTest::newRow("part of a name") << "SELECT FOR_UPDATE FROM T"
                                        << "SELECT FOR_UPDATE FROM T";
        QTest::newRow("none") << "SELECT * FROM T"
                              << "SELECT * FROM T";
    }
    void forUpdateRemoved() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(removeForUpdate(sql), expected);
    }

    // The listings below run on a throwaway archive with the sample data.
    void emptyListing_data() {
        // The shape flag picks both the layout letter (G for details, T for tabular) and the
        // matching spec list.
        QTest::addColumn<bool>("details");
        QTest::newRow("tabular") << false;
        QTest::newRow("details") << true;
    }
    void emptyListing() {
        QFETCH(bool, details);
        testdb::TempDatabase file(true, true);
        PageCatcher caught;
        // A statement carrying FOR UPDATE that selects no rows still gives exactly one previewed
        // page.
        QRStampa().StampaElenco(
            plain(file.params(), "SELECT * FROM CLIENTI WHERE CODICE < 0 FOR UPDATE"), details,
            details ? "G" : "T", "Anagrafica Clienti", details ? kCustomerDetails : kCustomerTable,
            {}, 8, {});
        // previews counts the previews opened while the catcher lives; pages holds what they drew.
        QCOMPARE(caught.previews, 1);
        QCOMPARE(caught.pages.size(), 1);
        const PageText& page = caught.pages[0];
        QVERIFY(page.contains("Anagrafica Clienti"));
        QVERIFY(page.contains(footerNote(details)));
        QVERIFY(page.contains("1"));
        // Headings only in the tabular shape; a details list has no rows to
        // caption.
        for (const char* heading : {"Nominativo", "Indirizzo", "Comune", "Telefono"})
            QCOMPARE(page.contains(heading), !details);
    }

    void rowsInBothShapes() {
        testdb::TempDatabase file(true, true);
        PageCatcher caught;
        // The statement runs with :MLNK_C_AZIENDA_0 bound to 1 and keeps its ORDER BY after the
        // lower-case for update.
        const PrintQuery query{file.params(),
                               "SELECT CLIENTI.* FROM CLIENTI WHERE C_AZIENDA = :MLNK_C_AZIENDA_0 "
                               "AND CODICE IN (1, 2) for update\nORDER BY NOMINATIVO DESC ",
                               {{"MLNK_C_AZIENDA_0", 1}}};
        // The newline in the title gives a two-line title; below, the second line is checked to
        // have the lower y.
        QRStampa().StampaElenco(query, false, "T", "Anagrafica Clienti\nseconda riga",
                                kCustomerTable, {}, 8, {});
        QCOMPARE(caught.previews, 1);
        // Only the starts of the two customer names are collected, in drawing order. The DESC
        // order puts RISTORANTE first, and each entry is the first line as drawn in the 200-wide
        // column.
        QStringList names;
        for (const QString& s : caught.strings())
            if (s.startsWith("RISTORANTE") || s.startsWith("GASTRONOMIA"))
                names << s;
        // A value longer than its column wraps within it: nothing is cut.
        QCOMPARE(names,
                 (QStringList{"RISTORANTE LA BOTTEGA DEL", "GASTRONOMIA F.LLI NERI S.N.C."}));
        // The wrapped remainder, GUSTO, keeps the column's x and sits lower.
        const DrawnText* first = caught.pages[0].find("RISTORANTE LA BOTTEGA DEL");
        const DrawnText* rest = caught.pages[0].find("GUSTO");
        QVERIFY(first && rest);
        QCOMPARE(rest->at.x(), first->at.x());
        QVERIFY(rest->at.y() > first->at.y());
        const PageText& page = caught.pages[0];
        QVERIFY(page.contains("seconda riga"));
        QVERIFY(page.find("seconda riga")->at.y() > page.find("Anagrafica Clienti")->at.y());
        // Headings and values share their left edge: band edge 38 plus x.
        QCOMPARE(page.find("Nominativo")->at.x(), 38 + 5);
        QCOMPARE(page.find("Indirizzo")->at.x(), 38 + 225);
        QCOMPARE(page.find("VIA DI CITTÀ 52")->at.x(), 38 + 225);

        // Portrait details: the fourth block wraps under the first.
        QRStampa().StampaElenco(query, false, "G", "Anagrafica Clienti", kCustomerDetails, {}, 8,
                                {});
        // previews keeps counting across calls, while pages[0] now holds the new listing, since
        // only that listing draws Sigla.
        QCOMPARE(caught.previews, 2);
        const PageText& blocks = caught.pages[0];
        QVERIFY(!blocks.contains("Quarzola - Gestione Tracciabilità 0.10"));
        const DrawnText* sigla = blocks.find("Sigla");
        const DrawnText* indirizzo = blocks.find("Indirizzo");
        QVERIFY(sigla && indirizzo);
        // In portrait, Indirizzo, the third spec, goes to (5,20) as traced for detailsPlacing.
        // That puts it under Sigla at (5,0), at the same x and 20 lower.
        QCOMPARE(indirizzo->at.x(), sigla->at.x());
        QCOMPARE(indirizzo->at.y() - sigla->at.y(), 20.0);
    }

    void twoDecimalColumn() {
        testdb::TempDatabase file(true, false);
        PageCatcher caught;
        // A single row from RDB$DATABASE gives a numeric 12.5, a null numeric, an integer 0 and a
        // text, and all four specs carry M. The field q, written in lower case, still finds the
        // column aliased Q, as the printed 12,50 shows.
        QRStampa().StampaElenco(plain(file.params(), "SELECT CAST(12.5 AS NUMERIC(15,2)) AS Q, "
                                                     "CAST(NULL AS NUMERIC(15,2)) AS N, 0 AS Z, "
                                                     "'KG' AS U FROM RDB$DATABASE"),
                                false, "T", "Numeri",
                                {"Q|q|R|80|M", "N|N|R|80|M", "Z|Z|R|80|M", "U|U|L|80|M"}, {}, 8,
                                {});
        const QStringList s = caught.strings();
        QVERIFY(s.contains("12,50"));
        QVERIFY(s.contains("0,00"));
        QVERIFY(s.contains("KG"));
        QCOMPARE(s.count("12,50") + s.count("0,00") + s.count("KG"), 3); // the null prints nothing
    }

    void invalidStatementThenGood() {
        testdb::TempDatabase file(true, true);
        PageCatcher caught;
        // The failing call must log this warning. ignoreMessage makes it expected, so it does not
        // clutter the output, and its absence fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Stampa elenco non riuscita"));
        QRStampa().StampaElenco(plain(file.params(), "SELECT * FROM NESSUNA_TABELLA FOR UPDATE"),
                                false, "T", "Anagrafica Clienti", kCustomerTable, {}, 8, {});
        // A statement that cannot run opens no preview at all.
        QCOMPARE(caught.previews, 0);
        QRStampa().StampaElenco(plain(file.params(), "SELECT * FROM CLIENTI WHERE CODICE = 1"),
                                false, "T", "Anagrafica Clienti", kCustomerTable, {}, 8, {});
        QCOMPARE(caught.previews, 1);
        // Nothing of the failed call stayed behind: one heading each.
        QCOMPARE(caught.strings().count("Nominativo"), 1);
        QVERIFY(caught.strings().contains("VIA DI CITTÀ 52"));
    }

    // The lots' list, as the lots window will print it: two master links
    // filled from the working year, the parties' names added.
    void lotsListing() {
        testdb::TempDatabase file(true, true);
        db::Connection conn;
        conn.open(file.params());
        // A master dataset on the working year; its current row supplies the values of the master
        // links.
        data::Dataset anni(conn);
        anni.setSql("SELECT * FROM ANNI WHERE C_AZIENDA = 1 AND ANNO = 2025");
        QVERIFY(anni.open());
        data::Dataset partite(conn);
        // The detail dataset is set up with keys, master, links and ordering. Ordering item -2
        // selects the second item, LOTTO, in descending order, as the ORDER BY checked below
        // shows.
        partite.setSql("SELECT *\nFROM PARTITE\nFOR UPDATE");
        partite.setKeyColumns({"PARTITE.C_AZIENDA", "PARTITE.ANNO", "PARTITE.CODICE"});
        partite.setMaster(&anni);
        partite.setMasterLinks({"C_AZIENDA=ANNI.C_AZIENDA", "ANNO=ANNI.ANNO"});
        partite.setOrderingItems({"DATA", "LOTTO"});
        partite.setOrderingItemNo(-2);
        QVERIFY(partite.open());

        // composePrintQuery turns the open dataset into the print statement. SELECT * becomes
        // PARTITE.* plus a subselect for the customer's name, and each master link becomes a
        // binding named MLNK_<field>_<index>, filled from the master's row: 1 and 2025 here.
        const PrintQuery q = composePrintQuery(partite, partiteListDefinition(), file.params());
        QVERIFY2(q.sql.startsWith("SELECT PARTITE.*\n, (SELECT CLIENTI.NOMINATIVO"),
                 qPrintable(q.sql));
        QVERIFY2(q.sql.endsWith("\nORDER BY LOTTO DESC "), qPrintable(q.sql));
        QCOMPARE(q.bindings.size(), 2);
        QCOMPARE(q.bindings[0].first, QStringLiteral("MLNK_C_AZIENDA_0"));
        QCOMPARE(q.bindings[0].second.toLongLong(), 1);
        QCOMPARE(q.bindings[1].first, QStringLiteral("MLNK_ANNO_1"));
        QCOMPARE(q.bindings[1].second.toLongLong(), 2025);

        PageCatcher caught;
        // Runs the details shape with the definition's own title and details specs.
        QRStampa().StampaElenco(q, true, "G", partiteListDefinition().title,
                                partiteListDefinition().detailsColumns, {}, 8, {});
        QCOMPARE(caught.previews, 1);
        const QStringList s = caught.strings();
        QVERIFY(s.contains("RS-2025/118"));
        // The customer's name comes from the added subselect and is matched by its start only.
        QVERIFY(std::any_of(s.begin(), s.end(),
                            [](const QString& t) { return t.startsWith("OLIVICOLTURA ROSSI"); }));
        QVERIFY(!s.contains("TC-26-0098")); // a lot of the other year
    }

    // Nothing of a lot is printed cut, in either shape: a figure too wide
    // for its column is printed smaller, a date too, a long description
    // wraps within its column and the row grows; the rows below follow.
    void lotsListingPrintsEverythingWhole_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("details") << true
                                 << QStringList{"12345,67", "1234567,89", "31/12/2027",
                                                "15/11/2025"};
        QTest::newRow("tabular") << false << QStringList{"1234567,89", "15/11/2025"};
    }
    void lotsListingPrintsEverythingWhole() {
        QFETCH(bool, details);
        QFETCH(QStringList, figures);
        // A description much wider than any column, so it has to wrap.
        const QString description = QStringLiteral(
            "OLIO EXTRAVERGINE DI OLIVA DA OLIVE FRANTOIO E LECCINO RACCOLTE A MANO, "
            "FRANGITURA ENTRO LE 12 ORE");
        testdb::TempDatabase file(true, false);
        db::Connection conn;
        conn.open(file.params());
        {
            // The rows are written in one transaction and committed before the datasets read them.
            // The second lot has the first as its C_PADRE, and the first has a null parent.
            db::Transaction t(conn);
            db::exec(t, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (1, 'PROVA')");
            db::exec(t, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2025)");
            const QString lot = QStringLiteral(
                "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DATA, LOTTO, DESCRIZIONE, "
                "QUANTITA, OPERAZIONE, SCADENZA, UNITAMISURA, C_PADRE, C_CLIENTE, C_FORNITORE) "
                "VALUES (1, 2025, :CODICE, DATE '2025-11-15', :LOTTO, :DESCRIZIONE, :QUANTITA, "
                ":OPERAZIONE, DATE '2027-12-31', 'KG', :C_PADRE, 0, 0)");
            // The quantities are bound as text with a decimal point; printed, they appear as
            // 1234567,89 and 12345,67.
            db::exec(t, lot,
                     {{"CODICE", 1},
                      {"LOTTO", "OL-1"},
                      {"DESCRIZIONE", description},
                      {"QUANTITA", QStringLiteral("1234567.89")},
                      {"OPERAZIONE", "02"},
                      {"C_PADRE", QVariant()}});
            db::exec(t, lot,
                     {{"CODICE", 2},
                      {"LOTTO", "V-1"},
                      {"DESCRIZIONE", "VENDITA"},
                      {"QUANTITA", QStringLiteral("12345.67")},
                      {"OPERAZIONE", "04"},
                      {"C_PADRE", 1}});
            t.commit();
        }
        data::Dataset anni(conn);
        anni.setSql("SELECT * FROM ANNI WHERE C_AZIENDA = 1 AND ANNO = 2025");
        QVERIFY(anni.open());
        data::Dataset partite(conn);
        partite.setSql("SELECT *\nFROM PARTITE\nFOR UPDATE");
        partite.setKeyColumns({"PARTITE.C_AZIENDA", "PARTITE.ANNO", "PARTITE.CODICE"});
        partite.setMaster(&anni);
        partite.setMasterLinks({"C_AZIENDA=ANNI.C_AZIENDA", "ANNO=ANNI.ANNO"});
        // Ordering by CODICE puts the lot with the long description first, so V-1 has to follow
        // below it.
        partite.setOrderingItems({"CODICE"});
        partite.setOrderingItemNo(1);
        QVERIFY(partite.open());
        const ListDefinition& list = partiteListDefinition();
        PageCatcher caught;
        QRStampa().StampaElenco(composePrintQuery(partite, list, file.params()), details,
                                details ? "G" : "T", list.title,
                                details ? list.detailsColumns : list.tabularColumns, {}, 8, {});
        QCOMPARE(caught.previews, 1);
        // value(0) yields an empty page when nothing was caught, so the checks fail rather than
        // index out of range.
        const PageText& page = caught.pages.value(0);
        for (const QString& figure : figures)
            QVERIFY2(page.contains(figure), qPrintable(figure + " in " + page.strings().join('|')));
        // The description in pieces down its column, every word whole.
        QList<DrawnText> pieces;
        // The first line of the description is the one drawn text that starts it and is longer
        // than 10 characters, and exactly one such text must exist.
        for (const DrawnText& t : page.texts)
            if (description.startsWith(t.text) && t.text.size() > 10)
                pieces << t;
        QCOMPARE(pieces.size(), 1);
        // The remaining pieces are texts at the same x, further down, that are parts of the
        // description. Joined with single spaces, in drawing order, they must rebuild the
        // description exactly, so breaks fall only between words and nothing is lost.
        for (const DrawnText& t : page.texts)
            if (t.at.x() == pieces.first().at.x() && t.at.y() > pieces.first().at.y() &&
                description.contains(t.text))
                pieces << t;
        QVERIFY2(pieces.size() > 1, qPrintable(page.strings().join('|')));
        QStringList words;
        for (const DrawnText& t : pieces)
            words << t.text;
        QCOMPARE(words.join(' '), description);
        // The second lot's row starts below the whole description.
        const DrawnText* next = page.find("V-1");
        QVERIFY(next && next->at.y() > pieces.last().at.y());
        if (details) {
            // The blocks under the description's line moved down with it.
            const DrawnText* expiry = page.find("31/12/2027");
            QVERIFY(expiry && expiry->at.y() > pieces.last().at.y());
        }
    }

    // The archive file does not exist, so the connection fails, the same warning is logged and no
    // preview opens.
    void unknownArchive() {
        PageCatcher caught;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Stampa elenco non riuscita"));
        db::ConnectParams nowhere;
        nowhere.database = QDir::temp().filePath("quarzola-nessun-archivio.GDB");
        QRStampa().StampaElenco(plain(nowhere, "SELECT 1 FROM RDB$DATABASE"), false, "T", "X",
                                {"A|A|L|50"}, {}, 8, {});
        QCOMPARE(caught.previews, 0);
    }
};

QTEST_MAIN(TestListing)
#include "tst_listing.moc"

// The recall of a lot against the real embedded engine: both trees, the
// quantity of the chosen lot each row carries (worked out by hand below), the
// mass balance, the stock, blocking and the refusals it causes, and a chain
// longer than the engine's recursion limit.

#include "TestDatabase.h"
#include "db/Database.h"
#include "recall/Expiry.h"
#include "recall/RecallWalk.h"

#include <QtTest>
#include <memory>
#include <optional>

namespace {

using Params = QList<QPair<QString, QVariant>>;

// Runs f and returns the db::Error it throws, or nullopt if it returns normally; exceptions of any
// other type are not caught here and fail the test.
template <typename F> std::optional<db::Error> errorOf(F&& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e;
    }
    return std::nullopt;
}

// Formats a db::Decimal with a comma as the decimal separator, so the expected strings below read
// "30,00" rather than "30.00".
QString dec(const db::Decimal& d) {
    return d.toString(QLatin1Char(','));
}

// Every row of a walk as "code/code/.../code", from the chosen lot down (or
// up) to the row, so that trees compare whatever order siblings come in.
QMap<QString, const recall::RecallNode*> byPath(const std::vector<recall::RecallNode>& rows) {
    // QMap keeps its keys in string order, so "30/20/10" comes before "30/20/11" and "30/21".
    // upstreamTree relies on that order when it compares whole lists.
    QMap<QString, const recall::RecallNode*> out;
    QStringList paths;
    for (const recall::RecallNode& n : rows) {
        // A row's path is built from paths[n.parent], so every parent must come before its
        // children in rows; a negative parent marks the chosen lot at the root.
        const QString path = n.parent < 0
                                 ? QString::number(n.code)
                                 : paths[n.parent] + QLatin1Char('/') + QString::number(n.code);
        paths << path;
        // The pointers point into rows, so they are valid only while that vector is alive and
        // unchanged.
        out.insert(path, &n);
    }
    return out;
}

// Every lot gets the same dates (2025-10-20, document 2025-11-05, expiry 2026-03-31), unit KG and
// position "CELLA <code>". source goes into C_PADRE, the lot a sale or scrap draws from; a null
// QVariant writes NULL there. A null document pointer writes NULL too.
void insertLot(db::Transaction& tr, int code, const char* operation, const char* quantity,
               const char* lotto, int supplier = 0, QVariant source = {}, int customer = 0,
               const char* document = nullptr) {
    db::exec(tr,
             "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, "
             "DESCRIZIONE, DATA, C_FORNITORE, C_PADRE, C_CLIENTE, NUMERODOCUMENTO, "
             "DATADOCUMENTO, POSIZIONE, SCADENZA, UNITAMISURA) VALUES (1, 2025, :C, :O, :Q, :L, "
             "'PARTITA ' || :L, '2025-10-20', :F, :P, :CL, :DOC, '2025-11-05', 'CELLA ' || :C, "
             "'2026-03-31', 'KG')",
             {{"C", code},
              {"O", QString::fromLatin1(operation)},
              {"Q", QString::fromLatin1(quantity)},
              {"L", QString::fromLatin1(lotto)},
              {"F", supplier},
              {"P", source},
              {"CL", customer},
              {"DOC", document ? QVariant(QString::fromLatin1(document)) : QVariant()}});
}

// Records that product took quantity of ingredient: the ingredient goes into C_PARTITA and the
// product into C_FIGLIO, the same way the shares of loadChain are read.
void link(db::Transaction& tr, int ingredient, int product, const char* quantity) {
    db::exec(tr,
             "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, QUANTITA) "
             "VALUES (1, 2025, :I, :P, :Q)",
             {{"I", ingredient}, {"P", product}, {"Q", QString::fromLatin1(quantity)}});
}

// Company 1 and year 2025 are written first; every lot row in these tests is written under that
// company and year.
void makeCompany(db::Transaction& tr) {
    db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (1, 'FRANTOIO PROVA')");
    db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2025)");
}

// Olives (10, 100 kg) and salt (11) bought; 10 goes into a paste (20, 60)
// and an oil (21, 30), and both into a dressing (30, 80): two paths lead
// from 10 to 30. Sales to three customers (40..44), two scraps (50, 51);
// 12 is bought and never used.
//
// Worked by hand: each unit of 20 holds 30/60 = 0,5 of lot 10; each unit of
// 21 holds 50/30 = 1,666…; 30 holds 24 × 0,5 + 8 × 1,666… = 25,333… of it,
// 0,31666… a unit.
void loadChain(db::Transaction& tr) {
    makeCompany(tr);
    db::exec(tr, "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                 "VALUES (1, 1, 'OLIVICOLTURA ALFA')");
    db::exec(tr, "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                 "VALUES (1, 2, 'SALINE BETA')");
    db::exec(tr, "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, TELEFONO1, TELEFONO2, "
                 "EMAIL) VALUES (1, 1, 'TRATTORIA ROSSI', '010 111', '333 1111', "
                 "'rossi@example.it')");
    db::exec(tr, "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, TELEFONO1, TELEFONO3) "
                 "VALUES (1, 2, 'BIANCHI SRL', '02 222', '02 223')");
    db::exec(tr, "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, EMAIL) "
                 "VALUES (1, 3, 'VERDI ANNA', 'anna@example.it')");
    // Lots with "01" carry a supplier (the bought lots 10, 11 and 12). "03" marks the made lots
    // 20, 21 and 30, which are fed through PARTITE_FIGLI. "04" sales and "05" scraps name their
    // source lot.
    insertLot(tr, 10, "01", "100", "OL-10", 1);
    insertLot(tr, 11, "01", "50", "SA-11", 2);
    insertLot(tr, 12, "01", "5", "OL-12", 1);
    insertLot(tr, 20, "03", "60", "PA-20");
    insertLot(tr, 21, "03", "30", "OI-21");
    insertLot(tr, 30, "03", "80", "CO-30");
    // Lot 10 gives 30 to 20 and 50 to 21, then 7 to sale 44 and 5 to scrap 50. That leaves 100 −
    // 30 − 50 − 7 − 5 = 8, the figure the stock and mass balance tests expect.
    link(tr, 10, 20, "30");
    link(tr, 11, 20, "10");
    link(tr, 10, 21, "50");
    link(tr, 20, 30, "24");
    link(tr, 21, 30, "8");
    // The sales draw on 20, 30, 21, 30 and 10. Customer 1 buys twice (40, 43) and customer 3 buys
    // twice (42, 44), so one customer can appear on several delivery lines.
    insertLot(tr, 40, "04", "12", "V-40", 0, 20, 1, "F-40");
    insertLot(tr, 41, "04", "20", "V-41", 0, 30, 2, "F-41");
    insertLot(tr, 42, "04", "10", "V-42", 0, 21, 3, "F-42");
    insertLot(tr, 43, "04", "16", "V-43", 0, 30, 1, "F-43");
    insertLot(tr, 44, "04", "7", "V-44", 0, 10, 3, "F-44");
    insertLot(tr, 50, "05", "5", "S-50", 0, 10);
    insertLot(tr, 51, "05", "4", "S-51", 0, 30);
    tr.generatorNext(QStringLiteral("GEN_PARTITE"), 1000);
}

} // namespace

// Tests use two kinds of database. m_chainDb holds the chain built once in initTestCase, which
// many tests share. Tests that write open their own database on m_db and m_conn, so their changes
// never reach the shared one.
class TestRecall : public QObject {
    Q_OBJECT

    // The chain of loadChain(), read by the tests that change nothing.
    std::unique_ptr<testdb::TempDatabase> m_chainDb;
    std::unique_ptr<db::Connection> m_chain;

    // Set up by each test that writes, either through freshChain or by hand; cleanup drops them
    // after every run.
    std::unique_ptr<testdb::TempDatabase> m_db;
    std::unique_ptr<db::Connection> m_conn;

    // A new temporary database with the loadChain rows, for tests that block lots or switch
    // triggers off.
    void freshChain() {
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->params());
        db::Transaction tr(*m_conn);
        loadChain(tr);
        // Committed before any walk runs over the connection.
        tr.commit();
    }

private slots:
    void initTestCase() {
        // The engine is set up once, before any temporary database is opened.
        testdb::initEngine();
        m_chainDb = std::make_unique<testdb::TempDatabase>();
        m_chain = std::make_unique<db::Connection>();
        m_chain->open(m_chainDb->params());
        db::Transaction tr(*m_chain);
        loadChain(tr);
        tr.commit();
    }

    void cleanupTestCase() {
        // The connection is reset before the temporary database it is open on.
        m_chain.reset();
        m_chainDb.reset();
    }

    // Runs after every test function and every data row, so each test that writes starts from a
    // new database.
    void cleanup() {
        m_conn.reset();
        m_db.reset();
    }

    // ------------------------------------------------------------ downstream

    // Every path from lot 10, with what it took from the row above and how
    // much of lot 10 that holds, by hand from the shares of loadChain().
    void downstreamTree_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("carried");
        // The chosen lot takes nothing from a row above it and carries its whole 100.
        QTest::newRow("chosen lot") << "10"
                                    << "0,00"
                                    << "100,00";
        // The paste took 30 of lot 10 directly, so all 30 of it is lot 10.
        QTest::newRow("paste") << "10/20"
                               << "30,00"
                               << "30,00";
        QTest::newRow("dressing via paste") << "10/20/30"
                                            << "24,00"
                                            << "12,00"; // 24 × 0,5
        QTest::newRow("sale 41 via paste") << "10/20/30/41"
                                           << "20,00"
                                           << "3,00"; // 20 × 12/80
        // 16 × 12/80 = 2,40.
        QTest::newRow("sale 43 via paste") << "10/20/30/43"
                                           << "16,00"
                                           << "2,40";
        // 4 × 12/80 = 0,60.
        QTest::newRow("scrap 51 via paste") << "10/20/30/51"
                                            << "4,00"
                                            << "0,60";
        QTest::newRow("sale 40") << "10/20/40"
                                 << "12,00"
                                 << "6,00"; // 12 × 0,5
        QTest::newRow("oil") << "10/21"
                             << "50,00"
                             << "50,00";
        QTest::newRow("dressing via oil") << "10/21/30"
                                          << "8,00"
                                          << "13,33"; // 8 × 50/30
        QTest::newRow("sale 41 via oil") << "10/21/30/41"
                                         << "20,00"
                                         << "3,33"; // 20 × 13,33…/80
        // 16 × 13,33…/80 = 2,666…, which shows as 2,67.
        QTest::newRow("sale 43 via oil") << "10/21/30/43"
                                         << "16,00"
                                         << "2,67";
        // 4 × 13,33…/80 = 0,666…, which shows as 0,67.
        QTest::newRow("scrap 51 via oil") << "10/21/30/51"
                                          << "4,00"
                                          << "0,67";
        QTest::newRow("sale 42") << "10/21/42"
                                 << "10,00"
                                 << "16,67"; // 10 × 50/30
        // Sale 44 draws on lot 10 itself, so what it took and what it carries are the same.
        QTest::newRow("sale 44") << "10/44"
                                 << "7,00"
                                 << "7,00";
        QTest::newRow("scrap 50") << "10/50"
                                  << "5,00"
                                  << "5,00";
    }
    void downstreamTree() {
        QFETCH(QString, path);
        QFETCH(QString, taken);
        QFETCH(QString, carried);
        // Every data row walks lot 10 again over the shared chain, which no test changes.
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, 1, 2025, 10);
        QVERIFY(r.found);
        const auto paths = byPath(r.downstream);
        // The 15 paths are: 10; 10/20; 10/20/30 with its three children; 10/20/40; 10/21; 10/21/30
        // with its three children; 10/21/42; 10/44; 10/50.
        QCOMPARE(paths.size(), 15); // the rows above, and no other
        // Equal counts mean no two rows share a path. Lot 30 and its sales still appear once under
        // 20 and once under 21.
        QCOMPARE(qsizetype(r.downstream.size()), paths.size());
        QVERIFY2(paths.contains(path), qPrintable(QStringList(paths.keys()).join(' ')));
        const recall::RecallNode& n = *paths.value(path);
        QCOMPARE(dec(n.taken), taken);
        QCOMPARE(n.carried.toString(), carried);
        // The level is the depth below the chosen lot: "10/20/30" has two slashes, so its level is
        // 2.
        QCOMPARE(n.level, int(path.count(QLatin1Char('/'))));
    }

    // One line per sale and scrap, over every path; the customer's contacts
    // are there to call them.
    void deliveries_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("40") << qint64(40)
                            << "sale TRATTORIA ROSSI 010 111|333 1111| rossi@example.it F-40 "
                               "05/11/2025 12,00 6,00";
        // 3,00 through the paste plus 3,33… through the oil gives 6,33.
        QTest::newRow("41, two paths")
            << qint64(41) << "sale BIANCHI SRL 02 222||02 223  F-41 05/11/2025 20,00 6,33";
        QTest::newRow("42") << qint64(42)
                            << "sale VERDI ANNA || anna@example.it F-42 05/11/2025 10,00 16,67";
        // 2,40 + 2,666… = 5,066…, which shows as 5,07.
        QTest::newRow("43, two paths")
            << qint64(43)
            << "sale TRATTORIA ROSSI 010 111|333 1111| rossi@example.it F-43 05/11/2025 "
               "16,00 5,07";
        QTest::newRow("44, from the lot itself")
            << qint64(44) << "sale VERDI ANNA || anna@example.it F-44 05/11/2025 7,00 7,00";
        // A scrap has no customer, phones, email or document number, so only the separators, the
        // date and the figures remain.
        QTest::newRow("50, scrap") << qint64(50) << "scrap  ||   05/11/2025 5,00 5,00";
        // 0,60 + 0,666… = 1,266…, which shows as 1,27.
        QTest::newRow("51, scrap over two paths")
            << qint64(51) << "scrap  ||   05/11/2025 4,00 1,27";
    }
    void deliveries() {
        QFETCH(qint64, code);
        QFETCH(QString, line);
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, 1, 2025, 10);
        // There are seven lines, one per sale or scrap, even though 41, 43 and 51 are reached by
        // two paths; each of those lines adds up both shares.
        QCOMPARE(r.deliveries.size(), size_t(7));
        const auto it = std::find_if(r.deliveries.begin(), r.deliveries.end(),
                                     [&](const recall::Delivery& d) { return d.code == code; });
        QVERIFY(it != r.deliveries.end());
        // The first arg call fills %1 to %9. The second call then replaces %10, the lowest
        // placeholder left, with carried. The phones are split by '|' so an empty one still shows:
        // BIANCHI has only phones 1 and 3, giving "02 222||02 223".
        const QString got =
            QStringLiteral("%1 %2 %3|%4|%5 %6 %7 %8 %9 %10")
                .arg(it->scrap ? "scrap" : "sale", it->customer, it->phone1, it->phone2, it->phone3,
                     it->email, it->documentNumber,
                     it->documentDate.toString(QStringLiteral("dd/MM/yyyy")), dec(it->quantity))
                .arg(it->carried.toString());
        QCOMPARE(got, line);
    }

    // The stock still holding lot 10, and the totals: computed exactly and
    // rounded once, they add up to the 100 kg bought, which the rounded
    // figures (41,07 + 6,27 + 52,67) would not.
    void stockAndTotals() {
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, 1, 2025, 10);
        QStringList stock;
        for (const recall::StockItem& s : r.stock)
            stock << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(s.code)
                         .arg(s.lot, dec(s.remaining), s.position, s.expiry.toString(Qt::ISODate),
                              s.carried.toString());
        // The lines are sorted because the test does not check the order of the stock items.
        stock.sort();
        // 10 keeps 8 of its own. 20 keeps 60 − 24 − 12 = 24, at 0,5 each = 12. 21 keeps 30 − 8 −
        // 10 = 12, at 1,666… each = 20. 30 keeps 80 − 20 − 16 − 4 = 40, at 25,333…/80 each =
        // 12,666….
        QCOMPARE(stock, (QStringList{"10 OL-10 8,00 CELLA 10 2026-03-31 8,00",
                                     "20 PA-20 24,00 CELLA 20 2026-03-31 12,00",
                                     "21 OI-21 12,00 CELLA 21 2026-03-31 20,00",
                                     "30 CO-30 40,00 CELLA 30 2026-03-31 12,67"}));
        // 6 + 6,333… + 16,666… + 5,066… + 7 = 41,066… is delivered, and 5 + 1,266… = 6,266… is
        // scrapped.
        QCOMPARE(r.delivered.toString(), QStringLiteral("41,07"));
        QCOMPARE(r.scrapped.toString(), QStringLiteral("6,27"));
        QCOMPARE(r.inStock.toString(), QStringLiteral("52,67"));
        // The exact totals sum to 100. The three rounded figures would sum to 100,01.
        QCOMPARE((r.delivered + r.scrapped + r.inStock).toString(), QStringLiteral("100,00"));
        QVERIFY(r.elapsedMicroseconds > 0);
    }

    void massBalance_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>(
            "balance"); // initial = transformed + sold + scrapped + left, diff
        // Lot 10 was transformed 30 + 50 = 80 into 20 and 21, sold 7 through 44, scrapped 5
        // through 50, and has 8 left.
        QTest::newRow("olives") << qint64(10) << "100,00 = 80,00 + 7,00 + 5,00 + 8,00, 0,00";
        // Nothing is made from the dressing. It sold 20 + 16 = 36, scrapped 4 through 51, and has
        // 40 left.
        QTest::newRow("dressing") << qint64(30) << "80,00 = 0,00 + 36,00 + 4,00 + 40,00, 0,00";
        QTest::newRow("unused") << qint64(12) << "5,00 = 0,00 + 0,00 + 0,00 + 5,00, 0,00";
        // A sale's own quantity counts as sold, so it has nothing left.
        QTest::newRow("a sale") << qint64(41) << "20,00 = 0,00 + 20,00 + 0,00 + 0,00, 0,00";
    }
    void massBalance() {
        QFETCH(qint64, code);
        QFETCH(QString, balance);
        const recall::MassBalance b = recall::richiamaPartita(*m_chain, 1, 2025, code).balance;
        QCOMPARE(QStringLiteral("%1 = %2 + %3 + %4 + %5, %6")
                     .arg(dec(b.initial), dec(b.transformed), dec(b.sold), dec(b.scrapped),
                          dec(b.remaining), dec(b.difference)),
                 balance);
    }

    // The difference is shown, not hidden: a sale written past the triggers
    // (an archive repaired by hand) leaves the lot's stored figures short.
    void massBalanceShowsADifference() {
        freshChain();
        db::Transaction tr(*m_conn);
        // The trigger change is committed on its own first, so the insert below runs with the
        // trigger already inactive.
        db::exec(tr, "ALTER TRIGGER PARTITE_AIUD INACTIVE");
        tr.commit();
        // A sale of 1,5 from lot 10 that the stored remaining figure of lot 10 never sees.
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, "
                     "C_PADRE) VALUES (1, 2025, 60, '04', 1.5, 10)");
        tr.commit();
        const recall::MassBalance b = recall::richiamaPartita(*m_conn, 1, 2025, 10).balance;
        // Sold is 7 + 1,5 = 8,5. Remaining stays at the stored 8. The difference is 100 − (80 +
        // 8,5 + 5 + 8) = −1,5.
        QCOMPARE(dec(b.sold), QStringLiteral("8,50"));
        QCOMPARE(dec(b.remaining), QStringLiteral("8,00"));
        QCOMPARE(dec(b.difference), QStringLiteral("-1,50"));
    }

    // ------------------------------------------------------------- upstream

    void upstreamTree_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QStringList>("rows"); // path, taken, supplier
        // Each row's taken is what the row one step nearer the chosen lot took from it: 30 took 24
        // of 20, and 20 took 30 of 10. A lot with no supplier shows NESSUNO. Lot 10 appears twice,
        // once through each parent of 30.
        QTest::newRow("dressing") << qint64(30)
                                  << QStringList{"30 0,00 NESSUNO",
                                                 "30/20 24,00 NESSUNO",
                                                 "30/20/10 30,00 OLIVICOLTURA ALFA",
                                                 "30/20/11 10,00 SALINE BETA",
                                                 "30/21 8,00 NESSUNO",
                                                 "30/21/10 50,00 OLIVICOLTURA ALFA"};
        // A sale has no PARTITE_FIGLI rows of its own. The walk goes up through its C_PADRE, lot
        // 21, and from there to 10.
        QTest::newRow("a sale goes up through its source lot")
            << qint64(42)
            << QStringList{"42 0,00 NESSUNO", "42/21 10,00 NESSUNO",
                           "42/21/10 50,00 OLIVICOLTURA ALFA"};
        QTest::newRow("a purchase") << qint64(10) << QStringList{"10 0,00 OLIVICOLTURA ALFA"};
    }
    void upstreamTree() {
        QFETCH(qint64, code);
        QFETCH(QStringList, rows);
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, 1, 2025, code);
        QStringList got;
        const auto paths = byPath(r.upstream);
        for (auto it = paths.begin(); it != paths.end(); ++it)
            got << QStringLiteral("%1 %2 %3")
                       .arg(it.key(), dec(it.value()->taken), it.value()->party);
        // Both lists are compared in the key order of the QMap.
        QCOMPARE(got, rows);
        // Both trees start from the chosen lot.
        QCOMPARE(r.upstream.front().lot, r.downstream.front().lot);
        for (const recall::RecallNode& n : r.upstream)
            QVERIFY(n.carried.isZero());
    }

    // ------------------------------------------------- nothing to walk

    void lotWithNothingDownstream() {
        // Lot 12 was bought and never used, so each tree holds just the lot itself and all 5 of it
        // stays in stock.
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, 1, 2025, 12);
        QVERIFY(r.found);
        QCOMPARE(r.downstream.size(), size_t(1));
        QCOMPARE(r.upstream.size(), size_t(1));
        QCOMPARE(r.downstream.front().lot, QStringLiteral("OL-12"));
        QVERIFY(r.deliveries.empty());
        QCOMPARE(r.stock.size(), size_t(1));
        QCOMPARE(r.stock.front().carried.toString(), QStringLiteral("5,00"));
        QVERIFY(r.delivered.isZero());
    }

    void missingLot_data() {
        QTest::addColumn<qint64>("company");
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("code");
        // Each row changes one part of the key, so the lot is looked up by company, year and code
        // together.
        QTest::newRow("no such code") << qint64(1) << qint64(2025) << qint64(999);
        QTest::newRow("another year") << qint64(1) << qint64(2024) << qint64(10);
        QTest::newRow("another company") << qint64(2) << qint64(2025) << qint64(10);
    }
    void missingLot() {
        QFETCH(qint64, company);
        QFETCH(qint64, year);
        QFETCH(qint64, code);
        const recall::RecallResult r = recall::richiamaPartita(*m_chain, company, year, code);
        QVERIFY(!r.found);
        QVERIFY(r.downstream.empty());
        QVERIFY(r.upstream.empty());
    }

    // ------------------------------------------------------------- blocking

    void blockMarksTheLotAndItsStock() {
        freshChain();
        // The call returns how many lots it newly blocked. Here that is 20 and 30, the lots below
        // 20 that still hold stock; sales 40, 41 and 43 and scrap 51 are not stock.
        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 20), 2); // 20 and 30
        // 20 and 30 are already blocked, so only 10 and 21 count.
        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 10), 2); // 10 and 21 are new
        db::Transaction tr(*m_conn, db::TransactionOptions{false, true});
        QStringList blocked;
        for (const db::Row& r :
             db::queryAll(tr, "SELECT CODICE FROM PARTITE WHERE BLOCCATA = 'S' ORDER BY 1"))
            blocked << r.value(0).toString();
        tr.commit();
        QCOMPARE(blocked, (QStringList{"10", "20", "21", "30"}));
        // Every stock item of the recall of lot 10 now reports itself blocked.
        const recall::RecallResult r = recall::richiamaPartita(*m_conn, 1, 2025, 10);
        for (const recall::StockItem& s : r.stock)
            QVERIFY(s.blocked);
    }

    void blockedLotRefusesToGive_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("lot");
        // The rows from here to "link moved" each make a blocked lot give more, or give for the
        // first time.
        QTest::newRow("new sale") << "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, QUANTITA, "
                                     "C_PADRE) VALUES (1, 2025, '04', 1, 20)"
                                  << "La partita \"PA-20\" è bloccata";
        QTest::newRow("new scrap") << "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, "
                                      "QUANTITA, C_PADRE) VALUES (1, 2025, '05', 1, 30)"
                                   << "La partita \"CO-30\" è bloccata";
        // Lot 12 would take 1 from the blocked lot 21.
        QTest::newRow("new link") << "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, "
                                     "C_FIGLIO, QUANTITA) VALUES (1, 2025, 21, 12, 1)"
                                  << "La partita \"OI-21\" è bloccata";
        QTest::newRow("sale raised") << "UPDATE PARTITE SET QUANTITA = 13 WHERE CODICE = 40"
                                     << "La partita \"PA-20\" è bloccata";
        // Sale 44 would move from lot 10 to draw on the blocked 30.
        QTest::newRow("sale moved to a blocked lot")
            << "UPDATE PARTITE SET C_PADRE = 30 WHERE CODICE = 44"
            << "La partita \"CO-30\" è bloccata";
        QTest::newRow("purchase turned into a sale")
            << "UPDATE PARTITE SET OPERAZIONE = '04', C_PADRE = 21 WHERE CODICE = 12"
            << "La partita \"OI-21\" è bloccata";
        QTest::newRow("link raised")
            << "UPDATE PARTITE_FIGLI SET QUANTITA = 25 WHERE C_PARTITA = 20 AND C_FIGLIO = 30"
            << "La partita \"PA-20\" è bloccata";
        // Salt's link into 20 would move so that 20 draws from 21 instead.
        QTest::newRow("link moved to a blocked lot")
            << "UPDATE PARTITE_FIGLI SET C_PARTITA = 21 WHERE C_PARTITA = 11"
            << "La partita \"OI-21\" è bloccata";
        // What a blocked lot gave is what the recall names: it stays.
        const QString kept = "è bloccata per un richiamo: le vendite, gli scarti e gli utilizzi "
                             "che ne prelevano non si possono cambiare né cancellare";
        // The rows from here on lower, reassign, move away or delete what a blocked lot already
        // gave.
        QTest::newRow("sale lowered") << "UPDATE PARTITE SET QUANTITA = 11 WHERE CODICE = 40"
                                      << "La partita \"PA-20\" " + kept;
        QTest::newRow("sale given to another customer")
            << "UPDATE PARTITE SET C_CLIENTE = 2 WHERE CODICE = 40"
            << "La partita \"PA-20\" " + kept;
        QTest::newRow("sale moved off a blocked lot")
            << "UPDATE PARTITE SET C_PADRE = 12 WHERE CODICE = 40"
            << "La partita \"PA-20\" " + kept;
        QTest::newRow("sale deleted") << "DELETE FROM PARTITE WHERE CODICE = 43"
                                      << "La partita \"CO-30\" " + kept;
        QTest::newRow("link lowered")
            << "UPDATE PARTITE_FIGLI SET QUANTITA = 20 WHERE C_PARTITA = 20"
            << "La partita \"PA-20\" " + kept;
        QTest::newRow("link deleted") << "DELETE FROM PARTITE_FIGLI WHERE C_PARTITA = 20"
                                      << "La partita \"PA-20\" " + kept;
        // The blocked lot itself cannot be deleted.
        QTest::newRow("blocked lot deleted")
            << "DELETE FROM PARTITE WHERE CODICE = 20"
            << "La partita \"PA-20\" è bloccata per un richiamo e non si può cancellare";
    }
    void blockedLotRefusesToGive() {
        QFETCH(QString, sql);
        QFETCH(QString, lot);
        freshChain();
        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 20), 2); // 20 and 30
        // Blocking from 21 adds only 21 itself; 30 was already blocked by the walk from 20.
        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 21), 1); // 30 was already
        db::Transaction tr(*m_conn);
        const auto error = errorOf([&] { db::exec(tr, sql); });
        QVERIFY(error);
        // Each short expected message is a prefix of the longer ones, so in those rows the check
        // only proves that the right lot is reported blocked.
        QVERIFY2(error->exceptionMessage().startsWith(lot), qPrintable(error->text()));
    }

    // Notes, and what does not draw from a blocked lot, stay allowed;
    // unblocking lets the lot give again.
    void blockedLotStillTakesNotesAndUnblocks() {
        freshChain();
        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 20), 2);
        db::Transaction tr(*m_conn);
        // Notes and a description on rows tied to the blocked lot 20 are still allowed.
        db::exec(tr, "UPDATE PARTITE SET NOTEBREVI = 'RICHIAMATA' WHERE CODICE = 41");
        db::exec(tr, "UPDATE PARTITE SET DESCRIZIONE = 'PASTA' WHERE CODICE = 20");
        db::exec(tr, "UPDATE PARTITE_FIGLI SET NOTEBREVI = 'RICHIAMATA' WHERE C_PARTITA = 20");
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, QUANTITA, C_PADRE) "
                     "VALUES (1, 2025, '04', 1, 12)"); // from a lot not blocked
        db::exec(tr, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, "
                     "QUANTITA) VALUES (1, 2025, 12, 20, 1)"); // into a blocked lot
        tr.commit();

        // Returns true when it unblocked the lot, and false when the lot was no longer blocked.
        QVERIFY(recall::sbloccaPartita(*m_conn, 1, 2025, 20));
        QVERIFY(!recall::sbloccaPartita(*m_conn, 1, 2025, 20));
        // With 20 unblocked, a new sale, sale 40 lowered and its link lowered all go through
        // again.
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, QUANTITA, C_PADRE) "
                     "VALUES (1, 2025, '04', 1, 20)");
        db::exec(tr, "UPDATE PARTITE SET QUANTITA = 11 WHERE CODICE = 40"); // sale lowered
        db::exec(tr, "UPDATE PARTITE_FIGLI SET QUANTITA = 20 WHERE C_PARTITA = 20");
        // 30 is still blocked: unblocking is one lot at a time
        QVERIFY(errorOf([&] {
            db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, QUANTITA, C_PADRE) "
                         "VALUES (1, 2025, '04', 1, 30)");
        }));
        tr.commit();
    }

    // A lot inserted without the column, or with NULL in it, is not blocked.
    void newLotIsNotBlocked() {
        freshChain();
        db::Transaction tr(*m_conn);
        // Lot 70 omits BLOCCATA. Lot 71 sets it to NULL explicitly, a case a column default alone
        // would not cover, so each row is checked on its own.
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA) "
                     "VALUES (1, 2025, 70, 1)");
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, BLOCCATA) "
                     "VALUES (1, 2025, 71, 1, NULL)");
        const auto rows = db::queryAll(
            tr, "SELECT BLOCCATA FROM PARTITE WHERE CODICE IN (70, 71) ORDER BY CODICE");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("N"));
        QCOMPARE(rows[1].value(0).toString(), QStringLiteral("N"));
    }

    // --------------------------------------------------------- a long chain

    // 2,000 transformations one after the other, past the engine's 1024
    // levels of recursion: walked whole both ways, each row below the one
    // before, and the last sale still carries all it took.
    void chainLongerThanTheRecursionLimit() {
        // A new database without the chain: only the company and this long line of lots.
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->params());
        db::Transaction tr(*m_conn);
        makeCompany(tr);
        // Lot 1 is bought with 10. Each of lots 2 to 2001 takes all 10 of the lot before it. Sale
        // 5000 takes 4 of lot 2001.
        db::exec(tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, OPERAZIONE) "
                     "VALUES (1, 2025, 1, 10, '01'); "
                     "WHILE (I <= 2000) DO BEGIN "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, OPERAZIONE) "
                     "VALUES (1, 2025, :I + 1, 10, '03'); "
                     "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, QUANTITA) "
                     "VALUES (1, 2025, :I, :I + 1, 10); "
                     "I = I + 1; END "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, OPERAZIONE, C_PADRE) "
                     "VALUES (1, 2025, 5000, 4, '04', 2001); END");
        tr.commit();

        const recall::RecallResult down = recall::richiamaPartita(*m_conn, 1, 2025, 1);
        // 2002 rows: lots 1 to 2001 plus sale 5000, one row each, because the line never branches.
        QCOMPARE(down.downstream.size(), size_t(2002));
        // Each row hangs directly under the row before it.
        for (size_t i = 1; i < down.downstream.size(); ++i) {
            const recall::RecallNode& n = down.downstream[i];
            QCOMPARE(n.level, int(i));
            QCOMPARE(n.parent, int(i) - 1);
        }
        QCOMPARE(down.downstream.back().code, qint64(5000));
        QCOMPARE(down.deliveries.size(), size_t(1));
        // Each step takes 10 of 10 units, one unit of lot 1 per unit. So the sale carries 4, and
        // 2001 keeps 6 carrying 6; lots 1 to 2000 gave everything and are not in stock.
        QCOMPARE(down.deliveries.front().carried.toString(), QStringLiteral("4,00"));
        QCOMPARE(down.stock.size(), size_t(1));
        QCOMPARE(down.stock.front().code, qint64(2001));
        QCOMPARE(down.inStock.toString(), QStringLiteral("6,00"));

        const recall::RecallResult up = recall::richiamaPartita(*m_conn, 1, 2025, 5000);
        QCOMPARE(up.upstream.size(), size_t(2002));
        QCOMPARE(up.upstream.back().code, qint64(1));
        // Walking up from 5000, lot k sits at level 2002 − k, which puts lot 1 at 2001.
        QCOMPARE(up.upstream.back().level, 2001);

        QCOMPARE(recall::bloccaPartite(*m_conn, 1, 2025, 1), 2); // 1 and 2001 hold stock
    }

    // Links that close a cycle (written past the trigger that refuses them)
    // would make the walk endless: it stops with the schema's own message
    // instead, both ways, rather than hang or answer short.
    void cycleIsReportedNotWalkedForEver() {
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->params());
        db::Transaction tr(*m_conn);
        makeCompany(tr);
        // Two made lots that the links below join into a cycle, 1 into 2 and 2 into 1.
        insertLot(tr, 1, "03", "10", "A");
        insertLot(tr, 2, "03", "10", "B");
        db::exec(tr, "ALTER TRIGGER PARTITE_FIGLI_BIU INACTIVE");
        tr.commit();
        // the trigger off, the links bring their own codes
        db::exec(tr, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, "
                     "QUANTITA) VALUES (1, 2025, 1, 1, 2, 1)");
        db::exec(tr, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, "
                     "QUANTITA) VALUES (1, 2025, 2, 2, 1, 1)");
        tr.commit();
        // The walk is run once from each lot of the cycle.
        for (bool downstream : {true, false}) {
            const auto error =
                errorOf([&] { recall::richiamaPartita(*m_conn, 1, 2025, downstream ? 1 : 2); });
            QVERIFY(error);
            // The message is matched by substring, so any text the engine adds around it does not
            // matter.
            QVERIFY2(error->exceptionMessage().contains(QStringLiteral("contengono un ciclo")),
                     qPrintable(error->text()));
        }
    }

    // ------------------------------------------------------------- expiry

    // One lot at a time around the edges of "expired" (before today) and
    // "expiring" (today to today + 30, both included); lots holding nothing
    // are not counted.
    void expiryCounts_data() {
        QTest::addColumn<QVariant>("daysToExpiry"); // from today; null: no expiry date
        QTest::addColumn<bool>("usedUp");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expired");
        QTest::addColumn<int>("expiring");
        // Today is 2026-02-27, so yesterday is 26 February.
        QTest::newRow("yesterday") << QVariant(-1) << false << 2025 << 1 << 0;
        QTest::newRow("today") << QVariant(0) << false << 2025 << 0 << 1;
        QTest::newRow("in 30 days") << QVariant(30) << false << 2025 << 0 << 1;
        // 31 days from 27 February is 30 March, one day past the window.
        QTest::newRow("in 31 days") << QVariant(31) << false << 2025 << 0 << 0;
        QTest::newRow("no expiry date") << QVariant() << false << 2025 << 0 << 0;
        // A sale of 10 takes all of lot 1, so nothing is left to count.
        QTest::newRow("used up") << QVariant(-1) << true << 2025 << 0 << 0;
        // The lot belongs to 2024, and the counts are asked for 2025.
        QTest::newRow("another year") << QVariant(-1) << false << 2024 << 0 << 0;
    }
    void expiryCounts() {
        QFETCH(QVariant, daysToExpiry);
        QFETCH(bool, usedUp);
        QFETCH(int, year);
        QFETCH(int, expired);
        QFETCH(int, expiring);
        const QDate today(2026, 2, 27); // a month that ends early: 30 days reach 29 March
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->params());
        db::Transaction tr(*m_conn);
        makeCompany(tr);
        db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2024)");
        // A null QVariant writes NULL into SCADENZA.
        const QVariant expiry =
            daysToExpiry.isValid() ? QVariant(today.addDays(daysToExpiry.toInt())) : QVariant();
        db::exec(tr,
                 "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, SCADENZA) "
                 "VALUES (1, :Y, 1, 10, :S)",
                 {{"Y", year}, {"S", expiry}});
        // the sale is past its date too, and is never counted
        db::exec(tr,
                 "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                 "SCADENZA) VALUES (1, :Y, 2, '04', :Q, 1, :S)",
                 {{"Y", year}, {"Q", usedUp ? 10 : 4}, {"S", today.addDays(-5)}});
        tr.commit();
        const recall::ExpiryCounts c = recall::contaScadenze(*m_conn, 1, 2025, today);
        QCOMPARE(c.expired, expired);
        QCOMPARE(c.expiring, expiring);
    }
};

// Builds a main function that runs TestRecall without a GUI application.
QTEST_GUILESS_MAIN(TestRecall)
#include "tst_recall.moc"

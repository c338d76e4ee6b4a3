// The archive schema against the real embedded engine: the quantities the
// triggers keep, the uses they refuse, the traceability and barcode
// procedures, the "no customer / no supplier" rows, generators, keys and the
// sample archive. Every test row gets a database of its own.

#include "TestDatabase.h"
#include "db/Database.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Params = QList<QPair<QString, QVariant>>;

template <typename F> std::optional<db::Error> errorOf(F&& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e;
    }
    return std::nullopt;
}

void execAll(db::Transaction& tr, const QStringList& statements) {
    for (const QString& sql : statements)
        db::exec(tr, sql);
}

QString str(const QVariant& v) {
    if (!v.isValid())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toString();
    return v.toString();
}

// "CODE=USED/LEFT/ACTIVE" for the lots of company 1, year 2025 whose codes
// appear in `which` (all of them when it is empty), in code order.
QString lotState(db::Transaction& tr, const QString& which = {}) {
    QList<int> codes;
    static const QRegularExpression codeRe(QStringLiteral("(\\d+)="));
    for (auto it = codeRe.globalMatch(which); it.hasNext();)
        codes.append(it.next().captured(1).toInt());
    QStringList parts;
    const auto rows = db::queryAll(tr, QStringLiteral("SELECT CODICE, QUANTITAUSATA, "
                                                      "QUANTITARIMASTA, ATTIVA FROM PARTITE "
                                                      "WHERE C_AZIENDA = 1 AND ANNO = 2025 "
                                                      "ORDER BY CODICE"));
    for (const db::Row& r : rows) {
        const int code = r.value(0).toInt();
        if (!codes.isEmpty() && !codes.contains(code))
            continue;
        parts << QStringLiteral("%1=%2/%3/%4")
                     .arg(code)
                     .arg(str(r.value(1)), str(r.value(2)), str(r.value(3)));
    }
    return parts.join(QLatin1Char(' '));
}

// One line per output row of a traceability procedure, from the named columns.
QString procedureRows(db::Transaction& tr, const QString& sql, int lot,
                      const QStringList& columns) {
    QStringList lines;
    const auto rows = db::queryAll(tr, sql, {{"C_AZIENDA", 1}, {"ANNO", 2025}, {"CODICE", lot}});
    for (const db::Row& r : rows) {
        QStringList fields;
        for (const QString& c : columns)
            fields << str(r.value(c));
        lines << fields.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral("; "));
}

bool validEan13(const QString& code) {
    static const QRegularExpression digits(QStringLiteral("^\\d{13}$"));
    if (!digits.match(code).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

const QString kLinkInsert = QStringLiteral(
    "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) ");
const QString kRowInsert =
    QStringLiteral("INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE) ");

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::TempDatabase> m_db;
    std::unique_ptr<db::Connection> m_conn;

    // Company 1 with the year 2025, customer 1 and supplier 1, and four lots:
    // 1 (100, lot code A) and 2 (50, B) bought, 3 (80, T) and 4 (10, U)
    // obtained by transformation. Generators are moved past the codes used.
    void loadFixture() {
        db::Transaction tr(*m_conn);
        db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE, PREFISSOCODBARRE, "
                     "GENERATORECODBARRE) VALUES (1, 'AZIENDA AGRICOLA PROVA', '8051234', 1)");
        db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2025)");
        db::exec(tr, "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) "
                     "VALUES (1, 1, 'TRATTORIA DA GINO')");
        db::exec(tr, "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                     "VALUES (1, 1, 'OLIVICOLTURA ROSSI')");
        struct Lot {
            int code;
            const char* operation;
            int quantity;
            const char* lotto;
            QDate date;
            QVariant supplier;
            const char* supplierName;
        };
        const Lot lots[] = {
            {1, "01", 100, "A", QDate(2025, 10, 20), 1, "NOME VECCHIO"},
            {2, "01", 50, "B", QDate(2025, 10, 18), QVariant(), "RACCOLTA PROPRIA"},
            {3, "03", 80, "T", QDate(2025, 10, 26), 0, "NESSUNO"},
            {4, "03", 10, "U", QDate(2025, 11, 3), 0, "NESSUNO"},
        };
        for (const Lot& l : lots)
            db::exec(tr,
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, LOTTO, "
                     "DATA, DESCRIZIONE, C_FORNITORE, DES_FORNITORE) VALUES (1, 2025, :CODICE, "
                     ":OPERAZIONE, :QUANTITA, :LOTTO, :DATA, :DESCRIZIONE, :FORNITORE, :NOME)",
                     {{"CODICE", l.code},
                      {"OPERAZIONE", QString::fromLatin1(l.operation)},
                      {"QUANTITA", l.quantity},
                      {"LOTTO", QString::fromLatin1(l.lotto)},
                      {"DATA", l.date},
                      {"DESCRIZIONE", QStringLiteral("PARTITA %1").arg(l.lotto)},
                      {"FORNITORE", l.supplier},
                      {"NOME", QString::fromLatin1(l.supplierName)}});
        for (const char* gen :
             {"GEN_AZIENDE", "GEN_CLIENTI", "GEN_FORNITORI", "GEN_PARTITE", "GEN_PARTITE_FIGLI"})
            tr.generatorNext(QString::fromLatin1(gen), 100);
        tr.commit();
    }

private slots:
    void initTestCase() { testdb::initEngine(); }

    void init() {
        m_db = std::make_unique<testdb::TempDatabase>();
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(m_db->params());
        loadFixture();
    }

    void cleanup() {
        m_conn.reset();
        m_db.reset();
    }

    // ------------------------------------------------------------ quantities

    void quantities_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expected");

        const QString link10 = kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)";
        const QString sale20 = kRowInsert + "VALUES (1, 2025, 20, '04', 20, 1)";
        const QString scrap21 = kRowInsert + "VALUES (1, 2025, 21, '05', 5, 1)";

        QTest::newRow("link inserted") << QStringList{link10} << "1=30.00/70.00/S 3=0.00/80.00/S";
        QTest::newRow("link quantity changed")
            << QStringList{link10, "UPDATE PARTITE_FIGLI SET QUANTITA = 45 WHERE CODICE = 10"}
            << "1=45.00/55.00/S";
        QTest::newRow("link moved to another lot")
            << QStringList{link10, "UPDATE PARTITE_FIGLI SET C_PARTITA = 2 WHERE CODICE = 10"}
            << "1=0.00/100.00/S 2=30.00/20.00/S";
        QTest::newRow("link moved and changed")
            << QStringList{link10, "UPDATE PARTITE_FIGLI SET C_PARTITA = 2, QUANTITA = 50 "
                                   "WHERE CODICE = 10"}
            << "1=0.00/100.00/S 2=50.00/0.00/N";
        QTest::newRow("link given to another obtained lot")
            << QStringList{link10, "UPDATE PARTITE_FIGLI SET C_FIGLIO = 4 WHERE CODICE = 10"}
            << "1=30.00/70.00/S";
        QTest::newRow("link deleted")
            << QStringList{link10, "DELETE FROM PARTITE_FIGLI WHERE CODICE = 10"}
            << "1=0.00/100.00/S";
        QTest::newRow("two links of one lot")
            << QStringList{link10, kLinkInsert + "VALUES (1, 2025, 1, 11, 4, 20)"}
            << "1=50.00/50.00/S";
        QTest::newRow("sale inserted") << QStringList{sale20} << "1=20.00/80.00/S 20=0.00/0.00/S";
        QTest::newRow("scrap inserted") << QStringList{scrap21} << "1=5.00/95.00/S 21=0.00/0.00/S";
        QTest::newRow("sale quantity changed")
            << QStringList{sale20, "UPDATE PARTITE SET QUANTITA = 35 WHERE CODICE = 20"}
            << "1=35.00/65.00/S";
        QTest::newRow("sale moved to another lot")
            << QStringList{sale20, "UPDATE PARTITE SET C_PADRE = 2 WHERE CODICE = 20"}
            << "1=0.00/100.00/S 2=20.00/30.00/S";
        QTest::newRow("sale deleted")
            << QStringList{sale20, "DELETE FROM PARTITE WHERE CODICE = 20"} << "1=0.00/100.00/S";
        QTest::newRow("sale turned into a purchase")
            << QStringList{sale20, "UPDATE PARTITE SET OPERAZIONE = '01', C_PADRE = NULL "
                                   "WHERE CODICE = 20"}
            << "1=0.00/100.00/S 20=0.00/20.00/S";
        QTest::newRow("purchase turned into a scrap")
            << QStringList{kRowInsert + "VALUES (1, 2025, 21, '01', 5, NULL)",
                           "UPDATE PARTITE SET OPERAZIONE = '05', C_PADRE = 1 WHERE CODICE = 21"}
            << "1=5.00/95.00/S 21=0.00/0.00/S";
        QTest::newRow("links, sales and scraps add up")
            << QStringList{link10, sale20, scrap21} << "1=55.00/45.00/S";
        QTest::newRow("used up") << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 100, 1)"}
                                 << "1=100.00/0.00/N";
        QTest::newRow("used up and given back")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 100, 1)",
                           "DELETE FROM PARTITE WHERE CODICE = 20"}
            << "1=0.00/100.00/S";
        QTest::newRow("lot quantity raised")
            << QStringList{link10, "UPDATE PARTITE SET QUANTITA = 150 WHERE CODICE = 1"}
            << "1=30.00/120.00/S";
        QTest::newRow("lot quantity lowered to what is used")
            << QStringList{link10, "UPDATE PARTITE SET QUANTITA = 30 WHERE CODICE = 1"}
            << "1=30.00/0.00/N";
        QTest::newRow("lot quantity blanked with nothing used")
            << QStringList{"UPDATE PARTITE SET QUANTITA = NULL WHERE CODICE = 2"}
            << "2=0.00/0.00/N";
        QTest::newRow("quantities sent on update are ignored")
            << QStringList{link10, "UPDATE PARTITE SET QUANTITAUSATA = 7, QUANTITARIMASTA = 7 "
                                   "WHERE CODICE = 1"}
            << "1=30.00/70.00/S";
        QTest::newRow("quantities sent on insert are ignored")
            << QStringList{"INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, QUANTITA, QUANTITAUSATA, "
                           "QUANTITARIMASTA) VALUES (1, 2025, 22, 12, 5, 99)",
                           "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, "
                           "C_PADRE, QUANTITAUSATA, QUANTITARIMASTA) "
                           "VALUES (1, 2025, 23, '04', 2, 22, 3, 9)"}
            << "22=2.00/10.00/S 23=0.00/0.00/S";
        QTest::newRow("three levels")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 40)",
                           kLinkInsert + "VALUES (1, 2025, 3, 11, 4, 25)",
                           kRowInsert + "VALUES (1, 2025, 20, '04', 6, 4)"}
            << "1=40.00/60.00/S 3=25.00/55.00/S 4=6.00/4.00/S";
    }
    void quantities() {
        QFETCH(QStringList, statements);
        QFETCH(QString, expected);
        db::Transaction tr(*m_conn);
        execAll(tr, statements);
        QCOMPARE(lotState(tr, expected), expected);
    }

    // The flag of a scrap follows its operation, whatever the client sends.
    // How messages name a lot: as the user knows it, never by its number.
    void lotNames_data() {
        QTest::addColumn<QVariant>("lotto");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<QString>("name");
        QTest::newRow("lot code") << QVariant("8051234000078") << QVariant(QDate(2026, 12, 13))
                                  << QVariant("OLIO") << "partita \"8051234000078\"";
        QTest::newRow("blank code: date and description")
            << QVariant("  ") << QVariant(QDate(2026, 2, 3)) << QVariant("OLIO EXTRAVERGINE")
            << "partita senza lotto del 03/02/2026 (OLIO EXTRAVERGINE)";
        QTest::newRow("nothing to go by")
            << QVariant() << QVariant() << QVariant(" ") << "partita senza lotto";
    }
    void lotNames() {
        QFETCH(QVariant, lotto);
        QFETCH(QVariant, date);
        QFETCH(QVariant, description);
        QFETCH(QString, name);
        db::Transaction tr(*m_conn);
        const auto rows =
            db::queryAll(tr,
                         "SELECT NOME_PARTITA(CAST(:L AS VARCHAR(30)), CAST(:D AS DATE), "
                         "CAST(:S AS VARCHAR(100))) FROM RDB$DATABASE",
                         {{"L", lotto}, {"D", date}, {"S", description}});
        QCOMPARE(str(rows.value(0).value(0)), name);
    }

    void scrapFlagFollowsOperation() {
        db::Transaction tr(*m_conn);
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                     "SCARTO) VALUES (1, 2025, 20, '05', 1, 1, 'N')");
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                     "SCARTO) VALUES (1, 2025, 21, '04', 1, 1, 'S')");
        const auto rows = db::queryAll(tr, "SELECT SCARTO FROM PARTITE WHERE C_AZIENDA = 1 AND "
                                           "ANNO = 2025 AND CODICE IN (20, 21) ORDER BY CODICE");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(str(rows[0].value(0)), QStringLiteral("S"));
        QCOMPARE(str(rows[1].value(0)), QStringLiteral("N"));
    }

    // ------------------------------------------------------------- refusals

    void refusals_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("exception");
        QTest::addColumn<QString>("message");

        // A lot is named by its lot code; one without (the rows these tests
        // add) by its date, today.
        const QString noCode =
            "partita senza lotto del " + QDate::currentDate().toString("dd/MM/yyyy");
        const QString short1 = "Quantità insufficiente nella partita \"A\": mancano ";
        const QString short2 = "Quantità insufficiente nella partita \"B\": mancano ";
        const QString tooMuch = "ERR_QUANTITA_INSUFFICIENTE";

        QTest::newRow("link takes more than the lot has")
            << QStringList{} << kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 100.01)" << tooMuch
            << short1 + "0,01";
        QTest::newRow("sale takes more than the lot has")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', 60, 2)" << tooMuch
            << short2 + "10,00";
        QTest::newRow("scrap after other uses")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 70)",
                           kRowInsert + "VALUES (1, 2025, 20, '04', 20, 1)"}
            << kRowInsert + "VALUES (1, 2025, 21, '05', 15, 1)" << tooMuch << short1 + "5,00";
        QTest::newRow("link quantity raised too far")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)"}
            << "UPDATE PARTITE_FIGLI SET QUANTITA = 130 WHERE CODICE = 10" << tooMuch
            << short1 + "30,00";
        QTest::newRow("link moved to a lot with too little")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 60)"}
            << "UPDATE PARTITE_FIGLI SET C_PARTITA = 2 WHERE CODICE = 10" << tooMuch
            << short2 + "10,00";
        QTest::newRow("sale moved to a lot with too little")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 60, 1)"}
            << "UPDATE PARTITE SET C_PADRE = 2 WHERE CODICE = 20" << tooMuch << short2 + "10,00";
        QTest::newRow("sale quantity raised too far")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 60, 1)"}
            << "UPDATE PARTITE SET QUANTITA = 101 WHERE CODICE = 20" << tooMuch << short1 + "1,00";
        QTest::newRow("purchase turned into a sale that takes too much")
            << QStringList{kRowInsert + "VALUES (1, 2025, 21, '01', 120, NULL)"}
            << "UPDATE PARTITE SET OPERAZIONE = '04', C_PADRE = 1 WHERE CODICE = 21" << tooMuch
            << short1 + "20,00";

        const QString below = "ERR_QUANTITA_SOTTO_USATA";
        const QString belowText = "La quantità della partita \"A\" non può essere inferiore "
                                  "alla quantità già usata (30,00)";
        QTest::newRow("lot lowered below what is used")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)"}
            << "UPDATE PARTITE SET QUANTITA = 29.99 WHERE CODICE = 1" << below << belowText;
        QTest::newRow("lot blanked while used")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)"}
            << "UPDATE PARTITE SET QUANTITA = NULL WHERE CODICE = 1" << below << belowText;

        // A negative quantity is said to be one, not a shortage of the lot.
        const QString negative = "La \"Quantità iniziale\" non può essere negativa";
        QTest::newRow("purchase of a negative quantity")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 21, '01', -1, NULL)"
            << "ERR_QUANTITA_NEGATIVA" << negative;
        QTest::newRow("lot lowered below zero")
            << QStringList{} << "UPDATE PARTITE SET QUANTITA = -5 WHERE CODICE = 2"
            << "ERR_QUANTITA_NEGATIVA" << negative;

        const QString noSource = "Una vendita o uno scarto deve indicare la partita da cui "
                                 "preleva (il \"Lotto\" di origine)";
        QTest::newRow("sale without a source")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', 1, NULL)"
            << "ERR_ORIGINE_MANCANTE" << noSource;
        QTest::newRow("scrap losing its source")
            << QStringList{kRowInsert + "VALUES (1, 2025, 21, '05', 5, 1)"}
            << "UPDATE PARTITE SET C_PADRE = NULL WHERE CODICE = 21"
            << "ERR_ORIGINE_MANCANTE" << noSource;
        QTest::newRow("purchase naming a source")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 21, '01', 5, 1)"
            << "ERR_ORIGINE_FUORI_POSTO"
            << "Solo una vendita o uno scarto può indicare una partita di origine: la " + noCode +
                   " non lo è";
        QTest::newRow("sale turned into a purchase keeping its source")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 20, 1)"}
            << "UPDATE PARTITE SET OPERAZIONE = '01' WHERE CODICE = 20"
            << "ERR_ORIGINE_FUORI_POSTO"
            << "Solo una vendita o uno scarto può indicare una partita di origine: la " + noCode +
                   " non lo è";
        const QString nothingSold = "La quantità venduta o scartata deve essere maggiore di zero";
        QTest::newRow("sale of nothing")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', 0, 1)"
            << "ERR_QUANTITA_NON_POSITIVA" << nothingSold;
        QTest::newRow("scrap of a negative quantity")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '05', -3, 1)"
            << "ERR_QUANTITA_NON_POSITIVA" << nothingSold;
        QTest::newRow("sale without a quantity")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', NULL, 1)"
            << "ERR_QUANTITA_NON_POSITIVA" << nothingSold;
        const QString nothingUsed =
            "La \"Qtà usata\" della partita \"A\" deve essere maggiore di zero";
        QTest::newRow("link taking nothing")
            << QStringList{} << kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 0)"
            << "ERR_QUANTITA_LEGAME" << nothingUsed;
        QTest::newRow("link without a quantity")
            << QStringList{} << kLinkInsert + "VALUES (1, 2025, 1, 10, 3, NULL)"
            << "ERR_QUANTITA_LEGAME" << nothingUsed;
        QTest::newRow("link quantity set to zero")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)"}
            << "UPDATE PARTITE_FIGLI SET QUANTITA = 0 WHERE CODICE = 10"
            << "ERR_QUANTITA_LEGAME" << nothingUsed;

        QTest::newRow("sale drawn from itself")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', 1, 20)"
            << "ERR_PARTITA_SE_STESSA"
            << "La " + noCode + " non può prelevare da se stessa";
        QTest::newRow("sale moved onto itself")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 1, 1)"}
            << "UPDATE PARTITE SET C_PADRE = 20 WHERE CODICE = 20"
            << "ERR_PARTITA_SE_STESSA"
            << "La " + noCode + " non può prelevare da se stessa";
        QTest::newRow("link from itself")
            << QStringList{} << kLinkInsert + "VALUES (1, 2025, 3, 10, 3, 1)"
            << "ERR_PARTITA_SE_STESSA"
            << "La partita \"T\" non può prelevare da se stessa";

        QTest::newRow("link closing a cycle")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 3, 10, 4, 1)"}
            << kLinkInsert + "VALUES (1, 2025, 4, 11, 3, 1)"
            << "ERR_PARTITA_CICLO"
            << "La partita \"T\" non può usare la partita \"U\", che è ottenuta a sua volta "
               "dalla partita \"T\"";
        QTest::newRow("link closing a longer cycle")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 1)",
                           kLinkInsert + "VALUES (1, 2025, 3, 11, 4, 1)"}
            << kLinkInsert + "VALUES (1, 2025, 4, 12, 1, 1)"
            << "ERR_PARTITA_CICLO"
            << "La partita \"A\" non può usare la partita \"U\", che è ottenuta a sua volta "
               "dalla partita \"A\"";
        QTest::newRow("link moved to close a cycle")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 3, 10, 4, 1)",
                           kLinkInsert + "VALUES (1, 2025, 2, 11, 3, 1)"}
            << "UPDATE PARTITE_FIGLI SET C_PARTITA = 4 WHERE CODICE = 11"
            << "ERR_PARTITA_CICLO"
            << "La partita \"T\" non può usare la partita \"U\", che è ottenuta a sua volta "
               "dalla partita \"T\"";

        const QString notSource = "ERR_ORIGINE_NON_VALIDA";
        const QString notSourceText =
            "La " + noCode +
            " è una vendita o uno scarto e non può essere l'origine di altre "
            "partite";
        QTest::newRow("scrap drawn from a sale")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 10, 1)"}
            << kRowInsert + "VALUES (1, 2025, 21, '05', 1, 20)" << notSource << notSourceText;
        QTest::newRow("sale drawn from a scrap")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '05', 10, 1)"}
            << kRowInsert + "VALUES (1, 2025, 21, '04', 1, 20)" << notSource << notSourceText;
        QTest::newRow("link drawn from a sale")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 10, 1)"}
            << kLinkInsert + "VALUES (1, 2025, 20, 10, 3, 1)" << notSource << notSourceText;

        const QString used = "ERR_PARTITA_UTILIZZATA";
        QTest::newRow("lot used by a link turned into a sale")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)"}
            << "UPDATE PARTITE SET OPERAZIONE = '04', C_PADRE = 2 WHERE CODICE = 1" << used
            << "La partita \"A\" è già usata da altre partite e non può diventare una vendita o "
               "uno scarto";
        QTest::newRow("lot used by a sale turned into a scrap")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 10, 2)"}
            << "UPDATE PARTITE SET OPERAZIONE = '05', C_PADRE = 1 WHERE CODICE = 2" << used
            << "La partita \"B\" è già usata da altre partite e non può diventare una vendita o "
               "uno scarto";
    }
    void refusals() {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(QString, exception);
        QFETCH(QString, message);
        db::Transaction tr(*m_conn);
        execAll(tr, setup);
        const QString before = lotState(tr);
        const auto err = errorOf([&] { db::exec(tr, statement); });
        QVERIFY2(err.has_value(), "the statement was accepted");
        QVERIFY2(err->text().contains(exception), qPrintable(err->text()));
        QVERIFY2(err->text().contains(message), qPrintable(err->text()));
        // the refused statement is undone alone; the transaction goes on
        QCOMPARE(lotState(tr), before);
    }

    // Two transactions each adding a link that alone is fine but that
    // together make lots 3 and 4 each other's ingredient: the second must
    // not pass its check without seeing the first.
    void concurrentLinksCannotCloseACycle() {
        db::Connection second;
        second.open(m_db->params());
        db::Transaction first(*m_conn);
        db::Transaction other(second);
        db::exec(first, kLinkInsert + "VALUES (1, 2025, 3, 10, 4, 1)");
        std::optional<db::Error> refused;
        std::thread t([&] {
            refused = errorOf([&] {
                db::exec(other, kLinkInsert + "VALUES (1, 2025, 4, 11, 3, 1)");
                other.commit();
            });
        });
        // Commit the first only once the second is running (waiting for it).
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            db::Transaction look(*m_conn);
            const auto running =
                db::queryAll(look, "SELECT COUNT(*) FROM MON$STATEMENTS S WHERE "
                                   "S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND S.MON$STATE = 1");
            if (running.value(0).value(0).toLongLong() > 0)
                break;
            QThread::msleep(10);
        }
        first.commit();
        t.join();
        QVERIFY2(refused.has_value(), "the second link closed a cycle");
        db::Transaction tr(*m_conn);
        QCOMPARE(db::queryAll(tr, "SELECT CODICE FROM PARTITE_FIGLI").size(), 1);
    }

    // ----------------------------------------------------------- procedures

    // Over the fixture: lot 3 made from 1 (30) and 2 (20); lot 4 made from 3
    // (15); sale 20 (10, customer 1) and scrap 21 (5) drawn from 3; sale 22 (7,
    // no customer) drawn from 1. Dates order the rows, not codes.
    void buildGraph(db::Transaction& tr) {
        execAll(tr, {kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 30)",
                     kLinkInsert + "VALUES (1, 2025, 2, 11, 3, 20)",
                     kLinkInsert + "VALUES (1, 2025, 3, 12, 4, 15)",
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                     "LOTTO, DATA, C_CLIENTE, DES_CLIENTE) "
                     "VALUES (1, 2025, 20, '04', 10, 3, 'T', '2025-11-10', 1, 'NOME VECCHIO')",
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                     "LOTTO, DATA) VALUES (1, 2025, 21, '05', 5, 3, 'T', '2025-11-05')",
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, C_PADRE, "
                     "LOTTO, DATA) VALUES (1, 2025, 22, '04', 7, 1, 'A', '2025-10-21')"});
    }

    void components_data() {
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("transformation lists its ingredients by date")
            << 3
            << "2 B 2025-10-18 20.00 RACCOLTA PROPRIA; 1 A 2025-10-20 30.00 OLIVICOLTURA ROSSI";
        QTest::newRow("second level") << 4 << "3 T 2025-10-26 15.00 NESSUNO";
        QTest::newRow("sale lists its source lot") << 20 << "3 T 2025-10-26 10.00 NESSUNO";
        QTest::newRow("scrap lists its source lot") << 21 << "3 T 2025-10-26 5.00 NESSUNO";
        QTest::newRow("purchase has no components") << 1 << "";
        QTest::newRow("unknown lot") << 999 << "";
    }
    void components() {
        QFETCH(int, lot);
        QFETCH(QString, expected);
        db::Transaction tr(*m_conn);
        buildGraph(tr);
        QCOMPARE(
            procedureRows(tr, "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)", lot,
                          {"CODICE_OUT", "LOTTO_OUT", "DATA_OUT", "QUANTITA_OUT", "FORNITORE_OUT"}),
            expected);
    }

    void uses_data() {
        QTest::addColumn<int>("lot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("transformation, scrap and sale by date")
            << 3
            << "4 U 2025-11-03 15.00 N NULL; 21 T 2025-11-05 5.00 S NULL; "
               "20 T 2025-11-10 10.00 N TRATTORIA DA GINO";
        QTest::newRow("sale without customer and a transformation")
            << 1 << "22 A 2025-10-21 7.00 N NESSUNO; 3 T 2025-10-26 30.00 N NULL";
        QTest::newRow("one transformation") << 2 << "3 T 2025-10-26 20.00 N NULL";
        QTest::newRow("sale is used by nothing") << 20 << "";
        QTest::newRow("unused lot") << 4 << "";
    }
    void uses() {
        QFETCH(int, lot);
        QFETCH(QString, expected);
        db::Transaction tr(*m_conn);
        buildGraph(tr);
        QCOMPARE(procedureRows(tr, "SELECT *\nFROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)",
                               lot,
                               {"CODICE_OUT", "LOTTO_OUT", "DATA_OUT", "QUANTITA_OUT", "SCARTO_OUT",
                                "CLIENTE_OUT"}),
                 expected);
    }

    // The rows describe the other lot, not the link: its description, place,
    // expiry and unit, with the link's quantity.
    void procedureRowsDescribeTheOtherLot() {
        db::Transaction tr(*m_conn);
        db::exec(tr, "UPDATE PARTITE SET POSIZIONE = 'SILOS INOX 1', SCADENZA = '2027-04-30', "
                     "UNITAMISURA = 'L', NOTEBREVI = 'FILTRATO', AUTOPRODOTTO = 'N' "
                     "WHERE C_AZIENDA = 1 AND ANNO = 2025 AND CODICE = 3");
        buildGraph(tr);
        const QStringList columns{"DESCRIZIONE_OUT", "POSIZIONE_OUT", "SCADENZA_OUT",
                                  "UNITAMISURA_OUT", "NOTEBREVI_OUT", "AUTOPRODOTTO_OUT"};
        const QString lot3 = "PARTITA T SILOS INOX 1 2027-04-30 L FILTRATO N";
        QCOMPARE(procedureRows(tr, "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)", 4,
                               columns),
                 lot3);
        QCOMPARE(procedureRows(tr, "SELECT * FROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)",
                               2, columns),
                 lot3);
    }

    void outputColumns_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("VIS_COMPONENTI")
            << "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)"
            << QStringList{"CODICE_OUT",    "DATA_OUT",         "LOTTO_OUT",     "DESCRIZIONE_OUT",
                           "POSIZIONE_OUT", "AUTOPRODOTTO_OUT", "NOTEBREVI_OUT", "QUANTITA_OUT",
                           "SCADENZA_OUT",  "UNITAMISURA_OUT",  "FORNITORE_OUT"};
        QTest::newRow("VIS_TRASFORMAZIONI")
            << "SELECT * FROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)"
            << QStringList{"CODICE_OUT",    "DATA_OUT",     "LOTTO_OUT",       "DESCRIZIONE_OUT",
                           "POSIZIONE_OUT", "SCADENZA_OUT", "SCARTO_OUT",      "AUTOPRODOTTO_OUT",
                           "NOTEBREVI_OUT", "QUANTITA_OUT", "UNITAMISURA_OUT", "CLIENTE_OUT"};
        QTest::newRow("GENERA_CB_LOTTI")
            << "SELECT * FROM GENERA_CB_LOTTI (:C_AZIENDA)" << QStringList{"CODICEBARRE"};
    }
    void outputColumns() {
        QFETCH(QString, sql);
        QFETCH(QStringList, columns);
        db::Transaction tr(*m_conn);
        db::Statement s(tr, sql);
        QStringList got;
        for (int i = 0; i < s.columnCount(); ++i)
            got << s.column(i).name;
        QCOMPARE(got, columns);
    }

    // Grids that show every column of a table show them in the table's order.
    void tableColumns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("CLIENTI") << "CLIENTI"
                                 << QStringList{
                                        "C_AZIENDA",  "CODICE",         "ATTIVO",      "SIGLA",
                                        "NOMINATIVO", "TELEFONO1",      "INDIRIZZO",   "COMUNE",
                                        "CAP",        "SIGLAPROVINCIA", "TELEFONO2",   "TELEFONO3",
                                        "FAX",        "EMAIL",          "CODFISCPIVA", "NOTE",
                                        "NOTEBREVI",  "RIFERIMENTO"};
        QTest::newRow("FORNITORI")
            << "FORNITORI" << QStringList{"C_AZIENDA", "CODICE",         "ATTIVO",
                                          "SIGLA",     "RAGIONESOCIALE", "INDIRIZZO",
                                          "CAP",       "COMUNE",         "SIGLAPROVINCIA",
                                          "TELEFONO1", "TELEFONO2",      "TELEFONO3",
                                          "FAX",       "EMAIL",          "CODFISCPIVA",
                                          "NOTEBREVI", "NOTE",           "RIFERIMENTO"};
        QTest::newRow("DESCRIZIONI")
            << "DESCRIZIONI" << QStringList{"CODICE", "DESCRIZIONE", "GTIN"};
        QTest::newRow("POSIZIONI") << "POSIZIONI" << QStringList{"CODICE", "DESCRIZIONE"};
        QTest::newRow("PARTITE") << "PARTITE"
                                 << QStringList{"C_AZIENDA",       "ANNO",          "CODICE",
                                                "ATTIVA",          "DATA",          "LOTTO",
                                                "DESCRIZIONE",     "QUANTITA",      "QUANTITAUSATA",
                                                "QUANTITARIMASTA", "SCARTO",        "AUTOPRODOTTO",
                                                "C_CLIENTE",       "C_FORNITORE",   "DATADOCUMENTO",
                                                "NUMERODOCUMENTO", "NOTEBREVI",     "NOTE",
                                                "OPERAZIONE",      "POSIZIONE",     "C_PADRE",
                                                "DES_CLIENTE",     "DES_FORNITORE", "SCADENZA",
                                                "UNITAMISURA",     "BLOCCATA"};
        QTest::newRow("PARTITE_FIGLI")
            << "PARTITE_FIGLI" << QStringList{"C_AZIENDA", "ANNO",     "C_PARTITA", "CODICE",
                                              "C_FIGLIO",  "QUANTITA", "NOTEBREVI"};
        QTest::newRow("AZIENDE") << "AZIENDE"
                                 << QStringList{"CODICE",
                                                "ATTIVO",
                                                "SIGLA",
                                                "RAGIONESOCIALE",
                                                "INDIRIZZO",
                                                "CAP",
                                                "COMUNE",
                                                "SIGLAPROVINCIA",
                                                "TELEFONO1",
                                                "TELEFONO2",
                                                "TELEFONO3",
                                                "FAX",
                                                "EMAIL",
                                                "CODFISCPIVA",
                                                "NOTEBREVI",
                                                "NOTE",
                                                "RIFERIMENTO",
                                                "UTILIZZOCODICEBARRE",
                                                "PREFISSOCODBARRE",
                                                "GENERATORECODBARRE",
                                                "NUMCIFREDECIMALI"};
        QTest::newRow("ANNI") << "ANNI"
                              << QStringList{"C_AZIENDA", "ANNO", "NOTE", "INCREMENTALEFATTURE"};
    }
    void tableColumns() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        db::Transaction tr(*m_conn);
        QStringList got;
        for (const db::Row& r :
             db::queryAll(tr,
                          "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                          "WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION",
                          {{"T", table}}))
            got << r.value(0).toString();
        QCOMPARE(got, columns);
    }

    // ----------------------------------------------- "no customer/supplier"

    void newCompanyGetsNoneRows() {
        db::Transaction tr(*m_conn);
        const auto inserted = db::queryAll(
            tr, "INSERT INTO AZIENDE (RAGIONESOCIALE) VALUES ('NUOVA') RETURNING CODICE");
        QCOMPARE(inserted.size(), 1);
        const QVariant company = inserted[0].value(0);
        const auto customers = db::queryAll(
            tr, "SELECT CODICE, NOMINATIVO FROM CLIENTI WHERE C_AZIENDA = :A", {{"A", company}});
        const auto suppliers =
            db::queryAll(tr, "SELECT CODICE, RAGIONESOCIALE FROM FORNITORI WHERE C_AZIENDA = :A",
                         {{"A", company}});
        QCOMPARE(customers.size(), 1);
        QCOMPARE(suppliers.size(), 1);
        QCOMPARE(customers[0].value(0).toInt(), 0);
        QCOMPARE(customers[0].value(1).toString(), QStringLiteral("NESSUNO"));
        QCOMPARE(suppliers[0].value(0).toInt(), 0);
        QCOMPARE(suppliers[0].value(1).toString(), QStringLiteral("NESSUNO"));
        // a lot with the default customer and supplier satisfies its keys at once
        db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (:A, 2026)", {{"A", company}});
        db::exec(tr, "INSERT INTO PARTITE (C_AZIENDA, ANNO, QUANTITA) VALUES (:A, 2026, 1)",
                 {{"A", company}});
    }

    void initializeRestoresNoneRows() {
        {
            db::Transaction tr(*m_conn);
            db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (2, 'SENZA RIGHE')");
            db::exec(tr, "DELETE FROM CLIENTI WHERE C_AZIENDA = 2");
            db::exec(tr, "DELETE FROM FORNITORI WHERE C_AZIENDA = 2 AND CODICE = 0");
            db::exec(tr, "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) "
                         "VALUES (2, 5, 'ALTRO')");
            tr.commit();
        }
        const QString count = "SELECT (SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 0 AND "
                              "NOMINATIVO = 'NESSUNO' AND C_AZIENDA = :A), (SELECT COUNT(*) FROM "
                              "FORNITORI WHERE CODICE = 0 AND RAGIONESOCIALE = 'NESSUNO' AND "
                              "C_AZIENDA = :A) FROM RDB$DATABASE";
        for (int run = 0; run < 2; ++run) {
            db::Transaction tr(*m_conn);
            db::exec(tr, "EXECUTE PROCEDURE INIZIALIZZA_DB");
            tr.commit();
            db::Transaction check(*m_conn);
            for (int company : {1, 2}) {
                const auto rows = db::queryAll(check, count, {{"A", company}});
                QCOMPARE(rows[0].value(0).toInt(), 1);
                QCOMPARE(rows[0].value(1).toInt(), 1);
            }
        }
    }

    void companyDeletion_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing but its none rows") << QStringList{} << false;
        QTest::newRow("with a year")
            << QStringList{"INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2026)"} << true;
        QTest::newRow("with a customer")
            << QStringList{"INSERT INTO CLIENTI (C_AZIENDA, NOMINATIVO) VALUES (2, 'UNO')"} << true;
        QTest::newRow("with a supplier")
            << QStringList{"INSERT INTO FORNITORI (C_AZIENDA, RAGIONESOCIALE) VALUES (2, 'UNO')"}
            << true;
        QTest::newRow("with lots naming its none rows")
            << QStringList{"INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2026)",
                           "INSERT INTO PARTITE (C_AZIENDA, ANNO, QUANTITA) VALUES (2, 2026, 1)"}
            << true;
    }
    void companyDeletion() {
        QFETCH(QStringList, setup);
        QFETCH(bool, refused);
        db::Transaction tr(*m_conn);
        db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (2, 'DA CANCELLARE')");
        execAll(tr, setup);
        const auto err = errorOf([&] { db::exec(tr, "DELETE FROM AZIENDE WHERE CODICE = 2"); });
        const QString left = "SELECT (SELECT COUNT(*) FROM AZIENDE WHERE CODICE = 2) + "
                             "(SELECT COUNT(*) FROM CLIENTI WHERE C_AZIENDA = 2 AND CODICE = 0) + "
                             "(SELECT COUNT(*) FROM FORNITORI WHERE C_AZIENDA = 2 AND CODICE = 0) "
                             "FROM RDB$DATABASE";
        if (refused) {
            QVERIFY(err.has_value());
            QVERIFY2(err->hasCode(db::kForeignKey), qPrintable(err->text()));
            QCOMPARE(db::queryAll(tr, left)[0].value(0).toInt(), 3); // all undone
        } else {
            QVERIFY2(!err.has_value(), err ? qPrintable(err->text()) : "");
            QCOMPARE(db::queryAll(tr, left)[0].value(0).toInt(), 0);
        }
    }

    // ----------------------------------------------------------- generators

    void generators_data() {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("withoutCode");
        QTest::addColumn<QString>("withCode");
        QTest::newRow("AZIENDE")
            << "GEN_AZIENDE"
            << "INSERT INTO AZIENDE (RAGIONESOCIALE) VALUES ('N') RETURNING CODICE"
            << "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (500, 'N') RETURNING CODICE";
        QTest::newRow("CLIENTI")
            << "GEN_CLIENTI"
            << "INSERT INTO CLIENTI (C_AZIENDA, ATTIVO, NOMINATIVO) VALUES (1, 'S', 'N') "
               "RETURNING CODICE"
            << "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) VALUES (1, 500, 'N') "
               "RETURNING CODICE";
        QTest::newRow("FORNITORI")
            << "GEN_FORNITORI"
            << "INSERT INTO FORNITORI (C_AZIENDA, ATTIVO, RAGIONESOCIALE) VALUES (1, 'S', 'N') "
               "RETURNING CODICE"
            << "INSERT INTO FORNITORI (C_AZIENDA, CODICE, RAGIONESOCIALE) VALUES (1, 500, 'N') "
               "RETURNING CODICE";
        QTest::newRow("DESCRIZIONI")
            << "GEN_DESCRIZIONI"
            << "INSERT INTO DESCRIZIONI (DESCRIZIONE) VALUES ('N') RETURNING CODICE"
            << "INSERT INTO DESCRIZIONI (CODICE, DESCRIZIONE) VALUES (500, 'M') RETURNING CODICE";
        QTest::newRow("POSIZIONI")
            << "GEN_POSIZIONI"
            << "INSERT INTO POSIZIONI (DESCRIZIONE) VALUES ('N') RETURNING CODICE"
            << "INSERT INTO POSIZIONI (CODICE, DESCRIZIONE) VALUES (500, 'M') RETURNING CODICE";
        QTest::newRow("PARTITE")
            << "GEN_PARTITE"
            << "INSERT INTO PARTITE (C_AZIENDA, ANNO) VALUES (1, 2025) RETURNING CODICE"
            << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE) VALUES (1, 2025, 500) "
               "RETURNING CODICE";
        QTest::newRow("PARTITE_FIGLI")
            << "GEN_PARTITE_FIGLI"
            << "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, QUANTITA) "
               "VALUES (1, 2025, 1, 3, 1) RETURNING CODICE"
            << "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
               "VALUES (1, 2025, 1, 500, 3, 1) RETURNING CODICE";
    }
    void generators() {
        QFETCH(QString, generator);
        QFETCH(QString, withoutCode);
        QFETCH(QString, withCode);
        db::Transaction tr(*m_conn);
        const qint64 before = tr.generatorNext(generator, 0);
        QCOMPARE(db::queryAll(tr, withoutCode)[0].value(0).toLongLong(), before + 1);
        QCOMPARE(tr.generatorNext(generator, 0), before + 1);
        QCOMPARE(db::queryAll(tr, withCode)[0].value(0).toLongLong(), 500);
        QCOMPARE(tr.generatorNext(generator, 0), before + 1);
    }

    // ----------------------------------------------------------------- keys

    void keyErrors_data() {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<qint64>("code");
        QTest::newRow("year of a company twice")
            << QStringList{} << "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2025)"
            << db::kUniqueKey;
        QTest::newRow("customer code taken")
            << QStringList{}
            << "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) VALUES (1, 1, 'X')"
            << db::kUniqueKey;
        QTest::newRow("lot code taken in its year")
            << QStringList{} << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE) VALUES (1, 2025, 1)"
            << db::kUniqueKey;
        QTest::newRow("link code taken for its lot")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 1)"}
            << kLinkInsert + "VALUES (1, 2025, 1, 10, 4, 1)" << db::kUniqueKey;
        QTest::newRow("lot of a year the company lacks")
            << QStringList{} << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE) VALUES (1, 2024, 50)"
            << db::kForeignKey;
        QTest::newRow("year of a company that does not exist")
            << QStringList{} << "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (9, 2025)"
            << db::kForeignKey;
        QTest::newRow("sale to a customer of another company")
            << QStringList{"INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (2, 'ALTRA')",
                           "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO) VALUES (2, 7, 'C')"}
            << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, C_CLIENTE, QUANTITA, "
               "C_PADRE) VALUES (1, 2025, 50, '04', 7, 1, 1)"
            << db::kForeignKey;
        QTest::newRow("sale from a lot that does not exist")
            << QStringList{} << kRowInsert + "VALUES (1, 2025, 20, '04', 1, 999)"
            << db::kForeignKey;
        QTest::newRow("link to a lot that does not exist")
            << QStringList{} << kLinkInsert + "VALUES (1, 2025, 1, 10, 999, 1)" << db::kForeignKey;
        QTest::newRow("delete a supplier named by a lot")
            << QStringList{} << "DELETE FROM FORNITORI WHERE C_AZIENDA = 1 AND CODICE = 1"
            << db::kForeignKey;
        QTest::newRow("delete a customer named by a sale")
            << QStringList{"INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA, "
                           "C_PADRE, C_CLIENTE) VALUES (1, 2025, 20, '04', 1, 1, 1)"}
            << "DELETE FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = 1" << db::kForeignKey;
        QTest::newRow("delete the none customer named by lots")
            << QStringList{} << "DELETE FROM CLIENTI WHERE C_AZIENDA = 1 AND CODICE = 0"
            << db::kForeignKey;
        QTest::newRow("delete a lot used as ingredient")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 1)"}
            << "DELETE FROM PARTITE WHERE CODICE = 1" << db::kForeignKey;
        QTest::newRow("delete a transformation that has ingredients")
            << QStringList{kLinkInsert + "VALUES (1, 2025, 1, 10, 3, 1)"}
            << "DELETE FROM PARTITE WHERE CODICE = 3" << db::kForeignKey;
        QTest::newRow("delete a lot a sale was drawn from")
            << QStringList{kRowInsert + "VALUES (1, 2025, 20, '04', 1, 2)"}
            << "DELETE FROM PARTITE WHERE CODICE = 2" << db::kForeignKey;
        QTest::newRow("delete a year that has lots")
            << QStringList{} << "DELETE FROM ANNI WHERE C_AZIENDA = 1 AND ANNO = 2025"
            << db::kForeignKey;
        QTest::newRow("delete a company with years")
            << QStringList{} << "DELETE FROM AZIENDE WHERE CODICE = 1" << db::kForeignKey;
    }
    void keyErrors() {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(qint64, code);
        db::Transaction tr(*m_conn);
        execAll(tr, setup);
        const auto err = errorOf([&] { db::exec(tr, statement); });
        QVERIFY2(err.has_value(), "the statement was accepted");
        QVERIFY2(err->hasCode(code), qPrintable(err->text()));
    }

    // Flags are "S"/"N" exactly (the collation would let "s" through a plain
    // comparison), and operations are the five codes.
    void columnChecks_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("flag S") << "UPDATE AZIENDE SET ATTIVO = 'S'" << true;
        QTest::newRow("flag N") << "UPDATE AZIENDE SET UTILIZZOCODICEBARRE = 'N'" << true;
        QTest::newRow("flag in lower case") << "UPDATE AZIENDE SET ATTIVO = 's'" << false;
        QTest::newRow("flag X") << "UPDATE CLIENTI SET ATTIVO = 'X'" << false;
        QTest::newRow("flag blank where blank is null")
            << "UPDATE CLIENTI SET ATTIVO = NULL" << true;
        QTest::newRow("lot flags blank")
            << "UPDATE PARTITE SET ATTIVA = NULL, AUTOPRODOTTO = NULL" << true;
        QTest::newRow("company flag blank") << "UPDATE AZIENDE SET ATTIVO = NULL" << false;
        QTest::newRow("operation 05") << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, "
                                         "OPERAZIONE, QUANTITA, C_PADRE) "
                                         "VALUES (1, 2025, 30, '05', 1, 1)"
                                      << true;
        QTest::newRow("operation 06") << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, "
                                         "OPERAZIONE) VALUES (1, 2025, 30, '06')"
                                      << false;
        QTest::newRow("operation of one digit")
            << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE) VALUES (1, 2025, 30, '1')"
            << false;
        QTest::newRow("operation blank") << "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, "
                                            "OPERAZIONE) VALUES (1, 2025, 30, NULL)"
                                         << false;
        QTest::newRow("negative lot quantity")
            << "UPDATE PARTITE SET QUANTITA = -1 WHERE CODICE = 4" << false;
        QTest::newRow("negative link quantity")
            << kLinkInsert + "VALUES (1, 2025, 1, 10, 3, -1)" << false;
        QTest::newRow("year of two digits")
            << "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 25)" << false;
    }
    void columnChecks() {
        QFETCH(QString, statement);
        QFETCH(bool, accepted);
        db::Transaction tr(*m_conn);
        const auto err = errorOf([&] { db::exec(tr, statement); });
        QVERIFY2(err.has_value() != accepted, err ? qPrintable(err->text()) : "accepted");
    }

    // ------------------------------------------------------------- barcodes

    void barcode_data() {
        QTest::addColumn<QVariant>("prefix");
        QTest::addColumn<QVariant>("counter");
        QTest::addColumn<QString>("expected"); // the code, or the exception's name
        const QString badPrefix = "ERR_PREFISSO_CODICE_BARRE";
        const QString badCounter = "ERR_PROGRESSIVO_CODICE_BARRE";
        QTest::newRow("prefix and counter") << QVariant("8051234") << QVariant(1) << "805123400001";
        QTest::newRow("largest counter that fits")
            << QVariant("8051234") << QVariant(99999) << "805123499999";
        QTest::newRow("counter too large") << QVariant("8051234") << QVariant(100000) << badCounter;
        QTest::newRow("negative counter") << QVariant("8051234") << QVariant(-1) << badCounter;
        QTest::newRow("blank counter counts as one")
            << QVariant("8051234") << QVariant() << "805123400001";
        QTest::newRow("no prefix") << QVariant() << QVariant(42) << "000000000042";
        QTest::newRow("empty prefix") << QVariant("") << QVariant(42) << "000000000042";
        QTest::newRow("blanks around the prefix")
            << QVariant(" 805 ") << QVariant(7) << "805000000007";
        QTest::newRow("largest counter without prefix")
            << QVariant() << QVariant(qint64(999999999999)) << "999999999999";
        QTest::newRow("eleven-digit prefix")
            << QVariant("80512345678") << QVariant(9) << "805123456789";
        QTest::newRow("eleven-digit prefix, two-digit counter")
            << QVariant("80512345678") << QVariant(10) << badCounter;
        QTest::newRow("twelve-digit prefix")
            << QVariant("805123456789") << QVariant(1) << badPrefix;
        QTest::newRow("letter in the prefix") << QVariant("80A1234") << QVariant(1) << badPrefix;
        QTest::newRow("blank inside the prefix")
            << QVariant("805 1234") << QVariant(1) << badPrefix;
        QTest::newRow("digits of another script")
            << QVariant(QString::fromUtf8("\u0668\u0660\u0665")) << QVariant(1) << badPrefix;
    }
    void barcode() {
        QFETCH(QVariant, prefix);
        QFETCH(QVariant, counter);
        QFETCH(QString, expected);
        db::Transaction tr(*m_conn);
        db::exec(tr,
                 "UPDATE AZIENDE SET PREFISSOCODBARRE = :P, GENERATORECODBARRE = :G "
                 "WHERE CODICE = 1",
                 {{"P", prefix}, {"G", counter}});
        QString got;
        const auto err = errorOf([&] {
            got = db::queryAll(tr, "SELECT * FROM GENERA_CB_LOTTI (:C_AZIENDA)",
                               {{"C_AZIENDA", 1}})[0]
                      .value("CODICEBARRE")
                      .toString();
        });
        if (expected.startsWith(QLatin1String("ERR_"))) {
            QVERIFY2(err.has_value(), qPrintable("accepted: " + got));
            QVERIFY2(err->text().contains(expected), qPrintable(err->text()));
        } else {
            QVERIFY2(!err.has_value(), err ? qPrintable(err->text()) : "");
            QCOMPARE(got, expected);
        }
    }

    void barcodeCounter() {
        db::Transaction tr(*m_conn);
        db::exec(tr, "INSERT INTO AZIENDE (CODICE, PREFISSOCODBARRE, GENERATORECODBARRE) "
                     "VALUES (2, '8059876', 41)");
        const auto generate = [&](int company) {
            return db::queryAll(tr, "SELECT * FROM GENERA_CB_LOTTI (:C_AZIENDA)",
                                {{"C_AZIENDA", company}})[0]
                .value("CODICEBARRE")
                .toString();
        };
        const auto advance = [&](int company) {
            db::exec(tr, "EXECUTE PROCEDURE AGGIORNA_CB_LOTTI :C_AZIENDA",
                     {{"C_AZIENDA", company}});
        };
        QCOMPARE(generate(1), QStringLiteral("805123400001"));
        QCOMPARE(generate(1), QStringLiteral("805123400001")); // reading consumes nothing
        advance(1);
        QCOMPARE(generate(1), QStringLiteral("805123400002"));
        advance(1);
        advance(1);
        QCOMPARE(generate(1), QStringLiteral("805123400004"));
        QCOMPARE(generate(2), QStringLiteral("805987600041")); // each company its own counter

        db::exec(tr, "UPDATE AZIENDE SET GENERATORECODBARRE = NULL WHERE CODICE = 2");
        advance(2);
        QCOMPARE(generate(2), QStringLiteral("805987600002")); // blank counted as one

        const auto err = errorOf([&] { generate(9); });
        QVERIFY(err.has_value());
        QVERIFY2(err->text().contains(QLatin1String("ERR_AZIENDA_INESISTENTE")),
                 qPrintable(err->text()));
    }

    // ----------------------------------------------------------------- demo

    void demoArchive() {
        testdb::TempDatabase demo(true, true);
        db::Connection conn;
        conn.open(demo.params());
        db::Transaction tr(conn);
        const auto one = [&](const QString& sql) { return db::queryAll(tr, sql)[0].value(0); };

        // the bottled oil is made of the oil (and the bottles); the oil of olives
        QCOMPARE(procedureRows(tr, "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)", 5,
                               {"CODICE_OUT", "DESCRIZIONE_OUT", "QUANTITA_OUT"}),
                 QStringLiteral("3 OLIO EXTRAVERGINE DI OLIVA 450.00; "
                                "4 BOTTIGLIE IN VETRO SCURO 0,75 L 600.00"));
        QCOMPARE(procedureRows(tr, "SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)", 3,
                               {"CODICE_OUT"}),
                 QStringLiteral("1; 2"));

        QCOMPARE(one("SELECT COUNT(DISTINCT OPERAZIONE) FROM PARTITE").toInt(), 5);
        // every stored quantity is what the uses say
        QCOMPARE(one("SELECT COUNT(*) FROM PARTITE P WHERE P.OPERAZIONE IN ('01', '02', '03') AND "
                     "P.QUANTITAUSATA <> "
                     "COALESCE((SELECT SUM(L.QUANTITA) FROM PARTITE_FIGLI L WHERE L.C_AZIENDA = "
                     "P.C_AZIENDA AND L.ANNO = P.ANNO AND L.C_PARTITA = P.CODICE), 0) + "
                     "COALESCE((SELECT SUM(S.QUANTITA) FROM PARTITE S WHERE S.C_AZIENDA = "
                     "P.C_AZIENDA AND S.ANNO = P.ANNO AND S.C_PADRE = P.CODICE AND "
                     "S.OPERAZIONE IN ('04', '05')), 0)")
                     .toInt(),
                 0);
        QVERIFY(one("SELECT COUNT(*) FROM PARTITE WHERE OPERAZIONE IN ('01', '02', '03') AND "
                    "QUANTITA > 0 AND QUANTITARIMASTA = 0")
                    .toInt() > 0);
        QVERIFY(one("SELECT COUNT(*) FROM PARTITE WHERE DATA > CURRENT_DATE").toInt() > 0);
        QVERIFY(one("SELECT COUNT(*) FROM AZIENDE A WHERE NOT EXISTS "
                    "(SELECT 1 FROM ANNI Y WHERE Y.C_AZIENDA = A.CODICE)")
                    .toInt() > 0);
        QVERIFY(one("SELECT COUNT(*) FROM CLIENTI WHERE ATTIVO = 'N' AND CODICE > 0").toInt() > 0);
        QVERIFY(one("SELECT COUNT(*) FROM FORNITORI WHERE ATTIVO = 'N' AND CODICE > 0").toInt() >
                0);

        // generated lot codes are valid EAN-13 and the counter has moved past them
        const QString next =
            db::queryAll(tr, "SELECT * FROM GENERA_CB_LOTTI (:C_AZIENDA)", {{"C_AZIENDA", 1}})[0]
                .value(0)
                .toString();
        const auto generated =
            db::queryAll(tr, "SELECT DISTINCT LOTTO FROM PARTITE WHERE C_AZIENDA = 1 AND "
                             "OPERAZIONE IN ('02', '03')");
        QVERIFY(!generated.isEmpty());
        for (const db::Row& r : generated) {
            const QString lotto = r.value(0).toString();
            QVERIFY2(validEan13(lotto), qPrintable(lotto));
            QVERIFY2(lotto.left(12) < next, qPrintable(lotto + " vs " + next));
        }

        // generators are past the codes given explicitly
        const QList<QPair<QString, QString>> tables{
            {"GEN_AZIENDE", "SELECT MAX(CODICE) FROM AZIENDE"},
            {"GEN_CLIENTI", "SELECT MAX(CODICE) FROM CLIENTI"},
            {"GEN_FORNITORI", "SELECT MAX(CODICE) FROM FORNITORI"},
            {"GEN_DESCRIZIONI", "SELECT MAX(CODICE) FROM DESCRIZIONI"},
            {"GEN_POSIZIONI", "SELECT MAX(CODICE) FROM POSIZIONI"},
            {"GEN_PARTITE", "SELECT MAX(CODICE) FROM PARTITE"},
            {"GEN_PARTITE_FIGLI", "SELECT MAX(CODICE) FROM PARTITE_FIGLI"}};
        for (const auto& [generator, maxSql] : tables)
            QVERIFY2(tr.generatorNext(generator, 0) >= one(maxSql).toLongLong(),
                     qPrintable(generator));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

// The data layer's pure pieces: how a window's statement is cut into clauses,
// how search criteria are read and written as conditions, and how values are
// converted for columns.

#include "data/Criteria.h"
#include "data/Dates.h"
#include "data/SelectParts.h"
#include "data/Values.h"

#include <QtTest>

using data::CriterionKind;

class TestDataParts : public QObject {
    Q_OBJECT

private slots:
    void splitSelect_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("forUpdate");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("procedure");

        QTest::newRow("registry") << "SELECT *\nFROM CLIENTI\nWHERE CODICE > 0\nFOR UPDATE"
                                  << "FROM CLIENTI"
                                  << "CODICE > 0"
                                  << ""
                                  << "FOR UPDATE"
                                  << "CLIENTI"
                                  << "CLIENTI" << false;
        QTest::newRow("sub-selects keep their clauses")
            << "SELECT PARTITE_FIGLI.*,\n(SELECT DATA FROM PARTITE WHERE PARTITE.CODICE = "
               "PARTITE_FIGLI.C_PARTITA) AS DATA\nFROM PARTITE_FIGLI\nFOR UPDATE"
            << "FROM PARTITE_FIGLI"
            << ""
            << ""
            << "FOR UPDATE"
            << "PARTITE_FIGLI"
            << "PARTITE_FIGLI" << false;
        QTest::newRow("procedure") << "SELECT *\nFROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, "
                                      ":CODICE)"
                                   << "FROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)"
                                   << ""
                                   << ""
                                   << ""
                                   << "VIS_TRASFORMAZIONI"
                                   << "VIS_TRASFORMAZIONI" << true;
        QTest::newRow("alias, keyword in a literal, own order")
            << "select a.* from partite a where a.x = 'WHERE' order by a.data desc"
            << "from partite a"
            << "a.x = 'WHERE'"
            << "a.data desc"
            << ""
            << "PARTITE"
            << "a" << false;
        QTest::newRow("comments hide keywords")
            << "SELECT * /* FROM X */ FROM T -- WHERE nope\nWHERE ID = 1"
            << "FROM T -- WHERE nope"
            << "ID = 1"
            << ""
            << ""
            << "T"
            << "T" << false;
        QTest::newRow("quoted table") << "SELECT * FROM \"Mixed\" WHERE (A = 1) AND (B = 2)"
                                      << "FROM \"Mixed\""
                                      << "(A = 1) AND (B = 2)"
                                      << ""
                                      << ""
                                      << "Mixed"
                                      << "\"Mixed\"" << false;
    }

    void splitSelect() {
        QFETCH(QString, sql);
        const data::SelectParts p = data::splitSelect(sql);
        QVERIFY(p.ok);
        QTEST(p.from, "from");
        QTEST(p.where, "where");
        QTEST(p.orderBy, "orderBy");
        QTEST(p.forUpdate, "forUpdate");
        QTEST(p.mainTable, "table");
        QTEST(p.mainAlias, "alias");
        QTEST(p.mainIsProcedure, "procedure");
    }

    void splitSelectRefusesOtherStatements() {
        QVERIFY(!data::splitSelect("EXECUTE PROCEDURE AGGIORNA_CB_LOTTI 1").ok);
        QVERIFY(!data::splitSelect("SELECT A FROM X UNION SELECT B FROM Y").ok);
    }

    // Which columns of a list are the table's own, as a data window decides
    // what it writes back: star, plain column or expression, item by item.
    void selectItems_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("items");
        QTest::newRow("every column") << "SELECT *"
                                      << "*";
        QTest::newRow("table's columns and sub-selects")
            << "SELECT PARTITE_FIGLI.*,\n(SELECT PARTITE.DATA FROM PARTITE WHERE "
               "PARTITE.CODICE = PARTITE_FIGLI.C_PARTITA AND PARTITE.ANNO = 1) AS DATA"
            << "* E";
        QTest::newRow("columns, renamed or not")
            << "SELECT CODICE, T.DESCR AS D, \"Mixed\" M, X.\"Q\"\"Q\""
            << "C C C C";
        QTest::newRow("expressions") << "SELECT A || 'x, y', COUNT(*), 1 AS ONE, A + B C"
                                     << "E E E E";
        QTest::newRow("comments are blanks") << "SELECT A /* the code, first */, -- more, later\n B"
                                             << "C C";
        QTest::newRow("a keyword before the list") << "SELECT DISTINCT A, B"
                                                   << "";
    }
    void selectItems() {
        QFETCH(QString, select);
        QStringList got;
        for (const data::SelectItem i : data::selectItems(select))
            got << (i == data::SelectItem::Star ? "*" : i == data::SelectItem::Column ? "C" : "E");
        QTEST(got.join(' '), "items");
    }

    void parseItalianNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("scale");
        QTest::newRow("point groups thousands") << "1.000" << true << qint64(1000) << 0;
        QTest::newRow("grouped with decimals") << "1.234,5" << true << qint64(12345) << 1;
        QTest::newRow("plain") << "1000" << true << qint64(1000) << 0;
        QTest::newRow("negative grouped") << "-1.234" << true << qint64(-1234) << 0;
        QTest::newRow("plus sign, blanks") << " +7,50 " << true << qint64(750) << 2;
        QTest::newRow("millions") << "1.234.567,89" << true << qint64(123456789) << 2;
        QTest::newRow("no whole part") << ",5" << true << qint64(5) << 1;
        QTest::newRow("negative, no whole part") << "-,5" << true << qint64(-5) << 1;
        QTest::newRow("comma only") << "0,25" << true << qint64(25) << 2;
        QTest::newRow("point as decimal") << "1.5" << false << qint64(0) << 0;
        QTest::newRow("two decimals after a point") << "12.34" << false << qint64(0) << 0;
        QTest::newRow("short group before comma") << "1.23,4" << false << qint64(0) << 0;
        QTest::newRow("long group") << "1.2345" << false << qint64(0) << 0;
        QTest::newRow("first group too long") << "1234.567" << false << qint64(0) << 0;
        QTest::newRow("leading point") << ".500" << false << qint64(0) << 0;
        QTest::newRow("trailing point") << "1." << false << qint64(0) << 0;
        QTest::newRow("point in decimals") << ",5." << false << qint64(0) << 0;
        QTest::newRow("point after comma") << "1,000.5" << false << qint64(0) << 0;
        QTest::newRow("two commas") << "1,2,3" << false << qint64(0) << 0;
        QTest::newRow("trailing comma") << "5," << false << qint64(0) << 0;
        QTest::newRow("sign alone") << "-" << false << qint64(0) << 0;
        QTest::newRow("blank inside") << "1 000" << false << qint64(0) << 0;
        QTest::newRow("letters") << "12a" << false << qint64(0) << 0;
        QTest::newRow("empty") << "  " << false << qint64(0) << 0;
        QTest::newRow("too large") << "99.999.999.999.999.999.999" << false << qint64(0) << 0;
    }

    void parseItalianNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        QFETCH(int, scale);
        const auto d = data::parseDecimal(text);
        QCOMPARE(d.has_value(), ok);
        QCOMPARE(data::parseNumber(text).has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(*d, db::Decimal(units, scale));
        QCOMPARE(d->scale(), scale);
        QCOMPARE(*data::parseNumber(text), db::Decimal(units, scale).toDouble());
    }

    void criterionSql_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("literal");

        const QString day = data::formatValue(QDate(2005, 3, 1));
        const auto k = [](CriterionKind c) { return int(c); };
        QTest::newRow("text begins with, any case")
            << "ros" << k(CriterionKind::Text) << "C STARTING WITH 'ROS'";
        QTest::newRow("wildcards match the whole value")
            << "*ros?i" << k(CriterionKind::Text) << "UPPER(C) LIKE '%ROS_I' ESCAPE '\\'";
        QTest::newRow("LIKE characters match themselves")
            << "50%_off" << k(CriterionKind::Text) << "C STARTING WITH '50%_OFF'";
        QTest::newRow("quote doubled")
            << "o'brien" << k(CriterionKind::Text) << "C STARTING WITH 'O''BRIEN'";
        QTest::newRow("text equal") << "=Rossi" << k(CriterionKind::Text) << "C = 'ROSSI'";
        QTest::newRow("text empty") << "=" << k(CriterionKind::Text) << "(C IS NULL OR C = '')";
        QTest::newRow("integer equal") << "12" << k(CriterionKind::Integer) << "C = 12";
        QTest::newRow("integer not equal") << "<> 3" << k(CriterionKind::Integer) << "C <> 3";
        QTest::newRow("decimal comma") << ">=12,5" << k(CriterionKind::Decimal) << "C >= 12.5";
        QTest::newRow("decimal less") << "<0" << k(CriterionKind::Decimal) << "C < 0";
        QTest::newRow("point groups thousands")
            << ">1.000" << k(CriterionKind::Integer) << "C > 1000";
        QTest::newRow("grouped decimal")
            << "<=1.234,5" << k(CriterionKind::Decimal) << "C <= 1234.5";
        QTest::newRow("grouped negative") << "-1.234" << k(CriterionKind::Float) << "C = -1234";
        QTest::newRow("date from")
            << ">=" + day << k(CriterionKind::Date) << "C >= DATE '2005-03-01'";
        QTest::newRow("date until")
            << "<=" + day << k(CriterionKind::Date) << "C <= DATE '2005-03-01'";
        QTest::newRow("day of a timestamp")
            << day << k(CriterionKind::Timestamp) << "CAST(C AS DATE) = DATE '2005-03-01'";
        QTest::newRow("flag any case") << "s" << k(CriterionKind::Flag) << "C = 'S'";
        QTest::newRow("flag no") << "N" << k(CriterionKind::Flag) << "C = 'N'";
        QTest::newRow("number empty") << "=" << k(CriterionKind::Integer) << "C IS NULL";
        QTest::newRow("number not empty") << "<>" << k(CriterionKind::Integer) << "C IS NOT NULL";
    }

    void criterionSql() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const auto r = data::parseCriterion(text, CriterionKind(kind), "Campo");
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.criterion);
        QTEST(data::criterionSql(*r.criterion, CriterionKind(kind), "C", "P", nullptr), "literal");
    }

    void boundCriterionCarriesItsValue() {
        const auto r = data::parseCriterion("o'brien", CriterionKind::Text, "Nome");
        data::Bindings b;
        const QString sql =
            data::criterionSql(*r.criterion, CriterionKind::Text, "T.N", "SRCH_0", &b);
        QCOMPARE(sql, "T.N STARTING WITH CAST(:SRCH_0 AS VARCHAR(1024))");
        QCOMPARE(b.size(), 1);
        QCOMPARE(b[0].first, "SRCH_0");
        QCOMPARE(b[0].second.toString(), "O'BRIEN");
        QVERIFY(!sql.contains("BRIEN"));
    }

    void badCriteria_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter in a number")
            << "12a" << int(CriterionKind::Integer) << "non è un numero intero";
        QTest::newRow("decimal in an integer")
            << "12,5" << int(CriterionKind::Integer) << "non è un numero intero";
        QTest::newRow("operator alone") << ">" << int(CriterionKind::Decimal) << "non è un numero";
        QTest::newRow("operator alone on a text")
            << ">=" << int(CriterionKind::Text) << "manca il testo da confrontare";
        QTest::newRow("less than nothing on a text")
            << "<" << int(CriterionKind::Text) << "manca il testo da confrontare";
        QTest::newRow("operator alone on a date") << "<=" << int(CriterionKind::Date) << "una data";
        QTest::newRow("no such date")
            << "31/02/2005" << int(CriterionKind::Date) << "non è una data";
        QTest::newRow("flag other than S/N") << "X" << int(CriterionKind::Flag) << "S oppure N";
        QTest::newRow("flag compared") << ">S" << int(CriterionKind::Flag) << "S oppure N";
        QTest::newRow("point as decimal separator")
            << ">1.5" << int(CriterionKind::Decimal) << "il punto separa le migliaia";
        QTest::newRow("point out of place in an integer")
            << "12.34" << int(CriterionKind::Integer) << "il punto separa le migliaia";
    }

    void badCriteria() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const auto r = data::parseCriterion(text, CriterionKind(kind), "Quantità");
        QVERIFY(!r.ok());
        QVERIFY(!r.criterion);
        QVERIFY2(r.error.contains(expected), qPrintable(r.error));
        QVERIFY(r.error.contains("\"Quantità\""));
        QVERIFY(r.error.contains(text));
    }

    void emptyTextIsNoCriterion() {
        const auto r = data::parseCriterion("   ", CriterionKind::Integer, "Codice");
        QVERIFY(r.ok());
        QVERIFY(!r.criterion);
    }

    void convertValue_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");
        using T = db::ColumnType;
        QTest::newRow("decimal comma, rescaled") << QVariant("12,5") << int(T::Decimal) << 2 << true
                                                 << QVariant::fromValue(db::Decimal(1250, 2));
        QTest::newRow("point is not a decimal separator")
            << QVariant("0.25") << int(T::Decimal) << 3 << false << QVariant();
        QTest::newRow("thousands into integer")
            << QVariant("1.000") << int(T::Integer) << 0 << true << QVariant(qint64(1000));
        QTest::newRow("thousands and decimals")
            << QVariant("1.234,5") << int(T::Decimal) << 2 << true
            << QVariant::fromValue(db::Decimal(123450, 2));
        QTest::newRow("thousands into float")
            << QVariant("-1.234,25") << int(T::Float) << 0 << true << QVariant(-1234.25);
        QTest::newRow("misplaced point refused by float")
            << QVariant("1.5") << int(T::Float) << 0 << false << QVariant();
        QTest::newRow("integer text")
            << QVariant(" 42 ") << int(T::Integer) << 0 << true << QVariant(qint64(42));
        QTest::newRow("fraction refused by integer")
            << QVariant("4,2") << int(T::Integer) << 0 << false << QVariant();
        QTest::newRow("letters refused by decimal")
            << QVariant("kg") << int(T::Decimal) << 2 << false << QVariant();
        QTest::newRow("empty text is NULL for numbers")
            << QVariant("") << int(T::Integer) << 0 << true << QVariant();
        QTest::newRow("empty text stays for texts")
            << QVariant("") << int(T::Text) << 0 << true << QVariant(QString(""));
        QTest::newRow("date as the program shows it")
            << QVariant(data::formatValue(QDate(2026, 12, 13))) << int(T::Date) << 0 << true
            << QVariant(QDate(2026, 12, 13));
        QTest::newRow("ISO date") << QVariant("2026-01-31") << int(T::Date) << 0 << true
                                  << QVariant(QDate(2026, 1, 31));
        QTest::newRow("no such date")
            << QVariant("2026-02-30") << int(T::Date) << 0 << false << QVariant();
        QTest::newRow("date into timestamp")
            << QVariant(QDate(2026, 1, 2)) << int(T::Timestamp) << 0 << true
            << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        QTest::newRow("decimal into text") << QVariant::fromValue(db::Decimal(125, 1))
                                           << int(T::Text) << 0 << true << QVariant("12,5");
    }

    void convertValue() {
        QFETCH(QVariant, input);
        QFETCH(int, type);
        QFETCH(int, scale);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        const auto v = data::convertValue(input, db::ColumnType(type), scale);
        QCOMPARE(bool(v), ok);
        if (!ok)
            return;
        QVERIFY2(data::sameValue(*v, expected), qPrintable(data::formatValue(*v)));
        QCOMPARE(v->isValid(), expected.isValid());
        if (expected.metaType() == QMetaType::fromType<db::Decimal>())
            QCOMPARE(v->value<db::Decimal>().scale(), expected.value<db::Decimal>().scale());
    }

    void sameValue_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("int and int64") << QVariant(5) << QVariant(qint64(5)) << true;
        QTest::newRow("decimal scales") << QVariant::fromValue(db::Decimal(50, 1))
                                        << QVariant::fromValue(db::Decimal(500, 2)) << true;
        QTest::newRow("int and decimal")
            << QVariant(5) << QVariant::fromValue(db::Decimal(51, 1)) << false;
        QTest::newRow("trailing blanks") << QVariant("AB  ") << QVariant("AB") << true;
        QTest::newRow("case matters") << QVariant("ab") << QVariant("AB") << false;
        QTest::newRow("null and empty") << QVariant() << QVariant("") << false;
        QTest::newRow("null and null") << QVariant() << QVariant() << true;
    }

    void sameValue() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QTEST(data::sameValue(a, b), "same");
    }

    // A date search typed a key at a time: the first date at or after a
    // point (before it, in a list read backwards) whose text begins so.
    void dateWithPrefix_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QDate>("expected"); // invalid: none
        const QDate jan2(2026, 1, 2);
        QTest::newRow("day digit") << "1" << jan2 << false << QDate(2026, 1, 10);
        QTest::newRow("day and month") << "15/06" << jan2 << false << QDate(2026, 6, 15);
        QTest::newRow("month begun")
            << "15/1" << QDate(2026, 6, 16) << false << QDate(2026, 10, 15);
        QTest::newRow("into next year")
            << "15/0" << QDate(2026, 10, 1) << false << QDate(2027, 1, 15);
        QTest::newRow("from itself")
            << "15/06/2026" << QDate(2026, 6, 15) << false << QDate(2026, 6, 15);
        QTest::newRow("whole date passed")
            << "15/06/2026" << QDate(2026, 6, 16) << false << QDate();
        QTest::newRow("year begun") << "01/01/20" << jan2 << false << QDate(2027, 1, 1);
        QTest::newRow("year never reached") << "01/01/19" << jan2 << false << QDate();
        QTest::newRow("leap day") << "29/02" << jan2 << false << QDate(2028, 2, 29);
        QTest::newRow("backwards") << "15/0" << QDate(2026, 6, 14) << true << QDate(2026, 5, 15);
        QTest::newRow("backwards over a year")
            << "3" << QDate(2026, 1, 2) << true << QDate(2025, 12, 31);
        QTest::newRow("no such day") << "32" << jan2 << false << QDate();
        QTest::newRow("no such month") << "01/13" << jan2 << false << QDate();
        QTest::newRow("day of one digit") << "4" << jan2 << false << QDate();
        QTest::newRow("day never in the month") << "31/04" << jan2 << false << QDate();
        QTest::newRow("not a date") << "1a" << jan2 << false << QDate();
        QTest::newRow("other separator") << "15-06" << jan2 << false << QDate();
    }
    void dateWithPrefix() {
        QFETCH(QString, prefix);
        QFETCH(QDate, from);
        QFETCH(bool, backwards);
        QFETCH(QDate, expected);
        const std::optional<QDate> got = data::dateWithPrefix(prefix, from, backwards);
        QCOMPARE(got.value_or(QDate()), expected);
    }

    void formatValueUsesTheDecimalComma() {
        QCOMPARE(data::formatValue(QVariant::fromValue(db::Decimal(-1205, 2))), "-12,05");
        QCOMPARE(data::formatValue(2.5), "2,5");
        QCOMPARE(data::formatValue(QVariant()), "");
    }
};

QTEST_GUILESS_MAIN(TestDataParts)
#include "tst_data_parts.moc"

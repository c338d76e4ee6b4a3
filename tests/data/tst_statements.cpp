// The statements a dataset runs, as text and bindings, without a database:
// the list in its total order with a keyset window, its count, and the saves.

#include "data/Statements.h"

#include <QtTest>

using namespace data;

Q_DECLARE_METATYPE(data::Bindings)
Q_DECLARE_METATYPE(data::Keyset)
Q_DECLARE_METATYPE(QList<data::OrderTerm>)

namespace {

SelectParts lots() {
    return splitSelect("SELECT *\nFROM PARTITE\nWHERE OPERAZIONE <> '05'\nFOR UPDATE");
}

const QList<OrderTerm> kByDate{{"PARTITE.C_AZIENDA", false, true},
                               {"PARTITE.DATA", false, false},
                               {"PARTITE.CODICE", false, false, true}};

} // namespace

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void theListLeavesOutForUpdateAndOrdersTotally() {
        SelectSpec spec;
        spec.parts = lots();
        spec.conditions = {"PARTITE.C_AZIENDA = :MLNK_C_AZIENDA_0"};
        spec.bindings = {{"MLNK_C_AZIENDA_0", 1}};
        spec.order = kByDate;
        const SqlText t = composeSelect(spec);
        QCOMPARE(t.sql, QString("SELECT *\nFROM PARTITE\nWHERE (OPERAZIONE <> '05')\n"
                                "AND PARTITE.C_AZIENDA = :MLNK_C_AZIENDA_0\n"
                                "ORDER BY PARTITE.C_AZIENDA, PARTITE.DATA, PARTITE.CODICE\n"
                                "ROWS 2147483647"));
        QCOMPARE(t.bindings.size(), 1);
        // Read backwards, every term turns, the fixed one too.
        spec.reversed = true;
        QVERIFY(composeSelect(spec).sql.endsWith(
            "ORDER BY PARTITE.C_AZIENDA DESC, PARTITE.DATA DESC, PARTITE.CODICE DESC\n"
            "ROWS 2147483647"));
        // Under a user's criterion the engine chooses between the order's
        // index and the criterion's.
        spec.firstRows = false;
        QVERIFY(composeSelect(spec).sql.endsWith("PARTITE.CODICE DESC"));
        // The print statement keeps FOR UPDATE and has no order.
        spec.withOrder = false;
        spec.forUpdate = true;
        QVERIFY(
            composeSelect(spec).sql.endsWith("PARTITE.C_AZIENDA = :MLNK_C_AZIENDA_0\nFOR UPDATE"));
    }

    void keysetBounds_data() {
        QTest::addColumn<QVariantList>("after");
        QTest::addColumn<QVariantList>("before");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        const QDate d(2026, 3, 1);
        QTest::newRow("after a dated row")
            << QVariantList{d, 7} << QVariantList{} << false
            << "PARTITE.DATA >= :KS_3 AND (PARTITE.DATA > :KS_0\n"
               "  OR PARTITE.DATA = :KS_1 AND PARTITE.CODICE > :KS_2)"
            << QVariantList{d, d, 7, d};
        QTest::newRow("after a row with no date: the dated ones follow")
            << QVariantList{QVariant(), 7} << QVariantList{} << false
            << "(PARTITE.DATA IS NOT NULL\n  OR PARTITE.DATA IS NULL AND PARTITE.CODICE > :KS_0)"
            << QVariantList{7};
        QTest::newRow("before a dated row: rows with no date come first")
            << QVariantList{} << QVariantList{d, 7} << false
            << "((PARTITE.DATA < :KS_0 OR PARTITE.DATA IS NULL)\n"
               "  OR PARTITE.DATA = :KS_1 AND PARTITE.CODICE < :KS_2)"
            << QVariantList{d, d, 7};
        QTest::newRow("descending: after a dated row, lower dates and no date")
            << QVariantList{d, 7} << QVariantList{} << true
            << "((PARTITE.DATA < :KS_0 OR PARTITE.DATA IS NULL)\n"
               "  OR PARTITE.DATA = :KS_1 AND PARTITE.CODICE > :KS_2)"
            << QVariantList{d, d, 7};
        QTest::newRow("descending: before a dated row, the higher dates")
            << QVariantList{} << QVariantList{d, 7} << true
            << "PARTITE.DATA >= :KS_3 AND (PARTITE.DATA > :KS_0\n"
               "  OR PARTITE.DATA = :KS_1 AND PARTITE.CODICE < :KS_2)"
            << QVariantList{d, d, 7, d};
        QTest::newRow("descending: nothing after a row with no date")
            << QVariantList{QVariant(), 7} << QVariantList{} << true
            << "(1 = 0\n  OR PARTITE.DATA IS NULL AND PARTITE.CODICE > :KS_0)" << QVariantList{7};
    }

    void keysetBounds() {
        QFETCH(QVariantList, after);
        QFETCH(QVariantList, before);
        QFETCH(bool, descending);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QList<OrderTerm> order = kByDate;
        order[1].descending = descending;
        Bindings b;
        QCOMPARE(keysetCondition(order, {after, before, {}, {}}, b), condition);
        QVariantList bound;
        for (const auto& p : b)
            bound.append(p.second);
        QCOMPARE(bound, values);
    }

    void aWindowBetweenHeadAndTailHasBothBounds() {
        Bindings b;
        const QString c = keysetCondition({{"T.ID", false, false, true}}, {{10}, {20}, {}, {}}, b);
        QCOMPARE(c, QString("T.ID >= :KS_1 AND T.ID > :KS_0\nAND T.ID <= :KS_3 AND T.ID < :KS_2"));
        QCOMPARE(b.size(), 4);
    }

    void aRowSoughtIsIncluded() {
        Bindings b;
        const QString c = keysetCondition({{"T.ID", false, false, true}}, {{}, {}, {10}, {}}, b);
        QCOMPARE(c, QString("T.ID >= :KS_2 AND (T.ID > :KS_0\n  OR T.ID = :KS_1)"));
    }

    // A row sought after the head: the engine starts its index at the range
    // written last, so the last one must be the greatest start, whichever
    // of the head's last row, the row sought or the text typed it is.
    void theGreatestStartComesLast_data() {
        QTest::addColumn<QList<OrderTerm>>("order");
        QTest::addColumn<Keyset>("keyset");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QVariant>("start");
        const QList<OrderTerm> byCode{{"T.ID", false, false, true}};
        const QList<OrderTerm> byLot{{"P.LOTTO", false, false}, {"P.CODICE", false, false, true}};
        QTest::newRow("row sought beyond the head")
            << byCode << Keyset{{10}, {}, {900000}, {}} << "T.ID" << QVariant(900000);
        QTest::newRow("row sought within the head")
            << byCode << Keyset{{900000}, {}, {10}, {}} << "T.ID" << QVariant(900000);
        QTest::newRow("text typed beyond the head")
            << byLot << Keyset{{"0000000356", 356}, {}, {}, "00002"} << "P.LOTTO"
            << QVariant("00002");
        QTest::newRow("text typed within the head")
            << byLot << Keyset{{"0000000356", 356}, {}, {}, "0"} << "P.LOTTO"
            << QVariant("0000000356");
        QTest::newRow("text typed, no head")
            << byLot << Keyset{{}, {}, {}, "0002"} << "P.LOTTO" << QVariant("0002");
    }
    void theGreatestStartComesLast() {
        QFETCH(QList<OrderTerm>, order);
        QFETCH(Keyset, keyset);
        QFETCH(QString, lead);
        QFETCH(QVariant, start);
        Bindings b;
        const QStringList conds = keysetCondition(order, keyset, b).split("\nAND ");
        const QString last = conds.last();
        QVERIFY2(last.startsWith(lead + " >= :KS_"), qPrintable(last));
        const QString name = last.section(':', 1);
        const auto it =
            std::find_if(b.cbegin(), b.cend(), [&](const auto& p) { return p.first == name; });
        QVERIFY(it != b.cend());
        QCOMPARE(it->second, start);
        // No other plain range on the leading term comes after it, and the
        // text typed is still a condition when the head's row starts.
        if (keyset.floor.isValid() && start != keyset.floor) {
            QCOMPARE(conds.size() >= 2, true);
            QVERIFY(conds.at(conds.size() - 2).startsWith(lead + " >= :KS_"));
        }
    }

    void theCountKeepsTheConditionsAndDropsTheOrder() {
        SelectSpec spec;
        spec.parts = lots();
        spec.conditions = {"PARTITE.ANNO = :A"};
        spec.order = kByDate;
        QCOMPARE(composeCount(spec).sql,
                 QString("SELECT COUNT(*)\nFROM PARTITE\n"
                         "WHERE (OPERAZIONE <> '05')\nAND PARTITE.ANNO = :A"));
        spec.parts = splitSelect("SELECT C_AZIENDA, COUNT(*) FROM PARTITE GROUP BY C_AZIENDA");
        spec.conditions.clear();
        QCOMPARE(composeCount(spec).sql,
                 QString("SELECT COUNT(*) FROM (\nSELECT C_AZIENDA, COUNT(*)\nFROM PARTITE\n"
                         "GROUP BY C_AZIENDA\n)"));
    }

    void columnsHeldToOneValue_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fixed");
        QTest::newRow("parameters") << "SELECT * FROM PARTITE WHERE C_AZIENDA = :C_AZIENDA AND "
                                       "PARTITE.ANNO = :ANNO"
                                    << QStringList{"C_AZIENDA", "ANNO"};
        QTest::newRow("constants and other conditions")
            << "SELECT * FROM PARTITE P WHERE P.ANNO = 2026 AND (QUANTITA > 0 OR ATTIVA = 'S') AND "
               "LOTTO = 'A AND B'"
            << QStringList{"ANNO", "LOTTO"};
        QTest::newRow("an OR at the top holds nothing")
            << "SELECT * FROM PARTITE WHERE ANNO = 2026 OR ANNO = 2025" << QStringList{};
        QTest::newRow("another table's column")
            << "SELECT * FROM PARTITE P JOIN ANNI A ON A.ANNO = P.ANNO WHERE A.ANNO = 1"
            << QStringList{};
        QTest::newRow("no condition") << "SELECT * FROM PARTITE" << QStringList{};
    }

    void columnsHeldToOneValue() {
        QFETCH(QString, sql);
        QFETCH(QStringList, fixed);
        QCOMPARE(fixedColumns(splitSelect(sql)), fixed);
    }

    void anUpdateTouchesTheRowOnlyAsItWasRead() {
        const RowMatch key{{{"C_AZIENDA", 1}, {"CODICE", 5}}, false};
        const SqlText t =
            composeUpdate("CLIENTI", {{"NOMINATIVO", "ROSSI"}}, key, {{"NOMINATIVO", QVariant()}});
        QCOMPARE(t.sql, QString("UPDATE \"CLIENTI\" SET \"NOMINATIVO\" = :V0 WHERE "
                                "\"C_AZIENDA\" = :K1 AND \"CODICE\" = :K2 AND "
                                "\"NOMINATIVO\" IS NOT DISTINCT FROM :O3"));
        QCOMPARE(t.bindings.size(), 4);
        QVERIFY(!t.bindings[3].second.isValid()); // read as empty: still empty
    }

    void aRowWithoutKeyIsMatchedWholeAndOnce() {
        const RowMatch whole{{{"A", 1}, {"B", QVariant()}}, true};
        QCOMPARE(composeDelete("NOKEY", whole).sql,
                 QString("DELETE FROM \"NOKEY\" WHERE \"A\" IS NOT DISTINCT FROM :K0 AND "
                         "\"B\" IS NOT DISTINCT FROM :K1 ROWS 1"));
        const RowMatch nullKey{{{"A", QVariant()}}, false};
        QCOMPARE(composeDelete("T", nullKey).sql, QString("DELETE FROM \"T\" WHERE \"A\" IS NULL"));
    }

    void anInsertReturnsTheKeyTheServerGave() {
        QCOMPARE(composeInsert("AUTO", {{"NAME", "X"}}, {"ID"}).sql,
                 QString("INSERT INTO \"AUTO\" (\"NAME\") VALUES (:V0) RETURNING \"ID\""));
        QCOMPARE(composeInsert("DEFS", {}, {}).sql, QString("INSERT INTO \"DEFS\" DEFAULT VALUES"));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"

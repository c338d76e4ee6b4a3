// What a new lot's operation decides, without a window or an archive.

#include "lots/LotRules.h"

#include <QtTest>

using Cleared = QList<QPair<QString, QVariant>>;

namespace {
QStringList columns(const Cleared& cleared) {
    QStringList out;
    for (const auto& [column, value] : cleared)
        out << column;
    return out;
}
} // namespace

class TestLotRules : public QObject {
    Q_OBJECT
private slots:
    void clearedOnOperation_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<QStringList>("cleared");
        const QStringList supplier{"C_FORNITORE", "DES_FORNITORE"};
        const QStringList customer{"C_CLIENTE", "DES_CLIENTE"};
        const QStringList copied{"LOTTO",    "DESCRIZIONE", "POSIZIONE",
                                 "SCADENZA", "UNITAMISURA", "QUANTITA"};
        QTest::newRow("purchase keeps its supplier")
            << "01" << false << customer + QStringList{"C_PADRE"};
        QTest::newRow("harvest keeps neither")
            << "02" << false << supplier + customer + QStringList{"C_PADRE"};
        QTest::newRow("a transformation drops what a source's picker copied")
            << "03" << true << supplier + customer + QStringList{"C_PADRE"} + copied;
        QTest::newRow("sale keeps its customer and source") << "04" << true << supplier;
        QTest::newRow("sale without a source has no lot code of its own")
            << "04" << false << supplier + QStringList{"LOTTO"};
        QTest::newRow("scrap keeps neither party")
            << "05" << false << supplier + customer + QStringList{"LOTTO"};
    }
    void clearedOnOperation() {
        QFETCH(QString, operation);
        QFETCH(bool, hasSource);
        QFETCH(QStringList, cleared);
        const Cleared got = lots::clearedOnOperation(operation, hasSource);
        QCOMPARE(columns(got), cleared);
        // "no customer" and "no supplier" are the code 0 rows, named so.
        for (const auto& [column, value] : got) {
            if (column.startsWith("C_C") || column.startsWith("C_F"))
                QCOMPARE(value.toInt(), 0);
            if (column.startsWith("DES_"))
                QCOMPARE(value.toString(), QStringLiteral("NESSUNO"));
            if (column == "QUANTITA")
                QCOMPARE(value.toInt(), 0);
        }
    }

    void autoprodotto_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("flag");
        QTest::newRow("bought") << "01" << QVariant(QStringLiteral("N"));
        QTest::newRow("harvested") << "02" << QVariant(QStringLiteral("S"));
        QTest::newRow("made here") << "03" << QVariant(QStringLiteral("S"));
        QTest::newRow("sold: its source's") << "04" << QVariant();
        QTest::newRow("scrapped: its source's") << "05" << QVariant();
        QTest::newRow("unknown") << "99" << QVariant();
    }
    void autoprodotto() {
        QFETCH(QString, operation);
        QFETCH(QVariant, flag);
        QCOMPARE(lots::autoprodottoFor(operation), flag);
    }
};

QTEST_APPLESS_MAIN(TestLotRules)
#include "tst_lot_rules.moc"

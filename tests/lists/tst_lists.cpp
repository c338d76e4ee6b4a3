// Each list's definition against its table in a new archive: a column the
// definition misspells, or one an upgrade adds to the table and nobody adds
// to the list, would go unseen in all three windows that show it (no
// ordering, no search, no upper case), and a memo offered as an order would
// fail when its heading is clicked.

#include "TestDatabase.h"
#include "db/Database.h"
#include "lists/Lists.h"

#include <QtTest>

namespace {

constexpr int kBlob = 261;

} // namespace

class TestLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testdb::initEngine(); }

    void definitionFollowsItsTable_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("clienti") << QStringLiteral("clienti");
        QTest::newRow("fornitori") << QStringLiteral("fornitori");
    }

    void definitionFollowsItsTable() {
        QFETCH(QString, list);
        const lists::Definition& d =
            list == QLatin1String("clienti") ? lists::clienti() : lists::fornitori();
        testdb::TempDatabase archive;
        db::Connection conn;
        conn.open(archive.params());
        db::Transaction tr(conn);
        const auto rows = db::queryAll(
            tr,
            QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE "
                           "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                           "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                           "WHERE R.RDB$RELATION_NAME = :T ORDER BY R.RDB$FIELD_POSITION"),
            {{QStringLiteral("T"), d.table}});
        QStringList columns;
        QStringList orderable;
        for (const db::Row& r : rows) {
            columns << r.value(0).toString();
            if (r.value(1).toInt() != kBlob)
                orderable << r.value(0).toString();
        }
        QStringList defined;
        for (const lists::Column& c : d.columns)
            defined << c.name;
        QCOMPARE(defined, columns);
        QCOMPARE(d.orderingItems(), orderable);
        QVERIFY(d.nameItem() > 0);

        // The statement of every use is one the engine takes.
        for (const auto rowsRead : {lists::Rows::All, lists::Rows::Active}) {
            db::queryAll(tr, d.select(rowsRead, lists::Company::Parameter),
                         {{QStringLiteral("C_AZIENDA"), 1}});
            db::queryAll(tr, d.select(rowsRead));
        }
    }
};

QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"

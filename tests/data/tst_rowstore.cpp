// The rows a dataset holds, head, gap and tail, on their own: no engine, no
// application. Each row here is a number standing for its place in the list.

#include "data/RowStore.h"

#include <QtTest>

namespace {

std::vector<data::Record> rows(std::initializer_list<int> numbers) {
    std::vector<data::Record> out;
    for (int n : numbers) {
        data::Record r;
        r.values = {QVariant(n)};
        out.push_back(std::move(r));
    }
    return out;
}

QList<int> numbers(const data::RowStore& store) {
    QList<int> out;
    for (int i = 0; i < store.size(); ++i)
        out << store.at(i).at(0).toInt();
    return out;
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    // The end read backwards lands after the head in the list's order; rows
    // read into the gap go between; when the readings meet the list is whole.
    void aTailFromTheEndMeetsTheHead() {
        data::RowStore s;
        s.appendHead(rows({1, 2}));
        QVERIFY(!s.hasGap() && !s.endReached());
        s.prependTail(rows({10, 9})); // read from the last row backwards
        QCOMPARE(numbers(s), (QList<int>{1, 2, 9, 10}));
        QCOMPARE(s.gapAt(), 2);
        QVERIFY(s.endReached());
        s.appendHead(rows({3, 4}));
        s.prependTail(rows({8, 7}));
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3, 4, 7, 8, 9, 10}));
        QCOMPARE(s.headSize(), 4);
        QCOMPARE(s.tailSize(), 4);
        s.appendHead(rows({5, 6}));
        s.closeGap();
        QVERIFY(s.complete() && !s.hasGap());
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }

    // A row sought far down starts a tail read forwards: the end is not
    // known, and the readings meeting do not make the list whole.
    void aTailSoughtIsNotTheEnd() {
        data::RowStore s;
        s.appendHead(rows({1, 2}));
        s.appendTail(rows({50, 51}));
        QCOMPARE(numbers(s), (QList<int>{1, 2, 50, 51}));
        QVERIFY(s.hasGap() && !s.tailToEnd() && !s.endReached());
        s.appendTail(rows({52}));
        s.appendHead(rows({3}));
        QCOMPARE(numbers(s), (QList<int>{1, 2, 3, 50, 51, 52}));
        s.closeGap();
        QVERIFY(!s.hasGap() && !s.complete());
        // Dropped, a tail takes its rows with it and the next one may reach
        // the end.
        data::RowStore t;
        t.appendHead(rows({1}));
        t.appendTail(rows({40}));
        t.dropTail();
        QCOMPARE(numbers(t), QList<int>{1});
        QVERIFY(!t.hasGap() && t.tailToEnd());
    }

    // A row typed at the gap belongs to the head; erasing a head row moves
    // the gap back, a tail row leaves it.
    void typedAndErasedRowsKeepTheGapInPlace() {
        data::RowStore s;
        s.appendHead(rows({1, 2}));
        s.prependTail(rows({9}));
        s.insert(s.gapAt(), rows({100}).front());
        QCOMPARE(numbers(s), (QList<int>{1, 2, 100, 9}));
        QCOMPARE(s.gapAt(), 3);
        s.erase(3); // the tail's row
        QCOMPARE(s.gapAt(), 3);
        s.erase(0);
        QCOMPARE(s.gapAt(), 2);
        QCOMPARE(numbers(s), (QList<int>{2, 100}));
        s.clear();
        QVERIFY(s.empty() && !s.hasGap() && !s.complete());
    }
};

QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"

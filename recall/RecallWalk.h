#pragma once

// The recall of one lot: everything it was made from, everything made from
// it down to every sale and scrap, how much of it each of those carries, its
// mass balance and the stock still holding it; and the blocking of that
// stock.
//
// The walks are done by the database (RICHIAMO_MONTE and RICHIAMO_VALLE,
// recursive queries that go on level by level past the engine's recursion
// limit, so a chain of any length is traced whole); this library turns their
// rows into the answer. Quantities stay exact: figures of the archive are
// db::Decimal, and what the allocation computes is a Quota, rounded only when
// shown.
//
// Threads: every call uses the connection given, on the caller's thread, and
// holds no transaction when it returns.

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <vector>

namespace recall {

// A quantity with 18 decimal places, for what the allocation divides.
// Quantities of the archive have two places; every share of a transformation
// is a division, rounded at the 18th place, so thousands of steps still leave
// every figure exact to the two places shown. Sums are exact.
class Quota {
public:
    Quota() = default;
    static Quota fromDecimal(const db::Decimal& d);

    // this × numerator ÷ denominator, rounded half away from zero at the last
    // place; zero when the denominator is zero.
    Quota scaled(const db::Decimal& numerator, const db::Decimal& denominator) const;

    // Rounded half away from zero to `scale` places (at most 18).
    db::Decimal rounded(int scale = 2) const;
    // Rounded to `scale` places, with the separator given ("12,35").
    QString toString(int scale = 2, QChar separator = QLatin1Char(',')) const;

    Quota& operator+=(const Quota& o) {
        m_units += o.m_units;
        return *this;
    }
    friend Quota operator+(Quota a, const Quota& b) { return a += b; }
    friend bool operator==(const Quota& a, const Quota& b) { return a.m_units == b.m_units; }
    bool isZero() const { return m_units == 0; }

    static constexpr int kScale = 18;

private:
    __int128 m_units = 0; // value × 10^18
};

// One row of a walk: a lot (or a sale or scrap row) met along one path from
// the chosen lot. A lot reached along several paths has a row for each.
struct RecallNode {
    int level = 0;   // 0 for the chosen lot, 1 for what is one step away, ...
    int parent = -1; // index of the row one level above in the same list; -1 for the chosen lot
    qint64 code = 0; // PARTITE.CODICE
    // What the row above took from this one (upstream) or this one took
    // from the row above (downstream): the link's quantity, or for a sale
    // or scrap row what it drew. Zero for the chosen lot.
    db::Decimal taken;
    QString operation; // "01" purchase, "02" harvest, "03" transformation, "04" sale, "05" scrap
    QDate date;
    QString lot; // PARTITE.LOTTO
    QString description;
    db::Decimal quantity;  // the lot's initial quantity (for a sale or scrap: what it took)
    db::Decimal remaining; // QUANTITARIMASTA (0 for sales and scraps); downstream only
    QString unit;
    QString position; // downstream only
    QDate expiry;
    bool blocked = false;
    QDate documentDate;
    QString documentNumber;
    // Downstream: the customer of a sale (empty otherwise); upstream: the
    // supplier.
    qint64 partyCode = 0;
    QString party;
    QString phone1, phone2, phone3, email; // the customer's, for a sale
    // Downstream: how much of the chosen lot this row took along this path
    // (for the chosen lot, its whole quantity). A transformation that used u
    // of a lot whose initial quantity is Q carries u/Q of what that lot
    // carries; shares multiply along a path and add over paths. Zero upstream.
    Quota carried;

    bool isSaleOrScrap() const {
        return operation == QLatin1String("04") || operation == QLatin1String("05");
    }
};

// A sale or scrap reached from the chosen lot, once however many paths lead
// to it.
struct Delivery {
    qint64 code = 0;
    bool scrap = false; // a scrap ("05") rather than a sale ("04")
    QDate date;
    QString lot;
    QString description;
    db::Decimal quantity; // what the row took from its source lot
    QString unit;
    QDate documentDate;
    QString documentNumber;
    qint64 customerCode = 0;
    QString customer; // empty for a scrap
    QString phone1, phone2, phone3, email;
    Quota carried; // the quantity of the chosen lot in it, summed over every path
};

// A lot (the chosen one or one made from it) with quantity left, once.
struct StockItem {
    qint64 code = 0;
    QString lot;
    QString description;
    db::Decimal remaining;
    QString unit;
    QString position;
    QDate expiry;
    bool blocked = false;
    Quota carried; // the quantity of the chosen lot in what is left
};

// Initial quantity = used in transformations + sold + scrapped + remaining;
// difference is what the first side has more than the second, 0 when the
// archive is coherent.
struct MassBalance {
    db::Decimal initial;
    db::Decimal transformed;
    db::Decimal sold;
    db::Decimal scrapped;
    db::Decimal remaining;
    db::Decimal difference;
};

struct RecallResult {
    bool found = false; // false: no such lot in the company's year, and nothing else is filled
    // Depth first, parent before children; [0] is the chosen lot in both.
    std::vector<RecallNode> upstream;
    std::vector<RecallNode> downstream;
    // In the order the downstream walk meets them.
    std::vector<Delivery> deliveries;
    std::vector<StockItem> stock;
    MassBalance balance;
    Quota delivered;                // the chosen lot's quantity in every sale, summed
    Quota scrapped;                 // ... in every scrap
    Quota inStock;                  // ... in every stock item
    qint64 elapsedMicroseconds = 0; // from the call to the answer
};

// The whole answer for the lot `code` of the company's year, read in one
// short read-only transaction. Throws db::Error when the database fails.
RecallResult richiamaPartita(db::Connection& conn, qint64 company, qint64 year, qint64 code);

// Marks as blocked the chosen lot and every lot made from it that still has
// quantity left, in one transaction (waiting a few seconds for a lot another
// user holds, then failing with db::Error and changing nothing). Returns how
// many lots it marked (lots already blocked are not counted).
int bloccaPartite(db::Connection& conn, qint64 company, qint64 year, qint64 code);

// Takes the mark off one lot. Returns whether the lot was blocked.
bool sbloccaPartita(db::Connection& conn, qint64 company, qint64 year, qint64 code);

} // namespace recall

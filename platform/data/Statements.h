#pragma once

// The statements a dataset runs, composed as text plus bindings by pure
// functions: the list (with conditions, a total order and a keyset window),
// its count, and the saves of one row. Nothing here runs SQL; values never
// enter the text, they travel as the bindings.

#include "Criteria.h"
#include "SelectParts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {

struct SqlText {
    QString sql;
    Bindings bindings;
};

// One term of the order a list is read in. `fixed` terms are held to one
// value by the list's own conditions (a master link): they lead the ORDER BY
// so that an index starting with them serves it, and play no part in a
// keyset window. Firebird puts NULLs first in an ascending order and last in
// a descending one; the windows rely on exactly that.
struct OrderTerm {
    QString expression; // as it may be written in WHERE and ORDER BY
    bool descending = false;
    bool fixed = false;
    bool notNull = false; // a key column: no NULLs to place
};

// A keyset window: the rows strictly after `after` and strictly before
// `before` in the order read forwards (each list holds one value per
// non-fixed term, or is empty for no bound), whichever way it is read.
struct Keyset {
    QVariantList after;
    QVariantList before;
    QVariantList from; // the rows at or after these values (a row sought)
    QVariant floor;    // the leading term at or after this value (a text sought)
};

struct SelectSpec {
    SelectParts parts;
    QStringList conditions; // ANDed with the statement's own condition
    Bindings bindings;      // for the conditions
    // The order; empty keeps the statement's own ORDER BY.
    QList<OrderTerm> order;
    bool reversed = false; // read the order backwards (from the last row)
    Keyset keyset;
    bool withOrder = true;  // false for a count or a print statement
    bool forUpdate = false; // keep the statement's FOR UPDATE (printing only)
    // Read a page at a time, the engine told that the first rows are what
    // counts. Not with a user's criterion: a selective one is better served
    // by its own index and a sort of the few rows it leaves.
    bool firstRows = true;
};

// The columns of the main table that the statement's own condition holds to
// one value ("C_AZIENDA = :C_AZIENDA AND ANNO = 2026"), by their stored
// names: they order nothing, and an index that starts with them serves the
// order of the rest. Empty when the condition is not a plain conjunction.
QStringList fixedColumns(const SelectParts& parts);

// The list statement. The keyset conditions take parameters named KS_<n>.
SqlText composeSelect(const SelectSpec& spec);
// SELECT COUNT(*) over what composeSelect selects (without a keyset).
SqlText composeCount(const SelectSpec& spec);
// The condition that keeps the rows of the window, or an empty text when
// the window is unbounded; appends its bindings.
QString keysetCondition(const QList<OrderTerm>& order, const Keyset& keyset, Bindings& bindings);

// One column and its value.
using ColumnValues = QList<QPair<QString, QVariant>>;

// How a save finds its row: by the key columns (a NULL key value as IS NULL),
// or, for a table without a key, by every plain column of the row (then the
// statement touches one row only).
struct RowMatch {
    ColumnValues columns; // stored column names, unquoted
    bool wholeRow = false;
};

// The names are stored names (quoted in the text); the values bound.
SqlText composeInsert(const QString& table, const ColumnValues& values,
                      const QStringList& returning);
// `unchanged`: the columns being written with the values read before the
// edit: the row is updated only while it still holds them, so a change made
// by someone else in between is noticed instead of overwritten.
SqlText composeUpdate(const QString& table, const ColumnValues& sets, const RowMatch& match,
                      const ColumnValues& unchanged);
SqlText composeDelete(const QString& table, const RowMatch& match);
// Whether a row matching `match` exists.
SqlText composeExists(const QString& table, const RowMatch& match);
// The row's columns as the list shows them, found by its key (qualified by
// the list's main table).
SqlText composeRowRead(const SelectParts& parts, const ColumnValues& key);

} // namespace data

// How a dataset finds a row: among the rows it holds, by seeking the server
// for the first match, from the end; bookmarks kept across a refresh.

#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include "Dates.h"
#include "Format.h"
#include "Values.h"

#include <algorithm>

namespace data {

using namespace names;

// ------------------------------------------------------------------ finding

bool Dataset::Private::matchesAt(int row, const QList<int>& columns,
                                 const QVariantList& values) const {
    for (int k = 0; k < columns.size(); ++k)
        if (!sameValue(q.value(row, columns[k]), values[k]))
            return false;
    return true;
}

// The rows between the head and the tail are read before the scan goes on
// past them, so no row of the list is skipped.
void Dataset::Private::fillGapAt(int row) {
    // Without a head the gap is read backwards from the tail, so that the
    // rows held stay one run of the list as it fills.
    while (reading.rows.hasGap() && row == reading.rows.gapAt())
        if ((row == 0 ? q.fetchBackward(kScanBatch) : q.fetchIntoGap(kScanBatch)) == 0)
            break;
}

int Dataset::Private::findRow(const QList<int>& columns, const QVariantList& values) {
    for (int r = 0;; ++r) {
        fillGapAt(r);
        if (r >= q.fetchedCount()) {
            if (reading.rows.complete() || q.fetchMore(kScanBatch) == 0)
                return -1;
        }
        if (matchesAt(r, columns, values))
            return r;
    }
}

QStringList Dataset::Private::orderTexts() const {
    QStringList order;
    for (const OrderTerm& t : reading.order)
        order.append(t.expression + (t.descending ? QStringLiteral(" DESC") : QString()));
    return order;
}

// A row whose place in the order is known is looked for there: in the rows
// held first, else by reading a tail from it; -1 when it is not there.
int Dataset::Private::seekRow(const Bookmark& target, const QList<int>& columns) {
    if (!reading.keyset || target.order != orderTexts() ||
        target.orderValues.size() != reading.orderColumns.size())
        return -1;
    for (int r = 0; r < reading.rows.headSize(); ++r)
        if (matchesAt(r, columns, target.key))
            return r;
    if (reading.rows.complete())
        return -1;
    Seek seek;
    seek.from = target.orderValues;
    return seekTail(seek, pageSize(), [&](const Record& rec) {
        for (int k = 0; k < columns.size(); ++k)
            if (!sameValue(rec.at(columns[k]), target.key[k]))
                return false;
        return true;
    });
}

// A row that stood near the end of the list is looked for from the end,
// reading backwards a little past where it was.
int Dataset::Private::findFromEnd(const QList<int>& columns, const QVariantList& values,
                                  int fromEnd) {
    if (!reading.keyset)
        return -1;
    int scanned = 0;
    while (scanned <= fromEnd + kScanBatch) {
        const int tail = reading.rows.tailSize();
        for (int r = q.fetchedCount() - 1 - scanned; r >= q.fetchedCount() - tail; --r, ++scanned)
            if (matchesAt(r, columns, values))
                return r;
        if (reading.rows.complete() || q.fetchBackward(kScanBatch) == 0)
            return -1;
    }
    return -1;
}

bool Dataset::locate(const QString& keyFields, const QVariantList& values) {
    if (!isOpen())
        return false;
    const QStringList fields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() != values.size())
        return false;
    QList<int> cols;
    QVariantList wanted;
    for (int k = 0; k < fields.size(); ++k) {
        const int idx = columnIndex(fields[k]);
        if (idx < 0)
            return false;
        const db::Column& col = d->columns[size_t(idx)];
        const auto v = convertValue(values[k], col.type, col.scale);
        if (!v)
            return false;
        cols.append(idx);
        wanted.append(*v);
    }
    if (d->state != State::Browse && !d->checkBrowse())
        return false;
    const int row = d->seekWhere(cols, wanted);
    return row >= 0 && moveTo(row);
}

// The first row whose columns hold the values: among the rows held when the
// head holds it (the head starts at the first row), else asked of the server,
// which finds it through an index on the columns, and read from there (the
// rows before it become the gap). A list that cannot be read from a row, or
// columns that are not plain columns of the table, are looked through.
int Dataset::Private::seekWhere(const QList<int>& columns, const QVariantList& values) {
    for (int r = 0; r < reading.rows.headSize(); ++r)
        if (matchesAt(r, columns, values))
            return r;
    if (reading.rows.complete())
        return -1;
    bool plain = reading.keyset;
    for (int c : columns)
        plain = plain && (isTableColumn(c) ||
                          (parts.mainIsProcedure && !this->columns[size_t(c)].field.isEmpty()));
    if (!plain)
        return findRow(columns, values);
    SelectSpec spec = baseSpec(false);
    for (int k = 0; k < columns.size(); ++k) {
        const QString expr = parts.qualifier() + sqlName(this->columns[size_t(columns[k])].field);
        if (!values[k].isValid()) {
            spec.conditions.append(expr + QStringLiteral(" IS NULL"));
            continue;
        }
        const QString name = QStringLiteral("SEEK_%1").arg(k);
        spec.conditions.append(QStringLiteral("%1 = :%2").arg(expr, name));
        spec.bindings.append({name, values[k]});
    }
    return seekFirst(spec, [&](const Record& rec) {
        for (int k = 0; k < columns.size(); ++k)
            if (!sameValue(rec.at(columns[k]), values[k]))
                return false;
        return true;
    });
}

// Asks the server for the first row of the list that also meets the
// conditions added to `spec`, and reads the list on from that row (the rows
// before it become the gap): the rows in between are never read. Gives the
// row, or -1 when none matches.
int Dataset::Private::seekFirst(SelectSpec spec, const std::function<bool(const Record&)>& wanted) {
    QVariantList from;
    if (!firstOrderValues(std::move(spec), from))
        return -1;
    return seekFrom(from, wanted);
}

// The order values of the first row of the list that also meets the
// conditions added to `spec`; false when none does or the server failed.
bool Dataset::Private::firstOrderValues(SelectSpec spec, QVariantList& from) {
    spec.parts.rows = QStringLiteral("ROWS 1");
    const SqlText first = composeSelect(spec);
    from.clear();
    try {
        db::Transaction tr(conn, db::TransactionOptions{false, true});
        db::Statement st(tr, first.sql);
        bindRun(st, first.bindings);
        st.execute();
        const bool found = st.fetch();
        if (found)
            for (int c : reading.orderColumns)
                from.append(st.value(c));
        st.closeCursor();
        tr.commit();
        return found;
    } catch (const db::Error& e) {
        report(e, Operation::Other);
        return false;
    }
}

// Reads the list on from the row with these order values (the rows before
// it become the gap), unless it is held already.
int Dataset::Private::seekFrom(const QVariantList& from,
                               const std::function<bool(const Record&)>& wanted) {
    const QList<int> orderCols = reading.orderColumns;
    for (int r = reading.rows.headSize(); r < q.fetchedCount(); ++r)
        if (matchesAt(r, orderCols, from))
            return r;
    Seek seek;
    seek.from = from;
    return seekTail(seek, pageSize(), wanted);
}

// A date typed in part ("15/0") begins the text of dates the server cannot
// find through the index by that text. They are found by their value
// instead: the first date that could match, the first row from that date on
// (one index seek), and if that row's date does not match after all, the
// next date that could, from the row's on. A day or two of the year is
// usually the answer, and rows in between are never read.
int Dataset::Private::seekDatePrefix(int column, const OrderTerm& ordering, const QString& text,
                                     const std::function<bool(const Record&)>& wanted) {
    const bool backwards = ordering.descending;
    const QString cmp =
        backwards ? QStringLiteral(" <= :SEEK_DATE") : QStringLiteral(" >= :SEEK_DATE");
    std::optional<QDate> candidate =
        dateWithPrefix(text, backwards ? QDate(9999, 12, 31) : QDate(1, 1, 1), backwards);
    const int dateAt = int(reading.orderColumns.indexOf(column));
    while (candidate && dateAt >= 0) {
        SelectSpec probe = baseSpec(false);
        probe.conditions.append(ordering.expression + cmp);
        probe.bindings.append({QStringLiteral("SEEK_DATE"), *candidate});
        QVariantList from;
        if (!firstOrderValues(probe, from))
            return -1;
        const QDate reached = from.value(dateAt).toDate();
        if (!reached.isValid())
            return -1;
        if (formatDate(reached).startsWith(text))
            return seekFrom(from, wanted);
        candidate = dateWithPrefix(text, reached.addDays(backwards ? -1 : 1), backwards);
    }
    return -1;
}

namespace {

// A number's value as the list writes it, written by the server: its
// decimals after a comma. None for the types whose text the server would
// write otherwise.
QString shownText(const db::Column& col, const QString& expr) {
    switch (col.type) {
    case db::ColumnType::Integer:
        return QStringLiteral("CAST(%1 AS VARCHAR(24))").arg(expr);
    case db::ColumnType::Decimal:
        return QStringLiteral("REPLACE(CAST(%1 AS VARCHAR(40)), '.', ',')").arg(expr);
    default:
        return QString();
    }
}

} // namespace

// The conditions under which the column's value, as the list shows it,
// begins with the text; false when the server cannot tell. A text is
// compared as it stands (the archive's texts ignore case, and the column's
// index serves); a number through the text the server writes for it,
// bounded where the text allows, so the server starts near the match. A
// date is sought by its value instead (seekDatePrefix).
bool Dataset::Private::prefixConditions(int column, const QString& expr, const QString& text,
                                        SelectSpec& spec) const {
    const db::Column& col = columns[size_t(column)];
    const QString name = QStringLiteral("SEEK_PREFIX");
    if (col.type == db::ColumnType::Text) {
        spec.conditions.append(QStringLiteral("%1 STARTING WITH :%2").arg(expr, name));
        spec.bindings.append({name, text});
        return true;
    }
    const QString shown = shownText(col, expr);
    if (shown.isEmpty())
        return false;
    // "12" begins 12, 12,5 and 120: none is below 12 ("-12": none above).
    QString number = text;
    while (number.endsWith(QLatin1Char(',')))
        number.chop(1);
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    const int decimals = comma < 0 ? 0 : int(number.size() - comma - 1);
    const auto bound = convertValue(number, db::ColumnType::Decimal, decimals);
    if (bound && !number.isEmpty() && number != QLatin1String("-")) {
        const bool negative = number.startsWith(QLatin1Char('-'));
        spec.conditions.append(
            QStringLiteral("%1 %2 :SEEK_BOUND")
                .arg(expr, negative ? QStringLiteral("<=") : QStringLiteral(">=")));
        spec.bindings.append({QStringLiteral("SEEK_BOUND"), *bound});
    }
    spec.conditions.append(QStringLiteral("%1 STARTING WITH :%2").arg(shown, name));
    spec.bindings.append({name, text});
    return true;
}

bool Dataset::seekPrefix(const QString& column, const QString& text) {
    const int idx = columnIndex(column);
    if (!isOpen() || idx < 0 || text.isEmpty() || d->state != State::Browse)
        return false;
    const QString prefix = text.toUpper();
    auto matches = [&](int r) { return formatValue(value(r, idx)).toUpper().startsWith(prefix); };
    // A column the list is ordered by is sought by the server, not by
    // reading every row before the match.
    const db::Column& col = d->columns[size_t(idx)];
    const OrderTerm* ordering = nullptr;
    if (d->reading.keyset && d->isTableColumn(idx)) {
        for (const OrderTerm& t : d->reading.order) {
            if (t.fixed)
                continue;
            if (t.expression == d->parts.qualifier() + sqlName(col.field))
                ordering = &t;
            break;
        }
    }
    SelectSpec spec = d->baseSpec(false);
    if (ordering && (col.type == db::ColumnType::Date ||
                     d->prefixConditions(idx, ordering->expression, text, spec))) {
        // The head begins the list: a match there is the first one.
        for (int r = 0; r < d->reading.rows.headSize(); ++r)
            if (matches(r))
                return moveTo(r);
        if (d->reading.rows.complete())
            return false;
        const auto wanted = [&](const Record& rec) {
            return formatValue(rec.at(idx)).toUpper().startsWith(prefix);
        };
        int row = -1;
        if (col.type == db::ColumnType::Date) {
            row = d->seekDatePrefix(idx, *ordering, text, wanted);
        } else if (col.type == db::ColumnType::Text && !ordering->descending) {
            // The first text from the prefix on: read from there at once.
            Private::Seek seek;
            seek.floor = text;
            row = d->seekTail(seek, kScanBatch, wanted);
        } else {
            row = d->seekFirst(spec, wanted);
        }
        return row >= 0 && moveTo(row);
    }
    for (int r = 0;; ++r) {
        d->fillGapAt(r);
        if (r >= fetchedCount() && (d->reading.rows.complete() || fetchMore(kScanBatch) == 0))
            return false;
        if (matches(r))
            return moveTo(r);
    }
}

Dataset::Bookmark Dataset::bookmark() {
    Bookmark b;
    if (!hasCurrentRow())
        return b;
    b.row = d->current;
    if (d->reading.rows.hasGap() && d->reading.rows.tailToEnd() &&
        d->current >= d->reading.rows.gapAt())
        b.fromEnd = fetchedCount() - 1 - d->current;
    if (d->reading.keyset) {
        b.orderValues = d->orderValues(d->reading.rows.at(d->current));
        b.order = d->orderTexts();
    }
    QStringList keys = d->keyColumnNames();
    for (const QString& k : keys)
        if (columnIndex(k) < 0)
            keys.clear();
    if (keys.isEmpty()) {
        // No key: every plain column of the row together.
        for (int i = 0; i < columnCount(); ++i) {
            const auto t = d->columns[size_t(i)].type;
            if (t != db::ColumnType::Memo && t != db::ColumnType::Binary)
                keys.append(columnName(i));
        }
    }
    for (const QString& k : keys) {
        b.columns.append(k);
        b.key.append(value(d->current, columnIndex(k)));
    }
    return b;
}

bool Dataset::gotoBookmark(const Bookmark& bookmark) {
    if (!isOpen() || !bookmark.isValid())
        return false;
    if (bookmark.key.isEmpty())
        return moveTo(std::min(bookmark.row, fetchedCount() - 1));
    QList<int> cols;
    for (const QString& c : bookmark.columns)
        cols.append(columnIndex(c));
    if (cols.contains(-1) || (d->state != State::Browse && !d->checkBrowse()))
        return false;
    // A refresh has usually put the list back on the row already: looking
    // for it from the top would read every row before it.
    if (hasCurrentRow() && d->matchesAt(d->current, cols, bookmark.key))
        return moveTo(d->current);
    const int row = d->findRow(cols, bookmark.key);
    return row >= 0 && moveTo(row);
}

} // namespace data

// How a dataset reads its rows: the statement, its total order and its
// keyset windows, the head and the tail, the rows sought, the memos read when
// shown. Finding a row among them is DatasetFinding.cpp.

#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include "Format.h"
#include "Values.h"

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace data {

using namespace names;

// ------------------------------------------------------------------ running

SelectSpec Dataset::Private::baseSpec(bool forPrint, bool literalCriteria) const {
    SelectSpec spec;
    spec.parts = parts;
    if (!forPrint && !reading.browseSelect.isEmpty())
        spec.parts.select = reading.browseSelect;
    for (int i = 0; i < link.masterLinks.size(); ++i) {
        const Link& l = link.masterLinks[i];
        const QString name = QStringLiteral("MLNK_%1_%2").arg(l.local).arg(i);
        spec.conditions.append(
            QStringLiteral("%1%2 = :%3").arg(parts.qualifier(), sqlName(l.local), name));
        if (!forPrint)
            spec.bindings.append({name, masterValue(l.master)});
    }
    int n = 0;
    for (auto it = criteria.cbegin(); it != criteria.cend(); ++it, ++n) {
        const int idx = q.columnIndex(it.key());
        if (idx < 0)
            continue;
        const db::Column& col = columns[size_t(idx)];
        const CriterionKind kind = criterionKind(col.type, q.isBoolean(it.key()));
        const CriterionResult r =
            parseCriterion(it.value(), kind, q.displayLabel(it.key()), q.booleanValues(it.key()));
        if (!r.criterion)
            continue;
        const QString expr = isTableColumn(idx) || (parts.mainIsProcedure && !col.field.isEmpty())
                                 ? parts.qualifier() + sqlName(col.field)
                                 : sqlName(col.name);
        spec.conditions.append(criterionSql(*r.criterion, kind, expr,
                                            QStringLiteral("SRCH_%1").arg(n),
                                            literalCriteria ? nullptr : &spec.bindings));
    }
    spec.firstRows = spec.conditions.size() == link.masterLinks.size();
    spec.order = reading.order;
    spec.withOrder = !forPrint;
    spec.forUpdate = forPrint;
    return spec;
}

// The order the list is read in: the master-linked columns first (one value
// each: they let an index that starts with them serve the order), then the
// ordering item or the statement's own ORDER BY, then the key columns, which
// make it total. Without such an order the list cannot be continued by key.
void Dataset::Private::resolveOrder() {
    reading.order.clear();
    reading.orderColumns.clear();
    reading.keyset = false;
    if (!parts.ok)
        return;
    QList<OrderTerm> terms;
    QList<int> columns;
    QStringList used;
    // Before the statement has run once its columns are not known: the
    // names are taken as columns of the main table, which the first run
    // then checks.
    const bool byName = sqlChanged || this->columns.empty();
    auto tableExpr = [this, byName](int idx, const QString& name = QString()) -> QString {
        if (byName)
            return parts.mainIsProcedure || name.isEmpty()
                       ? QString()
                       : parts.qualifier() + sqlName(bareColumn(name));
        if (idx < 0)
            return QString();
        const db::Column& c = this->columns[size_t(idx)];
        if (isTableColumn(idx) || (parts.mainIsProcedure && !c.field.isEmpty()))
            return parts.qualifier() + sqlName(c.field);
        return QString();
    };
    auto add = [&](const QString& name, bool descending) {
        const int idx = byName ? -1 : q.columnIndex(name);
        const QString expr = tableExpr(idx, name);
        if (expr.isEmpty())
            return false;
        if (!used.contains(expr)) {
            used.append(expr);
            terms.append({expr, descending, false});
            columns.append(idx);
        }
        return true;
    };
    bool total = !parts.mainIsProcedure;
    QList<OrderTerm> fixed;
    QStringList held;
    for (const Link& l : link.masterLinks)
        held.append(l.local);
    held << fixedColumns(parts);
    for (const QString& column : held) {
        const QString expr = tableExpr(byName ? -1 : q.columnIndex(column), column);
        if (!expr.isEmpty() && !used.contains(expr)) {
            used.append(expr);
            fixed.append({expr, false, true});
        }
    }
    const QString ordering = q.orderingColumn();
    if (!ordering.isEmpty()) {
        if (!add(ordering, q.orderingDescending())) {
            // An expression's alias orders but cannot bound a keyset.
            reading.order = {{sqlName(ordering), q.orderingDescending(), false}};
            return;
        }
    } else if (!parts.orderBy.isEmpty()) {
        static const QRegularExpression item(
            QStringLiteral("^\\s*(?:[A-Za-z][A-Za-z0-9_$]*\\.)?([A-Za-z][A-Za-z0-9_$]*)"
                           "(?:\\s+(ASC|DESC|ASCENDING|DESCENDING))?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : parts.orderBy.split(QLatin1Char(','))) {
            const auto m = item.match(part);
            if (!m.hasMatch() ||
                !add(m.captured(1), m.captured(2).toUpper().startsWith(QLatin1String("DESC")))) {
                // An order the dataset cannot follow: the statement's own.
                return;
            }
        }
    }
    const QStringList keys = keyColumnNames();
    if (keys.isEmpty())
        total = false;
    for (const QString& k : keys) {
        const int idx = byName ? -1 : q.columnIndex(k);
        const QString expr = tableExpr(idx, k);
        if (expr.isEmpty()) {
            total = false;
            break;
        }
        if (!used.contains(expr)) {
            used.append(expr);
            terms.append({expr, false, false, true});
            columns.append(idx);
        } else {
            for (OrderTerm& t : terms)
                if (t.expression == expr)
                    t.notNull = true;
        }
    }
    if (!total) {
        // Keep the order the user asked for; the list is read whole.
        reading.order = ordering.isEmpty() ? QList<OrderTerm>() : terms.mid(0, 1);
        return;
    }
    reading.order = fixed + terms;
    reading.orderColumns = columns;
    reading.keyset = true;
}

void Dataset::Private::bindRun(db::Statement& st, const Bindings& bindings) const {
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (st.hasParam(it.key()))
            st.bind(it.key(), it.value());
    for (const Link& l : link.paramLinks)
        if (st.hasParam(l.local))
            st.bind(l.local, masterValue(l.master));
    for (const auto& b : bindings)
        if (st.hasParam(b.first))
            st.bind(b.first, b.second);
}

void Dataset::releaseReader() {
    d->reading.reader.release();
}

void Dataset::Private::discardRows() {
    q.releaseReader();
    reading.rows.clear();
    reading.headLast.clear();
    reading.tailFirst.clear();
    reading.tailLast.clear();
    reading.postedKeys.clear();
    reading.recordCount.reset();
    current = -1;
    saving.buffer.clear();
    saving.modified = false;
}

QVariantList Dataset::Private::orderValues(const Record& record) const {
    QVariantList values;
    for (int c : reading.orderColumns)
        values.append(record.at(c));
    return values;
}

// Opens a cursor in a new read-only transaction: from the first row (or
// after the head) reading forwards, or from the last row (or before the
// tail) reading backwards.
// Opens a cursor in a new read-only transaction for one way of reading:
// after the head (into the gap, or on to the end), backwards before the tail
// (from the last row when there is no tail), or forwards after the tail. A
// row sought opens a new tail forwards from `seek`.
bool Dataset::Private::openReader(ReadMode mode, bool quiet, const Seek* seek, bool learn) {
    q.releaseReader();
    const auto specOf = [&] {
        SelectSpec spec = baseSpec(false);
        spec.reversed = mode == ReadMode::TailBackward;
        if (reading.keyset) {
            switch (mode) {
            case ReadMode::Head:
            case ReadMode::TailBackward:
                spec.keyset.after = reading.headLast;
                spec.keyset.before = reading.rows.hasGap() ? reading.tailFirst : QVariantList();
                break;
            case ReadMode::TailForward:
                if (seek) {
                    spec.keyset.after = reading.headLast;
                    spec.keyset.from = seek->from;
                    spec.keyset.floor = seek->floor;
                    spec.conditions << seek->conditions;
                    spec.bindings << seek->bindings;
                } else {
                    spec.keyset.after = reading.tailLast;
                }
                break;
            }
        }
        return spec;
    };
    SqlText text = composeSelect(specOf());
    RowReader::Reshape reshape;
    if (learn && parts.ok)
        reshape = [&](const db::RowLayout& layout) {
            // The names taken for columns may not all be plain columns: the
            // statement is composed again on what the server says.
            adoptColumns(layout.columns);
            resolveOrder();
            text = composeSelect(specOf());
            return text.sql;
        };
    try {
        reading.reader.open(
            parts.ok ? text.sql : sql, [&](db::Statement& st) { bindRun(st, text.bindings); },
            reshape);
        if (learn && !parts.ok) {
            adoptColumns(reading.reader.layout().columns);
            resolveOrder();
        }
        reading.mode = mode;
        return true;
    } catch (const db::Error& e) {
        if (!quiet) {
            reading.failed = true;
            report(e, Operation::Other);
        }
        return false;
    }
}

// Memos are read when a row's memo is shown or saved, not with every row of
// the list (over a network each one costs round trips of its own). The list
// then names its columns, with an empty value in place of each memo; it can
// when every column is a plain column of the table and the rows have a key.
void Dataset::Private::planMemos() {
    reading.browseSelect.clear();
    reading.lazyMemos.clear();
    if (!parts.ok || parts.mainIsProcedure || keyColumnNames().isEmpty())
        return;
    const QList<SelectItem> items = selectItems(parts.select);
    if (items.isEmpty())
        return;
    QStringList list;
    for (int i = 0; i < q.columnCount(); ++i) {
        const db::Column& c = columns[size_t(i)];
        if (!isTableColumn(i))
            return;
        if (c.type == db::ColumnType::Memo) {
            reading.lazyMemos.append(i);
            list.append(QStringLiteral("CAST(NULL AS BLOB SUB_TYPE TEXT) AS %1")
                            .arg(quoteIdentifier(c.name)));
        } else {
            list.append(QStringLiteral("%1%2 AS %3")
                            .arg(parts.qualifier(), sqlName(c.field), quoteIdentifier(c.name)));
        }
    }
    for (const QString& k : keyColumnNames())
        if (q.columnIndex(k) < 0)
            reading.lazyMemos.clear();
    if (reading.lazyMemos.isEmpty())
        return;
    reading.browseSelect = QStringLiteral("SELECT ") + list.join(QStringLiteral(", "));
}

// Reads the memos of a row fetched without them.
void Dataset::Private::readMemos(int row) const {
    Record& rec = const_cast<RowStore&>(reading.rows).at(row);
    if (rec.memosRead)
        return;
    rec.memosRead = true;
    if (rec.values.empty()) {
        rec.values.resize(size_t(q.columnCount()));
        for (int i = 0; i < q.columnCount(); ++i)
            rec.values[size_t(i)] = rec.row.value(i);
        rec.row = db::Row();
    }
    ColumnValues key;
    for (const QString& k : const_cast<Private*>(this)->keyColumnNames()) {
        const int idx = q.columnIndex(k);
        key.append({columns[size_t(idx)].field, rec.values[size_t(idx)]});
    }
    SelectParts parts = this->parts;
    QStringList memos;
    for (int i : reading.lazyMemos)
        memos.append(this->parts.qualifier() + sqlName(columns[size_t(i)].field));
    parts.select = QStringLiteral("SELECT ") + memos.join(QStringLiteral(", "));
    const SqlText read = composeRowRead(parts, key);
    try {
        db::Transaction tr(conn, db::TransactionOptions{false, true});
        const auto rows = db::queryAll(tr, read.sql, read.bindings);
        tr.commit();
        if (!rows.isEmpty())
            for (int m = 0; m < reading.lazyMemos.size(); ++m)
                rec.values[size_t(reading.lazyMemos[m])] = rows.first().value(m);
    } catch (const db::Error& e) {
        qWarning("Note della riga non leggibili: %s", qPrintable(e.text()));
    }
}

bool Dataset::Private::run(const Bookmark* target) {
    emit q.rowsAboutToBeReset();
    discardRows();
    reading.failed = false;
    link.ranWith = linkValues();
    const bool linked = link.master && (!link.masterLinks.isEmpty() || !link.paramLinks.isEmpty());
    // The columns come from the statement, and the order depends on them:
    // they are learnt once for each statement, from its first reading when
    // it runs (a list that waits for its master's row asks the server).
    const bool learn = columns.empty() || sqlChanged;
    auto probe = [this] {
        try {
            reading.order.clear();
            db::Transaction tr(conn, db::TransactionOptions{false, true});
            db::Statement st(tr, parts.ok ? composeSelect(baseSpec(false)).sql : sql);
            adoptColumns(st.layout().columns);
            tr.commit();
            return true;
        } catch (const db::Error& e) {
            reading.failed = true;
            report(e, Operation::Open);
            return false;
        }
    };
    if (learn && linked && !masterHasRow() && !probe())
        return false;
    resolveOrder();
    if (linked && !masterHasRow()) {
        reading.rows.setComplete();
    } else if (!sqlChanged && !columns.empty()) {
        if (!openReader(ReadMode::Head)) {
            discardRows();
            return false;
        }
    } else if (openReader(ReadMode::Head, true, nullptr, true)) {
        // The columns were learnt as the statement was prepared.
    } else {
        // A name of the order is no column of the table: the server says
        // what the statement gives.
        if (!probe())
            return false;
        resolveOrder();
        if (!openReader(ReadMode::Head)) {
            discardRows();
            return false;
        }
    }
    reading.quiet = true;
    // Some conditions fail only on the first row (a criterion too long for
    // its comparison): the statement did not run. A list that cannot be
    // continued by key is read whole now; any other reads its first page,
    // so a small one is whole and its transaction over at once.
    if (reading.reader.isOpen()) {
        if (reading.keyset)
            q.fetchMore(pageSize());
        else
            q.fetchAll();
    }
    if (reading.failed) {
        reading.quiet = false;
        discardRows();
        return false;
    }
    int row = -1;
    if (target && target->isValid()) {
        if (!target->key.isEmpty()) {
            QList<int> cols;
            for (const QString& c : target->columns)
                cols.append(q.columnIndex(c));
            // Where the row stood (near the end, or its place in the order)
            // holds only in the order the bookmark was taken in: a heading
            // clicked turns the list, and a row near the old end is near
            // the new top. Then the row is asked of the server by its key.
            const bool sameOrder = target->order == orderTexts();
            if (!cols.contains(-1) && sameOrder && target->fromEnd >= 0)
                row = findFromEnd(cols, target->key, target->fromEnd);
            if (!cols.contains(-1) && row < 0 && sameOrder && target->fromEnd < 0)
                row = seekRow(*target, cols);
            if (!cols.contains(-1) && row < 0 && !sameOrder)
                row = seekWhere(cols, target->key);
            if (!cols.contains(-1) && row < 0)
                row = findRow(cols, target->key);
        } else {
            q.fetchMore(target->row + 1 - q.fetchedCount());
            row = std::min(target->row, q.fetchedCount() - 1);
        }
    }
    if (row < 0 && (positionOnOpen || target) && !reading.rows.empty())
        row = 0;
    reading.quiet = false;
    current = row;
    return true;
}

bool Dataset::open() {
    if (isOpen())
        return true;
    d->lastError.clear();
    if (!d->run(nullptr)) {
        emit rowsReset();
        return false;
    }
    d->setState(State::Browse);
    emit rowsReset();
    emit afterOpen();
    emit afterScroll();
    return true;
}

void Dataset::close() {
    if (!isOpen())
        return;
    emit rowsAboutToBeReset();
    d->discardRows();
    d->reading.rows.setComplete();
    d->pending.clear();
    d->setState(State::Inactive);
    emit rowsReset();
    emit afterClose();
    emit afterScroll();
}

bool Dataset::refresh() {
    if (!isOpen() || !d->checkBrowse() || !d->settleDetails(d->current))
        return false;
    const Bookmark bm = bookmark();
    return d->rerun(&bm);
}

bool Dataset::Private::rerun(const Bookmark* target) {
    const bool ok = run(target);
    emit q.rowsReset();
    emit q.afterScroll();
    return ok;
}

// A row this dataset inserted may come again from a later read: it is
// already in the list.
bool Dataset::Private::seenPosted(const Record& rec, const QList<int>& keyCols) {
    if (reading.postedKeys.empty() || keyCols.isEmpty() || keyCols.contains(-1))
        return false;
    for (auto it = reading.postedKeys.begin(); it != reading.postedKeys.end(); ++it) {
        bool same = true;
        for (int k = 0; same && k < keyCols.size(); ++k)
            same = sameValue(rec.at(keyCols[k]), it->value(k));
        if (same) {
            reading.postedKeys.erase(it);
            return true;
        }
    }
    return false;
}

// Rows inserted at or before the current row move it down with them.
void Dataset::Private::shiftCurrent(int from, int count) {
    if (current >= from)
        current += count;
    if (saving.savedCurrent >= from)
        saving.savedCurrent += count;
}

// Reads up to `count` rows one way; false when the read failed.
bool Dataset::Private::readRows(int count, ReadMode mode, std::vector<Record>& got, bool& ended) {
    if (!reading.reader.isOpen() || reading.mode != mode) {
        // A list that cannot be continued by key is read in one go.
        if ((!reading.keyset && !reading.reader.isOpen()) || !openReader(mode))
            return false;
    }
    QList<int> keyCols;
    if (!reading.postedKeys.empty())
        for (const QString& k : keyColumnNames())
            keyCols.append(q.columnIndex(k));
    try {
        reading.reader.fetch(count, got, ended, reading.lazyMemos.isEmpty(),
                             [&](const Record& rec) { return !seenPosted(rec, keyCols); });
        return true;
    } catch (const db::Error& e) {
        reading.failed = true;
        report(e, Operation::Other);
        return false;
    }
}

int Dataset::fetchMore(int count) {
    return d->readInto(count, d->reading.rows.hasGap() && !d->reading.rows.tailToEnd()
                                  ? Private::ReadMode::TailForward
                                  : Private::ReadMode::Head);
}

int Dataset::fetchIntoGap(int count) {
    return d->readInto(count, Private::ReadMode::Head);
}

int Dataset::fetchBackward(int count) {
    return d->readInto(count, d->reading.keyset ? Private::ReadMode::TailBackward
                                                : Private::ReadMode::Head);
}

// The head and the tail met: one run of rows, whole when the tail reached
// the end; otherwise the list goes on after the tail's last row.
void Dataset::Private::joinTail() {
    if (!reading.rows.tailToEnd())
        reading.headLast = reading.tailLast;
    reading.rows.closeGap();
    reading.tailFirst.clear();
    reading.tailLast.clear();
}

int Dataset::Private::readInto(int count, ReadMode mode) {
    if (count <= 0 || reading.rows.complete())
        return 0;
    std::vector<Record> got;
    bool ended = false;
    readRows(count, mode, got, ended);
    const int added = int(got.size());
    // The end read backwards far from the head: the head is forgotten, so
    // the rows held stay one run of the list.
    if (added > 0 && mode == ReadMode::TailBackward && !reading.rows.hasGap() && !ended)
        dropHead();
    if (added > 0) {
        const bool newTail = reading.rows.tailSize() == 0;
        int first = reading.rows.headSize();
        switch (mode) {
        case ReadMode::Head:
            reading.headLast = orderValues(got.back());
            break;
        case ReadMode::TailBackward:
            first = reading.rows.hasGap() ? reading.rows.gapAt() : reading.rows.size();
            reading.tailFirst = orderValues(got.back());
            if (newTail)
                reading.tailLast = orderValues(got.front());
            break;
        case ReadMode::TailForward:
            first = reading.rows.size();
            if (newTail)
                reading.tailFirst = orderValues(got.front());
            reading.tailLast = orderValues(got.back());
            break;
        }
        if (!reading.quiet)
            emit q.rowsAboutToBeInserted(first, first + added - 1);
        if (mode == ReadMode::Head)
            reading.rows.appendHead(std::move(got));
        else if (mode == ReadMode::TailBackward)
            reading.rows.prependTail(std::move(got));
        else
            reading.rows.appendTail(std::move(got));
        shiftCurrent(first, added);
        if (!reading.quiet)
            emit q.rowsInserted(first, first + added - 1);
    }
    if (ended) {
        if (mode == ReadMode::TailForward) {
            if (reading.rows.hasGap())
                reading.rows.setTailToEnd();
        } else if (reading.rows.hasGap()) {
            // Bounded by the other reading: the two met.
            joinTail();
        } else if (mode == ReadMode::Head || added == 0) {
            reading.rows.setComplete();
        }
    }
    return added;
}

// Forgets the tail (a row sought far down, or the end read backwards) before
// another reading takes its place.
void Dataset::Private::dropTail() {
    if (!reading.rows.hasGap())
        return;
    q.releaseReader();
    const int from = reading.rows.gapAt();
    const int to = reading.rows.size() - 1;
    if (to >= from) {
        if (!reading.quiet)
            emit q.rowsAboutToBeRemoved(from, to);
        reading.rows.dropTail();
        if (current >= from)
            current = from - 1;
        if (saving.savedCurrent >= from)
            saving.savedCurrent = from - 1;
        if (!reading.quiet)
            emit q.rowsRemoved(from, to);
    } else {
        reading.rows.dropTail();
    }
    reading.tailFirst.clear();
    reading.tailLast.clear();
}

// Forgets the head before a jump far from it (its rows could not be shown
// above the rows jumped to: the list between them is not read).
void Dataset::Private::dropHead() {
    // A reading backwards stops where the head ends: left open, it would
    // meet the head that is no longer held and join the tail to nothing,
    // and the rows of the head would never be read again.
    if (reading.reader.isOpen() && reading.mode == ReadMode::TailBackward)
        q.releaseReader();
    const int count = reading.rows.headSize();
    if (count > 0) {
        if (!reading.quiet)
            emit q.rowsAboutToBeRemoved(0, count - 1);
        reading.rows.dropHead();
        current = current >= count ? current - count : -1;
        saving.savedCurrent = saving.savedCurrent >= count ? saving.savedCurrent - count : -1;
        if (!reading.quiet)
            emit q.rowsRemoved(0, count - 1);
    } else {
        reading.rows.dropHead();
    }
    reading.headLast.clear();
}

// Reads a new tail forwards from a row sought, instead of reading every row
// before it. It takes the place of the tail held only when its first row is
// the one wanted; otherwise nothing changes. Gives the new tail's first row,
// or -1.
int Dataset::Private::seekTail(const Seek& seek, int count,
                               const std::function<bool(const Record&)>& wanted) {
    if (!openReader(ReadMode::TailForward, false, &seek))
        return -1;
    std::vector<Record> got;
    bool ended = false;
    if (!readRows(count, ReadMode::TailForward, got, ended) || got.empty() ||
        !wanted(got.front())) {
        q.releaseReader();
        return -1;
    }
    dropTail();
    dropHead();
    const int first = reading.rows.size();
    const int added = int(got.size());
    reading.tailFirst = orderValues(got.front());
    reading.tailLast = orderValues(got.back());
    if (!reading.quiet)
        emit q.rowsAboutToBeInserted(first, first + added - 1);
    reading.rows.appendTail(std::move(got));
    if (ended)
        reading.rows.setTailToEnd();
    if (!reading.quiet)
        emit q.rowsInserted(first, first + added - 1);
    return first;
}

void Dataset::fetchAll() {
    while (!d->reading.rows.complete() && !d->reading.failed) {
        const int gap = d->reading.rows.gapAt();
        const bool end = d->reading.rows.endReached();
        const int size = fetchedCount();
        if (d->reading.rows.hasGap())
            fetchIntoGap(kScanBatch * 16);
        else
            fetchMore(kScanBatch * 16);
        if (fetchedCount() == size && d->reading.rows.gapAt() == gap &&
            d->reading.rows.endReached() == end && !d->reading.rows.complete() &&
            !d->reading.reader.isOpen())
            break;
    }
}

int Dataset::recordCount() {
    if (!isOpen())
        return 0;
    const int pending = d->state == State::Insert ? 1 : 0;
    if (d->reading.rows.complete())
        return fetchedCount() - pending;
    if (!d->reading.recordCount) {
        SelectSpec spec = d->baseSpec(false);
        const SqlText text =
            d->parts.ok ? composeCount(spec)
                        : SqlText{QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(d->sql), {}};
        try {
            db::Transaction tr(d->conn, db::TransactionOptions{false, true});
            db::Statement st(tr, text.sql);
            d->bindRun(st, text.bindings);
            st.execute();
            d->reading.recordCount = st.fetch() ? int(st.value(0).toLongLong()) : 0;
            st.closeCursor();
            tr.commit();
        } catch (const db::Error& e) {
            d->report(e, Private::Operation::Other);
            return fetchedCount() - pending;
        }
    }
    return *d->reading.recordCount;
}

} // namespace data

// How a dataset reads its rows: the statement, its total order and its
// keyset windows, the head and the tail, the rows sought, the memos read when
// shown. Finding a row among them is DatasetFinding.cpp.

#include "Dataset.h"
#include "DatasetNames.h"

#include "Format.h"
#include "Values.h"

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace data {

using namespace names;

// ------------------------------------------------------------------ running

bool Dataset::masterHasRow() const {
    return m_master && m_master->isOpen() && m_master->hasCurrentRow();
}

QVariant Dataset::masterValue(const QString& column) const {
    if (!masterHasRow())
        return QVariant();
    return m_master->value(column);
}

SelectSpec Dataset::baseSpec(bool forPrint, bool literalCriteria) const {
    SelectSpec spec;
    spec.parts = m_parts;
    if (!forPrint && !m_browseSelect.isEmpty())
        spec.parts.select = m_browseSelect;
    for (int i = 0; i < m_masterLinks.size(); ++i) {
        const Link& l = m_masterLinks[i];
        const QString name = QStringLiteral("MLNK_%1_%2").arg(l.local).arg(i);
        spec.conditions.append(
            QStringLiteral("%1%2 = :%3").arg(m_parts.qualifier(), sqlName(l.local), name));
        if (!forPrint)
            spec.bindings.append({name, masterValue(l.master)});
    }
    int n = 0;
    for (auto it = m_criteria.cbegin(); it != m_criteria.cend(); ++it, ++n) {
        const int idx = columnIndex(it.key());
        if (idx < 0)
            continue;
        const db::Column& col = m_columns[size_t(idx)];
        const CriterionKind kind = criterionKind(col.type, isBoolean(it.key()));
        const CriterionResult r =
            parseCriterion(it.value(), kind, displayLabel(it.key()), booleanValues(it.key()));
        if (!r.criterion)
            continue;
        const QString expr = isTableColumn(idx) || (m_parts.mainIsProcedure && !col.field.isEmpty())
                                 ? m_parts.qualifier() + sqlName(col.field)
                                 : sqlName(col.name);
        spec.conditions.append(criterionSql(*r.criterion, kind, expr,
                                            QStringLiteral("SRCH_%1").arg(n),
                                            literalCriteria ? nullptr : &spec.bindings));
    }
    spec.firstRows = spec.conditions.size() == m_masterLinks.size();
    spec.order = m_order;
    spec.withOrder = !forPrint;
    spec.forUpdate = forPrint;
    return spec;
}

// The order the list is read in: the master-linked columns first (one value
// each: they let an index that starts with them serve the order), then the
// ordering item or the statement's own ORDER BY, then the key columns, which
// make it total. Without such an order the list cannot be continued by key.
void Dataset::resolveOrder() {
    m_order.clear();
    m_orderColumns.clear();
    m_keyset = false;
    if (!m_parts.ok)
        return;
    QList<OrderTerm> terms;
    QList<int> columns;
    QStringList used;
    // Before the statement has run once its columns are not known: the
    // names are taken as columns of the main table, which the first run
    // then checks.
    const bool byName = m_sqlChanged || m_columns.empty();
    auto tableExpr = [this, byName](int idx, const QString& name = QString()) -> QString {
        if (byName)
            return m_parts.mainIsProcedure || name.isEmpty()
                       ? QString()
                       : m_parts.qualifier() + sqlName(bareColumn(name));
        if (idx < 0)
            return QString();
        const db::Column& c = m_columns[size_t(idx)];
        if (isTableColumn(idx) || (m_parts.mainIsProcedure && !c.field.isEmpty()))
            return m_parts.qualifier() + sqlName(c.field);
        return QString();
    };
    auto add = [&](const QString& name, bool descending) {
        const int idx = byName ? -1 : columnIndex(name);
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
    bool total = !m_parts.mainIsProcedure;
    QList<OrderTerm> fixed;
    QStringList held;
    for (const Link& l : m_masterLinks)
        held.append(l.local);
    held << fixedColumns(m_parts);
    for (const QString& column : held) {
        const QString expr = tableExpr(byName ? -1 : columnIndex(column), column);
        if (!expr.isEmpty() && !used.contains(expr)) {
            used.append(expr);
            fixed.append({expr, false, true});
        }
    }
    const QString ordering = orderingColumn();
    if (!ordering.isEmpty()) {
        if (!add(ordering, orderingDescending())) {
            // An expression's alias orders but cannot bound a keyset.
            m_order = {{sqlName(ordering), orderingDescending(), false}};
            return;
        }
    } else if (!m_parts.orderBy.isEmpty()) {
        static const QRegularExpression item(
            QStringLiteral("^\\s*(?:[A-Za-z][A-Za-z0-9_$]*\\.)?([A-Za-z][A-Za-z0-9_$]*)"
                           "(?:\\s+(ASC|DESC|ASCENDING|DESCENDING))?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& part : m_parts.orderBy.split(QLatin1Char(','))) {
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
        const int idx = byName ? -1 : columnIndex(k);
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
        m_order = ordering.isEmpty() ? QList<OrderTerm>() : terms.mid(0, 1);
        return;
    }
    m_order = fixed + terms;
    m_orderColumns = columns;
    m_keyset = true;
}

void Dataset::bindRun(db::Statement& st, const Bindings& bindings) const {
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (st.hasParam(it.key()))
            st.bind(it.key(), it.value());
    for (const Link& l : m_paramLinks)
        if (st.hasParam(l.local))
            st.bind(l.local, masterValue(l.master));
    for (const auto& b : bindings)
        if (st.hasParam(b.first))
            st.bind(b.first, b.second);
}

void Dataset::releaseReader() {
    m_reader.release();
}

void Dataset::discardRows() {
    releaseReader();
    m_rows.clear();
    m_headLast.clear();
    m_tailFirst.clear();
    m_tailLast.clear();
    m_postedKeys.clear();
    m_recordCount.reset();
    m_current = -1;
    m_buffer.clear();
    m_modified = false;
}

QVariantList Dataset::orderValues(const Record& record) const {
    QVariantList values;
    for (int c : m_orderColumns)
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
bool Dataset::openReader(ReadMode mode, bool quiet, const Seek* seek, bool learn) {
    releaseReader();
    const auto specOf = [&] {
        SelectSpec spec = baseSpec(false);
        spec.reversed = mode == ReadMode::TailBackward;
        if (m_keyset) {
            switch (mode) {
            case ReadMode::Head:
            case ReadMode::TailBackward:
                spec.keyset.after = m_headLast;
                spec.keyset.before = m_rows.hasGap() ? m_tailFirst : QVariantList();
                break;
            case ReadMode::TailForward:
                if (seek) {
                    spec.keyset.after = m_headLast;
                    spec.keyset.from = seek->from;
                    spec.keyset.floor = seek->floor;
                    spec.conditions << seek->conditions;
                    spec.bindings << seek->bindings;
                } else {
                    spec.keyset.after = m_tailLast;
                }
                break;
            }
        }
        return spec;
    };
    SqlText text = composeSelect(specOf());
    RowReader::Reshape reshape;
    if (learn && m_parts.ok)
        reshape = [&](const db::RowLayout& layout) {
            // The names taken for columns may not all be plain columns: the
            // statement is composed again on what the server says.
            adoptColumns(layout.columns);
            resolveOrder();
            text = composeSelect(specOf());
            return text.sql;
        };
    try {
        m_reader.open(
            m_parts.ok ? text.sql : m_sql, [&](db::Statement& st) { bindRun(st, text.bindings); },
            reshape);
        if (learn && !m_parts.ok) {
            adoptColumns(m_reader.layout().columns);
            resolveOrder();
        }
        m_readMode = mode;
        return true;
    } catch (const db::Error& e) {
        if (!quiet) {
            m_readFailed = true;
            report(e, Operation::Other);
        }
        return false;
    }
}

// Memos are read when a row's memo is shown or saved, not with every row of
// the list (over a network each one costs round trips of its own). The list
// then names its columns, with an empty value in place of each memo; it can
// when every column is a plain column of the table and the rows have a key.
void Dataset::planMemos() {
    m_browseSelect.clear();
    m_lazyMemos.clear();
    if (!m_parts.ok || m_parts.mainIsProcedure || keyColumnNames().isEmpty())
        return;
    const QList<SelectItem> items = selectItems(m_parts.select);
    if (items.isEmpty())
        return;
    QStringList list;
    for (int i = 0; i < columnCount(); ++i) {
        const db::Column& c = m_columns[size_t(i)];
        if (!isTableColumn(i))
            return;
        if (c.type == db::ColumnType::Memo) {
            m_lazyMemos.append(i);
            list.append(QStringLiteral("CAST(NULL AS BLOB SUB_TYPE TEXT) AS %1")
                            .arg(quoteIdentifier(c.name)));
        } else {
            list.append(QStringLiteral("%1%2 AS %3")
                            .arg(m_parts.qualifier(), sqlName(c.field), quoteIdentifier(c.name)));
        }
    }
    for (const QString& k : keyColumnNames())
        if (columnIndex(k) < 0)
            m_lazyMemos.clear();
    if (m_lazyMemos.isEmpty())
        return;
    m_browseSelect = QStringLiteral("SELECT ") + list.join(QStringLiteral(", "));
}

// Reads the memos of a row fetched without them.
void Dataset::readMemos(int row) const {
    Record& rec = const_cast<RowStore&>(m_rows).at(row);
    if (rec.memosRead)
        return;
    rec.memosRead = true;
    if (rec.values.empty()) {
        rec.values.resize(size_t(columnCount()));
        for (int i = 0; i < columnCount(); ++i)
            rec.values[size_t(i)] = rec.row.value(i);
        rec.row = db::Row();
    }
    ColumnValues key;
    for (const QString& k : const_cast<Dataset*>(this)->keyColumnNames()) {
        const int idx = columnIndex(k);
        key.append({m_columns[size_t(idx)].field, rec.values[size_t(idx)]});
    }
    SelectParts parts = m_parts;
    QStringList memos;
    for (int i : m_lazyMemos)
        memos.append(m_parts.qualifier() + sqlName(m_columns[size_t(i)].field));
    parts.select = QStringLiteral("SELECT ") + memos.join(QStringLiteral(", "));
    const SqlText read = composeRowRead(parts, key);
    try {
        db::Transaction tr(m_conn, db::TransactionOptions{false, true});
        const auto rows = db::queryAll(tr, read.sql, read.bindings);
        tr.commit();
        if (!rows.isEmpty())
            for (int m = 0; m < m_lazyMemos.size(); ++m)
                rec.values[size_t(m_lazyMemos[m])] = rows.first().value(m);
    } catch (const db::Error& e) {
        qWarning("Note della riga non leggibili: %s", qPrintable(e.text()));
    }
}

bool Dataset::run(const Bookmark* target) {
    emit rowsAboutToBeReset();
    discardRows();
    m_readFailed = false;
    m_ranWith = linkValues();
    const bool linked = m_master && (!m_masterLinks.isEmpty() || !m_paramLinks.isEmpty());
    // The columns come from the statement, and the order depends on them:
    // they are learnt once for each statement, from its first reading when
    // it runs (a list that waits for its master's row asks the server).
    const bool learn = m_columns.empty() || m_sqlChanged;
    auto probe = [this] {
        try {
            m_order.clear();
            db::Transaction tr(m_conn, db::TransactionOptions{false, true});
            db::Statement st(tr, m_parts.ok ? composeSelect(baseSpec(false)).sql : m_sql);
            adoptColumns(st.layout().columns);
            tr.commit();
            return true;
        } catch (const db::Error& e) {
            m_readFailed = true;
            report(e, Operation::Open);
            return false;
        }
    };
    if (learn && linked && !masterHasRow() && !probe())
        return false;
    resolveOrder();
    if (linked && !masterHasRow()) {
        m_rows.setComplete();
    } else if (!m_sqlChanged && !m_columns.empty()) {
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
    m_quiet = true;
    // Some conditions fail only on the first row (a criterion too long for
    // its comparison): the statement did not run. A list that cannot be
    // continued by key is read whole now; any other reads its first page,
    // so a small one is whole and its transaction over at once.
    if (m_reader.isOpen()) {
        if (m_keyset)
            fetchMore(pageSize());
        else
            fetchAll();
    }
    if (m_readFailed) {
        m_quiet = false;
        discardRows();
        return false;
    }
    int row = -1;
    if (target && target->isValid()) {
        if (!target->key.isEmpty()) {
            QList<int> cols;
            for (const QString& c : target->columns)
                cols.append(columnIndex(c));
            if (!cols.contains(-1) && target->fromEnd >= 0)
                row = findFromEnd(cols, target->key, target->fromEnd);
            if (!cols.contains(-1) && row < 0 && target->fromEnd < 0)
                row = seekRow(*target, cols);
            if (!cols.contains(-1) && row < 0)
                row = findRow(cols, target->key);
        } else {
            fetchMore(target->row + 1 - fetchedCount());
            row = std::min(target->row, fetchedCount() - 1);
        }
    }
    if (row < 0 && (m_positionOnOpen || target) && !m_rows.empty())
        row = 0;
    m_quiet = false;
    m_current = row;
    return true;
}

bool Dataset::open() {
    if (isOpen())
        return true;
    m_lastError.clear();
    if (!run(nullptr)) {
        emit rowsReset();
        return false;
    }
    setState(State::Browse);
    emit rowsReset();
    emit afterOpen();
    emit afterScroll();
    return true;
}

void Dataset::close() {
    if (!isOpen())
        return;
    emit rowsAboutToBeReset();
    discardRows();
    m_rows.setComplete();
    m_pending.clear();
    setState(State::Inactive);
    emit rowsReset();
    emit afterClose();
    emit afterScroll();
}

bool Dataset::refresh() {
    if (!isOpen() || !checkBrowse() || !settleDetails(m_current))
        return false;
    const Bookmark bm = bookmark();
    return rerun(&bm);
}

QVariantList Dataset::linkValues() const {
    return linkValuesAt(masterHasRow() ? m_master->currentRow() : -1);
}

QVariantList Dataset::linkValuesAt(int masterRow) const {
    QVariantList values;
    const bool has = masterRow >= 0 && m_master && m_master->isOpen();
    values.append(has);
    auto valueOf = [&](const QString& column) {
        return has ? m_master->value(masterRow, m_master->columnIndex(column)) : QVariant();
    };
    for (const Link& l : m_masterLinks)
        values.append(valueOf(l.master));
    for (const Link& l : m_paramLinks)
        values.append(valueOf(l.master));
    return values;
}

// Before the master leaves its row (for `row`, or for a row not known yet
// when -1): a detail that would then show other rows first saves the row
// being typed, and drops a deletion mark or a search. False when a save
// failed: the master stays where it is.
bool Dataset::settleDetails(int row) {
    for (const QPointer<Dataset>& d : QList<QPointer<Dataset>>(m_details)) {
        if (!d || !d->isOpen())
            continue;
        if (row >= 0 && d->linkValuesAt(row) == d->m_ranWith)
            continue;
        // The detail runs again, and so do its own details.
        if (!d->settleDetails(-1))
            return false;
        if (d->m_state != State::Browse && (d->isEditing() ? !d->post() : !d->cancel()))
            return false;
    }
    return true;
}

void Dataset::cancelDetails() {
    for (const QPointer<Dataset>& d : QList<QPointer<Dataset>>(m_details)) {
        if (!d || !d->isOpen())
            continue;
        d->cancelDetails();
        if (d->m_state != State::Browse)
            d->cancel();
    }
}

bool Dataset::rerun(const Bookmark* target) {
    const bool ok = run(target);
    emit rowsReset();
    emit afterScroll();
    return ok;
}

void Dataset::onMasterScroll() {
    if (!isOpen())
        return;
    // A master that moves to another row with the same linked values (or
    // that is only read again) selects the same rows: running again would
    // only throw away the user's place and any edit in progress.
    if (linkValues() == m_ranWith)
        return;
    // The master saves what is typed here before it moves; a row still
    // being typed now belongs to a master row that is gone or was never
    // saved.
    if (m_state != State::Browse)
        cancel();
    rerun(nullptr);
}

void Dataset::onMasterPosted() {
    // A saved master row whose linked values changed (its key edited, or
    // given by the server) selects other rows.
    if (isOpen() && m_state == State::Browse && linkValues() != m_ranWith) {
        rerun(nullptr);
    }
}

// A row this dataset inserted may come again from a later read: it is
// already in the list.
bool Dataset::seenPosted(const Record& rec, const QList<int>& keyCols) {
    if (m_postedKeys.empty() || keyCols.isEmpty() || keyCols.contains(-1))
        return false;
    for (auto it = m_postedKeys.begin(); it != m_postedKeys.end(); ++it) {
        bool same = true;
        for (int k = 0; same && k < keyCols.size(); ++k)
            same = sameValue(rec.at(keyCols[k]), it->value(k));
        if (same) {
            m_postedKeys.erase(it);
            return true;
        }
    }
    return false;
}

// Rows inserted at or before the current row move it down with them.
void Dataset::shiftCurrent(int from, int count) {
    if (m_current >= from)
        m_current += count;
    if (m_savedCurrent >= from)
        m_savedCurrent += count;
}

// Reads up to `count` rows one way; false when the read failed.
bool Dataset::readRows(int count, ReadMode mode, std::vector<Record>& got, bool& ended) {
    if (!m_reader.isOpen() || m_readMode != mode) {
        // A list that cannot be continued by key is read in one go.
        if ((!m_keyset && !m_reader.isOpen()) || !openReader(mode))
            return false;
    }
    QList<int> keyCols;
    if (!m_postedKeys.empty())
        for (const QString& k : keyColumnNames())
            keyCols.append(columnIndex(k));
    try {
        m_reader.fetch(count, got, ended, m_lazyMemos.isEmpty(),
                       [&](const Record& rec) { return !seenPosted(rec, keyCols); });
        return true;
    } catch (const db::Error& e) {
        m_readFailed = true;
        report(e, Operation::Other);
        return false;
    }
}

int Dataset::fetchMore(int count) {
    return readInto(count, m_rows.hasGap() && !m_rows.tailToEnd() ? ReadMode::TailForward
                                                                  : ReadMode::Head);
}

int Dataset::fetchIntoGap(int count) {
    return readInto(count, ReadMode::Head);
}

int Dataset::fetchBackward(int count) {
    return readInto(count, m_keyset ? ReadMode::TailBackward : ReadMode::Head);
}

// The head and the tail met: one run of rows, whole when the tail reached
// the end; otherwise the list goes on after the tail's last row.
void Dataset::joinTail() {
    if (!m_rows.tailToEnd())
        m_headLast = m_tailLast;
    m_rows.closeGap();
    m_tailFirst.clear();
    m_tailLast.clear();
}

int Dataset::readInto(int count, ReadMode mode) {
    if (count <= 0 || m_rows.complete())
        return 0;
    std::vector<Record> got;
    bool ended = false;
    readRows(count, mode, got, ended);
    const int added = int(got.size());
    // The end read backwards far from the head: the head is forgotten, so
    // the rows held stay one run of the list.
    if (added > 0 && mode == ReadMode::TailBackward && !m_rows.hasGap() && !ended)
        dropHead();
    if (added > 0) {
        const bool newTail = m_rows.tailSize() == 0;
        int first = m_rows.headSize();
        switch (mode) {
        case ReadMode::Head:
            m_headLast = orderValues(got.back());
            break;
        case ReadMode::TailBackward:
            first = m_rows.hasGap() ? m_rows.gapAt() : m_rows.size();
            m_tailFirst = orderValues(got.back());
            if (newTail)
                m_tailLast = orderValues(got.front());
            break;
        case ReadMode::TailForward:
            first = m_rows.size();
            if (newTail)
                m_tailFirst = orderValues(got.front());
            m_tailLast = orderValues(got.back());
            break;
        }
        if (!m_quiet)
            emit rowsAboutToBeInserted(first, first + added - 1);
        if (mode == ReadMode::Head)
            m_rows.appendHead(std::move(got));
        else if (mode == ReadMode::TailBackward)
            m_rows.prependTail(std::move(got));
        else
            m_rows.appendTail(std::move(got));
        shiftCurrent(first, added);
        if (!m_quiet)
            emit rowsInserted(first, first + added - 1);
    }
    if (ended) {
        if (mode == ReadMode::TailForward) {
            if (m_rows.hasGap())
                m_rows.setTailToEnd();
        } else if (m_rows.hasGap()) {
            // Bounded by the other reading: the two met.
            joinTail();
        } else if (mode == ReadMode::Head || added == 0) {
            m_rows.setComplete();
        }
    }
    return added;
}

// Forgets the tail (a row sought far down, or the end read backwards) before
// another reading takes its place.
void Dataset::dropTail() {
    if (!m_rows.hasGap())
        return;
    releaseReader();
    const int from = m_rows.gapAt();
    const int to = m_rows.size() - 1;
    if (to >= from) {
        if (!m_quiet)
            emit rowsAboutToBeRemoved(from, to);
        m_rows.dropTail();
        if (m_current >= from)
            m_current = from - 1;
        if (m_savedCurrent >= from)
            m_savedCurrent = from - 1;
        if (!m_quiet)
            emit rowsRemoved(from, to);
    } else {
        m_rows.dropTail();
    }
    m_tailFirst.clear();
    m_tailLast.clear();
}

// Forgets the head before a jump far from it (its rows could not be shown
// above the rows jumped to: the list between them is not read).
void Dataset::dropHead() {
    const int count = m_rows.headSize();
    if (count > 0) {
        if (!m_quiet)
            emit rowsAboutToBeRemoved(0, count - 1);
        m_rows.dropHead();
        m_current = m_current >= count ? m_current - count : -1;
        m_savedCurrent = m_savedCurrent >= count ? m_savedCurrent - count : -1;
        if (!m_quiet)
            emit rowsRemoved(0, count - 1);
    } else {
        m_rows.dropHead();
    }
    m_headLast.clear();
}

// Reads a new tail forwards from a row sought, instead of reading every row
// before it. It takes the place of the tail held only when its first row is
// the one wanted; otherwise nothing changes. Gives the new tail's first row,
// or -1.
int Dataset::seekTail(const Seek& seek, int count,
                      const std::function<bool(const Record&)>& wanted) {
    if (!openReader(ReadMode::TailForward, false, &seek))
        return -1;
    std::vector<Record> got;
    bool ended = false;
    if (!readRows(count, ReadMode::TailForward, got, ended) || got.empty() ||
        !wanted(got.front())) {
        releaseReader();
        return -1;
    }
    dropTail();
    dropHead();
    const int first = m_rows.size();
    const int added = int(got.size());
    m_tailFirst = orderValues(got.front());
    m_tailLast = orderValues(got.back());
    if (!m_quiet)
        emit rowsAboutToBeInserted(first, first + added - 1);
    m_rows.appendTail(std::move(got));
    if (ended)
        m_rows.setTailToEnd();
    if (!m_quiet)
        emit rowsInserted(first, first + added - 1);
    return first;
}

void Dataset::fetchAll() {
    while (!m_rows.complete() && !m_readFailed) {
        const int gap = m_rows.gapAt();
        const bool end = m_rows.endReached();
        const int size = fetchedCount();
        if (m_rows.hasGap())
            fetchIntoGap(kScanBatch * 16);
        else
            fetchMore(kScanBatch * 16);
        if (fetchedCount() == size && m_rows.gapAt() == gap && m_rows.endReached() == end &&
            !m_rows.complete() && !m_reader.isOpen())
            break;
    }
}

int Dataset::recordCount() {
    if (!isOpen())
        return 0;
    const int pending = m_state == State::Insert ? 1 : 0;
    if (m_rows.complete())
        return fetchedCount() - pending;
    if (!m_recordCount) {
        SelectSpec spec = baseSpec(false);
        const SqlText text =
            m_parts.ok ? composeCount(spec)
                       : SqlText{QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(m_sql), {}};
        try {
            db::Transaction tr(m_conn, db::TransactionOptions{false, true});
            db::Statement st(tr, text.sql);
            bindRun(st, text.bindings);
            st.execute();
            m_recordCount = st.fetch() ? int(st.value(0).toLongLong()) : 0;
            st.closeCursor();
            tr.commit();
        } catch (const db::Error& e) {
            report(e, Operation::Other);
            return fetchedCount() - pending;
        }
    }
    return *m_recordCount;
}

} // namespace data

#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include "Format.h"
#include "Values.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

namespace data {

using namespace names;

namespace {

int s_lockTimeout = 5;
int s_pageSize = 50;

} // namespace

int names::pageSize() {
    return s_pageSize;
}

void Dataset::setDefaultPageSize(int rows) {
    s_pageSize = std::max(1, rows);
}

int Dataset::defaultPageSize() {
    return s_pageSize;
}

Dataset::Dataset(db::Connection& connection, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(*this, connection)) {}

Dataset::Dataset(db::Transaction& transaction, QObject* parent)
    : Dataset(transaction.connection(), parent) {}

void Dataset::setDefaultIdleRelease(int ms) {
    RowReader::setDefaultIdleRelease(ms);
}

void Dataset::setLockTimeout(int seconds) {
    s_lockTimeout = std::max(1, seconds);
}

int Dataset::lockTimeout() {
    return s_lockTimeout;
}

void Dataset::setIdleRelease(int ms) {
    d->reading.reader.setIdleRelease(ms);
}

Dataset::~Dataset() {
    releaseReader();
    // Short-lived details of a lasting master (a picker's list) leave no trace.
    if (d->link.master)
        d->link.master->d->forgetDetail(this);
}

// ------------------------------------------------------------------ moving

bool Dataset::isLast() const {
    return d->reading.rows.endReached() && d->current >= fetchedCount() - 1;
}

bool Dataset::Private::checkBrowse() {
    switch (state) {
    case State::Browse:
        return true;
    case State::Edit:
    case State::Insert:
        return q.post();
    case State::Delete:
        return q.cancel();
    default:
        return false;
    }
}

bool Dataset::Private::setCurrent(int row, bool notify) {
    if (row == current)
        return true;
    current = row;
    if (notify)
        emit q.afterScroll();
    return true;
}

bool Dataset::moveTo(int row) {
    if (!isOpen() || row < 0 || !d->checkBrowse())
        return false;
    if (row >= fetchedCount() && !d->reading.rows.endReached())
        fetchMore(row + 1 - fetchedCount());
    if (row >= fetchedCount())
        return false;
    if (row != d->current && !d->settleDetails(row))
        return false;
    return d->setCurrent(row);
}

bool Dataset::first() {
    if (!isOpen())
        return false;
    if (d->reading.rows.gapAt() == 0) {
        // Only rows far down are held: the list is read again from its
        // first row, not from both ends at once.
        if (!d->checkBrowse())
            return false;
        d->dropTail();
        fetchMore(pageSize());
    } else if (d->reading.rows.empty()) {
        fetchMore(1);
    }
    return !d->reading.rows.empty() && d->reading.rows.gapAt() != 0 && moveTo(0);
}

bool Dataset::prior() {
    if (!isOpen() || d->current < 0 || isFirst())
        return false;
    // The row before the tail's first is still in the gap.
    if (d->reading.rows.hasGap() && d->current == d->reading.rows.gapAt()) {
        if (!d->checkBrowse())
            return false;
        fetchBackward(pageSize());
    }
    return d->current > 0 && moveTo(d->current - 1);
}

bool Dataset::next() {
    if (!isOpen())
        return false;
    const bool intoGap = d->reading.rows.hasGap() && d->current + 1 == d->reading.rows.gapAt();
    if (intoGap || (d->current + 1 >= fetchedCount() && !d->reading.rows.endReached())) {
        if (!d->checkBrowse())
            return false;
        if (intoGap)
            fetchIntoGap(1);
        else
            fetchMore(1);
    }
    return d->current + 1 < fetchedCount() && moveTo(d->current + 1);
}

bool Dataset::last() {
    if (!isOpen() || !d->checkBrowse())
        return false;
    // The end is read backwards from the last row, not reached by reading
    // everything before it.
    if (!d->reading.rows.endReached()) {
        if (d->reading.keyset) {
            d->dropTail(); // a tail that stops short of the end
            fetchBackward(pageSize());
        } else {
            fetchAll();
        }
    }
    return !d->reading.rows.empty() && moveTo(fetchedCount() - 1);
}

// ------------------------------------------------------------------ values

QVariant Dataset::Private::recordValue(int row, int column) const {
    if (!reading.rows.at(row).memosRead && reading.lazyMemos.contains(column))
        readMemos(row);
    return reading.rows.at(row).at(column);
}

QVariant Dataset::value(int row, int column) const {
    if (row < 0 || row >= fetchedCount() || column < 0 || column >= columnCount())
        return QVariant();
    if (row == d->current && isEditing() && size_t(column) < d->saving.buffer.size())
        return d->saving.buffer[size_t(column)];
    return d->recordValue(row, column);
}

QVariant Dataset::value(const QString& column) const {
    return value(d->current, columnIndex(column));
}

QString Dataset::text(const QString& column) const {
    return formatValue(value(column));
}

bool Dataset::asBoolean(const QString& column) const {
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.isValid() && v.toString() == booleanValues(column).first;
}

std::vector<QVariant> Dataset::Private::currentValues() const {
    std::vector<QVariant> values(static_cast<size_t>(q.columnCount()));
    if (current >= 0)
        for (int i = 0; i < q.columnCount(); ++i)
            values[size_t(i)] = recordValue(current, i);
    return values;
}

bool Dataset::setValue(const QString& column, const QVariant& input) {
    const int idx = columnIndex(column);
    if (idx < 0) {
        d->showError(QStringLiteral("Campo sconosciuto: %1").arg(column));
        return false;
    }
    if (d->state == State::Search)
        return setCriterion(column, input.toString());
    if (!isEditing())
        return false;
    QVariant v = input;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        if (isUpperCase(column))
            s = s.toUpper();
        v = isBlankNull(column) && s.trimmed().isEmpty() ? QVariant() : QVariant(s);
    } else if (v.typeId() == QMetaType::Bool && isBoolean(column) &&
               d->columns[size_t(idx)].type != db::ColumnType::Boolean) {
        const auto values = booleanValues(column);
        v = v.toBool() ? values.first : values.second;
    }
    const db::Column& col = d->columns[size_t(idx)];
    const auto converted = convertValue(v, col.type, col.scale);
    if (!converted) {
        QString message = QStringLiteral("Il valore \"%1\" non è valido per il campo \"%2\".")
                              .arg(input.toString(), displayLabel(column));
        // A number typed with a point where an Italian writes a comma.
        const auto t = col.type;
        if ((t == db::ColumnType::Integer || t == db::ColumnType::Decimal ||
             t == db::ColumnType::Float) &&
            input.toString().contains(QLatin1Char('.')))
            message += QLatin1Char('\n') + numberRule();
        else if (t == db::ColumnType::Date || t == db::ColumnType::Timestamp)
            message += QLatin1Char('\n') + dateRule();
        d->showError(message);
        return false;
    }
    d->saving.buffer[size_t(idx)] = *converted;
    if (size_t(idx) < d->saving.typed.size())
        d->saving.typed[size_t(idx)] = true;
    d->saving.modified = true;
    emit fieldChanged(idx);
    emit rowChanged(d->current);
    return true;
}

bool Dataset::setValues(const QList<QPair<QString, QVariant>>& values, bool insertWhenEmpty) {
    if (!isOpen())
        return false;
    if (d->state == State::Search) {
        const QMap<QString, QString> before = d->pending;
        for (const auto& [column, value] : values) {
            if (columnIndex(column) < 0) {
                d->pending = before;
                d->showError(QStringLiteral("Campo sconosciuto: %1").arg(column));
                return false;
            }
            setCriterion(column, value.isValid() ? formatValue(value) : QString());
        }
        return true;
    }
    if (d->state == State::Browse) {
        const bool started = hasCurrentRow() ? edit() : (insertWhenEmpty && insert());
        if (!started)
            return false;
    }
    if (!isEditing())
        return false;
    const std::vector<QVariant> buffer = d->saving.buffer;
    const std::vector<bool> typed = d->saving.typed;
    const bool modified = d->saving.modified;
    for (const auto& [column, value] : values) {
        if (!setValue(column, value)) {
            d->saving.buffer = buffer;
            d->saving.typed = typed;
            d->saving.modified = modified;
            emit rowChanged(d->current);
            for (const auto& [c, v] : values)
                emit fieldChanged(columnIndex(c));
            return false;
        }
    }
    return true;
}

bool Dataset::setBoolean(const QString& column, bool on) {
    const int idx = columnIndex(column);
    if (idx >= 0 && d->columns[size_t(idx)].type == db::ColumnType::Boolean &&
        d->state != State::Search)
        return setValue(column, on);
    const auto values = booleanValues(column);
    return setValue(column, on ? values.first : values.second);
}

// ------------------------------------------------------------------ states

void Dataset::Private::setState(State state) {
    if (this->state == state)
        return;
    this->state = state;
    emit q.stateChanged(state);
}

bool Dataset::canEdit() const {
    return isOpen() && !d->readOnly && d->parts.ok && !d->parts.mainIsProcedure &&
           hasCurrentRow() && (d->state == State::Browse || d->state == State::Edit);
}

bool Dataset::canInsert() const {
    if (!isOpen() || d->readOnly || !d->parts.ok || d->parts.mainIsProcedure)
        return false;
    if (d->link.master && !d->link.masterLinks.isEmpty() && !d->masterHasRow())
        return false;
    return d->state == State::Browse || d->state == State::Edit || d->state == State::Insert;
}

bool Dataset::edit() {
    if (isEditing())
        return true;
    if (d->state != State::Browse || !canEdit())
        return false;
    d->saving.buffer = d->currentValues();
    d->saving.typed.assign(d->saving.buffer.size(), false);
    d->saving.modified = false;
    d->setState(State::Edit);
    emit afterEdit();
    return true;
}

bool Dataset::insert() {
    if (d->state == State::Insert)
        return true;
    if (!canInsert() || !d->checkBrowse() || !d->settleDetails(-1))
        return false;
    std::vector<QVariant> buffer(static_cast<size_t>(columnCount()));
    try {
        // The generator comes before anything else is filled in.
        for (const Private::Link& l : d->saving.generatorLinks) {
            const int idx = columnIndex(l.local);
            if (idx < 0)
                continue;
            db::Transaction gen(d->conn);
            const qint64 next = gen.generatorNext(l.master);
            gen.commit();
            const db::Column& col = d->columns[size_t(idx)];
            buffer[size_t(idx)] =
                convertValue(QVariant::fromValue(next), col.type, col.scale).value_or(QVariant());
        }
    } catch (const db::Error& e) {
        d->report(e, Private::Operation::Other);
        return false;
    }
    for (const Private::Link& l : d->link.masterLinks) {
        const int idx = columnIndex(l.local);
        if (idx < 0)
            continue;
        const db::Column& col = d->columns[size_t(idx)];
        buffer[size_t(idx)] =
            convertValue(d->masterValue(l.master), col.type, col.scale).value_or(QVariant());
    }
    for (auto it = d->columnSettings.cbegin(); it != d->columnSettings.cend(); ++it) {
        if (!it->hasDefault)
            continue;
        const int idx = columnIndex(it.key());
        if (idx < 0 || buffer[size_t(idx)].isValid())
            continue;
        const db::Column& col = d->columns[size_t(idx)];
        const QString text = it->defaultValue.trimmed().toUpper();
        QVariant v = it->defaultValue;
        if (text == QLatin1String("TODAY"))
            v = QDate::currentDate();
        else if (text == QLatin1String("NOW"))
            v = QDateTime::currentDateTime();
        buffer[size_t(idx)] = convertValue(v, col.type, col.scale).value_or(QVariant());
    }
    const int at = d->current >= 0 ? d->current : 0;
    d->saving.savedCurrent = d->current;
    emit rowsAboutToBeInserted(at, at);
    d->reading.rows.insert(at, Record{db::Row(), buffer});
    d->saving.buffer = std::move(buffer);
    d->saving.typed.assign(d->saving.buffer.size(), false);
    d->saving.modified = false;
    d->current = at;
    d->state = State::Insert;
    emit rowsInserted(at, at);
    emit stateChanged(d->state);
    emit afterInsert();
    emit afterScroll();
    return true;
}

bool Dataset::deleteRow() {
    if (d->state == State::Delete)
        return true;
    if (!canDelete() || !d->checkBrowse() || !d->settleDetails(-1))
        return false;
    d->setState(State::Delete);
    return true;
}

bool Dataset::search() {
    if (d->state == State::Search)
        return true;
    if (!isOpen())
        return false;
    if (d->state != State::Browse)
        cancel();
    d->pending = d->criteria;
    d->setState(State::Search);
    return true;
}

bool Dataset::cancel() {
    switch (d->state) {
    case State::Edit:
        d->saving.buffer.clear();
        d->saving.modified = false;
        emit rowChanged(d->current);
        d->setState(State::Browse);
        emit afterCancel();
        return true;
    case State::Insert: {
        d->cancelDetails();
        const int at = d->current;
        emit rowsAboutToBeRemoved(at, at);
        d->reading.rows.erase(at);
        d->saving.buffer.clear();
        d->saving.modified = false;
        emit rowsRemoved(at, at);
        d->current = d->saving.savedCurrent >= 0 ? at : -1;
        d->setState(State::Browse);
        emit afterCancel();
        emit afterScroll();
        return true;
    }
    case State::Delete:
        d->setState(State::Browse);
        emit afterCancel();
        return true;
    case State::Search:
        d->pending.clear();
        d->setState(State::Browse);
        emit afterCancel();
        return true;
    case State::Browse:
        return true;
    case State::Inactive:
        return false;
    }
    return false;
}

bool Dataset::post() {
    if (!isOpen())
        return false;
    // Controls write what they hold; one that cannot (a value the column
    // cannot take) aborts the post after reporting it.
    d->saving.aborted = false;
    emit flushRequested();
    if (d->saving.aborted)
        return false;
    if (isEditing() && !d->postMasterFirst())
        return false;
    switch (d->state) {
    case State::Search:
        return d->postSearch();
    case State::Edit:
        return d->postEdit();
    case State::Insert:
        return d->postInsert();
    case State::Delete:
        return d->postDelete();
    default:
        return true;
    }
}

QStringList Dataset::Private::keyColumnNames() {
    if (!keyColumns.isEmpty())
        return keyColumns;
    if (!keysResolved) {
        keysResolved = true;
        resolvedKeys.clear();
        if (parts.ok && !parts.mainTable.isEmpty()) {
            try {
                db::Transaction tr(conn, db::TransactionOptions{false, true});
                const auto rows = db::queryAll(
                    tr,
                    QStringLiteral(
                        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "WHERE C.RDB$RELATION_NAME = :TABLE_NAME "
                        "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION"),
                    {{QStringLiteral("TABLE_NAME"), parts.mainTable}});
                tr.commit();
                for (const db::Row& r : rows)
                    resolvedKeys.append(r.value(0).toString());
            } catch (const db::Error& e) {
                qWarning("Chiave primaria non leggibile: %s", qPrintable(e.text()));
            }
        }
    }
    return resolvedKeys;
}

// ------------------------------------------------------------------ errors

void Dataset::Private::report(const db::Error& error, Operation op) {
    lastError = error.text();
    // The user stopped it: the wait already said so, and nothing failed.
    if (error.isCancelled())
        return;
    if (errorHandler && errorHandler(error))
        return;
    if (op == Operation::Delete && deleteErrorHandler && deleteErrorHandler(error))
        return;
    // A refusal of the schema's own rules already speaks to the user; the
    // engine's lines around it (exception name, trigger) would only confuse.
    showError(error.isUserException() ? error.exceptionMessage() : error.text());
}

void Dataset::Private::showError(const QString& text) {
    lastError = text;
    if (errorDisplay)
        errorDisplay(text);
    else
        qWarning("%s", qPrintable(text));
}

// ------------------------------------------------------------------ searching

QString Dataset::criterion(const QString& column) const {
    const QString key = upperName(column);
    return d->state == State::Search ? d->pending.value(key) : d->criteria.value(key);
}

bool Dataset::setCriterion(const QString& column, const QString& text) {
    if (d->state != State::Search)
        return false;
    const QString key = upperName(column);
    if (d->pending.value(key) == text)
        return true;
    d->pending[key] = text;
    emit fieldChanged(columnIndex(key));
    return true;
}

void Dataset::clearCriteria() {
    if (d->criteria.isEmpty())
        return;
    d->criteria.clear();
    if (d->state == State::Browse) {
        d->rerun(nullptr);
    }
    emit criteriaChanged();
}

// ------------------------------------------------------------------ ordering

QString Dataset::orderingColumn() const {
    if (d->orderingNo == 0 || std::abs(d->orderingNo) > d->orderingItems.size())
        return QString();
    return d->orderingItems[std::abs(d->orderingNo) - 1];
}

int Dataset::orderingItemOf(const QString& column) const {
    return int(d->orderingItems.indexOf(bareColumn(column))) + 1;
}

bool Dataset::toggleOrdering(const QString& column) {
    const int item = orderingItemOf(column);
    if (item == 0 || (isOpen() && d->state != State::Browse))
        return false;
    setOrderingItemNo(std::abs(d->orderingNo) == item ? -d->orderingNo : item);
    return true;
}

// ------------------------------------------------------------------ accessors

bool Dataset::isReading() const {
    return d->reading.reader.isReading();
}

bool Dataset::isOpen() const {
    return d->state != State::Inactive;
}

Dataset::State Dataset::state() const {
    return d->state;
}

bool Dataset::isEditing() const {
    return d->state == State::Edit || d->state == State::Insert;
}

void Dataset::abort() {
    d->saving.aborted = true;
}

int Dataset::columnCount() const {
    return int(d->columns.size());
}

const db::Column& Dataset::column(int index) const {
    return d->columns[size_t(index)];
}

QString Dataset::columnName(int index) const {
    return d->columns[size_t(index)].name;
}

int Dataset::fetchedCount() const {
    return d->reading.rows.size();
}

bool Dataset::allFetched() const {
    return d->reading.rows.complete();
}

bool Dataset::hasGap() const {
    return d->reading.rows.hasGap();
}

bool Dataset::endReached() const {
    return d->reading.rows.endReached();
}

int Dataset::gapAt() const {
    return d->reading.rows.gapAt();
}

bool Dataset::readFailed() const {
    return d->reading.failed;
}

int Dataset::currentRow() const {
    return d->current;
}

bool Dataset::hasCurrentRow() const {
    return d->current >= 0;
}

bool Dataset::isFirst() const {
    return d->current <= 0 && d->reading.rows.gapAt() != 0;
}

bool Dataset::isEmpty() const {
    return d->reading.rows.empty() && d->reading.rows.complete();
}

bool Dataset::isModified() const {
    return d->saving.modified;
}

bool Dataset::hasCriteria() const {
    return !d->criteria.isEmpty();
}

int Dataset::orderingItemNo() const {
    return d->orderingNo;
}

bool Dataset::orderingDescending() const {
    return d->orderingNo < 0;
}

} // namespace data

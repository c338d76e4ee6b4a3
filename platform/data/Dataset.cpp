#include "Dataset.h"
#include "BoundedSave.h"
#include "DatasetNames.h"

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
    : QObject(parent), m_conn(connection), m_reader(connection) {}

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
    m_reader.setIdleRelease(ms);
}

Dataset::~Dataset() {
    releaseReader();
    // Short-lived details of a lasting master (a picker's list) leave no trace.
    if (m_master)
        m_master->forgetDetail(this);
}

void Dataset::forgetDetail(Dataset* detail) {
    m_details.removeIf([detail](const QPointer<Dataset>& d) { return !d || d == detail; });
}

// ------------------------------------------------------------------ moving

bool Dataset::isLast() const {
    return m_rows.endReached() && m_current >= fetchedCount() - 1;
}

bool Dataset::checkBrowse() {
    switch (m_state) {
    case State::Browse:
        return true;
    case State::Edit:
    case State::Insert:
        return post();
    case State::Delete:
        return cancel();
    default:
        return false;
    }
}

bool Dataset::setCurrent(int row, bool notify) {
    if (row == m_current)
        return true;
    m_current = row;
    if (notify)
        emit afterScroll();
    return true;
}

bool Dataset::moveTo(int row) {
    if (!isOpen() || row < 0 || !checkBrowse())
        return false;
    if (row >= fetchedCount() && !m_rows.endReached())
        fetchMore(row + 1 - fetchedCount());
    if (row >= fetchedCount())
        return false;
    if (row != m_current && !settleDetails(row))
        return false;
    return setCurrent(row);
}

bool Dataset::first() {
    if (!isOpen())
        return false;
    if (m_rows.gapAt() == 0) {
        // Only rows far down are held: the list is read again from its
        // first row, not from both ends at once.
        if (!checkBrowse())
            return false;
        dropTail();
        fetchMore(pageSize());
    } else if (m_rows.empty()) {
        fetchMore(1);
    }
    return !m_rows.empty() && m_rows.gapAt() != 0 && moveTo(0);
}

bool Dataset::prior() {
    if (!isOpen() || m_current < 0 || isFirst())
        return false;
    // The row before the tail's first is still in the gap.
    if (m_rows.hasGap() && m_current == m_rows.gapAt()) {
        if (!checkBrowse())
            return false;
        fetchBackward(pageSize());
    }
    return m_current > 0 && moveTo(m_current - 1);
}

bool Dataset::next() {
    if (!isOpen())
        return false;
    const bool intoGap = m_rows.hasGap() && m_current + 1 == m_rows.gapAt();
    if (intoGap || (m_current + 1 >= fetchedCount() && !m_rows.endReached())) {
        if (!checkBrowse())
            return false;
        if (intoGap)
            fetchIntoGap(1);
        else
            fetchMore(1);
    }
    return m_current + 1 < fetchedCount() && moveTo(m_current + 1);
}

bool Dataset::last() {
    if (!isOpen() || !checkBrowse())
        return false;
    // The end is read backwards from the last row, not reached by reading
    // everything before it.
    if (!m_rows.endReached()) {
        if (m_keyset) {
            dropTail(); // a tail that stops short of the end
            fetchBackward(pageSize());
        } else {
            fetchAll();
        }
    }
    return !m_rows.empty() && moveTo(fetchedCount() - 1);
}

// ------------------------------------------------------------------ values

QVariant Dataset::recordValue(int row, int column) const {
    if (!m_rows.at(row).memosRead && m_lazyMemos.contains(column))
        readMemos(row);
    return m_rows.at(row).at(column);
}

QVariant Dataset::value(int row, int column) const {
    if (row < 0 || row >= fetchedCount() || column < 0 || column >= columnCount())
        return QVariant();
    if (row == m_current && isEditing() && size_t(column) < m_buffer.size())
        return m_buffer[size_t(column)];
    return recordValue(row, column);
}

QVariant Dataset::value(const QString& column) const {
    return value(m_current, columnIndex(column));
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

std::vector<QVariant> Dataset::currentValues() const {
    std::vector<QVariant> values(static_cast<size_t>(columnCount()));
    if (m_current >= 0)
        for (int i = 0; i < columnCount(); ++i)
            values[size_t(i)] = recordValue(m_current, i);
    return values;
}

bool Dataset::setValue(const QString& column, const QVariant& input) {
    const int idx = columnIndex(column);
    if (idx < 0) {
        showError(QStringLiteral("Campo sconosciuto: %1").arg(column));
        return false;
    }
    if (m_state == State::Search)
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
               m_columns[size_t(idx)].type != db::ColumnType::Boolean) {
        const auto values = booleanValues(column);
        v = v.toBool() ? values.first : values.second;
    }
    const db::Column& col = m_columns[size_t(idx)];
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
        showError(message);
        return false;
    }
    m_buffer[size_t(idx)] = *converted;
    if (size_t(idx) < m_typed.size())
        m_typed[size_t(idx)] = true;
    m_modified = true;
    emit fieldChanged(idx);
    emit rowChanged(m_current);
    return true;
}

bool Dataset::setValues(const QList<QPair<QString, QVariant>>& values, bool insertWhenEmpty) {
    if (!isOpen())
        return false;
    if (m_state == State::Search) {
        const QMap<QString, QString> before = m_pending;
        for (const auto& [column, value] : values) {
            if (columnIndex(column) < 0) {
                m_pending = before;
                showError(QStringLiteral("Campo sconosciuto: %1").arg(column));
                return false;
            }
            setCriterion(column, value.isValid() ? formatValue(value) : QString());
        }
        return true;
    }
    if (m_state == State::Browse) {
        const bool started = hasCurrentRow() ? edit() : (insertWhenEmpty && insert());
        if (!started)
            return false;
    }
    if (!isEditing())
        return false;
    const std::vector<QVariant> buffer = m_buffer;
    const std::vector<bool> typed = m_typed;
    const bool modified = m_modified;
    for (const auto& [column, value] : values) {
        if (!setValue(column, value)) {
            m_buffer = buffer;
            m_typed = typed;
            m_modified = modified;
            emit rowChanged(m_current);
            for (const auto& [c, v] : values)
                emit fieldChanged(columnIndex(c));
            return false;
        }
    }
    return true;
}

bool Dataset::setBoolean(const QString& column, bool on) {
    const int idx = columnIndex(column);
    if (idx >= 0 && m_columns[size_t(idx)].type == db::ColumnType::Boolean &&
        m_state != State::Search)
        return setValue(column, on);
    const auto values = booleanValues(column);
    return setValue(column, on ? values.first : values.second);
}

// ------------------------------------------------------------------ states

void Dataset::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool Dataset::canEdit() const {
    return isOpen() && !m_readOnly && m_parts.ok && !m_parts.mainIsProcedure && hasCurrentRow() &&
           (m_state == State::Browse || m_state == State::Edit);
}

bool Dataset::canInsert() const {
    if (!isOpen() || m_readOnly || !m_parts.ok || m_parts.mainIsProcedure)
        return false;
    if (m_master && !m_masterLinks.isEmpty() && !masterHasRow())
        return false;
    return m_state == State::Browse || m_state == State::Edit || m_state == State::Insert;
}

bool Dataset::edit() {
    if (isEditing())
        return true;
    if (m_state != State::Browse || !canEdit())
        return false;
    m_buffer = currentValues();
    m_typed.assign(m_buffer.size(), false);
    m_modified = false;
    setState(State::Edit);
    emit afterEdit();
    return true;
}

bool Dataset::insert() {
    if (m_state == State::Insert)
        return true;
    if (!canInsert() || !checkBrowse() || !settleDetails(-1))
        return false;
    std::vector<QVariant> buffer(static_cast<size_t>(columnCount()));
    try {
        // The generator comes before anything else is filled in.
        for (const Link& l : m_generatorLinks) {
            const int idx = columnIndex(l.local);
            if (idx < 0)
                continue;
            db::Transaction gen(m_conn);
            const qint64 next = gen.generatorNext(l.master);
            gen.commit();
            const db::Column& col = m_columns[size_t(idx)];
            buffer[size_t(idx)] =
                convertValue(QVariant::fromValue(next), col.type, col.scale).value_or(QVariant());
        }
    } catch (const db::Error& e) {
        report(e, Operation::Other);
        return false;
    }
    for (const Link& l : m_masterLinks) {
        const int idx = columnIndex(l.local);
        if (idx < 0)
            continue;
        const db::Column& col = m_columns[size_t(idx)];
        buffer[size_t(idx)] =
            convertValue(masterValue(l.master), col.type, col.scale).value_or(QVariant());
    }
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
        if (!it->hasDefault)
            continue;
        const int idx = columnIndex(it.key());
        if (idx < 0 || buffer[size_t(idx)].isValid())
            continue;
        const db::Column& col = m_columns[size_t(idx)];
        const QString text = it->defaultValue.trimmed().toUpper();
        QVariant v = it->defaultValue;
        if (text == QLatin1String("TODAY"))
            v = QDate::currentDate();
        else if (text == QLatin1String("NOW"))
            v = QDateTime::currentDateTime();
        buffer[size_t(idx)] = convertValue(v, col.type, col.scale).value_or(QVariant());
    }
    const int at = m_current >= 0 ? m_current : 0;
    m_savedCurrent = m_current;
    emit rowsAboutToBeInserted(at, at);
    m_rows.insert(at, Record{db::Row(), buffer});
    m_buffer = std::move(buffer);
    m_typed.assign(m_buffer.size(), false);
    m_modified = false;
    m_current = at;
    m_state = State::Insert;
    emit rowsInserted(at, at);
    emit stateChanged(m_state);
    emit afterInsert();
    emit afterScroll();
    return true;
}

bool Dataset::deleteRow() {
    if (m_state == State::Delete)
        return true;
    if (!canDelete() || !checkBrowse() || !settleDetails(-1))
        return false;
    setState(State::Delete);
    return true;
}

bool Dataset::search() {
    if (m_state == State::Search)
        return true;
    if (!isOpen())
        return false;
    if (m_state != State::Browse)
        cancel();
    m_pending = m_criteria;
    setState(State::Search);
    return true;
}

bool Dataset::cancel() {
    switch (m_state) {
    case State::Edit:
        m_buffer.clear();
        m_modified = false;
        emit rowChanged(m_current);
        setState(State::Browse);
        emit afterCancel();
        return true;
    case State::Insert: {
        cancelDetails();
        const int at = m_current;
        emit rowsAboutToBeRemoved(at, at);
        m_rows.erase(at);
        m_buffer.clear();
        m_modified = false;
        emit rowsRemoved(at, at);
        m_current = m_savedCurrent >= 0 ? at : -1;
        setState(State::Browse);
        emit afterCancel();
        emit afterScroll();
        return true;
    }
    case State::Delete:
        setState(State::Browse);
        emit afterCancel();
        return true;
    case State::Search:
        m_pending.clear();
        setState(State::Browse);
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
    m_aborted = false;
    emit flushRequested();
    if (m_aborted)
        return false;
    if (isEditing() && !postMasterFirst())
        return false;
    switch (m_state) {
    case State::Search:
        return postSearch();
    case State::Edit:
        return postEdit();
    case State::Insert:
        return postInsert();
    case State::Delete:
        return postDelete();
    default:
        return true;
    }
}

// A row of a detail names its master row: while that master row is new, it
// is saved first, and the row takes the linked values as saved.
bool Dataset::postMasterFirst() {
    if (!m_master || m_masterLinks.isEmpty() || m_master->state() != State::Insert)
        return true;
    if (!m_master->post())
        return false;
    if (m_state == State::Insert) {
        for (const Link& l : m_masterLinks) {
            const int idx = columnIndex(l.local);
            if (idx < 0)
                continue;
            const db::Column& col = m_columns[size_t(idx)];
            m_buffer[size_t(idx)] =
                convertValue(masterValue(l.master), col.type, col.scale).value_or(QVariant());
        }
    }
    return true;
}

QStringList Dataset::keyColumnNames() {
    if (!m_keyColumns.isEmpty())
        return m_keyColumns;
    if (!m_keysResolved) {
        m_keysResolved = true;
        m_resolvedKeys.clear();
        if (m_parts.ok && !m_parts.mainTable.isEmpty()) {
            try {
                db::Transaction tr(m_conn, db::TransactionOptions{false, true});
                const auto rows = db::queryAll(
                    tr,
                    QStringLiteral(
                        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "WHERE C.RDB$RELATION_NAME = :TABLE_NAME "
                        "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION"),
                    {{QStringLiteral("TABLE_NAME"), m_parts.mainTable}});
                tr.commit();
                for (const db::Row& r : rows)
                    m_resolvedKeys.append(r.value(0).toString());
            } catch (const db::Error& e) {
                qWarning("Chiave primaria non leggibile: %s", qPrintable(e.text()));
            }
        }
    }
    return m_resolvedKeys;
}

// How a save finds its row: by the key columns; without a key, by every
// plain column of the row (and then one row only).
RowMatch Dataset::rowMatch(const std::vector<QVariant>& values) {
    RowMatch match;
    QList<int> cols;
    for (const QString& k : keyColumnNames())
        cols.append(columnIndex(k));
    if (cols.isEmpty() || cols.contains(-1)) {
        cols.clear();
        for (int i = 0; i < columnCount(); ++i) {
            const auto t = m_columns[size_t(i)].type;
            if (isWritable(i) && t != db::ColumnType::Memo && t != db::ColumnType::Binary)
                cols.append(i);
        }
        match.wholeRow = true;
    }
    for (int i : cols)
        match.columns.append({m_columns[size_t(i)].field, values[size_t(i)]});
    return match;
}

namespace {

const QString kLocked = QStringLiteral(
    "La registrazione è in uso da un altro utente: le modifiche non sono state salvate. "
    "Riprovare fra qualche istante.");

} // namespace

// Runs one save in its own read-write transaction, committed at once; the
// transaction is rolled back when the work throws. What other users hold is
// waited for s_lockTimeout seconds in all (BoundedSave.h).
void Dataset::runSave(const std::function<void(db::Transaction&)>& work) {
    runBoundedSave(m_conn, s_lockTimeout, work);
}

QString Dataset::busyText(const db::Error& error) const {
    const QString own = m_busyText ? m_busyText(error) : QString();
    return own.isEmpty() ? kLocked : own;
}

// ------------------------------------------------------------------ errors

void Dataset::report(const db::Error& error, Operation op) {
    m_lastError = error.text();
    // The user stopped it: the wait already said so, and nothing failed.
    if (error.isCancelled())
        return;
    if (m_errorHandler && m_errorHandler(error))
        return;
    if (op == Operation::Delete && m_deleteErrorHandler && m_deleteErrorHandler(error))
        return;
    // A refusal of the schema's own rules already speaks to the user; the
    // engine's lines around it (exception name, trigger) would only confuse.
    showError(error.isUserException() ? error.exceptionMessage() : error.text());
}

void Dataset::showError(const QString& text) {
    m_lastError = text;
    if (m_errorDisplay)
        m_errorDisplay(text);
    else
        qWarning("%s", qPrintable(text));
}

// ------------------------------------------------------------------ searching

QString Dataset::criterion(const QString& column) const {
    const QString key = upperName(column);
    return m_state == State::Search ? m_pending.value(key) : m_criteria.value(key);
}

bool Dataset::setCriterion(const QString& column, const QString& text) {
    if (m_state != State::Search)
        return false;
    const QString key = upperName(column);
    if (m_pending.value(key) == text)
        return true;
    m_pending[key] = text;
    emit fieldChanged(columnIndex(key));
    return true;
}

void Dataset::clearCriteria() {
    if (m_criteria.isEmpty())
        return;
    m_criteria.clear();
    if (m_state == State::Browse) {
        rerun(nullptr);
    }
    emit criteriaChanged();
}

// ------------------------------------------------------------------ ordering

QString Dataset::orderingColumn() const {
    if (m_orderingNo == 0 || std::abs(m_orderingNo) > m_orderingItems.size())
        return QString();
    return m_orderingItems[std::abs(m_orderingNo) - 1];
}

int Dataset::orderingItemOf(const QString& column) const {
    return int(m_orderingItems.indexOf(bareColumn(column))) + 1;
}

bool Dataset::toggleOrdering(const QString& column) {
    const int item = orderingItemOf(column);
    if (item == 0 || (isOpen() && m_state != State::Browse))
        return false;
    setOrderingItemNo(std::abs(m_orderingNo) == item ? -m_orderingNo : item);
    return true;
}

} // namespace data

#include "Dataset.h"

#include "Values.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

namespace data {

namespace {

// Rows fetched at a time while searching the rows for a locate or a prefix.
constexpr int kScanBatch = 256;

// A save or a delete whose key finds no row has done nothing.
const QString kRowGoneOnSave = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): le modifiche non sono state salvate.");
const QString kRowGoneOnDelete = QStringLiteral(
    "La registrazione non è più presente nell'archivio (è stata cancellata o modificata "
    "altrove): non è stata cancellata.");

QString upperName(const QString& name) {
    return name.trimmed().toUpper();
}

// "TABLE.COLUMN" -> "COLUMN".
QString bareColumn(const QString& name) {
    const QString t = name.trimmed();
    const int dot = int(t.lastIndexOf(QLatin1Char('.')));
    return upperName(dot < 0 ? t : t.mid(dot + 1));
}

// A stored name as it may be written without quotes, else quoted.
QString sqlName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch() ? name : quoteIdentifier(name);
}

QPair<QString, QString> splitPair(const QString& line) {
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1)};
}

} // namespace

Dataset::Dataset(db::Transaction& transaction, QObject* parent)
    : QObject(parent), m_tr(transaction) {}

Dataset::~Dataset() {
    m_cursor.reset();
    // Short-lived details of a lasting master (a picker's list) leave no trace.
    if (m_master)
        m_master->forgetDetail(this);
}

void Dataset::forgetDetail(Dataset* detail) {
    m_details.removeIf([detail](const QPointer<Dataset>& d) { return !d || d == detail; });
}

// ------------------------------------------------------------------ settings

void Dataset::setSql(const QString& sql) {
    m_sql = sql;
    m_parts = splitSelect(sql);
    m_keysResolved = false;
    m_resolvedKeys.clear();
}

void Dataset::setKeyColumns(const QStringList& columns) {
    m_keyColumns.clear();
    for (const QString& c : columns)
        if (!c.trimmed().isEmpty())
            m_keyColumns.append(bareColumn(c));
}

void Dataset::setGeneratorLinks(const QStringList& links) {
    m_generatorLinks.clear();
    for (const QString& l : links) {
        const auto [column, generator] = splitPair(l);
        if (!column.isEmpty() && !generator.trimmed().isEmpty())
            m_generatorLinks.append({upperName(column), generator.trimmed()});
    }
}

void Dataset::setMaster(Dataset* master) {
    for (const auto& c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    if (m_master)
        m_master->forgetDetail(this);
    m_master = master;
    if (master) {
        master->m_details.append(this);
        m_masterConnections << connect(master, &Dataset::afterScroll, this,
                                       &Dataset::onMasterScroll);
        m_masterConnections << connect(master, &Dataset::afterPost, this, &Dataset::onMasterPosted);
    }
}

void Dataset::setMasterLinks(const QStringList& links) {
    m_masterLinks.clear();
    for (const QString& l : links) {
        const auto [local, master] = splitPair(l);
        if (!local.isEmpty() && !master.trimmed().isEmpty())
            m_masterLinks.append({upperName(local), bareColumn(master)});
    }
}

void Dataset::setMasterParamLinks(const QStringList& links) {
    m_paramLinks.clear();
    for (const QString& l : links) {
        const auto [local, master] = splitPair(l);
        if (!local.isEmpty() && !master.trimmed().isEmpty())
            m_paramLinks.append({upperName(local), bareColumn(master)});
    }
}

void Dataset::setParamValue(const QString& name, const QVariant& value) {
    m_params[upperName(name)] = value;
}

QVariant Dataset::paramValue(const QString& name) const {
    return m_params.value(upperName(name));
}

Dataset::ColumnSettings& Dataset::settingsFor(const QString& column) {
    return m_settings[upperName(column)];
}

const Dataset::ColumnSettings* Dataset::settings(const QString& column) const {
    const auto it = m_settings.constFind(upperName(column));
    return it == m_settings.cend() ? nullptr : &*it;
}

void Dataset::setColumnAttributes(const QStringList& attributes) {
    for (auto& s : m_settings) {
        s.blankNull = false;
        s.boolean.reset();
    }
    for (const QString& line : attributes) {
        const auto [column, rest] = splitPair(line);
        if (column.isEmpty())
            continue;
        ColumnSettings& s = settingsFor(column);
        for (const QString& attr : rest.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const auto [name, value] = splitPair(attr);
            const QString key = name.toUpper();
            if (key == QLatin1String("BLANKISNULL")) {
                s.blankNull = true;
            } else if (key == QLatin1String("BOOLEAN")) {
                const QStringList v = value.split(QLatin1Char(','));
                if (v.size() == 2)
                    s.boolean = QPair<QString, QString>(v[0].trimmed(), v[1].trimmed());
            }
        }
    }
}

void Dataset::setUpperCaseColumns(const QStringList& columns) {
    for (auto& s : m_settings)
        s.upper = false;
    for (const QString& c : columns)
        settingsFor(bareColumn(c)).upper = true;
}

void Dataset::setDefaultValues(const QStringList& defaults) {
    for (auto& s : m_settings)
        s.hasDefault = false;
    for (const QString& line : defaults) {
        const auto [column, value] = splitPair(line);
        if (column.isEmpty())
            continue;
        ColumnSettings& s = settingsFor(column);
        s.hasDefault = true;
        s.defaultValue = value;
    }
}

void Dataset::setDisplayLabels(const QStringList& labels) {
    for (const QString& line : labels) {
        const auto [column, text] = splitPair(line);
        if (!column.isEmpty())
            settingsFor(column).label = text;
    }
}

void Dataset::setGridHeadings(const QStringList& headings) {
    for (const QString& line : headings) {
        const auto [column, text] = splitPair(line);
        if (!column.isEmpty())
            settingsFor(column).heading = text;
    }
}

void Dataset::setOrderingItems(const QStringList& columns) {
    m_orderingItems.clear();
    for (const QString& c : columns)
        m_orderingItems.append(bareColumn(c));
    if (std::abs(m_orderingNo) > m_orderingItems.size())
        m_orderingNo = 0;
}

void Dataset::setOrderingItemNo(int itemNo) {
    if (std::abs(itemNo) > m_orderingItems.size() || itemNo == m_orderingNo)
        return;
    if (isOpen() && (!checkBrowse() || !settleDetails(m_current)))
        return;
    m_orderingNo = itemNo;
    emit orderingChanged();
    if (isOpen()) {
        const Bookmark bm = bookmark();
        rerun(&bm);
    }
}

void Dataset::setSearchColumns(const QStringList& columns) {
    m_searchColumns.clear();
    for (const QString& c : columns)
        m_searchColumns.append(bareColumn(c));
}

// ------------------------------------------------------------------ columns

int Dataset::columnIndex(const QString& name) const {
    return m_columnIndex.value(upperName(name), -1);
}

QString Dataset::displayLabel(const QString& column) const {
    const ColumnSettings* s = settings(column);
    if (s && !s->label.isEmpty())
        return s->label;
    return upperName(column);
}

QString Dataset::gridHeading(const QString& column) const {
    const ColumnSettings* s = settings(column);
    if (s && !s->heading.isEmpty())
        return s->heading;
    return displayLabel(column);
}

bool Dataset::isBoolean(const QString& column) const {
    const ColumnSettings* s = settings(column);
    if (s && s->boolean)
        return true;
    const int i = columnIndex(column);
    return i >= 0 && m_columns[size_t(i)].type == db::ColumnType::Boolean;
}

QPair<QString, QString> Dataset::booleanValues(const QString& column) const {
    const ColumnSettings* s = settings(column);
    if (s && s->boolean)
        return *s->boolean;
    return {QStringLiteral("S"), QStringLiteral("N")};
}

bool Dataset::isBlankNull(const QString& column) const {
    const ColumnSettings* s = settings(column);
    return s && s->blankNull;
}

bool Dataset::isUpperCase(const QString& column) const {
    const ColumnSettings* s = settings(column);
    return s && s->upper;
}

bool Dataset::isSearchable(const QString& column) const {
    return m_searchColumns.isEmpty() || m_searchColumns.contains(upperName(column));
}

bool Dataset::isWritable(int index) const {
    return index >= 0 && size_t(index) < m_writable.size() && m_writable[size_t(index)];
}

bool Dataset::isTableColumn(int index) const {
    return index >= 0 && size_t(index) < m_tableColumn.size() && m_tableColumn[size_t(index)];
}

// A column is written back when it is a column of the table after FROM as the
// list names it: not the value of a sub-select or an expression, even one
// that reads a column of that same table, and only once when two columns
// read the same one.
void Dataset::findWritable() {
    const size_t n = m_columns.size();
    m_writable.assign(n, false);
    m_tableColumn.assign(n, false);
    if (!m_parts.ok || m_parts.mainIsProcedure)
        return;
    std::vector<bool> plain(n, true);
    const QList<SelectItem> items = selectItems(m_parts.select);
    const auto stars = size_t(std::count(items.cbegin(), items.cend(), SelectItem::Star));
    const auto others = size_t(items.size()) - stars;
    if (!items.isEmpty() && (stars == 0 ? others == n : stars == 1 && others <= n)) {
        size_t col = 0;
        for (const SelectItem item : items) {
            if (item == SelectItem::Star)
                col += n - others; // the table's columns, all plain
            else
                plain[col++] = item == SelectItem::Column;
        }
    }
    // Otherwise the list cannot be matched to the columns: every column of
    // the table counts as its own.
    QSet<QString> taken;
    for (size_t i = 0; i < n; ++i) {
        const db::Column& c = m_columns[i];
        m_tableColumn[i] = plain[i] && !c.field.isEmpty() && c.relation == m_parts.mainTable;
        if (m_tableColumn[i] && !taken.contains(c.field)) {
            m_writable[i] = true;
            taken.insert(c.field);
        }
    }
}

// ------------------------------------------------------------------ running

bool Dataset::masterHasRow() const {
    return m_master && m_master->isOpen() && m_master->hasCurrentRow();
}

QVariant Dataset::masterValue(const QString& column) const {
    if (!masterHasRow())
        return QVariant();
    return m_master->value(column);
}

QString Dataset::whereClause(Bindings* criteriaBindings, bool forPrint) const {
    QStringList conditions;
    const bool several = !m_masterLinks.isEmpty() || !m_criteria.isEmpty();
    if (!m_parts.where.isEmpty())
        conditions.append(several ? QLatin1Char('(') + m_parts.where + QLatin1Char(')')
                                  : m_parts.where);
    for (int i = 0; i < m_masterLinks.size(); ++i) {
        const Link& l = m_masterLinks[i];
        conditions.append(QStringLiteral("%1%2 = :MLNK_%3_%4")
                              .arg(m_parts.qualifier(), sqlName(l.local), l.local)
                              .arg(i));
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
        conditions.append(criterionSql(*r.criterion, kind, expr, QStringLiteral("SRCH_%1").arg(n),
                                       forPrint ? nullptr : criteriaBindings));
    }
    return conditions.join(QLatin1String("\nAND "));
}

QString Dataset::orderClause() const {
    const QString column = orderingColumn();
    if (!column.isEmpty()) {
        const int idx = columnIndex(column);
        QString expr = sqlName(column);
        if (isTableColumn(idx))
            expr = m_parts.qualifier() + sqlName(m_columns[size_t(idx)].field);
        return QStringLiteral("ORDER BY ") + expr +
               (orderingDescending() ? QStringLiteral(" DESC") : QString());
    }
    if (!m_parts.orderBy.isEmpty())
        return QStringLiteral("ORDER BY ") + m_parts.orderBy;
    return QString();
}

QString Dataset::composeSql(bool forPrint, Bindings* criteriaBindings) const {
    if (!m_parts.ok)
        return m_sql;
    QStringList lines{m_parts.select, m_parts.from};
    const QString where = whereClause(criteriaBindings, forPrint);
    if (!where.isEmpty())
        lines.append(QStringLiteral("WHERE ") + where);
    if (!m_parts.middle.isEmpty())
        lines.append(m_parts.middle);
    if (!forPrint) {
        const QString order = orderClause();
        if (!order.isEmpty())
            lines.append(order);
    }
    if (!m_parts.rows.isEmpty())
        lines.append(m_parts.rows);
    if (!m_parts.forUpdate.isEmpty())
        lines.append(m_parts.forUpdate);
    return lines.join(QLatin1Char('\n'));
}

QString Dataset::printSql() const {
    return composeSql(true, nullptr);
}

QString Dataset::runningSql() const {
    Bindings b;
    return composeSql(false, &b);
}

void Dataset::bindRun(db::Statement& st, const Bindings& criteriaBindings) const {
    for (int i = 0; i < m_masterLinks.size(); ++i) {
        const QString name = QStringLiteral("MLNK_%1_%2").arg(m_masterLinks[i].local).arg(i);
        if (st.hasParam(name))
            st.bind(name, masterValue(m_masterLinks[i].master));
    }
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        if (st.hasParam(it.key()))
            st.bind(it.key(), it.value());
    for (const Link& l : m_paramLinks)
        if (st.hasParam(l.local))
            st.bind(l.local, masterValue(l.master));
    for (const auto& b : criteriaBindings)
        st.bind(b.first, b.second);
}

void Dataset::discardRows() {
    m_cursor.reset();
    m_rows.clear();
    m_postedKeys.clear();
    m_allFetched = true;
    m_recordCount.reset();
    m_current = -1;
    m_buffer.clear();
    m_modified = false;
}

bool Dataset::run(const Bookmark* target) {
    discardRows();
    Bindings criteriaBindings;
    const QString sql = composeSql(false, &criteriaBindings);
    try {
        auto st = std::make_unique<db::Statement>(m_tr, sql);
        const auto& cols = st->layout().columns;
        bool same = cols.size() == m_columns.size();
        for (size_t i = 0; same && i < cols.size(); ++i)
            same = cols[i].name == m_columns[i].name && cols[i].fbType == m_columns[i].fbType;
        if (!same) {
            m_columns = cols;
            m_columnIndex.clear();
            for (int i = int(cols.size()) - 1; i >= 0; --i)
                m_columnIndex.insert(cols[size_t(i)].name.toUpper(), i);
        }
        findWritable();
        m_ranWith = linkValues();
        const bool linked = m_master && (!m_masterLinks.isEmpty() || !m_paramLinks.isEmpty());
        if (!linked || masterHasRow()) {
            bindRun(*st, criteriaBindings);
            st->execute();
            m_cursor = std::move(st);
            m_allFetched = false;
        }
    } catch (const db::Error& e) {
        report(e, Operation::Open);
        return false;
    }
    m_quiet = true;
    // Some conditions fail only on the first row (a criterion too long for
    // its comparison): the statement did not run.
    m_fetchFailed = false;
    fetchMore(1);
    if (m_fetchFailed) {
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
            if (!cols.contains(-1))
                row = findRow(cols, target->key);
        } else {
            fetchMore(target->row + 1);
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
    if (!run(nullptr))
        return false;
    setState(State::Browse);
    emit rowsReset();
    emit afterOpen();
    emit afterScroll();
    return true;
}

void Dataset::close() {
    if (!isOpen())
        return;
    discardRows();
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

int Dataset::fetchMore(int count) {
    if (!m_cursor || count <= 0)
        return 0;
    const int first = fetchedCount();
    int added = 0;
    QList<int> keyCols;
    if (!m_postedKeys.empty())
        for (const QString& k : keyColumnNames())
            keyCols.append(columnIndex(k));
    try {
        while (added < count) {
            if (!m_cursor->fetch()) {
                m_cursor.reset();
                m_allFetched = true;
                break;
            }
            Record rec{m_cursor->row(), {}};
            if (!keyCols.isEmpty() && !keyCols.contains(-1)) {
                // A row this dataset inserted may come again from the cursor
                // opened before it: it is already in the list.
                bool seen = false;
                for (auto it = m_postedKeys.begin(); it != m_postedKeys.end(); ++it) {
                    bool same = true;
                    for (int k = 0; same && k < keyCols.size(); ++k)
                        same = sameValue(rec.at(keyCols[k]), it->value(k));
                    if (same) {
                        m_postedKeys.erase(it);
                        seen = true;
                        break;
                    }
                }
                if (seen)
                    continue;
            }
            m_rows.push_back(std::move(rec));
            ++added;
        }
    } catch (const db::Error& e) {
        m_cursor.reset();
        m_allFetched = true;
        m_fetchFailed = true;
        report(e, Operation::Other);
    }
    if (added > 0 && !m_quiet)
        emit rowsAppended(first, first + added - 1);
    return added;
}

void Dataset::fetchAll() {
    while (!m_allFetched)
        fetchMore(kScanBatch * 16);
}

int Dataset::recordCount() {
    if (!isOpen())
        return 0;
    const int pending = m_state == State::Insert ? 1 : 0;
    if (m_allFetched)
        return fetchedCount() - pending;
    if (!m_recordCount) {
        Bindings cb;
        QString sql;
        if (m_parts.ok && m_parts.middle.isEmpty()) {
            const QString where = whereClause(&cb, false);
            sql = QStringLiteral("SELECT COUNT(*)\n") + m_parts.from +
                  (where.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where);
        } else {
            QStringList inner{m_parts.select, m_parts.from};
            const QString where = whereClause(&cb, false);
            if (!where.isEmpty())
                inner.append(QStringLiteral("WHERE ") + where);
            if (!m_parts.middle.isEmpty())
                inner.append(m_parts.middle);
            sql = QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)")
                      .arg(m_parts.ok ? inner.join(QLatin1Char('\n')) : m_sql);
        }
        try {
            db::Statement st(m_tr, sql);
            bindRun(st, cb);
            st.execute();
            m_recordCount = st.fetch() ? int(st.value(0).toLongLong()) : 0;
            st.closeCursor();
        } catch (const db::Error& e) {
            report(e, Operation::Other);
            return fetchedCount() - pending;
        }
    }
    return *m_recordCount;
}

// ------------------------------------------------------------------ moving

bool Dataset::isLast() const {
    return m_allFetched && m_current >= fetchedCount() - 1;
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
    if (row >= fetchedCount())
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
    if (m_rows.empty())
        fetchMore(1);
    return !m_rows.empty() && moveTo(0);
}

bool Dataset::prior() {
    return isOpen() && m_current > 0 && moveTo(m_current - 1);
}

bool Dataset::next() {
    if (!isOpen())
        return false;
    if (m_current + 1 >= fetchedCount())
        fetchMore(1);
    return m_current + 1 < fetchedCount() && moveTo(m_current + 1);
}

bool Dataset::last() {
    if (!isOpen() || !checkBrowse())
        return false;
    fetchAll();
    return !m_rows.empty() && moveTo(fetchedCount() - 1);
}

// ------------------------------------------------------------------ values

QVariant Dataset::recordValue(int row, int column) const {
    return m_rows[size_t(row)].at(column);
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
        showError(QStringLiteral("Il valore \"%1\" non è valido per il campo \"%2\".")
                      .arg(input.toString(), displayLabel(column)));
        return false;
    }
    m_buffer[size_t(idx)] = *converted;
    if (m_state == State::Insert && size_t(idx) < m_typed.size())
        m_typed[size_t(idx)] = true;
    m_modified = true;
    emit fieldChanged(idx);
    emit rowChanged(m_current);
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
            const qint64 next = m_tr.generatorNext(l.master);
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
    m_rows.insert(m_rows.begin() + at, Record{db::Row(), buffer});
    m_buffer = std::move(buffer);
    m_typed.assign(m_buffer.size(), false);
    m_modified = false;
    m_current = at;
    m_state = State::Insert;
    emit rowInserted(at);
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
        m_rows.erase(m_rows.begin() + at);
        m_buffer.clear();
        m_modified = false;
        emit rowRemoved(at);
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
                const auto rows = db::queryAll(
                    m_tr,
                    QStringLiteral(
                        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "WHERE C.RDB$RELATION_NAME = :TABLE_NAME "
                        "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "ORDER BY S.RDB$FIELD_POSITION"),
                    {{QStringLiteral("TABLE_NAME"), m_parts.mainTable}});
                for (const db::Row& r : rows)
                    m_resolvedKeys.append(r.value(0).toString());
            } catch (const db::Error& e) {
                qWarning("Chiave primaria non leggibile: %s", qPrintable(e.text()));
            }
        }
    }
    return m_resolvedKeys;
}

// The condition that finds one row of the table by its key columns; without
// a key every column of the row is compared and `limitOne` asks for ROWS 1.
QString Dataset::keyCondition(const std::vector<QVariant>& values, Bindings& binds,
                              bool& limitOne) {
    QStringList conds;
    limitOne = false;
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
        limitOne = true;
    }
    for (int i : cols) {
        const QString name = quoteIdentifier(m_columns[size_t(i)].field);
        const QVariant& v = values[size_t(i)];
        const QString param = QStringLiteral("K%1").arg(binds.size());
        if (!limitOne && !v.isValid()) {
            conds.append(name + QStringLiteral(" IS NULL"));
            continue;
        }
        conds.append(limitOne ? QStringLiteral("%1 IS NOT DISTINCT FROM :%2").arg(name, param)
                              : QStringLiteral("%1 = :%2").arg(name, param));
        binds.append({param, v});
    }
    return conds.join(QStringLiteral(" AND "));
}

bool Dataset::postEdit() {
    emit beforePost();
    if (m_aborted || m_state != State::Edit)
        return false;
    const std::vector<QVariant> old = currentValues();
    QStringList sets;
    Bindings binds;
    for (int i = 0; i < columnCount(); ++i) {
        if (!isWritable(i) || sameValue(m_buffer[size_t(i)], old[size_t(i)]))
            continue;
        const QString param = QStringLiteral("V%1").arg(i);
        sets.append(
            QStringLiteral("%1 = :%2").arg(quoteIdentifier(m_columns[size_t(i)].field), param));
        binds.append({param, m_buffer[size_t(i)]});
    }
    if (!sets.isEmpty()) {
        bool limitOne = false;
        const QString where = keyCondition(old, binds, limitOne);
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                .arg(quoteIdentifier(m_parts.mainTable), sets.join(QStringLiteral(", ")), where,
                     limitOne ? QStringLiteral(" ROWS 1") : QString());
        try {
            if (db::exec(m_tr, sql, binds) == 0) {
                showError(kRowGoneOnSave);
                return false;
            }
        } catch (const db::Error& e) {
            report(e, Operation::Post);
            return false;
        }
    }
    m_rows[size_t(m_current)] = Record{db::Row(), m_buffer};
    m_buffer.clear();
    m_modified = false;
    if (!sets.isEmpty())
        refetchRow(m_current);
    emit rowChanged(m_current);
    setState(State::Browse);
    emit afterPost(State::Edit);
    return true;
}

bool Dataset::postInsert() {
    emit beforePost();
    if (m_aborted || m_state != State::Insert)
        return false;
    QStringList names, params;
    Bindings binds;
    for (int i = 0; i < columnCount(); ++i) {
        // A column left empty takes the table's default; one emptied on
        // purpose is stored empty.
        const bool typed = size_t(i) < m_typed.size() && m_typed[size_t(i)];
        if (!isWritable(i) || (!m_buffer[size_t(i)].isValid() && !typed))
            continue;
        const QString param = QStringLiteral("V%1").arg(i);
        names.append(quoteIdentifier(m_columns[size_t(i)].field));
        params.append(QLatin1Char(':') + param);
        binds.append({param, m_buffer[size_t(i)]});
    }
    const QString table = quoteIdentifier(m_parts.mainTable);
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(QStringLiteral(", ")),
                                             params.join(QStringLiteral(", ")));
    // The key as the server stored it: a trigger may have given it (a row
    // sent without its code), and without it the row could not be read
    // again, changed or deleted.
    QList<int> keyCols;
    QStringList returning;
    for (const QString& k : keyColumnNames()) {
        const int idx = columnIndex(k);
        if (isWritable(idx)) {
            keyCols.append(idx);
            returning.append(quoteIdentifier(m_columns[size_t(idx)].field));
        }
    }
    if (!returning.isEmpty())
        sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
    try {
        db::Statement st(m_tr, sql);
        for (const auto& b : binds)
            st.bind(b.first, b.second);
        st.execute();
        if (!keyCols.isEmpty() && st.fetch())
            for (int k = 0; k < keyCols.size(); ++k)
                m_buffer[size_t(keyCols[k])] = st.value(k);
    } catch (const db::Error& e) {
        report(e, Operation::Post);
        return false;
    }
    m_rows[size_t(m_current)] = Record{db::Row(), m_buffer};
    if (!m_allFetched) {
        QVariantList key;
        for (const QString& k : keyColumnNames()) {
            const int idx = columnIndex(k);
            if (idx < 0) {
                key.clear();
                break;
            }
            key.append(m_buffer[size_t(idx)]);
        }
        if (!key.isEmpty())
            m_postedKeys.push_back(key);
    }
    if (m_recordCount)
        ++*m_recordCount;
    m_buffer.clear();
    m_modified = false;
    refetchRow(m_current);
    emit rowChanged(m_current);
    setState(State::Browse);
    emit afterPost(State::Insert);
    return true;
}

bool Dataset::postDelete() {
    if (m_confirmDelete && m_deleteConfirmer && !m_deleteConfirmer(m_deletePrompt))
        return false;
    const std::vector<QVariant> old = currentValues();
    Bindings binds;
    bool limitOne = false;
    const QString where = keyCondition(old, binds, limitOne);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2%3")
                            .arg(quoteIdentifier(m_parts.mainTable), where,
                                 limitOne ? QStringLiteral(" ROWS 1") : QString());
    try {
        if (db::exec(m_tr, sql, binds) == 0) {
            showError(kRowGoneOnDelete);
            return false;
        }
    } catch (const db::Error& e) {
        report(e, Operation::Delete);
        return false;
    }
    const int at = m_current;
    m_rows.erase(m_rows.begin() + at);
    if (m_recordCount)
        --*m_recordCount;
    emit rowRemoved(at);
    if (at >= fetchedCount())
        fetchMore(1);
    m_current = at < fetchedCount() ? at : fetchedCount() - 1;
    setState(State::Browse);
    emit afterPost(State::Delete);
    emit afterDelete();
    emit afterScroll();
    return true;
}

bool Dataset::postSearch() {
    QMap<QString, QString> applied;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const QString text = it.value().trimmed();
        const int idx = columnIndex(it.key());
        if (text.isEmpty() || idx < 0)
            continue;
        const CriterionKind kind = criterionKind(m_columns[size_t(idx)].type, isBoolean(it.key()));
        const CriterionResult r =
            parseCriterion(text, kind, displayLabel(it.key()), booleanValues(it.key()));
        if (!r.ok()) {
            showError(r.error);
            return false;
        }
        applied.insert(it.key(), text);
    }
    if (!settleDetails(-1))
        return false;
    const QMap<QString, QString> previous = m_criteria;
    m_criteria = applied;
    if (!run(nullptr)) {
        m_criteria = previous;
        rerun(nullptr);
        return false;
    }
    m_pending.clear();
    emit rowsReset();
    setState(State::Browse);
    if (previous != m_criteria)
        emit criteriaChanged();
    emit afterPost(State::Search);
    emit afterScroll();
    return true;
}

void Dataset::refetchRow(int row) {
    if (!m_parts.ok || m_parts.mainIsProcedure || row < 0 || row >= fetchedCount())
        return;
    const QStringList keys = keyColumnNames();
    if (keys.isEmpty())
        return;
    QStringList conds;
    Bindings binds;
    for (const QString& k : keys) {
        const int idx = columnIndex(k);
        if (idx < 0)
            return;
        const QVariant v = recordValue(row, idx);
        if (!v.isValid())
            return; // a key the server fills in: the row cannot be found again
        const QString param = QStringLiteral("K%1").arg(binds.size());
        conds.append(
            QStringLiteral("%1%2 = :%3")
                .arg(m_parts.qualifier(), quoteIdentifier(m_columns[size_t(idx)].field), param));
        binds.append({param, v});
    }
    const QString sql = m_parts.select + QLatin1Char('\n') + m_parts.from +
                        QStringLiteral("\nWHERE ") + conds.join(QStringLiteral(" AND "));
    try {
        db::Statement st(m_tr, sql);
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            if (st.hasParam(it.key()))
                st.bind(it.key(), it.value());
        for (const auto& b : binds)
            st.bind(b.first, b.second);
        st.execute();
        if (st.fetch() && st.columnCount() == columnCount())
            m_rows[size_t(row)] = Record{st.row(), {}};
        st.closeCursor();
    } catch (const db::Error& e) {
        // The save itself succeeded; the row keeps the values as written.
        qWarning("Rilettura della riga non riuscita: %s", qPrintable(e.text()));
    }
}

// ------------------------------------------------------------------ errors

void Dataset::report(const db::Error& error, Operation op) {
    m_lastError = error.text();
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

// ------------------------------------------------------------------ finding

bool Dataset::matchesAt(int row, const QList<int>& columns, const QVariantList& values) const {
    for (int k = 0; k < columns.size(); ++k)
        if (!sameValue(value(row, columns[k]), values[k]))
            return false;
    return true;
}

int Dataset::findRow(const QList<int>& columns, const QVariantList& values) {
    for (int r = 0;; ++r) {
        if (r >= fetchedCount()) {
            if (m_allFetched || fetchMore(kScanBatch) == 0)
                return -1;
        }
        if (matchesAt(r, columns, values))
            return r;
    }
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
        const db::Column& col = m_columns[size_t(idx)];
        const auto v = convertValue(values[k], col.type, col.scale);
        if (!v)
            return false;
        cols.append(idx);
        wanted.append(*v);
    }
    if (m_state != State::Browse && !checkBrowse())
        return false;
    const int row = findRow(cols, wanted);
    return row >= 0 && moveTo(row);
}

bool Dataset::seekPrefix(const QString& column, const QString& text) {
    const int idx = columnIndex(column);
    if (!isOpen() || idx < 0 || text.isEmpty() || m_state != State::Browse)
        return false;
    const QString prefix = text.toUpper();
    for (int r = 0;; ++r) {
        if (r >= fetchedCount() && (m_allFetched || fetchMore(kScanBatch) == 0))
            return false;
        if (formatValue(value(r, idx)).toUpper().startsWith(prefix))
            return moveTo(r);
    }
}

Dataset::Bookmark Dataset::bookmark() {
    Bookmark b;
    if (!hasCurrentRow())
        return b;
    b.row = m_current;
    QStringList keys = keyColumnNames();
    for (const QString& k : keys)
        if (columnIndex(k) < 0)
            keys.clear();
    if (keys.isEmpty()) {
        // No key: every plain column of the row together.
        for (int i = 0; i < columnCount(); ++i) {
            const auto t = m_columns[size_t(i)].type;
            if (t != db::ColumnType::Memo && t != db::ColumnType::Binary)
                keys.append(columnName(i));
        }
    }
    for (const QString& k : keys) {
        b.columns.append(k);
        b.key.append(value(m_current, columnIndex(k)));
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
    if (cols.contains(-1) || (m_state != State::Browse && !checkBrowse()))
        return false;
    const int row = findRow(cols, bookmark.key);
    return row >= 0 && moveTo(row);
}

} // namespace data

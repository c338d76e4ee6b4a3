// The dataset's settings, what they say of its columns, and the texts of its statements.

#include "Dataset.h"
#include "DatasetNames.h"

#include <QSet>

#include <algorithm>

namespace data {

using namespace names;

// ------------------------------------------------------------------ settings

void Dataset::setSql(const QString& sql) {
    m_sql = sql;
    m_sqlChanged = true;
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

// ------------------------------------------------------- columns and texts

void Dataset::adoptColumns(const std::vector<db::Column>& cols) {
    bool same = !m_columns.empty() && cols.size() == m_columns.size();
    for (size_t i = 0; same && i < cols.size(); ++i)
        same = cols[i].name == m_columns[i].name && cols[i].fbType == m_columns[i].fbType;
    if (!same) {
        m_columns = cols;
        m_columnIndex.clear();
        for (int i = int(cols.size()) - 1; i >= 0; --i)
            m_columnIndex.insert(cols[size_t(i)].name.toUpper(), i);
    }
    findWritable();
    m_sqlChanged = false;
    planMemos();
}

QString Dataset::printSql() const {
    return composeSelect(baseSpec(true)).sql;
}

SqlText Dataset::printStatement() const {
    return composeSelect(baseSpec(true, false));
}

QString Dataset::runningSql() const {
    return composeSelect(baseSpec(false)).sql;
}

} // namespace data

// The dataset's settings, what they say of its columns, and the texts of its statements.

#include "DatasetNames.h"
#include "DatasetPrivate.h"

#include <QSet>

#include <algorithm>

namespace data {

using namespace names;

// ------------------------------------------------------------------ settings

void Dataset::setSql(const QString& sql) {
    d->sql = sql;
    d->sqlChanged = true;
    d->parts = splitSelect(sql);
    d->keysResolved = false;
    d->resolvedKeys.clear();
}

void Dataset::setKeyColumns(const QStringList& columns) {
    d->keyColumns.clear();
    for (const QString& c : columns)
        if (!c.trimmed().isEmpty())
            d->keyColumns.append(bareColumn(c));
}

void Dataset::setGeneratorLinks(const QStringList& links) {
    d->saving.generatorLinks.clear();
    for (const QString& l : links) {
        const auto [column, generator] = splitPair(l);
        if (!column.isEmpty() && !generator.trimmed().isEmpty())
            d->saving.generatorLinks.append({upperName(column), generator.trimmed()});
    }
}

void Dataset::setParamValue(const QString& name, const QVariant& value) {
    d->params[upperName(name)] = value;
}

QVariant Dataset::paramValue(const QString& name) const {
    return d->params.value(upperName(name));
}

Dataset::Private::ColumnSettings& Dataset::Private::settingsFor(const QString& column) {
    return columnSettings[upperName(column)];
}

const Dataset::Private::ColumnSettings* Dataset::Private::settings(const QString& column) const {
    const auto it = columnSettings.constFind(upperName(column));
    return it == columnSettings.cend() ? nullptr : &*it;
}

void Dataset::setColumnAttributes(const QStringList& attributes) {
    for (auto& s : d->columnSettings) {
        s.blankNull = false;
        s.boolean.reset();
    }
    for (const QString& line : attributes) {
        const auto [column, rest] = splitPair(line);
        if (column.isEmpty())
            continue;
        Private::ColumnSettings& s = d->settingsFor(column);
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
    for (auto& s : d->columnSettings)
        s.upper = false;
    for (const QString& c : columns)
        d->settingsFor(bareColumn(c)).upper = true;
}

void Dataset::setDefaultValues(const QStringList& defaults) {
    for (auto& s : d->columnSettings)
        s.hasDefault = false;
    for (const QString& line : defaults) {
        const auto [column, value] = splitPair(line);
        if (column.isEmpty())
            continue;
        Private::ColumnSettings& s = d->settingsFor(column);
        s.hasDefault = true;
        s.defaultValue = value;
    }
}

void Dataset::setDisplayLabels(const QStringList& labels) {
    for (const QString& line : labels) {
        const auto [column, text] = splitPair(line);
        if (!column.isEmpty())
            d->settingsFor(column).label = text;
    }
}

void Dataset::setGridHeadings(const QStringList& headings) {
    for (const QString& line : headings) {
        const auto [column, text] = splitPair(line);
        if (!column.isEmpty())
            d->settingsFor(column).heading = text;
    }
}

void Dataset::setOrderingItems(const QStringList& columns) {
    d->orderingItems.clear();
    for (const QString& c : columns)
        d->orderingItems.append(bareColumn(c));
    if (std::abs(d->orderingNo) > d->orderingItems.size())
        d->orderingNo = 0;
}

void Dataset::setOrderingItemNo(int itemNo) {
    if (std::abs(itemNo) > d->orderingItems.size() || itemNo == d->orderingNo)
        return;
    if (isOpen() && (!d->checkBrowse() || !d->settleDetails(d->current)))
        return;
    d->orderingNo = itemNo;
    emit orderingChanged();
    if (isOpen()) {
        const Bookmark bm = bookmark();
        d->rerun(&bm);
    }
}

void Dataset::setSearchColumns(const QStringList& columns) {
    d->searchColumns.clear();
    for (const QString& c : columns)
        d->searchColumns.append(bareColumn(c));
}

// ------------------------------------------------------------------ columns

int Dataset::columnIndex(const QString& name) const {
    return d->columnIndex.value(upperName(name), -1);
}

QString Dataset::displayLabel(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    if (s && !s->label.isEmpty())
        return s->label;
    return upperName(column);
}

QString Dataset::gridHeading(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    if (s && !s->heading.isEmpty())
        return s->heading;
    return displayLabel(column);
}

bool Dataset::isBoolean(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    if (s && s->boolean)
        return true;
    const int i = columnIndex(column);
    return i >= 0 && d->columns[size_t(i)].type == db::ColumnType::Boolean;
}

QPair<QString, QString> Dataset::booleanValues(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    if (s && s->boolean)
        return *s->boolean;
    return {QStringLiteral("S"), QStringLiteral("N")};
}

bool Dataset::isBlankNull(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    return s && s->blankNull;
}

bool Dataset::isUpperCase(const QString& column) const {
    const Private::ColumnSettings* s = d->settings(column);
    return s && s->upper;
}

bool Dataset::isSearchable(const QString& column) const {
    return d->searchColumns.isEmpty() || d->searchColumns.contains(upperName(column));
}

bool Dataset::isWritable(int index) const {
    return index >= 0 && size_t(index) < d->writable.size() && d->writable[size_t(index)];
}

bool Dataset::Private::isTableColumn(int index) const {
    return index >= 0 && size_t(index) < tableColumn.size() && tableColumn[size_t(index)];
}

// A column is written back when it is a column of the table after FROM as the
// list names it: not the value of a sub-select or an expression, even one
// that reads a column of that same table, and only once when two columns
// read the same one.
void Dataset::Private::findWritable() {
    const size_t n = columns.size();
    writable.assign(n, false);
    tableColumn.assign(n, false);
    if (!parts.ok || parts.mainIsProcedure)
        return;
    std::vector<bool> plain(n, true);
    const QList<SelectItem> items = selectItems(parts.select);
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
        const db::Column& c = columns[i];
        tableColumn[i] = plain[i] && !c.field.isEmpty() && c.relation == parts.mainTable;
        if (tableColumn[i] && !taken.contains(c.field)) {
            writable[i] = true;
            taken.insert(c.field);
        }
    }
}

// ------------------------------------------------------- columns and texts

void Dataset::Private::adoptColumns(const std::vector<db::Column>& cols) {
    bool same = !columns.empty() && cols.size() == columns.size();
    for (size_t i = 0; same && i < cols.size(); ++i)
        same = cols[i].name == columns[i].name && cols[i].fbType == columns[i].fbType;
    if (!same) {
        columns = cols;
        columnIndex.clear();
        for (int i = int(cols.size()) - 1; i >= 0; --i)
            columnIndex.insert(cols[size_t(i)].name.toUpper(), i);
    }
    findWritable();
    sqlChanged = false;
    planMemos();
}

QString Dataset::printSql() const {
    return composeSelect(d->baseSpec(true)).sql;
}

SqlText Dataset::printStatement() const {
    return composeSelect(d->baseSpec(true, false));
}

QString Dataset::runningSql() const {
    return composeSelect(d->baseSpec(false)).sql;
}

// ------------------------------------------------------------------ accessors

db::Connection& Dataset::connection() const {
    return d->conn;
}

const QString& Dataset::sql() const {
    return d->sql;
}

void Dataset::setReadOnly(bool readOnly) {
    d->readOnly = readOnly;
}

bool Dataset::isReadOnly() const {
    return d->readOnly;
}

const QStringList& Dataset::orderingItems() const {
    return d->orderingItems;
}

void Dataset::setPositionOnOpen(bool position) {
    d->positionOnOpen = position;
}

void Dataset::setConfirmDelete(bool confirm) {
    d->saving.confirmDelete = confirm;
}

void Dataset::setConfirmDeletePrompt(const QString& prompt) {
    d->saving.deletePrompt = prompt;
}

const QString& Dataset::confirmDeletePrompt() const {
    return d->saving.deletePrompt;
}

void Dataset::setErrorHandler(ErrorHandler handler) {
    d->errorHandler = std::move(handler);
}

void Dataset::setDeleteErrorHandler(ErrorHandler handler) {
    d->deleteErrorHandler = std::move(handler);
}

void Dataset::setErrorDisplay(ErrorDisplay display) {
    d->errorDisplay = std::move(display);
}

bool Dataset::hasErrorDisplay() const {
    return bool(d->errorDisplay);
}

void Dataset::setDeleteConfirmer(DeleteConfirmer confirmer) {
    d->saving.deleteConfirmer = std::move(confirmer);
}

void Dataset::setSaveHook(SaveHook hook) {
    d->saving.saveHook = std::move(hook);
}

void Dataset::setBusyText(BusyText text) {
    d->saving.busyText = std::move(text);
}

bool Dataset::hasDeleteConfirmer() const {
    return bool(d->saving.deleteConfirmer);
}

const QString& Dataset::lastErrorText() const {
    return d->lastError;
}

QString Dataset::mainTable() const {
    return d->parts.mainTable;
}

} // namespace data

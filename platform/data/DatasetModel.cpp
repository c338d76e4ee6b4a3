#include "DatasetModel.h"
#include "EngineWait.h"

#include "Values.h"

#include <QBrush>

namespace data {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset) {
    // The views hear of a change before it happens, as Qt's models must tell.
    connect(dataset, &Dataset::rowsAboutToBeReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(dataset, &Dataset::rowsReset, this, &DatasetModel::onReset);
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this](int first, int last) {
        m_rows += last - first + 1;
        endInsertRows();
    });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsRemoved, this, [this](int first, int last) {
        m_rows -= last - first + 1;
        endRemoveRows();
    });
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::onChanged);
    connect(dataset, &Dataset::orderingChanged, this, [this] {
        if (!m_shown.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
    });
    m_rows = dataset->fetchedCount();
    resolveColumns();
}

void DatasetModel::setColumns(const QStringList& columns) {
    beginResetModel();
    m_designed.clear();
    for (const QString& c : columns)
        m_designed.append(c.trimmed().toUpper());
    resolveColumns();
    endResetModel();
}

QStringList DatasetModel::columns() const {
    return m_shown;
}

int DatasetModel::datasetColumn(int section) const {
    return m_map.value(section, -1);
}

void DatasetModel::resolveColumns() {
    m_shown = m_designed;
    if (m_shown.isEmpty() && m_dataset)
        for (int i = 0; i < m_dataset->columnCount(); ++i)
            m_shown.append(m_dataset->columnName(i));
    m_map.clear();
    m_flag.clear();
    for (const QString& name : m_shown) {
        m_map.append(m_dataset ? m_dataset->columnIndex(name) : -1);
        m_flag.append(m_dataset && m_dataset->isBoolean(name));
    }
}

void DatasetModel::setHeadingColor(const QColor& color) {
    m_heading = color;
    if (!m_shown.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
}

void DatasetModel::setOrderingColor(const QColor& color) {
    m_ordering = color;
    if (!m_shown.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_shown.size()) - 1);
}

void DatasetModel::setDisplayItems(const QString& column, const QStringList& items,
                                   const QStringList& values) {
    m_items.insert(column.trimmed().toUpper(), {items, values});
    if (m_rows > 0 && !m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_shown.size()) - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!m_dataset || !index.isValid() || index.row() >= m_dataset->fetchedCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        nearGap(index.row());
    if (role == Qt::BackgroundRole) {
        if (m_markColumn.isEmpty())
            return QVariant();
        const int markCol = m_dataset->columnIndex(m_markColumn);
        if (markCol >= 0 && m_dataset->value(index.row(), markCol).toString() == m_markValue)
            return QBrush(m_markBackground);
        return QVariant();
    }
    const int col = m_map.value(index.column(), -1);
    if (col < 0)
        return QVariant();
    const bool flag = m_flag.value(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        if (flag)
            return QVariant();
        const QVariant v = m_dataset->value(index.row(), col);
        const auto items = m_items.constFind(m_shown[index.column()]);
        if (items != m_items.cend()) {
            const int at = int(items->second.indexOf(formatValue(v)));
            return at >= 0 ? items->first.value(at) : QString();
        }
        return formatValue(v);
    }
    case Qt::CheckStateRole: {
        if (!flag)
            return QVariant();
        const QVariant v = m_dataset->value(index.row(), col);
        const bool on =
            v.typeId() == QMetaType::Bool
                ? v.toBool()
                : v.toString() == m_dataset->booleanValues(m_shown[index.column()]).first;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
        const auto t = m_dataset->column(col).type;
        if (t == db::ColumnType::Integer || t == db::ColumnType::Decimal ||
            t == db::ColumnType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case ValueRole:
        return m_dataset->value(index.row(), col);
    default:
        return QVariant();
    }
}

void DatasetModel::setRowMark(const QString& column, const QString& value,
                              const QColor& background) {
    m_markColumn = column;
    m_markValue = value;
    m_markBackground = background;
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString& name = m_shown[section];
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset ? m_dataset->gridHeading(name) : name;
    case Qt::BackgroundRole:
        if (m_dataset && m_dataset->orderingColumn() == name)
            return QBrush(m_ordering);
        if (m_heading.isValid())
            return QBrush(m_heading);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    // A view laid out again while a search runs must not read: the
    // connection is the search's until it ends.
    return !parent.isValid() && m_dataset && m_dataset->isOpen() && !m_dataset->endReached() &&
           !EngineWait::busy(&m_dataset->connection());
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && m_dataset)
        m_dataset->fetchMore(m_batch);
}

void DatasetModel::onReset() {
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    m_rows = m_dataset ? m_dataset->fetchedCount() : 0;
    resolveColumns();
    endResetModel();
}

// A view showing a row next to the gap asks for the rows that fill it, from
// the side it shows; the reading runs after the view has painted.
void DatasetModel::nearGap(int row) const {
    if (m_fillPending || !m_dataset || !m_dataset->hasGap())
        return;
    const int gap = m_dataset->gapAt();
    if (row != gap && row != gap - 1)
        return;
    m_fillPending = true;
    const bool fromTail = row == gap;
    QMetaObject::invokeMethod(
        const_cast<DatasetModel*>(this),
        [this, fromTail] {
            m_fillPending = false;
            // While a search runs the rows wait: the grid asks again when
            // it is drawn after it.
            if (!m_dataset || !m_dataset->hasGap() ||
                m_dataset->state() != Dataset::State::Browse ||
                EngineWait::busy(&m_dataset->connection()))
                return;
            if (fromTail)
                m_dataset->fetchBackward(m_batch);
            else
                m_dataset->fetchIntoGap(m_batch);
        },
        Qt::QueuedConnection);
}

void DatasetModel::onChanged(int row) {
    if (row >= 0 && row < m_rows && !m_shown.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_shown.size()) - 1));
}

} // namespace data

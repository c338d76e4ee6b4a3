#include "DbGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace controls {

namespace {
constexpr int kRowHeight = 17;
}

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_colors(new FieldLink(this)) {
    // The current row takes the state colours, as the other controls do.
    m_colors->setColorRoles({QPalette::Highlight});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DbGrid::onHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DbGrid::onSectionResized);
}

DbGrid::DbGrid(DataSource* source, QWidget* parent) : DbGrid(parent) {
    setDataSource(source);
}

void DbGrid::setDataSource(DataSource* source) {
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_colors->bind(source, QString());
    auto rebuild = [this] {
        data::DatasetModel* old = m_model;
        m_model = nullptr;
        if (m_source && m_source->dataset()) {
            m_model = new data::DatasetModel(m_source->dataset(), this);
            m_model->setHeadingColor(m_heading);
            m_model->setOrderingColor(m_ordering);
            for (const auto& [column, items, values] : m_items)
                m_model->setDisplayItems(column, items, values);
            if (const auto& [column, value, background] = m_mark; !column.isEmpty())
                m_model->setRowMark(column, value, background);
        }
        m_modelColumns.reset();
        setModel(m_model);
        dropUnusedSelectionModels();
        if (m_model) {
            // After setModel, so that the header has reset its sections (to
            // the default width) before the widths are put back.
            connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
                applyWidths();
                syncSelection();
            });
            connect(m_model, &QAbstractItemModel::rowsInserted, this, &DbGrid::syncSelection);
            connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DbGrid::syncSelection);
            connect(m_source->dataset(), &data::Dataset::afterScroll, m_model,
                    [this] { syncSelection(); });
        }
        if (selectionModel())
            connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    &DbGrid::onCurrentChanged);
        delete old;
        applyColumns(m_columns);
        syncSelection();
    };
    if (source)
        m_connections << connect(source, &DataSource::datasetChanged, this, rebuild);
    rebuild();
}

// Each setModel makes a new selection model for the grid and one for each
// header (which then share the grid's) and leaves the old ones to their
// owner: they would pile up, one set per dataset shown.
void DbGrid::dropUnusedSelectionModels() {
    const QList<QItemSelectionModel*> inUse = {
        selectionModel(), horizontalHeader()->selectionModel(), verticalHeader()->selectionModel()};
    for (QItemSelectionModel* m : findChildren<QItemSelectionModel*>())
        if (!inUse.contains(m))
            delete m;
}

void DbGrid::setDesignedColumns(const QStringList& lines) {
    m_designed = parseGridColumns(lines).value_or(QList<GridColumn>());
    applyColumns(m_designed);
}

QList<GridColumn> DbGrid::columnList() const {
    QList<GridColumn> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        GridColumn c = m_columns[i];
        c.width = c.name == m_stretch && m_stretchWidth > 0 ? m_stretchWidth
                                                            : horizontalHeader()->sectionSize(i);
        out.append(c);
    }
    return out;
}

bool DbGrid::setColumnList(const QList<GridColumn>& columns) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (columns.isEmpty())
        return false;
    if (ds && ds->columnCount() > 0)
        for (const GridColumn& c : columns)
            if (ds->columnIndex(c.name) < 0)
                return false;
    applyColumns(columns);
    return true;
}

QStringList DbGrid::shownColumns() const {
    QStringList names;
    for (const GridColumn& c : m_columns)
        names.append(c.name);
    return names;
}

QString DbGrid::columnAt(int section) const {
    return section >= 0 && section < m_columns.size() ? m_columns[section].name : QString();
}

int DbGrid::sectionOf(const QString& column) const {
    return int(shownColumns().indexOf(column.trimmed().toUpper()));
}

void DbGrid::applyColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    if (!m_model)
        return;
    const QStringList names = shownColumns();
    if (m_modelColumns != names) {
        m_modelColumns = names;
        m_model->setColumns(names); // resets the model, which applies the widths
        return;
    }
    applyWidths();
}

void DbGrid::applyWidths() {
    if (!m_model)
        return;
    m_adjusting = true;
    m_stretchWidth = -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int w =
            m_columns[i].width > 0 ? m_columns[i].width : horizontalHeader()->defaultSectionSize();
        horizontalHeader()->resizeSection(i, w);
        if (m_columns[i].name == m_stretch)
            m_stretchWidth = w;
    }
    m_adjusting = false;
    stretch();
}

void DbGrid::setStretchColumn(const QString& column) {
    m_stretch = column.trimmed().toUpper();
    applyColumns(m_columns);
}

void DbGrid::stretch() {
    const int section = sectionOf(m_stretch);
    if (section < 0 || !m_model || m_stretchWidth <= 0)
        return;
    int others = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (i != section)
            others += horizontalHeader()->sectionSize(i);
    const int room = viewport()->width() - others;
    m_adjusting = true;
    horizontalHeader()->resizeSection(section, std::max(m_stretchWidth, room));
    m_adjusting = false;
}

void DbGrid::onSectionResized(int section, int oldSize, int newSize) {
    Q_UNUSED(oldSize);
    if (m_adjusting)
        return;
    if (section >= 0 && section < m_columns.size()) {
        m_columns[section].width = newSize;
        if (m_columns[section].name == m_stretch) {
            m_stretchWidth = newSize;
            return;
        }
    }
    stretch();
}

void DbGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    stretch();
}

void DbGrid::setHeadingColor(const QColor& color) {
    m_heading = color;
    if (m_model)
        m_model->setHeadingColor(color);
}

void DbGrid::setOrderingColor(const QColor& color) {
    m_ordering = color;
    if (m_model)
        m_model->setOrderingColor(color);
}

void DbGrid::setDisplayItems(const QString& column, const QStringList& items,
                             const QStringList& values) {
    m_items.append({column, items, values});
    if (m_model)
        m_model->setDisplayItems(column, items, values);
}

void DbGrid::setRowMark(const QString& column, const QString& value, const QColor& background) {
    m_mark = {column, value, background};
    if (m_model)
        m_model->setRowMark(column, value, background);
}

bool DbGrid::loadLayout(const QString& path) {
    const auto columns = readGridLayout(path);
    if (columns && setColumnList(*columns))
        return true;
    applyColumns(m_designed);
    return false;
}

bool DbGrid::saveLayout(const QString& path) const {
    return writeGridLayout(path, columnList());
}

QString DbGrid::readFailedText() {
    return QStringLiteral("Elenco non disponibile o incompleto: la lettura dall'archivio non è "
                          "riuscita.");
}

void DbGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->readFailed())
        return;
    QPainter p(viewport());
    const QRect box = viewport()->rect().adjusted(8, 8, -8, -8);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QRect text =
        p.boundingRect(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, readFailedText());
    p.fillRect(text.adjusted(-6, -4, 6, 4), QColor(255, 255, 225));
    p.setPen(QColor(160, 0, 0));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, readFailedText());
}

void DbGrid::syncSelection() {
    if (!m_model || !selectionModel() || m_syncing)
        return;
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const int row = ds ? ds->currentRow() : -1;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        const QModelIndex current = currentIndex();
        const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        // A row the list jumped to (a search, a heading clicked) is shown in
        // the middle; a row moved to a step at a time, just brought in.
        const QRect at = visualRect(target);
        const int step = rowHeight(row);
        const bool far = at.bottom() < -step || at.top() > viewport()->height() + step;
        scrollTo(target, far ? PositionAtCenter : EnsureVisible);
        // Rows read in above it, or a scroll bar that comes, move it after:
        // it is looked at again then, so it is never left half hidden.
        QTimer::singleShot(0, this, [this] {
            const QModelIndex current = currentIndex();
            if (current.isValid())
                scrollTo(current, EnsureVisible);
        });
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
}

void DbGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The view makes another row current when the current one goes (a new
    // row cancelled, a row deleted). That is not the user moving: taken as a
    // move it would save the row being cancelled.
    const bool was = m_syncing;
    m_syncing = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
    m_syncing = was;
}

// The keys that move the current row move the dataset, which reads the rows
// they reach: a page down past the rows read, a step up before the first row
// held (when only rows far down are held), the list's first and last rows.
QModelIndex DbGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const bool jump = action == MoveHome || action == MoveEnd;
    const bool vertical = action == MoveUp || action == MoveDown || action == MovePageUp ||
                          action == MovePageDown || (jump && (modifiers & Qt::ControlModifier));
    if (!vertical || !ds || !ds->isOpen() || !m_model || !ds->hasCurrentRow() ||
        ds->state() != data::Dataset::State::Browse)
        return QTableView::moveCursor(action, modifiers);
    const int page = std::max(1, viewport()->height() / kRowHeight - 1);
    switch (action) {
    case MoveHome:
        ds->first();
        break;
    case MoveEnd:
        ds->last();
        break;
    case MoveUp:
        ds->prior();
        break;
    case MoveDown:
        ds->next();
        break;
    case MovePageUp: {
        // The rows before the first one held are read into the gap first.
        while (ds->hasGap() && ds->gapAt() == 0 && ds->currentRow() < page)
            if (ds->fetchBackward(std::max(page, data::Dataset::defaultPageSize())) == 0)
                break;
        ds->moveTo(std::max(0, ds->currentRow() - page));
        break;
    }
    case MovePageDown: {
        const int target = ds->currentRow() + page;
        if (!ds->moveTo(target) && ds->fetchedCount() > 0)
            ds->moveTo(ds->fetchedCount() - 1);
        break;
    }
    default:
        break;
    }
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    return ds->currentRow() < m_model->rowCount() ? m_model->index(ds->currentRow(), column)
                                                  : current;
}

void DbGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    Q_UNUSED(previous);
    if (m_syncing || !current.isValid() || !m_source || !m_source->dataset())
        return;
    data::Dataset* ds = m_source->dataset();
    // A step up or down goes through the dataset's own moves, which read the
    // rows not yet read between the first ones and the last ones.
    if (current.row() == ds->currentRow() - 1)
        ds->prior();
    else if (current.row() == ds->currentRow() + 1)
        ds->next();
    else if (current.row() != ds->currentRow())
        ds->moveTo(current.row());
    // A move that was refused (a row that could not be saved) shows where the
    // dataset still is.
    if (current.row() != ds->currentRow())
        syncSelection();
}

void DbGrid::onHeaderClicked(int section) {
    if (!m_source || !m_source->dataset())
        return;
    m_source->dataset()->toggleOrdering(columnAt(section));
}

bool DbGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        // The cell's margins take a few pixels of its width; a cell the
        // list's edge cuts shows only its visible part.
        const int room = visualRect(index).intersected(viewport()->rect()).width() - 6;
        if (index.isValid() && !text.isEmpty() && fontMetrics().horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

} // namespace controls

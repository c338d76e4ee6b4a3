#pragma once

// The list grid over a data source: read only, whole-row selection, rows
// 17 px high, the selected row kept in step with the dataset's current row
// and painted in the state colour, flags as check boxes, a click on a heading
// ordering the dataset by that column (again reverses it), the ordering
// column's heading in the ordering colour, and one column stretched to fill
// the width.
//
// Its column list is the designed one until a layout file replaces it; the
// list is kept as the user resizes columns and can be written back to the
// file. Reading and writing the file never fail loudly: the caller ignores
// the result as the windows ignore such errors.

#include "DataSource.h"
#include "FieldLink.h"
#include "GridLayout.h"
#include "data/DatasetModel.h"

#include <QPointer>
#include <QTableView>

namespace controls {

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    explicit DbGrid(DataSource* source, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    data::DatasetModel* datasetModel() const { return m_model; }

    // Lines in the layout file's form ("RAGIONESOCIALE=WIDTH=175", "SIGLA");
    // they apply at once and whenever a layout file cannot be used.
    void setDesignedColumns(const QStringList& lines);
    // The columns as shown now, with their widths (the stretched column with
    // its own width, not the stretch).
    QList<GridColumn> columnList() const;
    // False, and nothing changes, when a name is not a column of the dataset.
    bool setColumnList(const QList<GridColumn>& columns);
    QStringList shownColumns() const;
    QString columnAt(int section) const;
    int sectionOf(const QString& column) const;

    void setStretchColumn(const QString& column);
    const QString& stretchColumn() const { return m_stretch; }
    void setHeadingColor(const QColor& color);
    void setOrderingColor(const QColor& color);
    // Rows whose column holds the value are painted on the background.
    void setRowMark(const QString& column, const QString& value, const QColor& background);
    void setDisplayItems(const QString& column, const QStringList& items,
                         const QStringList& values);

    // The designed columns stay on any error; false then.
    bool loadLayout(const QString& path);
    bool saveLayout(const QString& path) const;

    // A list moves only by the bars, the mouse and the arrow keys: searching
    // by typed letters would move the dataset, and moving saves a row being
    // typed, however unfinished.
    void keyboardSearch(const QString&) override {}

    // Shown over the rows when the list could not be read whole: an empty
    // or short list must not look like the archive's contents.
    static QString readFailedText();

protected:
    // A value cut to fit its column, or by the list's edge, shows whole as
    // the cell's tooltip.
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    // Ctrl+Home and Ctrl+End go to the list's first and last rows through
    // the dataset, not to the first and last rows read so far.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void applyColumns(const QList<GridColumn>& columns);
    void applyWidths();
    void stretch();
    void syncSelection();
    void dropUnusedSelectionModels();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSectionResized(int section, int oldSize, int newSize);
    void onHeaderClicked(int section);

    QPointer<DataSource> m_source;
    FieldLink* m_colors; // the state colours of the current row
    data::DatasetModel* m_model = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_designed;
    QList<GridColumn> m_columns;
    std::optional<QStringList> m_modelColumns; // what the model was told to show
    QString m_stretch;
    int m_stretchWidth = -1;
    bool m_adjusting = false;
    bool m_syncing = false;
    QColor m_heading;
    QColor m_ordering = QColor(0, 255, 255);
    QList<std::tuple<QString, QStringList, QStringList>> m_items;
    std::tuple<QString, QString, QColor> m_mark;
};

} // namespace controls

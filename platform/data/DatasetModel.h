#pragma once

// A read-only table model over a dataset, for grids. It shows the rows the
// dataset has fetched and asks it for more as the view scrolls (canFetchMore /
// fetchMore, and, when the dataset holds a gap between its first rows and its
// last ones, as the view shows a row beside the gap), so a grid never makes a
// dataset read all its rows. It never
// runs SQL itself and holds no copy of the values.
//
// Flags (columns read as "S"/"N" booleans) show as check boxes without text;
// columns with display items show the item of the stored value; the heading of
// the column that orders the dataset has the ordering colour.

#include "Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace data {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The stored value of a cell, as the dataset holds it.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }

    // The columns shown, by name, in order; empty shows every column.
    void setColumns(const QStringList& columns);
    QStringList columns() const;          // the names shown now
    int datasetColumn(int section) const; // -1 for a name the dataset lacks

    void setFetchBatch(int rows) { m_batch = rows > 0 ? rows : 1; }
    void setHeadingColor(const QColor& color);
    void setOrderingColor(const QColor& color);
    // Texts shown in place of stored values, one for one.
    void setDisplayItems(const QString& column, const QStringList& items,
                         const QStringList& values);

    // Rows whose column holds the value (as stored) are painted on this
    // background: a mark of their own, apart from the state colours.
    void setRowMark(const QString& column, const QString& value, const QColor& background);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void onReset();
    void onChanged(int row);
    void nearGap(int row) const;
    void resolveColumns();

    QPointer<Dataset> m_dataset;
    QStringList m_designed;
    QStringList m_shown;
    QList<int> m_map; // dataset column of each section
    QList<bool> m_flag;
    int m_rows = 0; // rows as the views know them
    bool m_resetting = false;
    mutable bool m_fillPending = false;
    int m_batch = Dataset::defaultPageSize();
    QColor m_heading;
    QColor m_ordering = QColor(0, 255, 255);
    QHash<QString, QPair<QStringList, QStringList>> m_items; // by upper-case column
    QString m_markColumn;
    QString m_markValue;
    QColor m_markBackground;
};

} // namespace data

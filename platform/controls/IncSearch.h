#pragma once

// The incremental search box: as each key is typed it moves the data source
// to the first row whose value in the column that orders the list begins
// with the typed text, ignoring case. It never changes data.

#include "DataSource.h"

#include <QLineEdit>
#include <QPointer>

namespace controls {

class IncSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit IncSearch(QWidget* parent = nullptr);
    explicit IncSearch(DataSource* source, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setUpperCaseInput(bool on) { m_upper = on; }
    // Whether the row the list stands on is one the typed text finds (true
    // with nothing typed): a row chosen from here must be the one sought,
    // not the one the list was left on when nothing matched.
    bool findsCurrentRow() const;
    // Whether the box shows that the text typed finds no row.
    bool isShowingNotFound() const;

private:
    void onTextEdited(const QString& text);
    void seek();
    void showFound(bool found);

    QPointer<DataSource> m_source;
    QMetaObject::Connection m_ordering;
    bool m_upper = false;
};

} // namespace controls

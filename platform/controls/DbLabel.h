#pragma once

// A read-only text bound to a column: the current row's value as displayed
// everywhere else. It never takes input and keeps its own colours.

#include "DataSource.h"
#include "FieldLink.h"

#include <QLabel>

namespace controls {

class DbLabel : public QLabel {
    Q_OBJECT
public:
    explicit DbLabel(QWidget* parent = nullptr);
    DbLabel(DataSource* source, const QString& column, QWidget* parent = nullptr);

    void bind(DataSource* source, const QString& column) { m_link->bind(source, column); }
    const QString& column() const { return m_link->column(); }

private:
    FieldLink* m_link;
};

} // namespace controls

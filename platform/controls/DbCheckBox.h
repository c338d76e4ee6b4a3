#pragma once

// A check box bound to a flag column: ticked for the column's "yes" value
// ("S" unless the column's BOOLEAN attribute says otherwise), cleared for
// anything else. A click writes at once. While searching it has a third,
// partial state that means "no criterion"; ticked searches for "S", cleared
// for "N".

#include "DataSource.h"
#include "FieldLink.h"

#include <QCheckBox>

namespace controls {

class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& caption, QWidget* parent = nullptr);
    DbCheckBox(const QString& caption, DataSource* source, const QString& column,
               QWidget* parent = nullptr);

    void bind(DataSource* source, const QString& column) { m_link->bind(source, column); }
    const QString& column() const { return m_link->column(); }
    FieldLink* link() const { return m_link; }
    void setReadOnlyField(bool on) { m_link->setReadOnly(on); }
    void setKeepOwnColor(bool on) { m_link->setKeepOwnColor(on); }

protected:
    void nextCheckState() override;

private:
    void read();

    FieldLink* m_link;
};

} // namespace controls

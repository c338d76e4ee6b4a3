#pragma once

// A drop-down list bound to a column, showing display items for stored
// values ("Acquisto" for "01"). Choosing an item writes its value at once;
// the list opens only when the state allows writing. While searching, a blank
// first item stands for "no criterion".

#include "DataSource.h"
#include "FieldLink.h"

#include <QComboBox>

namespace controls {

class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    DbComboBox(DataSource* source, const QString& column, QWidget* parent = nullptr);

    void bind(DataSource* source, const QString& column) { m_link->bind(source, column); }
    const QString& column() const { return m_link->column(); }
    FieldLink* link() const { return m_link; }
    void setReadOnlyField(bool on) { m_link->setReadOnly(on); }
    void setInsertOnly(bool on) { m_link->setInsertOnly(on); }
    void setKeepOwnColor(bool on) { m_link->setKeepOwnColor(on); }

    // items[i] is shown for values[i].
    void setItems(const QStringList& items, const QStringList& values);
    const QStringList& values() const { return m_values; }
    // The position of the current row's value among the values; -1 if none.
    int valueIndex() const;

signals:
    void changed(); // the user chose an item and it was written

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void read();
    void rebuild();
    void onActivated(int index);

    FieldLink* m_link;
    QStringList m_items;
    QStringList m_values;
    bool m_blank = false; // the list starts with the blank "no criterion" item
};

} // namespace controls

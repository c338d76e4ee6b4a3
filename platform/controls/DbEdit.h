#pragma once

// A one-line edit bound to a column: it shows the current row's value (or,
// while searching, the column's criterion), takes input only in the states
// that allow it, writes what was typed when the focus leaves it or the row is
// saved, turns input to capitals for upper-case columns, takes no more
// characters than a text column holds, and takes the state colours. An
// optional ellipsis button inside its right edge, and a double click, report
// themselves for lookups.
//
// DbDateEdit is the date field: the same edit with a drop-down calendar.

#include "DataSource.h"
#include "FieldLink.h"

#include <QDate>
#include <QLineEdit>

class QToolButton;

namespace controls {

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    DbEdit(DataSource* source, const QString& column, QWidget* parent = nullptr);

    void bind(DataSource* source, const QString& column) { m_link->bind(source, column); }
    DataSource* dataSource() const { return m_link->source(); }
    const QString& column() const { return m_link->column(); }
    FieldLink* link() const { return m_link; }

    void setReadOnlyField(bool on) { m_link->setReadOnly(on); }
    bool isReadOnlyField() const { return m_link->isReadOnly(); }
    void setKeepOwnColor(bool on) { m_link->setKeepOwnColor(on); }
    // Capitals whatever the column says (the incremental search boxes).
    void setUpperCaseInput(bool on) { m_upper = on; }

    void setButtonVisible(bool on);
    bool isButtonVisible() const;
    QToolButton* button() const { return m_button; }

    // Puts a text in the field as if the user had typed it, and writes it:
    // a value while editing or inserting, a criterion while searching (a
    // lookup filling the field). False when refused.
    bool setFieldText(const QString& text);
    // Writes what was typed, if anything; false when the column refused it.
    bool flush();

signals:
    void buttonClicked();
    void doubleClicked();
    void exited(); // the focus left, after what was typed was written

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QToolButton* m_button = nullptr;

private:
    static constexpr int kNoLimit = 32767; // QLineEdit's own
    void setUp();
    void read();
    void limitLength();
    void onTextEdited(const QString& text);
    void placeButton();

    FieldLink* m_link;
    bool m_pending = false;
    bool m_flushing = false;
    bool m_leaving = false; // in focusOutEvent
    bool m_upper = false;
};

class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    DbDateEdit(DataSource* source, const QString& column, QWidget* parent = nullptr);

    // Shows the calendar under the field; a chosen day is written at once.
    void showCalendar();
    // What the calendar does when a day is chosen.
    void chooseDate(const QDate& date);

private:
    void setUpCalendar();
};

// The first data-bound edit of the window bound to the column (compared
// without regard to case), walking the window's widgets depth first in the
// order they were added; nullptr when there is none. With a data source,
// only the edits bound to it count (a window with several lists).
DbEdit* CercaEditCampo(QWidget* window, const QString& column, const DataSource* source = nullptr);

} // namespace controls

/*
 * Links a line edit to a column through a FieldLink. read() copies the link's text in, typing
 * marks the text pending, and flush() writes it back when editing finishes, when the focus leaves,
 * or when the link asks for it. keyPressEvent starts the automatic edit through beginTyping()
 * before a change is applied, and state changes set read-only and the length limit. DbDateEdit
 * turns the inside button into a calendar drop-down, and CercaEditCampo finds a window's edit by
 * its column.
 */
#include "DbEdit.h"

#include "data/Values.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace controls {

using State = data::Dataset::State;

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this)) {
    setUp();
}

DbEdit::DbEdit(DataSource* source, const QString& column, QWidget* parent) : DbEdit(parent) {
    bind(source, column);
}

void DbEdit::setUp() {
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &DbEdit::buttonClicked);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving)
            flush();
    });
    m_link->onRead = [this] { read(); };
    m_link->onState = [this] {
        setReadOnly(!m_link->isEditable());
        limitLength();
    };
    // Lets the link ask for typed text before the row is saved, so text not yet written is not
    // lost.
    m_link->onFlush = [this] { return flush(); };
    setReadOnly(true);
}

void DbEdit::limitLength() {
    // A text takes no more characters than its column holds, so that the
    // database never has to refuse it; a criterion may be longer (its
    // operators, a list of values).
    int limit = kNoLimit;
    data::Dataset* ds = m_link->dataset();
    const int index = m_link->columnIndex();
    if (ds && index >= 0 && ds->state() != State::Search) {
        const db::Column& c = ds->column(index);
        // Only text columns with a known positive length get a limit; every other column keeps
        // QLineEdit's default.
        if (c.type == db::ColumnType::Text && c.length > 0)
            limit = c.length;
    }
    if (maxLength() != limit)
        setMaxLength(limit);
}

void DbEdit::setButtonVisible(bool on) {
    m_button->setVisible(on);
    placeButton();
}

bool DbEdit::isButtonVisible() const {
    return !m_button->isHidden();
}

void DbEdit::placeButton() {
    const int h = height() - 4;
    // The button is square to the inner height and at least 16 pixels wide; the right text margin
    // reserves its width so the text does not run under it.
    const int w = std::max(16, h);
    m_button->setGeometry(width() - w - 2, 2, w, h);
    setTextMargins(0, 0, m_button->isHidden() ? 0 : w + 2, 0);
}

void DbEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void DbEdit::read() {
    // Reading from the row discards any typing not yet written.
    m_pending = false;
    const QString t = m_link->text();
    if (text() != t) {
        setText(t);
        setCursorPosition(0);
    }
}

void DbEdit::onTextEdited(const QString& typed) {
    if (m_upper || m_link->isUpperCase()) {
        const QString upper = typed.toUpper();
        // The cursor position is saved and restored because setText moves the cursor to the end.
        if (upper != typed) {
            const int pos = cursorPosition();
            setText(upper);
            setCursorPosition(pos);
        }
    }
    m_pending = true;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    // The first keystroke that would change the text starts the automatic
    // edit before it is applied, so that it is not lost when the row is read
    // again for editing.
    const bool changes = !event->text().isEmpty() || event->key() == Qt::Key_Backspace ||
                         event->key() == Qt::Key_Delete || event->matches(QKeySequence::Paste) ||
                         event->matches(QKeySequence::Cut);
    // Return, Enter, Escape and Tab carry text but do not change the field, so they never start an
    // edit.
    const bool printable = changes && event->key() != Qt::Key_Return &&
                           event->key() != Qt::Key_Enter && event->key() != Qt::Key_Escape &&
                           event->key() != Qt::Key_Tab;
    if (printable && m_link->state() == State::Browse && m_link->isEditable()) {
        // If the edit cannot start, the key is dropped and the text stays as the row has it.
        if (!m_link->beginTyping()) {
            event->ignore();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool DbEdit::setFieldText(const QString& text) {
    if (!m_link->isEditable() || !m_link->beginTyping())
        return false;
    setText(text);
    m_pending = true;
    return flush();
}

bool DbEdit::flush() {
    if (!m_pending || m_flushing)
        return true;
    m_flushing = true;
    const bool ok = m_link->write(text());
    m_flushing = false;
    // A refused value stays pending, so that saving the row reports it again.
    m_pending = !ok && m_link->isEditable();
    if (!m_pending && ok)
        read();
    return ok || !m_link->isEditable();
}

void DbEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    // Leaving the field writes once: the line edit's own "editing finished"
    // on the way out would report a refused value a second time.
    m_leaving = true;
    QLineEdit::focusOutEvent(event);
    m_leaving = false;
    // If the focus leaves while a write is running, no second write starts and exited is not
    // emitted.
    if (!m_flushing) {
        flush();
        emit exited();
    }
}

// ------------------------------------------------------------------ date

DbDateEdit::DbDateEdit(QWidget* parent) : DbEdit(parent) {
    setUpCalendar();
}

DbDateEdit::DbDateEdit(DataSource* source, const QString& column, QWidget* parent)
    : DbDateEdit(parent) {
    bind(source, column);
}

void DbDateEdit::setUpCalendar() {
    m_button->setText(QString());
    m_button->setArrowType(Qt::DownArrow);
    setButtonVisible(true);
    // The base button signal is detached, so a click opens the calendar instead of emitting
    // buttonClicked.
    disconnect(m_button, &QToolButton::clicked, this, &DbEdit::buttonClicked);
    connect(m_button, &QToolButton::clicked, this, &DbDateEdit::showCalendar);
}

void DbDateEdit::showCalendar() {
    if (!link()->isEditable())
        return;
    auto* popup = new QWidget(this, Qt::Popup);
    // The popup deletes itself when closed, so each call builds a new one.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setGridVisible(true);
    // The calendar opens on the field's date only when the text parses as a date.
    if (const auto d = data::parseDate(text()))
        calendar->setSelectedDate(*d);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& d) {
        popup->close();
        chooseDate(d);
    });
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](const QDate& d) {
        popup->close();
        chooseDate(d);
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

void DbDateEdit::chooseDate(const QDate& date) {
    FieldLink* l = link();
    if (!l->isEditable())
        return;
    // While searching the day becomes the criterion "equal to this day".
    if (l->state() == State::Search)
        l->write(data::formatValue(date));
    else
        l->write(date);
    setFocus();
}

DbEdit* CercaEditCampo(QWidget* window, const QString& column, const DataSource* source) {
    if (!window)
        return nullptr;
    const QString wanted = column.trimmed();
    // findChildren searches all descendants, not only direct children, and the source test
    // compares pointers.
    for (DbEdit* edit : window->findChildren<DbEdit*>())
        if (edit->column().compare(wanted, Qt::CaseInsensitive) == 0 &&
            (!source || edit->dataSource() == source))
            return edit;
    return nullptr;
}

} // namespace controls

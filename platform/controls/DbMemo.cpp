#include "DbMemo.h"

#include <QKeyEvent>

namespace controls {

using State = data::Dataset::State;

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new FieldLink(this)) {
    m_link->onRead = [this] { read(); };
    m_link->onState = [this] { setReadOnly(!m_link->isEditable()); };
    m_link->onFlush = [this] { return flush(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_reading)
            m_pending = true;
    });
    setReadOnly(true);
}

DbMemo::DbMemo(DataSource* source, const QString& column, QWidget* parent) : DbMemo(parent) {
    bind(source, column);
}

void DbMemo::read() {
    m_reading = true;
    const QString t = m_link->text();
    if (toPlainText() != t)
        setPlainText(t);
    m_reading = false;
    m_pending = false;
}

bool DbMemo::flush() {
    if (!m_pending || m_flushing)
        return true;
    m_flushing = true;
    const bool ok = m_link->write(toPlainText());
    m_flushing = false;
    m_pending = !ok && m_link->isEditable();
    return ok || !m_link->isEditable();
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
    const bool changes = !event->text().isEmpty() || event->key() == Qt::Key_Backspace ||
                         event->key() == Qt::Key_Delete;
    if (changes && event->key() != Qt::Key_Escape && event->key() != Qt::Key_Tab &&
        m_link->state() == State::Browse && m_link->isEditable() && !m_link->beginTyping()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (!m_flushing) {
        flush();
        emit exited();
    }
}

} // namespace controls

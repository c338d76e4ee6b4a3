/*
 * Maps a column's stored values to display items. rebuild() fills the list, with a blank first
 * item while searching, and read() selects the item whose position in m_values matches the link's
 * text. User choices arrive in onActivated, which writes the matching value; the popup, keys and
 * wheel do nothing while the link is not editable.
 */
#include "DbComboBox.h"

#include "data/Values.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace controls {

using State = data::Dataset::State;

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), m_link(new FieldLink(this)) {
    m_link->setColorRoles({QPalette::Base, QPalette::Button});
    m_link->onRead = [this] { read(); };
    m_link->onState = [this] {
        // Rebuilds only when entering or leaving search changes whether the blank item belongs.
        if (m_blank != (m_link->state() == State::Search))
            rebuild();
    };
    connect(this, &QComboBox::activated, this, &DbComboBox::onActivated);
}

DbComboBox::DbComboBox(DataSource* source, const QString& column, QWidget* parent)
    : DbComboBox(parent) {
    bind(source, column);
}

void DbComboBox::setItems(const QStringList& items, const QStringList& values) {
    m_items = items;
    m_values = values;
    rebuild();
}

void DbComboBox::rebuild() {
    // Signals are blocked so that refilling and reselecting do not look like a user choice.
    const QSignalBlocker block(this);
    clear();
    m_blank = m_link->state() == State::Search;
    if (m_blank)
        addItem(QString());
    addItems(m_items);
    read();
}

int DbComboBox::valueIndex() const {
    data::Dataset* ds = m_link->dataset();
    if (!ds || m_link->columnIndex() < 0)
        return -1;
    return int(m_values.indexOf(m_link->text()));
}

void DbComboBox::read() {
    const QSignalBlocker block(this);
    const int at = valueIndex();
    if (m_blank)
        setCurrentIndex(at < 0 ? 0 : at + 1);
    else
        setCurrentIndex(at);
}

void DbComboBox::onActivated(int index) {
    const int at = m_blank ? index - 1 : index;
    if (!m_link->isEditable()) {
        read();
        return;
    }
    // The blank item gives -1 here and writes an empty string, which clears the criterion.
    const bool ok = m_link->write(at >= 0 ? m_values.value(at) : QString());
    read();
    if (ok)
        emit changed();
}

void DbComboBox::showPopup() {
    if (m_link->isEditable())
        QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent* event) {
    if (!m_link->isEditable() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::wheelEvent(QWheelEvent* event) {
    if (!m_link->isEditable()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace controls

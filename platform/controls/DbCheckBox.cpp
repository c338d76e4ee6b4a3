/*
 * Keeps a check box in step with a boolean column through a FieldLink. read() sets the box from
 * the row's value or, while searching, from the column's criterion. nextCheckState() writes the
 * user's click back through the link and then reads again. The box is tristate only in the search
 * state.
 */
#include "DbCheckBox.h"

namespace controls {

using State = data::Dataset::State;

DbCheckBox::DbCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_link(new FieldLink(this)) {
    m_link->setColorRoles({QPalette::Window, QPalette::Button, QPalette::Base});
    m_link->onRead = [this] { read(); };
    m_link->onState = [this] { setTristate(m_link->state() == State::Search); };
}

DbCheckBox::DbCheckBox(const QString& caption, DataSource* source, const QString& column,
                       QWidget* parent)
    : DbCheckBox(caption, parent) {
    bind(source, column);
}

void DbCheckBox::read() {
    data::Dataset* ds = m_link->dataset();
    // With no dataset or an unknown column, the box shows cleared.
    if (!ds || m_link->columnIndex() < 0) {
        setCheckState(Qt::Unchecked);
    } else if (ds->state() == State::Search) {
        const QString c = ds->criterion(m_link->column()).trimmed().toUpper();
        const auto values = ds->booleanValues(m_link->column());
        // The criterion is compared with the column's yes and no values without regard to case;
        // any other criterion, the empty one included, shows as partial.
        if (c == values.first.toUpper())
            setCheckState(Qt::Checked);
        else if (c == values.second.toUpper())
            setCheckState(Qt::Unchecked);
        else
            setCheckState(Qt::PartiallyChecked);
    } else {
        setCheckState(ds->asBoolean(m_link->column()) ? Qt::Checked : Qt::Unchecked);
    }
}

void DbCheckBox::nextCheckState() {
    // Returning without calling the base class leaves the box where it was.
    if (!m_link->isEditable())
        return; // the box does not move: nothing may be written now
    data::Dataset* ds = m_link->dataset();
    if (m_link->state() == State::Search) {
        // Partial (no criterion) -> ticked -> cleared -> partial.
        const auto values = ds->booleanValues(m_link->column());
        const Qt::CheckState next = checkState() == Qt::PartiallyChecked ? Qt::Checked
                                    : checkState() == Qt::Checked        ? Qt::Unchecked
                                                                         : Qt::PartiallyChecked;
        m_link->write(next == Qt::Checked     ? values.first
                      : next == Qt::Unchecked ? values.second
                                              : QString());
        // Reads back instead of trusting the computed state, so the box shows what the link
        // actually accepted.
        read();
        return;
    }
    // The value written is the opposite of the current tick.
    m_link->writeBoolean(checkState() != Qt::Checked);
    read();
}

} // namespace controls

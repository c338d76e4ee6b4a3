#include "DbLabel.h"

namespace controls {

DbLabel::DbLabel(QWidget* parent) : QLabel(parent), m_link(new FieldLink(this)) {
    m_link->setReadOnly(true);
    m_link->setKeepOwnColor(true);
    m_link->onRead = [this] {
        data::Dataset* ds = m_link->dataset();
        const bool searching = ds && ds->state() == data::Dataset::State::Search;
        setText(searching || !ds ? QString() : ds->text(m_link->column()));
    };
}

DbLabel::DbLabel(DataSource* source, const QString& column, QWidget* parent) : DbLabel(parent) {
    bind(source, column);
}

} // namespace controls

#include "FieldLink.h"

#include <QWidget>

namespace controls {

using State = data::Dataset::State;

FieldLink::FieldLink(QWidget* control) : QObject(control), m_control(control) {}

void FieldLink::bind(DataSource* source, const QString& column) {
    if (m_sourceConnection)
        disconnect(m_sourceConnection);
    if (m_colorsConnection)
        disconnect(m_colorsConnection);
    m_source = source;
    m_column = column.trimmed().toUpper();
    if (source) {
        m_sourceConnection =
            connect(source, &DataSource::datasetChanged, this, &FieldLink::reconnect);
        m_colorsConnection =
            connect(source, &DataSource::colorsChanged, this, &FieldLink::applyColors);
    }
    reconnect();
}

void FieldLink::reconnect() {
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (data::Dataset* ds = dataset()) {
        m_connections << connect(ds, &data::Dataset::afterScroll, this, &FieldLink::refresh);
        m_connections << connect(ds, &data::Dataset::stateChanged, this, &FieldLink::refresh);
        m_connections << connect(ds, &data::Dataset::rowsReset, this, &FieldLink::refresh);
        m_connections << connect(ds, &data::Dataset::fieldChanged, this, [this](int column) {
            if (column < 0 || column == columnIndex())
                refresh();
        });
        m_connections << connect(ds, &data::Dataset::flushRequested, this, [this] {
            if (onFlush && !onFlush())
                if (data::Dataset* d = dataset())
                    d->abort();
        });
    }
    refresh();
}

int FieldLink::columnIndex() const {
    data::Dataset* ds = dataset();
    return ds ? ds->columnIndex(m_column) : -1;
}

State FieldLink::state() const {
    data::Dataset* ds = dataset();
    return ds ? ds->state() : State::Inactive;
}

void FieldLink::setReadOnly(bool on) {
    m_readOnly = on;
    if (onState)
        onState();
}

void FieldLink::setInsertOnly(bool on) {
    m_insertOnly = on;
    if (onState)
        onState();
}

void FieldLink::setKeepOwnColor(bool on) {
    m_keepOwnColor = on;
    applyColors();
}

void FieldLink::setColorRoles(const QList<QPalette::ColorRole>& roles) {
    m_roles = roles;
    applyColors();
}

QString FieldLink::text() const {
    data::Dataset* ds = dataset();
    if (!ds || columnIndex() < 0)
        return QString();
    return ds->state() == State::Search ? ds->criterion(m_column) : ds->text(m_column);
}

QVariant FieldLink::value() const {
    data::Dataset* ds = dataset();
    return ds ? ds->value(m_column) : QVariant();
}

bool FieldLink::isUpperCase() const {
    data::Dataset* ds = dataset();
    return ds && ds->isUpperCase(m_column);
}

bool FieldLink::isEditable() const {
    data::Dataset* ds = dataset();
    if (m_readOnly || !ds || columnIndex() < 0)
        return false;
    switch (ds->state()) {
    case State::Insert:
        return true;
    case State::Edit:
        return !m_insertOnly;
    case State::Search:
        return ds->isSearchable(m_column);
    case State::Browse:
        if (m_insertOnly)
            return m_source->autoInsert() && !ds->hasCurrentRow() && ds->canInsert();
        return m_source->autoEdit() && (ds->canEdit() || (m_source->autoInsert() &&
                                                          !ds->hasCurrentRow() && ds->canInsert()));
    default:
        return false;
    }
}

bool FieldLink::beginTyping() {
    if (!isEditable())
        return false;
    data::Dataset* ds = dataset();
    if (ds->state() != State::Browse)
        return true;
    if (ds->hasCurrentRow())
        return ds->edit();
    return m_source->autoInsert() && ds->insert();
}

bool FieldLink::write(const QVariant& value) {
    data::Dataset* ds = dataset();
    if (!ds || !isEditable() || !beginTyping())
        return false;
    return ds->setValue(m_column, value);
}

bool FieldLink::writeBoolean(bool on) {
    data::Dataset* ds = dataset();
    if (!ds || !isEditable() || !beginTyping())
        return false;
    return ds->setBoolean(m_column, on);
}

void FieldLink::refresh() {
    applyColors();
    if (onState)
        onState();
    if (onRead)
        onRead();
}

void FieldLink::applyColors() {
    const QColor color = (m_source && m_source->colorScheme() && !m_keepOwnColor)
                             ? m_source->stateColors().colorFor(state())
                             : QColor();
    if (!color.isValid()) {
        if (m_coloured) {
            m_control->setPalette(m_ownPalette);
            m_control->setAutoFillBackground(m_ownAutoFill);
            m_coloured = false;
        }
        return;
    }
    if (!m_coloured) {
        // Taken now, so that whatever the window set on the control since it
        // was made comes back in browsing.
        m_ownPalette = m_control->palette();
        m_ownAutoFill = m_control->autoFillBackground();
        m_coloured = true;
    }
    QPalette p = m_ownPalette;
    for (QPalette::ColorRole role : m_roles)
        p.setColor(role, color);
    // A highlight in a light state colour keeps its text readable.
    if (m_roles.contains(QPalette::Highlight))
        p.setColor(QPalette::HighlightedText, qGray(color.rgb()) > 100 ? Qt::black : Qt::white);
    m_control->setPalette(p);
    // A control that paints no background of its own (a check box) is
    // filled, so that the colour shows around it too.
    if (m_roles.contains(m_control->backgroundRole()))
        m_control->setAutoFillBackground(true);
}

} // namespace controls

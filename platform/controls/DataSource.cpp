/*
 * Sits between a dataset and its controls. It installs default error and delete-confirmation
 * handlers on the dataset, turns the dataset's state, scroll and row signals into commandsChanged,
 * and decides which commands are available and carries them out. It also keeps column captions and
 * the state colours that bound controls read.
 */
#include "DataSource.h"

#include "MessageBox.h"

namespace controls {

using State = data::Dataset::State;

QColor StateColors::colorFor(State state) const {
    switch (state) {
    case State::Edit:
        return editing;
    case State::Insert:
        return inserting;
    case State::Delete:
        return deleting;
    case State::Search:
        return searching;
    default:
        return browsing;
    }
}

void showDatabaseError(const QString& text) {
    messageBox(text, MessageIcon::Error, MessageButtons::Ok);
}

namespace {
std::function<void(const QString&)>& errorDisplay() {
    // The lambda installed on each dataset calls through this slot when an error happens, so a
    // replacement also applies to datasets already bound.
    static std::function<void(const QString&)> display = &showDatabaseError;
    return display;
}
} // namespace

void setDatabaseErrorDisplay(std::function<void(const QString&)> display) {
    // An empty function restores the standard display rather than leaving none.
    errorDisplay() = display ? std::move(display) : &showDatabaseError;
}

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(data::Dataset* dataset, QObject* parent) : QObject(parent) {
    setDataset(dataset);
}

void DataSource::setDataset(data::Dataset* dataset) {
    // Disconnects everything from the previous dataset first, so its signals no longer reach this
    // source.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        // A handler the window already set on the dataset is kept; only a missing one gets the
        // default.
        if (!dataset->hasErrorDisplay())
            dataset->setErrorDisplay([](const QString& text) { errorDisplay()(text); });
        if (!dataset->hasDeleteConfirmer())
            dataset->setDeleteConfirmer([](const QString& prompt) {
                return messageBox(prompt, MessageIcon::Warning, MessageButtons::OkCancel) ==
                       MessageResult::Ok;
            });
        // A state change also changes which commands are available, so both signals go out.
        m_connections << connect(dataset, &data::Dataset::stateChanged, this, [this](State s) {
            emit stateChanged(s);
            emit commandsChanged();
        });
        m_connections << connect(dataset, &data::Dataset::afterScroll, this,
                                 &DataSource::commandsChanged);
        m_connections << connect(dataset, &data::Dataset::rowsReset, this,
                                 &DataSource::commandsChanged);
        m_connections << connect(dataset, &data::Dataset::rowsInserted, this,
                                 &DataSource::commandsChanged);
    }
    // Emitted even for a null dataset, so bound bars and actions disable themselves.
    emit datasetChanged();
    emit commandsChanged();
}

State DataSource::state() const {
    return m_dataset ? m_dataset->state() : State::Inactive;
}

void DataSource::setColorScheme(bool on) {
    if (m_colorScheme == on)
        return;
    m_colorScheme = on;
    emit colorsChanged();
}

void DataSource::setStateColors(const StateColors& colors) {
    m_colors = colors;
    emit colorsChanged();
}

void DataSource::setFieldCaption(const QString& column, const QString& caption) {
    // Keys are trimmed and upper-cased so that lookups ignore case and spaces; for example, column
    // " Code " with caption "&Codice ?:" loses the "&", then ":" and "?", then the space, and
    // stores CODE -> "Codice".
    const QString name = column.trimmed().toUpper();
    QString text = caption;
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('?')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    text = text.trimmed();
    // An empty key or caption is ignored, and an existing entry is never overwritten.
    if (name.isEmpty() || text.isEmpty() || m_captions.contains(name))
        return;
    m_captions.insert(name, text);
}

QString DataSource::fieldCaption(const QString& column) const {
    return m_captions.value(column.trimmed().toUpper());
}

void DataSource::applyCaptionsAsLabels() const {
    if (!m_dataset)
        return;
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        if (m_dataset->displayLabel(it.key()) == it.key())
            m_dataset->setDisplayLabels({it.key() + QLatin1Char('=') + it.value()});
}

bool DataSource::isEnabled(Command command) const {
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    const data::Dataset& ds = *m_dataset;
    const State s = ds.state();
    const bool browsing = s == State::Browse;
    switch (command) {
    case Command::First:
    case Command::Prior:
        // First and Prior need a current row that is not the first; Next and Last need a non-empty
        // dataset that is not on its last row.
        return browsing && ds.hasCurrentRow() && !ds.isFirst();
    case Command::Next:
    case Command::Last:
        return browsing && !ds.isEmpty() && !ds.isLast();
    case Command::Edit:
        return browsing && ds.canEdit();
    case Command::Insert:
        return browsing && ds.canInsert();
    case Command::Delete:
        return browsing && ds.canDelete();
    case Command::Post:
    case Command::Cancel:
        // Post and Cancel are available only in the pending states; Search is available in every
        // open state but searching itself.
        return s == State::Edit || s == State::Insert || s == State::Delete || s == State::Search;
    case Command::Refresh:
    case Command::Count:
        return browsing;
    case Command::Search:
        return s != State::Search;
    }
    return false;
}

bool DataSource::execute(Command command) {
    // The availability check also ensures m_dataset is non-null before it is dereferenced below.
    if (!isEnabled(command))
        return false;
    data::Dataset& ds = *m_dataset;
    switch (command) {
    case Command::First:
        return ds.first();
    case Command::Prior:
        return ds.prior();
    case Command::Next:
        return ds.next();
    case Command::Last:
        return ds.last();
    case Command::Edit:
        return ds.edit();
    case Command::Insert:
        return ds.insert();
    case Command::Delete:
        return ds.deleteRow();
    case Command::Post:
        return ds.post();
    case Command::Cancel:
        return ds.cancel();
    case Command::Refresh:
        return ds.refresh();
    case Command::Search:
        return ds.search();
    case Command::Count:
        // Count shows the record count in an information box and always reports success.
        messageBox(QStringLiteral("Record selezionati: %1").arg(ds.recordCount()),
                   MessageIcon::Information, MessageButtons::Ok);
        return true;
    }
    return false;
}

} // namespace controls

/*
 * Builds bars of flat tool buttons, one per command in the order given. A click runs that command
 * on the bar's bound data source, and the buttons' enabled states follow isEnabled() each time
 * that source emits commandsChanged. The three subclasses only fix the command list; m_buttons and
 * m_commands stay parallel, index for index.
 */
#include "DataBars.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace controls {

using Command = DataSource::Command;

DataBar::DataBar(const QList<Command>& commands, QWidget* parent)
    : QWidget(parent), m_commands(commands) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Command c : commands) {
        auto* b = new QToolButton(this);
        b->setIcon(commandIcon(c));
        b->setToolTip(commandInfo(c).hint);
        b->setAutoRaise(true);
        b->setFixedSize(25, 25);
        b->setFocusPolicy(Qt::NoFocus);
        // Buttons stay disabled until a source is set and updateButtons runs.
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, c] {
            if (m_source)
                m_source->execute(c);
        });
        layout->addWidget(b);
        m_buttons.append(b);
    }
}

void DataBar::setDataSource(DataSource* source) {
    // Drops the previous source's connection, so a replaced source no longer refreshes this bar.
    if (m_connection)
        disconnect(m_connection);
    m_source = source;
    if (source)
        m_connection = connect(source, &DataSource::commandsChanged, this, &DataBar::updateButtons);
    updateButtons();
}

QToolButton* DataBar::button(Command command) const {
    // The buttons were appended in command order, so the command's index finds its button; a
    // command not on this bar yields nullptr, which setButtonVisible ignores.
    const int i = int(m_commands.indexOf(command));
    return i < 0 ? nullptr : m_buttons[i];
}

void DataBar::setButtonVisible(Command command, bool visible) {
    if (QToolButton* b = button(command))
        b->setVisible(visible);
}

void DataBar::updateButtons() {
    for (int i = 0; i < m_commands.size(); ++i)
        m_buttons[i]->setEnabled(m_source && m_source->isEnabled(m_commands[i]));
}

DbNavigationBar::DbNavigationBar(QWidget* parent)
    : DataBar({Command::First, Command::Prior, Command::Next, Command::Last}, parent) {}

DbNavigationBar::DbNavigationBar(DataSource* source, QWidget* parent) : DbNavigationBar(parent) {
    setDataSource(source);
}

DbUpdateBar::DbUpdateBar(QWidget* parent)
    : DataBar({Command::Edit, Command::Insert, Command::Delete, Command::Post, Command::Cancel,
               Command::Refresh},
              parent) {}

DbUpdateBar::DbUpdateBar(DataSource* source, QWidget* parent) : DbUpdateBar(parent) {
    setDataSource(source);
}

DbSearchBar::DbSearchBar(QWidget* parent) : DataBar({Command::Search, Command::Count}, parent) {}

DbSearchBar::DbSearchBar(DataSource* source, QWidget* parent) : DbSearchBar(parent) {
    setDataSource(source);
}

} // namespace controls

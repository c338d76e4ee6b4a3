/*
 * Builds one QAction per dataset command on the owner window, sends each trigger to the data
 * source's execute(), and keeps each action's enabled state in step with isEnabled() whenever the
 * source emits commandsChanged. make() records every action with its command, so update() and
 * actions() walk the same list.
 */
#include "DataActions.h"

#include "Commands.h"

#include <QAction>
#include <QWidget>

namespace controls {

using Command = DataSource::Command;

DataActions::DataActions(DataSource* source, QWidget* owner, bool withSearch,
                         Qt::KeyboardModifiers modifiers)
    : QObject(owner), m_source(source) {
    m_edit = make(Command::Edit, modifiers, owner);
    m_insert = make(Command::Insert, modifiers, owner);
    m_delete = make(Command::Delete, modifiers, owner);
    m_post = make(Command::Post, modifiers, owner);
    m_cancel = make(Command::Cancel, modifiers, owner);
    if (withSearch)
        m_search = make(Command::Search, modifiers, owner);
    if (source)
        connect(source, &DataSource::commandsChanged, this, &DataActions::update);
    // Sets the first enabled states; with no source every action stays disabled.
    update();
}

QAction* DataActions::make(Command command, Qt::KeyboardModifiers modifiers, QWidget* owner) {
    QAction* a = makeCommandAction(command, this, modifiers);
    connect(a, &QAction::triggered, this, [this, command] {
        // m_source is a QPointer, so once the source is destroyed a trigger does nothing.
        if (m_source)
            m_source->execute(command);
    });
    owner->addAction(a);
    m_commands.append({a, command});
    return a;
}

QList<QAction*> DataActions::actions() const {
    QList<QAction*> out;
    for (const auto& [action, command] : m_commands)
        out.append(action);
    return out;
}

void DataActions::update() {
    for (const auto& [action, command] : m_commands)
        action->setEnabled(m_source && m_source->isEnabled(command));
}

} // namespace controls

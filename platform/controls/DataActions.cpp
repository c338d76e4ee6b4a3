#include "DataActions.h"

#include "DataBars.h"

#include <QAction>
#include <QWidget>

namespace controls {

using Command = DataSource::Command;

DataActions::DataActions(DataSource* source, QWidget* owner, bool withSearch,
                         Qt::KeyboardModifiers modifiers)
    : QObject(owner), m_source(source) {
    m_edit = make(Command::Edit, QStringLiteral("Edita"), QStringLiteral("Modifica il record"),
                  Qt::Key_F2, modifiers, owner);
    m_insert = make(Command::Insert, QStringLiteral("Nuovo"), QStringLiteral("Inserisce un record"),
                    Qt::Key_F3, modifiers, owner);
    m_delete = make(Command::Delete, QStringLiteral("Elimina"),
                    QStringLiteral("Cancella il record"), Qt::Key_F4, modifiers, owner);
    m_post = make(Command::Post, QStringLiteral("Aggiorna"), QStringLiteral("Salva le modifiche"),
                  Qt::Key_F5, modifiers, owner);
    m_cancel = make(Command::Cancel, QStringLiteral("Cancella"),
                    QStringLiteral("Annulla le modifiche"), Qt::Key_F6, modifiers, owner);
    if (withSearch)
        m_search = make(Command::Search, QStringLiteral("Search"),
                        QStringLiteral("Ricerca nell'archivio"), Qt::Key_F8, modifiers, owner);
    if (source)
        connect(source, &DataSource::commandsChanged, this, &DataActions::update);
    update();
}

QAction* DataActions::make(Command command, const QString& caption, const QString& hint,
                           Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* owner) {
    auto* a = new QAction(commandIcon(command), caption, this);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setShortcut(QKeySequence(QKeyCombination(modifiers, key)));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, command] {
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

#pragma once

// The key actions of a data window: F2 "Edita", F3 "Nuovo", F4 "Elimina",
// F5 "Aggiorna", F6 "Cancella" and, where searching is offered, F8 "Search",
// each with its hint (the rows of commandInfo), on one data source. They are added to the window
// (so the keys work wherever the focus is inside it) and enabled from the dataset's state: they
// start disabled. A second set with Shift serves a second data source of the same window.

#include "DataSource.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace controls {

class DataActions : public QObject {
    Q_OBJECT
public:
    DataActions(DataSource* source, QWidget* owner, bool withSearch = true,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QAction* editAction() const { return m_edit; }
    QAction* insertAction() const { return m_insert; }
    QAction* deleteAction() const { return m_delete; }
    QAction* postAction() const { return m_post; }
    QAction* cancelAction() const { return m_cancel; }
    QAction* searchAction() const { return m_search; } // none without search
    QList<QAction*> actions() const;

private:
    QAction* make(DataSource::Command command, Qt::KeyboardModifiers modifiers, QWidget* owner);
    void update();

    QPointer<DataSource> m_source;
    QAction* m_edit = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_post = nullptr;
    QAction* m_cancel = nullptr;
    QAction* m_search = nullptr;
    QList<QPair<QAction*, DataSource::Command>> m_commands;
};

} // namespace controls

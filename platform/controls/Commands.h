#pragma once

// The one table of the data commands: what the key actions and the bars'
// buttons that run a command show. Every action and button of a command is
// built from its row, so the same command reads the same everywhere.

#include "DataSource.h"

#include <QIcon>
#include <QString>

class QAction;
class QObject;

namespace controls {

struct CommandInfo {
    // The key action's caption ("Edita"); empty for a command no key runs.
    QString caption;
    // The hint of the action and of the bar button ("Modifica il record").
    QString hint;
    // The action's key, before any modifier; Qt::Key_unknown when none.
    Qt::Key key = Qt::Key_unknown;
};

const CommandInfo& commandInfo(DataSource::Command command);

// The command's picture, drawn here so that it looks the same on every
// platform; greyed when disabled.
QIcon commandIcon(DataSource::Command command);

// An action for the command from its row: picture, caption, hint, key (with
// the modifiers) acting inside the window that holds it, disabled until
// someone enables it. The caller connects it and adds it to its window.
QAction* makeCommandAction(DataSource::Command command, QObject* parent,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace controls

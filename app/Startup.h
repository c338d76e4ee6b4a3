#pragma once

class QCoreApplication;
class QString;

namespace app {

// Loads the Italian texts of Qt's own dialogs, buttons and context menus.
// False when the translation is not installed (Qt's English texts stay).
bool installQtTranslations(QCoreApplication& application);

// The engine finds its international module through the folder FIREBIRD
// names ("intl" there); pointed at the program's folder, it misses it and
// fills the system's Firebird log with dozens of lines at every start. Makes
// "intl" in the folder a link to the installed engine's own, unless the
// folder has one. Runs before the client library is touched; needs no
// QCoreApplication. False when there is none and it could not be made.
bool linkEngineModules(const QString& engineFolder);

} // namespace app

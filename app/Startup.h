#pragma once

class QCoreApplication;

namespace app {

// Loads the Italian texts of Qt's own dialogs, buttons and context menus.
// False when the translation is not installed (Qt's English texts stay).
bool installQtTranslations(QCoreApplication& application);

} // namespace app

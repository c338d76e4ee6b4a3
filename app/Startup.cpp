#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

bool installQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_it"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool linkEngineModules(const QString& engineFolder) {
    if (engineFolder.isEmpty())
        return false;
    const QString link = QDir(engineFolder).filePath(QStringLiteral("intl"));
    const QFileInfo present(link);
    // A folder of its own, or a link made before (even one left dangling by
    // an engine since moved: the user may have set it on purpose).
    if (present.exists() || present.isSymLink())
        return true;
    const QString installed = QStringLiteral(QUARZOLA_FIREBIRD_INTL_DIR);
    if (installed.isEmpty() || !QFileInfo(installed).isDir())
        return false;
    return QFile::link(installed, link);
}

} // namespace app

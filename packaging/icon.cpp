// Draws the program's icon, the quartz crystal of the banner, as PNG files
// of the sizes desktops ask for: icon OUTPUT_FOLDER SIZE...
// Each file is OUTPUT_FOLDER/SIZExSIZE/apps/quarzola.png, as the icon theme
// lays them out.

#include "workspace/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Drawn off screen: the build machine may have no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: icon CARTELLA DIMENSIONE...\n");
        return 2;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        const int size = args[i].toInt();
        const QString folder = QDir(args[1]).filePath(QStringLiteral("%1x%1/apps").arg(size));
        if (size <= 0 || !QDir().mkpath(folder) ||
            !workspace::icons::crystal(size).save(
                QDir(folder).filePath(QStringLiteral("quarzola.png")))) {
            std::fprintf(stderr, "icon: impossibile scrivere l'icona %s\n", qPrintable(args[i]));
            return 1;
        }
    }
    return 0;
}

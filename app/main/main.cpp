#include "db/Database.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    db::configureEngine(db::executableFolder());
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QString());
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Quarzola - Gestione Tracciabilità v0.10"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}

#include "Application.h"

#include "controls/MessageBox.h"
#include "db/Database.h"

namespace app {

namespace {

// A box of its own runs an event loop; a handler that throws again on every
// event (a paint, a timer) would stack boxes without end. While one box is up,
// further failures are only logged.
bool& reporting() {
    static bool busy = false;
    return busy;
}

void report(const QString& reason) {
    qWarning("Errore non gestito: %s", qPrintable(reason));
    if (reporting())
        return;
    reporting() = true;
    try {
        controls::messageBox(unexpectedErrorText(reason), controls::MessageIcon::Error);
    } catch (...) {
    }
    reporting() = false;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Error& e) {
        report(e.text());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QString());
    }
    return false;
}

QString unexpectedErrorText(const QString& reason) {
    QString text = QStringLiteral("Si è verificato un errore imprevisto: l'operazione in corso "
                                  "è stata interrotta, il programma continua.");
    const QString r = reason.trimmed();
    if (!r.isEmpty())
        text += QStringLiteral("\n\n") + r;
    return text;
}

} // namespace app

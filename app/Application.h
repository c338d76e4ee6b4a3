#pragma once

// The program's application object. Qt ends the process when an exception
// leaves an event handler; here every event is delivered inside one guard, so
// a failure in a handler (a conversion that throws, a database error nobody
// caught) costs only the action that raised it: the user is told, in an
// error box, and the program goes on with its windows and their unsaved work.

#include <QApplication>

namespace app {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the error box for a failure that reached the top: the reason
// (the server's text for a database error) under a sentence that says the
// program carries on. Empty reason: the sentence alone.
QString unexpectedErrorText(const QString& reason);

} // namespace app

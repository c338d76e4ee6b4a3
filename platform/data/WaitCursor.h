#pragma once

// The wait cursor for as long as the guard lives, when the program has a
// screen to show it on (a test without a GUI application has none). Long jobs
// show that they are working with it.

#include <QCursor>
#include <QGuiApplication>

namespace data {

class WaitCursor {
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor)
        : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~WaitCursor() {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set;
};

} // namespace data

#pragma once

// A wait on the engine that the user can see and stop. The work runs on a
// worker thread; when it lasts more than a moment the user-interface thread
// goes on drawing the windows meanwhile, with the wait cursor and a note
// ("Ricerca in corso… (Esc per interrompere)"), and Esc asks the engine to
// stop it: the work then fails with a db::Error whose kind is Cancelled.
//
// While the wait lasts every other key, click and window closing is
// dropped, so nothing on this thread can reach the connection the worker is
// using; timers and drawing still run, and whatever they do must not use
// that connection while busy() says so.
//
// Owner and thread: functions of the user-interface thread. Called from any
// other thread, or without a GUI application (a tool, a benchmark), or
// inside another wait, the work simply runs where it is called.

#include "db/Database.h"

#include <QString>
#include <atomic>
#include <functional>

namespace data {

class EngineWait {
public:
    // `stop` becomes true once the user asked to stop: work that calls the
    // engine several times checks it between calls, since the engine stops
    // only a call in progress.
    using Work = std::function<void(const std::atomic_bool& stop)>;
    // Runs the work and returns when it has ended; throws what it throws.
    static void run(db::Connection& connection, const Work& work);
    // Whether a wait is in progress (on that connection, when one is given).
    static bool busy(const db::Connection* connection = nullptr);

    // Shows a note to the user (an empty text takes it away), for the given
    // milliseconds or until replaced when 0. Without one, only the cursor
    // tells that the program is working.
    using Indicator = std::function<void(const QString& text, int timeoutMs)>;
    static void setIndicator(Indicator indicator);
    // Milliseconds the work may take before the windows go on with their
    // events and the note is shown (300 unless set).
    static void setDelay(int ms);

    static QString busyText();
    static QString stoppedText();
};

} // namespace data

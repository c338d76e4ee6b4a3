#include "EngineWait.h"
#include "WaitCursor.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>

namespace data {

namespace {

int s_delay = 300;
EngineWait::Indicator s_indicator;

struct Active {
    db::Connection* connection = nullptr;
    std::atomic_bool stop{false};
};
// The wait in progress; set and cleared by the user-interface thread.
std::atomic<Active*> s_active{nullptr};
// A connection whose reading the user stopped as one of its calls ended.
db::Connection* s_stopPending = nullptr;

void indicate(const QString& text, int timeoutMs = 0) {
    if (s_indicator)
        s_indicator(text, timeoutMs);
}

void requestStop() {
    Active* active = s_active;
    if (!active || active->stop.exchange(true))
        return;
    active->connection->cancelOperation();
}

// Drops what the user does while the engine works, but Esc, which stops it.
class InputBlock : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                requestStop();
                // Taken as the key's own: no shortcut of the window acts on it.
                event->accept();
            }
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// One thread kept for the engine's work, so that a page read costs no new
// thread.
QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* tp = new QThreadPool;
        tp->setMaxThreadCount(1);
        tp->setExpiryTimeout(-1);
        return tp;
    }();
    return *p;
}

// What the worker and the waiting thread share: the loop to wake is set only
// while it runs.
struct Shared {
    QMutex mutex;
    QEventLoop* loop = nullptr;
    bool done = false;
    std::promise<void> finished;
    std::exception_ptr failure;
};

} // namespace

void EngineWait::setIndicator(Indicator indicator) {
    s_indicator = std::move(indicator);
}

void EngineWait::setDelay(int ms) {
    s_delay = std::max(0, ms);
}

QString EngineWait::busyText() {
    return QStringLiteral("Ricerca in corso… (Esc per interrompere)");
}

QString EngineWait::stoppedText() {
    return QStringLiteral("Ricerca interrotta");
}

bool EngineWait::busy(const db::Connection* connection) {
    const Active* active = s_active;
    return active && (!connection || active->connection == connection);
}

void EngineWait::run(db::Connection& connection, const Work& work) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread() || s_active) {
        const std::atomic_bool never{false};
        work(never);
        return;
    }
    // Esc came as the previous call of the same reading ended (its statement
    // opened, its rows not read yet): the reading stops here.
    if (s_stopPending == &connection) {
        s_stopPending = nullptr;
        indicate(stoppedText(), 5000);
        throw db::Error(QList<qint64>{db::kCancelled}, stoppedText());
    }
    Active active;
    active.connection = &connection;
    auto shared = std::make_shared<Shared>();
    std::future<void> finished = shared->finished.get_future();
    pool().start([shared, &work, &active] {
        try {
            work(active.stop);
        } catch (...) {
            shared->failure = std::current_exception();
        }
        QMutexLocker lock(&shared->mutex);
        shared->done = true;
        if (shared->loop)
            QMetaObject::invokeMethod(shared->loop, &QEventLoop::quit, Qt::QueuedConnection);
        shared->finished.set_value();
    });
    // Most reads end at once: then nothing else happens on this thread.
    if (finished.wait_for(std::chrono::milliseconds(s_delay)) != std::future_status::ready) {
        s_active = &active;
        InputBlock block;
        app->installEventFilter(&block);
        std::optional<WaitCursor> cursor;
        cursor.emplace();
        indicate(busyText());
        QEventLoop loop;
        {
            QMutexLocker lock(&shared->mutex);
            if (!shared->done)
                shared->loop = &loop;
        }
        if (shared->loop)
            loop.exec();
        {
            QMutexLocker lock(&shared->mutex);
            shared->loop = nullptr;
            // The program is ending (every loop was told to quit): the work
            // need not go on.
            if (!shared->done)
                requestStop();
        }
        finished.wait();
        app->removeEventFilter(&block);
        s_active = nullptr;
        cursor.reset();
        bool cancelled = false;
        if (shared->failure) {
            try {
                std::rethrow_exception(shared->failure);
            } catch (const db::Error& e) {
                cancelled = e.isCancelled();
            } catch (...) {
            }
        }
        if (active.stop && !cancelled) {
            connection.dropPendingCancel();
            // Until this thread's events run again, the reading in progress
            // is still the one the user stopped.
            s_stopPending = &connection;
            QTimer::singleShot(0, [] { s_stopPending = nullptr; });
        }
        indicate(active.stop && cancelled ? stoppedText() : QString(),
                 active.stop && cancelled ? 5000 : 0);
    }
    finished.wait();
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace data

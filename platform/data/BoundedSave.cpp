#include "BoundedSave.h"
#include "WaitCursor.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>

namespace data {

namespace {

// Between two attempts: short enough that a lock freed is taken at once,
// long enough not to busy the engine.
constexpr qint64 kPauseMs = 100;

} // namespace

void runBoundedSave(db::Connection& connection, int seconds,
                    const std::function<void(db::Transaction&)>& work) {
    WaitCursor cursor;
    const qint64 allowed = qint64(std::max(seconds, 0)) * 1000;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            // No wait on a held lock: the time is counted here, in all.
            db::Transaction tr(connection, db::TransactionOptions{false, false, 0});
            work(tr);
            tr.commit();
            return;
        } catch (const db::Error& e) {
            const qint64 left = allowed - waited.elapsed();
            if (!e.isLockConflict() || left <= 0)
                throw;
            QThread::msleep(quint64(std::min(kPauseMs, left)));
        }
    }
}

} // namespace data

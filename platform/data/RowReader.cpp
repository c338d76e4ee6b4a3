#include "RowReader.h"
#include "EngineWait.h"
#include "WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QtDebug>

#include <algorithm>

namespace data {

namespace {

int s_defaultIdleRelease = 3000;

} // namespace

RowReader::RowReader(db::Connection& connection, QObject* parent)
    : QObject(parent), m_conn(connection) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(s_defaultIdleRelease);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Another reader of the connection is waiting on the engine: this
        // one ends once it is free.
        if (EngineWait::busy(&m_conn))
            m_idle.start();
        else
            release();
    });
}

RowReader::~RowReader() {
    release();
}

void RowReader::setDefaultIdleRelease(int ms) {
    s_defaultIdleRelease = std::max(0, ms);
}

void RowReader::setIdleRelease(int ms) {
    m_idle.setInterval(std::max(0, ms));
}

void RowReader::open(const QString& sql, const std::function<void(db::Statement&)>& binder,
                     const Reshape& reshape) {
    release();
    // The engine may have to sort for an order no index serves: the user
    // sees that it is working.
    WaitCursor busy;
    try {
        m_tr = std::make_unique<db::Transaction>(m_conn, db::TransactionOptions{false, true});
        auto st = std::make_unique<db::Statement>(*m_tr, sql);
        if (reshape) {
            const QString instead = reshape(st->layout());
            if (!instead.isEmpty() && instead != sql)
                st = std::make_unique<db::Statement>(*m_tr, instead);
        }
        binder(*st);
        // A condition no index serves walks the whole list: the user may
        // stop it.
        EngineWait::run(m_conn, [&st](const std::atomic_bool&) { st->execute(); });
        m_cursor = std::move(st);
    } catch (const db::Error&) {
        release();
        throw;
    }
}

void RowReader::fetch(int count, std::vector<Record>& out, bool& ended, bool memosRead,
                      const std::function<bool(const Record&)>& accept) {
    ended = false;
    if (!m_cursor)
        return;
    // The idle release must not end the cursor while a worker reads it.
    m_idle.stop();
    try {
        // Rows that few satisfy may be far apart: the user may stop the
        // reading between them too.
        EngineWait::run(m_conn, [&](const std::atomic_bool& stop) {
            int added = 0;
            while (added < count) {
                if (stop)
                    throw db::Error(QList<qint64>{db::kCancelled}, EngineWait::stoppedText());
                if (!m_cursor->fetch()) {
                    ended = true;
                    break;
                }
                Record rec{m_cursor->row(), {}, memosRead};
                if (accept(rec)) {
                    out.push_back(std::move(rec));
                    ++added;
                }
            }
        });
    } catch (const db::Error&) {
        release();
        throw;
    }
    if (ended) {
        release();
    } else if (QCoreApplication::instance()) {
        // Without an event loop (a tool, a benchmark) nobody waits idle.
        m_idle.start();
    }
}

void RowReader::release() {
    m_idle.stop();
    m_cursor.reset();
    if (m_tr) {
        try {
            m_tr->commit();
        } catch (const db::Error& e) {
            // Nothing was written: a failed end only matters to the log.
            qWarning("Fine della lettura non riuscita: %s", qPrintable(e.text()));
        }
        m_tr.reset();
    }
}

} // namespace data

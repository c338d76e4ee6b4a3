#include "StatementCursor.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace report {

namespace {

// Small at first, so the first page waits for few rows; larger after.
constexpr size_t kFirstBatch = 64;
constexpr size_t kBatch = 512;
constexpr size_t kBatchesAhead = 8;

} // namespace

struct StatementCursor::Reader {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<std::vector<db::Row>> batches;
    bool done = false;
    std::exception_ptr error;
    std::jthread thread; // last: stopped and joined before the rest goes

    explicit Reader(db::Statement& statement) {
        thread = std::jthread([this, &statement](std::stop_token stop) {
            try {
                size_t size = kFirstBatch;
                bool more = true;
                while (more && !stop.stop_requested()) {
                    std::vector<db::Row> batch;
                    batch.reserve(size);
                    while (batch.size() < size && (more = statement.fetch()))
                        batch.push_back(statement.row());
                    size = kBatch;
                    std::unique_lock lock(mutex);
                    changed.wait(lock, stop, [this] { return batches.size() < kBatchesAhead; });
                    if (!batch.empty())
                        batches.push_back(std::move(batch));
                    changed.notify_all();
                }
            } catch (...) {
                std::lock_guard lock(mutex);
                error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            done = true;
            changed.notify_all();
        });
    }

    ~Reader() {
        thread.request_stop();
        changed.notify_all();
    }

    // The next batch; empty at the end. Rethrows what the reading threw.
    std::vector<db::Row> take() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !batches.empty() || done; });
        if (batches.empty()) {
            if (error)
                std::rethrow_exception(std::exchange(error, nullptr));
            return {};
        }
        std::vector<db::Row> batch = std::move(batches.front());
        batches.pop_front();
        changed.notify_all();
        return batch;
    }
};

StatementCursor::StatementCursor(db::Statement& statement) : m_statement(statement) {}

StatementCursor::~StatementCursor() = default;

void StatementCursor::open() {
    m_reader.reset();
    m_batch.clear();
    m_columns.clear();
    m_hasRow = false;
    m_statement.execute();
    m_reader = std::make_unique<Reader>(m_statement);
    m_position = 0;
    takeBatch();
}

void StatementCursor::first() {
    if (m_position != 0)
        open();
}

void StatementCursor::next() {
    if (!m_hasRow)
        return;
    ++m_position;
    if (++m_inBatch < m_batch.size())
        return;
    takeBatch();
}

void StatementCursor::takeBatch() {
    m_batch = m_reader->take();
    m_inBatch = 0;
    m_hasRow = !m_batch.empty();
    if (!m_hasRow)
        m_reader.reset(); // the statement is the caller's again
}

QVariant StatementCursor::value(const QString& column) const {
    if (!m_hasRow)
        return {};
    const db::Row& row = m_batch[m_inBatch];
    auto it = m_columns.constFind(column);
    if (it == m_columns.constEnd())
        it = m_columns.insert(column, row.layout()->indexOf(column));
    if (*it < 0)
        return {};
    const QVariant v = row.value(*it);
    if (v.typeId() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toString(QLatin1Char(','));
    return v;
}

} // namespace report

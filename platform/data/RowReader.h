#pragma once

// A cursor in a read-only transaction of its own that never outlives its use:
// it ends as soon as the statement has no more rows, or once nobody has asked
// for rows for a moment (the idle release), since on Firebird any open
// transaction holds back the garbage of every other user. A dataset opens a
// new one whenever it needs rows again.
//
// Owner and thread: a QObject of its dataset's thread; the connection must
// outlive it.

#include "RowStore.h"
#include "db/Database.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class RowReader : public QObject {
    Q_OBJECT
public:
    explicit RowReader(db::Connection& connection, QObject* parent = nullptr);
    ~RowReader() override;

    // Milliseconds a reader waits for the next request before it ends: for
    // every reader made from now on, and for this one.
    static void setDefaultIdleRelease(int ms);
    void setIdleRelease(int ms);

    bool isOpen() const { return m_cursor != nullptr; }
    // Whether a transaction is open now.
    bool isReading() const { return m_tr != nullptr; }

    // Ends what was open, starts a transaction and runs the statement; the
    // binder sets its parameters. Throws db::Error, with nothing left open.
    // `reshape`, when given, sees the columns of the prepared statement
    // before it runs and may give another statement to run in its place (a
    // list that learns its columns from its first statement).
    using Reshape = std::function<QString(const db::RowLayout&)>;
    void open(const QString& sql, const std::function<void(db::Statement&)>& binder,
              const Reshape& reshape = {});
    const db::RowLayout& layout() const { return m_cursor->layout(); }

    // Appends up to `count` rows that `accept` takes (memos flagged as
    // waiting when `memosRead` is false). `ended` tells that the statement
    // has no more rows: the reader has then ended. Throws db::Error, with
    // nothing left open.
    void fetch(int count, std::vector<Record>& out, bool& ended, bool memosRead,
               const std::function<bool(const Record&)>& accept);

    // Ends the cursor and commits the transaction now.
    void release();

private:
    db::Connection& m_conn;
    std::unique_ptr<db::Transaction> m_tr;
    std::unique_ptr<db::Statement> m_cursor;
    QTimer m_idle;
};

} // namespace data

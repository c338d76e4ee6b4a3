#pragma once

// The Firebird client layer: connections, transactions, prepared statements
// with named parameters, rows whose values keep NULLs, exact decimals, dates
// and memos, and errors that carry the server's status codes.
//
// Threads: one Connection and everything made from it belong to one thread at
// a time. Objects made from a connection (transactions, statements) must not
// outlive it. Nothing here knows about Qt widgets.

#include "Decimal.h"
#include "Errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db {

namespace detail {
// Ends a Firebird handle the way its kind needs (free a statement, close a
// cursor, detach, roll back) and releases it even when that call fails.
struct EndHandle {
    void operator()(Firebird::IAttachment* p) const noexcept;
    void operator()(Firebird::ITransaction* p) const noexcept;
    void operator()(Firebird::IStatement* p) const noexcept;
    void operator()(Firebird::IResultSet* p) const noexcept;
    void operator()(Firebird::IMessageMetadata* p) const noexcept;
};
template <typename T> using Handle = std::unique_ptr<T, EndHandle>;
} // namespace detail

// Points the engine at the folder holding Quarzola's firebird.conf unless the
// FIREBIRD variable is set already. Must run before anything touches the
// client library: a later change is silently ignored by it.
void configureEngine(const QString& folder);
// The folder of the running executable, read without a QCoreApplication.
QString executableFolder();

struct ConnectParams {
    // A file path for the embedded engine, or "server:path" for a server.
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password; // never logged
    QString role;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const ConnectParams& params); // throws Error
    void close();                           // never throws
    bool isOpen() const { return m_attachment != nullptr; }
    const ConnectParams& params() const { return m_params; }

    // Creates an empty database file with UTF8 and a case-insensitive default
    // collation, and leaves this connection attached to it.
    void create(const ConnectParams& params);

    Firebird::IAttachment* attachment() const { return m_attachment.get(); }

    // Asks the engine to stop the call running now on this connection in
    // another thread; that call then fails with an error whose kind is
    // Cancelled. The one exception to the rule of one thread at a time: it
    // is meant to be called while another thread waits on the engine. Does
    // nothing when no call is running (or the connection is closed).
    void cancelOperation() noexcept;
    // A request to stop that came as a call was ending may stop the next
    // call instead: this one takes it, if any. For the thread that owns the
    // connection, once nothing else runs on it.
    void dropPendingCancel() noexcept;

private:
    detail::Handle<Firebird::IAttachment> m_attachment;
    ConnectParams m_params;
};

struct TransactionOptions {
    bool autoCommit = false; // each modifying statement commits on its own
    bool readOnly = false;
    // Seconds a statement waits for a row another transaction holds before
    // failing with a lock conflict: -1 waits as long as it takes, 0 fails at
    // once.
    int lockTimeout = -1;
};

// A read-committed transaction. Started on demand by the first statement that
// needs it; rolled back when destroyed while active.
class Transaction {
public:
    explicit Transaction(Connection& conn, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() const { return m_conn; }
    const TransactionOptions& options() const { return m_options; }

    void start();
    bool isActive() const { return m_tra != nullptr; }
    void commit();
    void commitRetaining();
    void rollback();

    // The next value of a generator (step 1 unless given). The name must be a
    // plain identifier.
    qint64 generatorNext(const QString& generator, int step = 1);

    Firebird::ITransaction* handle(); // starts the transaction if needed

private:
    Connection& m_conn;
    TransactionOptions m_options;
    detail::Handle<Firebird::ITransaction> m_tra;
};

enum class ColumnType {
    Integer,
    Decimal,
    Float,
    Text,
    Memo,
    Binary,
    Date,
    Time,
    Timestamp,
    Boolean
};

struct Column {
    QString name;     // alias as the statement gives it
    QString field;    // the underlying column, empty for expressions
    QString relation; // its table, empty for expressions
    ColumnType type = ColumnType::Text;
    int scale = 0;  // decimal places for Decimal
    int length = 0; // characters for Text
    unsigned fbType = 0;
    unsigned fbSubType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned byteLength = 0;
};

// The shape of a statement's output rows, shared by every row it produces.
struct RowLayout {
    std::vector<Column> columns;
    unsigned bufferLength = 0;
    int indexOf(const QString& name) const; // case-insensitive; -1 when absent
};

// One fetched row, packed (only the bytes its values need) and converted on
// access. Rows stay valid after the statement is gone; memos are read when
// the row is taken from the statement.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const RowLayout> layout, QByteArray data);

    bool isValid() const { return m_layout != nullptr; }
    int count() const { return m_layout ? int(m_layout->columns.size()) : 0; }
    const RowLayout* layout() const { return m_layout.get(); }
    bool isNull(int i) const;
    // NULL as an invalid QVariant; integers as qint64; decimals as db::Decimal;
    // text and memos as QString; dates as QDate, times as QTime, timestamps as
    // QDateTime; booleans as bool; binary blobs as QByteArray.
    QVariant value(int i) const;
    QVariant value(const QString& name) const;

private:
    const char* columnData(int i) const; // nullptr for NULL

    std::shared_ptr<const RowLayout> m_layout;
    QByteArray m_data;
};

// A prepared statement. Parameters are written ":NAME" in the SQL text and are
// always bound, never spliced in. A name may appear several times.
class Statement {
public:
    Statement(Transaction& tr, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    QStringList paramNames() const; // unique, in order of first appearance
    bool hasParam(const QString& name) const;
    // Binds every occurrence of the name. Throws Error for an unknown name.
    void bind(const QString& name, const QVariant& value);
    void bind(int position, const QVariant& value); // 0-based placeholder
    void clearBindings();

    // Runs the statement. For a query this opens its cursor; rows then come
    // one by one from fetch(). EXECUTE PROCEDURE with outputs gives one row.
    void execute();
    // Rows inserted, updated or deleted by the last execute() of an INSERT,
    // UPDATE or DELETE (rows that triggers change besides are not counted).
    qint64 affectedRows() const;
    bool fetch(); // false at the end (and the cursor is closed)
    void closeCursor();
    bool isSelect() const;

    const RowLayout& layout() const { return *m_layout; }
    int columnCount() const { return int(m_layout->columns.size()); }
    const Column& column(int i) const { return m_layout->columns[size_t(i)]; }
    int columnIndex(const QString& name) const { return m_layout->indexOf(name); }

    Row row() const; // the current row
    QVariant value(int i) const;
    QVariant value(const QString& name) const;

    // Bare access for code that must not pay for conversion.
    const unsigned char* buffer() const {
        return reinterpret_cast<const unsigned char*>(m_out.constData());
    }

private:
    void prepare();
    void writeParams();
    QByteArray readBlob(const Column& c) const;

    Transaction& m_tr;
    QString m_sql;
    QByteArray m_translated;
    QStringList m_placeholders; // one name per '?', in order
    QList<QVariant> m_values;   // one per placeholder
    // Declared so that the cursor ends before its statement.
    detail::Handle<Firebird::IStatement> m_stmt;
    detail::Handle<Firebird::IMessageMetadata> m_inMeta;
    detail::Handle<Firebird::IMessageMetadata> m_outMeta;
    detail::Handle<Firebird::IResultSet> m_cursor;
    QByteArray m_in;
    QByteArray m_out;
    std::shared_ptr<RowLayout> m_layout;
    unsigned m_type = 0;
    bool m_hasRow = false;
    bool m_pendingSingleton = false;
};

// Translates ":NAME" placeholders to '?' outside quotes and comments; fills
// names with one entry per placeholder. Exposed for tests.
QString translateParams(const QString& sql, QStringList& names);

// Convenience: runs one statement and returns all its rows.
QList<Row> queryAll(Transaction& tr, const QString& sql,
                    const QList<QPair<QString, QVariant>>& params = {});
// Runs a statement that returns no rows; gives the rows it inserted, updated
// or deleted.
qint64 exec(Transaction& tr, const QString& sql,
            const QList<QPair<QString, QVariant>>& params = {});

} // namespace db

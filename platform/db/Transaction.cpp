/*
 * Wraps an engine transaction on a Connection. The transaction starts lazily, on the first
 * handle() or start(), with a parameter block built from TransactionOptions. commit and rollback
 * end the handle, after which the next handle() starts a fresh transaction. commitRetaining keeps
 * the same handle open. generatorNext runs a GEN_ID query through a Statement on this transaction.
 */
#include "Internal.h"

#include <QRegularExpression>

using namespace Firebird;

namespace db {

using namespace detail;

Transaction::Transaction(Connection& conn, TransactionOptions options)
    : m_conn(conn), m_options(options) {}

Transaction::~Transaction() = default;

void Transaction::start() {
    // Calling this again while a transaction is open does nothing.
    if (m_tra)
        return;
    if (!m_conn.isOpen())
        throw Error(QStringLiteral("Connessione all'archivio non aperta"));
    // The transaction runs in read-committed record-version mode, either read-only or read-write
    // according to the options.
    std::vector<unsigned char> tpb = {
        isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
        static_cast<unsigned char>(m_options.readOnly ? isc_tpb_read : isc_tpb_write)};
    // A lockTimeout of 0 fails at once on a lock conflict. A positive value waits that many
    // seconds, and a negative one waits with no limit.
    if (m_options.lockTimeout == 0) {
        tpb.push_back(isc_tpb_nowait);
    } else {
        tpb.push_back(isc_tpb_wait);
        if (m_options.lockTimeout > 0) {
            const quint32 seconds = quint32(m_options.lockTimeout);
            tpb.push_back(isc_tpb_lock_timeout);
            tpb.push_back(4);
            // For example, 30 seconds is written after the length byte 4 as the bytes 30, 0, 0, 0.
            for (int shift = 0; shift < 32; shift += 8) // little-endian, as the engine reads it
                tpb.push_back(static_cast<unsigned char>((seconds >> shift) & 0xFF));
        }
    }
    if (m_options.autoCommit)
        tpb.push_back(isc_tpb_autocommit);
    Status st;
    detail::Handle<ITransaction> tra(
        m_conn.attachment()->startTransaction(&st, unsigned(tpb.size()), tpb.data()));
    st.check();
    // The handle is stored only after the check, so a failed start leaves the transaction
    // unstarted.
    m_tra = std::move(tra);
}

// Starts the transaction when needed, so statements can use a Transaction without calling start
// first.
ITransaction* Transaction::handle() {
    start();
    return m_tra.get();
}

void Transaction::commit() {
    // Committing a transaction that never started does nothing. A failed commit throws and keeps
    // the handle.
    if (!m_tra)
        return;
    Status st;
    m_tra->commit(&st);
    st.check();
    (void)m_tra.release(); // a successful commit ends the handle
}

void Transaction::commitRetaining() {
    if (!m_tra)
        return;
    Status st;
    // The same handle stays open and usable after this call.
    m_tra->commitRetaining(&st);
    st.check();
}

void Transaction::rollback() {
    if (!m_tra)
        return;
    Status st;
    m_tra->rollback(&st);
    st.check();
    (void)m_tra.release(); // a successful rollback ends the handle
}

// The name must be a bare identifier and is upper-cased before use. The step is added to the
// generator, and GEN_ID returns the resulting value.
qint64 Transaction::generatorNext(const QString& generator, int step) {
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!ident.match(generator).hasMatch())
        throw Error(QStringLiteral("Nome di generatore non valido: %1").arg(generator));
    // A generator name cannot be a parameter; it is checked above to be a bare
    // identifier, so it cannot change the statement.
    Statement s(*this, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                           .arg(generator.toUpper())
                           .arg(step));
    s.execute();
    if (!s.fetch())
        throw Error(QStringLiteral("Generatore %1 senza valore").arg(generator));
    const qint64 v = s.value(0).toLongLong();
    // The single-row cursor is closed once its value has been read.
    s.closeCursor();
    return v;
}

} // namespace db

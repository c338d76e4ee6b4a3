#include "Database.h"

#include <firebird/Interface.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>

using namespace Firebird;

namespace db {

namespace {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// A status holder that turns a failed call into db::Error.
class Status {
public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    CheckStatusWrapper* operator&() { return &m_wrapper; }
    CheckStatusWrapper* get() { return &m_wrapper; }
    void check() {
        if (m_wrapper.getState() & IStatus::STATE_ERRORS)
            throw toError();
    }
    Error toError() {
        QList<qint64> codes;
        const intptr_t* v = m_wrapper.getErrors();
        while (v && *v != isc_arg_end) {
            const intptr_t type = v[0];
            if (type == isc_arg_gds)
                codes.append(qint64(v[1]));
            v += (type == isc_arg_cstring) ? 3 : 2;
        }
        char buffer[4096];
        master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, &m_wrapper);
        return Error(codes, QString::fromUtf8(buffer).trimmed());
    }

private:
    IStatus* m_status;
    CheckStatusWrapper m_wrapper;
};

// Handles that only live inside one function here.
struct EndLocal {
    void operator()(IBlob* p) const noexcept {
        // Cancelling a blob being written discards it; one being read is
        // simply closed.
        CheckStatusWrapper st(master()->getStatus());
        p->cancel(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            p->release();
        st.dispose();
    }
    void operator()(IXpbBuilder* p) const noexcept { p->dispose(); }
    void operator()(IProvider* p) const noexcept { p->release(); }
};
template <typename T> using LocalHandle = std::unique_ptr<T, EndLocal>;

QByteArray latin(const QString& s) {
    return s.toUtf8();
}

constexpr int kDateOffset = 2400001; // Julian day of 1858-11-17, the engine's day 0

ISC_DATE encodeDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kDateOffset);
}
QDate decodeDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kDateOffset);
}
ISC_TIME encodeTime(const QTime& t) {
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
QTime decodeTime(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

} // namespace

// ---------------------------------------------------------------- handles

namespace detail {

namespace {
// Runs the call that ends a handle; when it fails the handle is still ours
// and is released instead, so nothing is left behind either way.
template <typename T, typename End> void endOrRelease(T* p, End end) noexcept {
    if (!p)
        return;
    CheckStatusWrapper st(master()->getStatus());
    end(p, &st);
    if (st.getState() & IStatus::STATE_ERRORS)
        p->release();
    st.dispose();
}
} // namespace

void EndHandle::operator()(IAttachment* p) const noexcept {
    endOrRelease(p, [](IAttachment* a, CheckStatusWrapper* st) { a->detach(st); });
}
void EndHandle::operator()(ITransaction* p) const noexcept {
    endOrRelease(p, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}
void EndHandle::operator()(IStatement* p) const noexcept {
    endOrRelease(p, [](IStatement* s, CheckStatusWrapper* st) { s->free(st); });
}
void EndHandle::operator()(IResultSet* p) const noexcept {
    endOrRelease(p, [](IResultSet* r, CheckStatusWrapper* st) { r->close(st); });
}
void EndHandle::operator()(IMessageMetadata* p) const noexcept {
    if (p)
        p->release();
}

} // namespace detail

// ---------------------------------------------------------------- Error

Error::Error(QList<qint64> codes, const QString& text)
    : std::runtime_error(text.toStdString()), m_codes(std::move(codes)), m_text(text) {}

bool Error::isLockConflict() const {
    for (const qint64 code :
         {kLockConflict, kDeadlock, kUpdateConflict, kConcurrentTransaction, kLockTimeout})
        if (hasCode(code))
            return true;
    return false;
}

QString Error::exceptionMessage() const {
    // The engine formats a user exception as "exception N", its name, its
    // message, then where it was raised ("At trigger ..."), each line after the
    // first led by "-".
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("exception ")) && i + 2 < lines.size()) {
            QString msg = lines[i + 2];
            if (msg.startsWith(QLatin1Char('-')))
                msg.remove(0, 1);
            return msg.trimmed();
        }
    }
    return m_text;
}

void configureEngine(const QString& folder) {
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    qputenv("FIREBIRD", QFile::encodeName(folder));
}

QString executableFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

namespace {
QByteArray buildDpb(const ConnectParams& p, bool forCreate) {
    Status st;
    LocalHandle<IXpbBuilder> dpb(
        master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    st.check();
    dpb->insertString(&st, isc_dpb_user_name, latin(p.user).constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, latin(p.password).constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, latin(p.role).constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    }
    st.check();
    const unsigned length = dpb->getBufferLength(&st);
    const auto* buffer = reinterpret_cast<const char*>(dpb->getBuffer(&st));
    st.check();
    return QByteArray(buffer, int(length));
}
} // namespace

void Connection::open(const ConnectParams& params) {
    if (m_attachment)
        return;
    const QByteArray dpb = buildDpb(params, false);
    Status st;
    LocalHandle<IProvider> prov(master()->getDispatcher());
    detail::Handle<IAttachment> att(prov->attachDatabase(
        &st, QFile::encodeName(params.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    st.check();
    m_attachment = std::move(att);
    m_params = params;
}

void Connection::create(const ConnectParams& params) {
    close();
    const QByteArray dpb = buildDpb(params, true);
    Status st;
    LocalHandle<IProvider> prov(master()->getDispatcher());
    detail::Handle<IAttachment> att(prov->createDatabase(
        &st, QFile::encodeName(params.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    st.check();
    m_attachment = std::move(att);
    m_params = params;
    // The default collation of the character set cannot be given in the DPB.
    Transaction tr(*this);
    exec(tr, QStringLiteral("ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI"));
    tr.commit();
}

void Connection::close() {
    m_attachment.reset();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& conn, TransactionOptions options)
    : m_conn(conn), m_options(options) {}

Transaction::~Transaction() = default;

void Transaction::start() {
    if (m_tra)
        return;
    if (!m_conn.isOpen())
        throw Error(QStringLiteral("Connessione all'archivio non aperta"));
    std::vector<unsigned char> tpb = {
        isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
        static_cast<unsigned char>(m_options.readOnly ? isc_tpb_read : isc_tpb_write)};
    if (m_options.lockTimeout == 0) {
        tpb.push_back(isc_tpb_nowait);
    } else {
        tpb.push_back(isc_tpb_wait);
        if (m_options.lockTimeout > 0) {
            const quint32 seconds = quint32(m_options.lockTimeout);
            tpb.push_back(isc_tpb_lock_timeout);
            tpb.push_back(4);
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
    m_tra = std::move(tra);
}

ITransaction* Transaction::handle() {
    start();
    return m_tra.get();
}

void Transaction::commit() {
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
    s.closeCursor();
    return v;
}

// ---------------------------------------------------------------- parameters

QString translateParams(const QString& sql, QStringList& names) {
    names.clear();
    // PSQL bodies name their own variables as ":NAME"; they take no parameters.
    static const QRegularExpression psql(
        QStringLiteral("^\\s*(EXECUTE\\s+BLOCK|CREATE|ALTER|RECREATE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (psql.match(sql).hasMatch())
        return sql;
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('$')))
                ++j;
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            names.append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------- layout and rows

int RowLayout::indexOf(const QString& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

template <typename T> T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr quint32 kNullOffset = 0xFFFFFFFFu;

qint64 readInteger(const Column& c, const char* p) {
    switch (c.fbType) {
    case SQL_SHORT:
        return load<qint16>(p);
    case SQL_LONG:
        return load<qint32>(p);
    default:
        return load<qint64>(p);
    }
}

// p points at the column's own bytes: the engine's layout for fixed types and
// VARCHAR (length then text); for blobs, a 32-bit length then the content.
QVariant convert(const Column& c, const char* p) {
    switch (c.fbType) {
    case SQL_TEXT: {
        // CHAR columns come padded with blanks; trailing blanks are not
        // significant anywhere in the program.
        int end = int(c.byteLength);
        while (end > 0 && p[end - 1] == ' ')
            --end;
        return QString::fromUtf8(p, end);
    }
    case SQL_VARYING:
        return QString::fromUtf8(p + 2, load<quint16>(p));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (c.type == ColumnType::Decimal)
            return QVariant::fromValue(Decimal(readInteger(c, p), c.scale));
        return QVariant::fromValue(readInteger(c, p));
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(p) != 0;
    case SQL_BLOB: {
        const QByteArray data(p + 4, int(load<quint32>(p)));
        return c.type == ColumnType::Memo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    }
    default:
        return QVariant();
    }
}

} // namespace

Row::Row(std::shared_ptr<const RowLayout> layout, QByteArray data)
    : m_layout(std::move(layout)), m_data(std::move(data)) {}

const char* Row::columnData(int i) const {
    if (!m_layout || i < 0 || i >= count())
        return nullptr;
    const quint32 off = load<quint32>(m_data.constData() + size_t(i) * sizeof(quint32));
    return off == kNullOffset ? nullptr : m_data.constData() + off;
}

bool Row::isNull(int i) const {
    return columnData(i) == nullptr;
}

QVariant Row::value(int i) const {
    const char* p = columnData(i);
    if (!p)
        return QVariant();
    return convert(m_layout->columns[size_t(i)], p);
}

QVariant Row::value(const QString& name) const {
    if (!m_layout)
        return QVariant();
    const int i = m_layout->indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Colonna sconosciuta: %1").arg(name));
    return value(i);
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Transaction& tr, const QString& sql) : m_tr(tr), m_sql(sql) {
    m_translated = translateParams(sql, m_placeholders).toUtf8();
    m_values.resize(m_placeholders.size());
    prepare();
}

Statement::~Statement() = default;

namespace {

ColumnType classify(unsigned type, unsigned subType, int scale) {
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? ColumnType::Decimal : ColumnType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Float;
    case SQL_TEXT:
    case SQL_VARYING:
        return ColumnType::Text;
    case SQL_BLOB:
        return subType == 1 ? ColumnType::Memo : ColumnType::Binary;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    default:
        return ColumnType::Text;
    }
}

} // namespace

void Statement::prepare() {
    IAttachment* att = m_tr.connection().attachment();
    if (!att)
        throw Error(QStringLiteral("Connessione all'archivio non aperta"));
    Status st;
    m_stmt.reset(att->prepare(&st, m_tr.handle(), unsigned(m_translated.size()),
                              m_translated.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    st.check();
    m_type = m_stmt->getType(&st);
    st.check();
    m_inMeta.reset(m_stmt->getInputMetadata(&st));
    st.check();
    m_outMeta.reset(m_stmt->getOutputMetadata(&st));
    st.check();
    if (m_inMeta->getCount(&st) != unsigned(m_placeholders.size()))
        throw Error(QStringLiteral("Parametri non corrispondenti nell'istruzione"));
    m_in.fill(0, int(m_inMeta->getMessageLength(&st)));

    m_layout = std::make_shared<RowLayout>();
    const unsigned count = m_outMeta->getCount(&st);
    m_layout->bufferLength = m_outMeta->getMessageLength(&st);
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
        c.field = QString::fromUtf8(m_outMeta->getField(&st, i));
        c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
        c.fbType = m_outMeta->getType(&st, i);
        c.fbSubType = unsigned(m_outMeta->getSubType(&st, i));
        c.scale = -m_outMeta->getScale(&st, i);
        c.byteLength = m_outMeta->getLength(&st, i);
        c.offset = m_outMeta->getOffset(&st, i);
        c.nullOffset = m_outMeta->getNullOffset(&st, i);
        c.type = classify(c.fbType, c.fbSubType, -c.scale);
        // The high byte carries the collation.
        const unsigned cs = m_outMeta->getCharSet(&st, i) & 0xFF;
        c.length = (c.type == ColumnType::Text && cs == 4 /* UTF8 */) ? int(c.byteLength / 4)
                                                                      : int(c.byteLength);
        st.check();
        m_layout->columns.push_back(c);
    }
    m_out.fill(0, int(m_layout->bufferLength));
}

QStringList Statement::paramNames() const {
    QStringList names;
    for (const QString& n : m_placeholders)
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    return names;
}

bool Statement::hasParam(const QString& name) const {
    return m_placeholders.contains(name.toUpper());
}

void Statement::bind(const QString& name, const QVariant& value) {
    const QString key = name.toUpper();
    bool found = false;
    for (int i = 0; i < m_placeholders.size(); ++i) {
        if (m_placeholders[i] == key) {
            m_values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("Parametro sconosciuto: %1").arg(name));
}

void Statement::bind(int position, const QVariant& value) {
    if (position < 0 || position >= m_values.size())
        throw Error(QStringLiteral("Parametro fuori intervallo: %1").arg(position));
    m_values[position] = value;
}

void Statement::clearBindings() {
    for (QVariant& v : m_values)
        v = QVariant();
}

namespace {

[[noreturn]] void badValue(const QVariant& v, int index) {
    throw Error(QStringLiteral("Valore non valido per il parametro %1: %2")
                    .arg(index + 1)
                    .arg(v.toString()));
}

std::optional<Decimal> toDecimal(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Long:
        return Decimal::fromInt(v.toLongLong());
    case QMetaType::Bool:
        return Decimal::fromInt(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::parse(QString::number(v.toDouble(), 'f', 9));
    default:
        return Decimal::parse(v.toString());
    }
}

QByteArray textOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString().toUtf8();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate).toUtf8();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

} // namespace

void Statement::writeParams() {
    Status st;
    for (int i = 0; i < m_values.size(); ++i) {
        const QVariant& v = m_values[i];
        const unsigned idx = unsigned(i);
        char* base = m_in.data();
        short* nullInd = reinterpret_cast<short*>(base + m_inMeta->getNullOffset(&st, idx));
        char* p = base + m_inMeta->getOffset(&st, idx);
        const unsigned type = m_inMeta->getType(&st, idx);
        const unsigned length = m_inMeta->getLength(&st, idx);
        const int scale = -m_inMeta->getScale(&st, idx);
        st.check();
        if (v.isNull() || !v.isValid()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArray text = textOf(v);
            if (unsigned(text.size()) > length)
                throw Error(QList<qint64>{335544321},
                            QStringLiteral("Testo troppo lungo per il parametro %1 (%2 byte, "
                                           "massimo %3)")
                                .arg(i + 1)
                                .arg(text.size())
                                .arg(length));
            if (type == SQL_VARYING) {
                *reinterpret_cast<quint16*>(p) = quint16(text.size());
                std::memcpy(p + 2, text.constData(), size_t(text.size()));
            } else {
                std::memset(p, ' ', length);
                std::memcpy(p, text.constData(), size_t(text.size()));
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            auto d = toDecimal(v);
            if (!d)
                badValue(v, i);
            auto r = d->rescaled(scale);
            if (!r)
                badValue(v, i);
            const qint64 units = r->units();
            if (type == SQL_SHORT) {
                if (units < INT16_MIN || units > INT16_MAX)
                    badValue(v, i);
                *reinterpret_cast<qint16*>(p) = qint16(units);
            } else if (type == SQL_LONG) {
                if (units < INT32_MIN || units > INT32_MAX)
                    badValue(v, i);
                *reinterpret_cast<qint32*>(p) = qint32(units);
            } else {
                *reinterpret_cast<qint64*>(p) = units;
            }
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            if (v.metaType() == QMetaType::fromType<Decimal>())
                d = v.value<Decimal>().toDouble();
            else {
                bool ok = false;
                d = v.toDouble(&ok);
                if (!ok)
                    badValue(v, i);
            }
            if (type == SQL_FLOAT)
                *reinterpret_cast<float*>(p) = float(d);
            else
                *reinterpret_cast<double*>(p) = d;
            break;
        }
        case SQL_TYPE_DATE: {
            QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            if (!d.isValid())
                d = QDate::fromString(v.toString(), Qt::ISODate);
            if (!d.isValid())
                badValue(v, i);
            *reinterpret_cast<ISC_DATE*>(p) = encodeDate(d);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            if (!t.isValid())
                badValue(v, i);
            *reinterpret_cast<ISC_TIME*>(p) = encodeTime(t);
            break;
        }
        case SQL_TIMESTAMP: {
            QDateTime dt = v.toDateTime();
            if (!dt.isValid() && v.typeId() == QMetaType::QDate)
                dt = QDateTime(v.toDate(), QTime(0, 0));
            if (!dt.isValid())
                badValue(v, i);
            ISC_TIMESTAMP* ts = reinterpret_cast<ISC_TIMESTAMP*>(p);
            ts->timestamp_date = encodeDate(dt.date());
            ts->timestamp_time = encodeTime(dt.time());
            break;
        }
        case SQL_BOOLEAN:
            *reinterpret_cast<FB_BOOLEAN*>(p) = v.toBool() ? FB_TRUE : FB_FALSE;
            break;
        case SQL_BLOB: {
            const QByteArray data = textOf(v);
            ISC_QUAD* id = reinterpret_cast<ISC_QUAD*>(p);
            LocalHandle<IBlob> blob(
                m_tr.connection().attachment()->createBlob(&st, m_tr.handle(), id, 0, nullptr));
            st.check();
            for (int off = 0; off < data.size(); off += 32768) {
                const int chunk = std::min(32768, int(data.size() - off));
                blob->putSegment(&st, unsigned(chunk), data.constData() + off);
                st.check();
            }
            blob->close(&st);
            st.check();
            (void)blob.release(); // closed: the engine has ended it
            break;
        }
        default:
            badValue(v, i);
        }
    }
}

bool Statement::isSelect() const {
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

void Statement::execute() {
    closeCursor();
    m_hasRow = false;
    writeParams();
    Status st;
    ITransaction* tra = m_tr.handle();
    if (isSelect()) {
        detail::Handle<IResultSet> cursor(
            m_stmt->openCursor(&st, tra, m_inMeta.get(), m_in.data(), m_outMeta.get(), 0));
        st.check();
        m_cursor = std::move(cursor);
        return;
    }
    const bool hasOutput = m_layout->columns.size() > 0;
    m_stmt->execute(&st, tra, m_inMeta.get(), m_in.data(), hasOutput ? m_outMeta.get() : nullptr,
                    hasOutput ? m_out.data() : nullptr);
    st.check();
    if (hasOutput)
        m_hasRow = true; // EXECUTE PROCEDURE returns its single row at once
    m_pendingSingleton = hasOutput;
}

qint64 Statement::affectedRows() const {
    if (!m_stmt)
        return 0;
    Status st;
    const ISC_UINT64 n = m_stmt->getAffectedRecords(&st);
    st.check();
    return qint64(n);
}

bool Statement::fetch() {
    if (m_pendingSingleton) {
        m_pendingSingleton = false;
        m_hasRow = true;
        return true;
    }
    if (!m_cursor) {
        m_hasRow = false;
        return false;
    }
    Status st;
    const int r = m_cursor->fetchNext(&st, m_out.data());
    st.check();
    if (r == IStatus::RESULT_OK) {
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    closeCursor();
    return false;
}

void Statement::closeCursor() {
    m_cursor.reset();
}

QByteArray Statement::readBlob(const Column& c) const {
    Status st;
    ISC_QUAD id = load<ISC_QUAD>(m_out.constData() + c.offset);
    LocalHandle<IBlob> blob(
        m_tr.connection().attachment()->openBlob(&st, m_tr.handle(), &id, 0, nullptr));
    st.check();
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            data.append(buf, int(got));
        else
            break;
    }
    st.check();
    blob->close(&st);
    st.check();
    (void)blob.release(); // closed: the engine has ended it
    return data;
}

// Packs the current message into a row: a table of offsets, then each
// non-null column's bytes (VARCHARs only as long as their text, blobs read
// in full), so that kept rows cost what their data costs.
Row Statement::row() const {
    if (!m_hasRow)
        return Row();
    const auto& cols = m_layout->columns;
    const char* msg = m_out.constData();
    const size_t n = cols.size();
    QList<QByteArray> blobs;
    size_t size = n * sizeof(quint32);
    for (const Column& c : cols) {
        if (load<short>(msg + c.nullOffset) != 0)
            continue;
        if (c.fbType == SQL_VARYING)
            size += 2 + load<quint16>(msg + c.offset);
        else if (c.fbType == SQL_BLOB) {
            blobs.append(readBlob(c));
            size += 4 + size_t(blobs.last().size());
        } else
            size += c.byteLength;
    }
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    char* out = data.data();
    size_t pos = n * sizeof(quint32);
    int blob = 0;
    for (size_t i = 0; i < n; ++i) {
        const Column& c = cols[i];
        quint32 off = kNullOffset;
        if (load<short>(msg + c.nullOffset) == 0) {
            off = quint32(pos);
            if (c.fbType == SQL_VARYING) {
                const size_t len = 2 + load<quint16>(msg + c.offset);
                std::memcpy(out + pos, msg + c.offset, len);
                pos += len;
            } else if (c.fbType == SQL_BLOB) {
                const QByteArray& b = blobs[blob++];
                const quint32 len = quint32(b.size());
                std::memcpy(out + pos, &len, 4);
                std::memcpy(out + pos + 4, b.constData(), len);
                pos += 4 + len;
            } else {
                std::memcpy(out + pos, msg + c.offset, c.byteLength);
                pos += c.byteLength;
            }
        }
        std::memcpy(out + i * sizeof(quint32), &off, sizeof off);
    }
    return Row(m_layout, std::move(data));
}

QVariant Statement::value(int i) const {
    if (!m_hasRow || i < 0 || i >= columnCount())
        return QVariant();
    const Column& c = m_layout->columns[size_t(i)];
    const char* msg = m_out.constData();
    if (load<short>(msg + c.nullOffset) != 0)
        return QVariant();
    if (c.fbType == SQL_BLOB) {
        const QByteArray data = readBlob(c);
        return c.type == ColumnType::Memo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    }
    return convert(c, msg + c.offset);
}

QVariant Statement::value(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Colonna sconosciuta: %1").arg(name));
    return value(i);
}

// ---------------------------------------------------------------- helpers

QList<Row> queryAll(Transaction& tr, const QString& sql,
                    const QList<QPair<QString, QVariant>>& params) {
    Statement s(tr, sql);
    for (const auto& p : params)
        s.bind(p.first, p.second);
    s.execute();
    QList<Row> rows;
    while (s.fetch())
        rows.append(s.row());
    return rows;
}

qint64 exec(Transaction& tr, const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    Statement s(tr, sql);
    for (const auto& p : params)
        s.bind(p.first, p.second);
    s.execute();
    return s.affectedRows();
}

} // namespace db

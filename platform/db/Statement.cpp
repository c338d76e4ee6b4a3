/*
 * Wraps one prepared engine statement inside a Transaction. The constructor turns named parameters
 * into positional ones, prepares the statement, and builds a shared RowLayout from the output
 * metadata. bind stores values in m_values, one slot per placeholder. execute encodes those values
 * into the input message m_in, then either opens a cursor for SELECTs or runs the statement at
 * once, keeping any single output row. fetch moves the next row into m_out, from which value reads
 * columns directly and row packs a Row that outlives the statement. The calls must come in the
 * order bind, execute, fetch, then value or row, and queryAll and exec do exactly that.
 */
#include "Internal.h"

#include "Decimal.h"

#include <cstring>
#include <optional>

using namespace Firebird;

namespace db {

using namespace detail;

// m_values gets one slot per placeholder, named or bare, so that positions line up with the
// engine's input parameters.
Statement::Statement(Transaction& tr, const QString& sql) : m_tr(tr), m_sql(sql) {
    m_translated = translateParams(sql, m_placeholders).toUtf8();
    m_values.resize(m_placeholders.size());
    // prepare throws on failure, so a Statement is never constructed half prepared.
    prepare();
}

Statement::~Statement() = default;

namespace {

// scale is the engine's own value, which is negative for exact decimals. For example, NUMERIC(9,2)
// is stored as SQL_LONG with scale -2 and is classified as Decimal. Blob subtype 1 is text and
// becomes Memo. Unlisted types fall back to Text.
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
    // Each engine call is checked before the next one uses its result, so a failed prepare throws
    // here instead of leaving a null m_stmt to be used.
    st.check();
    m_type = m_stmt->getType(&st);
    st.check();
    m_inMeta.reset(m_stmt->getInputMetadata(&st));
    st.check();
    m_outMeta.reset(m_stmt->getOutputMetadata(&st));
    st.check();
    // The engine's parameter count must equal the placeholder count. For PSQL bodies
    // translateParams yields no names, so any engine parameter there makes this throw.
    if (m_inMeta->getCount(&st) != unsigned(m_placeholders.size()))
        throw Error(QStringLiteral("Parametri non corrispondenti nell'istruzione"));
    // The input message is zero-filled once and rewritten in full by writeParams on every execute.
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
        // The scale is stored as a positive count of decimal digits, for example 2 for
        // NUMERIC(9,2). classify gets the engine's sign back by negating it again.
        c.scale = -m_outMeta->getScale(&st, i);
        c.byteLength = m_outMeta->getLength(&st, i);
        c.offset = m_outMeta->getOffset(&st, i);
        c.nullOffset = m_outMeta->getNullOffset(&st, i);
        c.type = classify(c.fbType, c.fbSubType, -c.scale);
        // The high byte carries the collation.
        const unsigned cs = m_outMeta->getCharSet(&st, i) & 0xFF;
        // A UTF8 character takes up to 4 bytes, so a UTF8 VARCHAR(10) has byteLength 40 and is
        // given a length of 10 characters. Every other column keeps its byte length.
        c.length = (c.type == ColumnType::Text && cs == 4 /* UTF8 */) ? int(c.byteLength / 4)
                                                                      : int(c.byteLength);
        // Checked once per column after all of its getters, so a failure among them throws before
        // the column is kept.
        st.check();
        m_layout->columns.push_back(c);
    }
    // m_out holds one output message and is reused by fetch, value, row and readBlob.
    m_out.fill(0, int(m_layout->bufferLength));
}

// Lists distinct names in the order they first appear, leaving out bare "?" positions.
QStringList Statement::paramNames() const {
    QStringList names;
    for (const QString& n : m_placeholders)
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    return names;
}

bool Statement::hasParam(const QString& name) const {
    // The name is upper-cased to match how translateParams stored it, so the lookup ignores case.
    return m_placeholders.contains(name.toUpper());
}

// Every position with this name is set, so ":X" written twice gets the same value in both places.
// The method throws only when no position matches.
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

// The zero-based position counts every placeholder, named ones and bare "?" alike.
void Statement::bind(int position, const QVariant& value) {
    if (position < 0 || position >= m_values.size())
        throw Error(QStringLiteral("Parametro fuori intervallo: %1").arg(position));
    m_values[position] = value;
}

// Cleared slots are sent as NULL on the next execute.
void Statement::clearBindings() {
    for (QVariant& v : m_values)
        v = QVariant();
}

namespace {

[[noreturn]] void badValue(const QVariant& v, int index) {
    // The parameter number in the message is one-based.
    throw Error(QStringLiteral("Valore non valido per il parametro %1: %2")
                    .arg(index + 1)
                    .arg(v.toString()));
}

// A double goes through fixed-point text with 9 decimals, for example 1.5 becomes "1.500000000".
// Any other unlisted type is parsed from its string form, which can yield no value.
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

// Byte arrays pass through untouched, so blob and text parameters can carry raw bytes. Dates use
// ISO form.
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

// For each slot, the parameter's offset, null-indicator offset, type, length and scale are read
// from the input metadata, and the value is encoded into m_in at that place.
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
        // A null or invalid QVariant sets the null indicator to -1 and leaves the data bytes as
        // they were.
        if (v.isNull() || !v.isValid()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArray text = textOf(v);
            // length counts bytes, so UTF-8 text with multi-byte characters reaches the limit
            // sooner than its character count suggests.
            if (unsigned(text.size()) > length)
                throw Error(QList<qint64>{335544321},
                            QStringLiteral("Testo troppo lungo per il parametro %1 (%2 byte, "
                                           "massimo %3)")
                                .arg(i + 1)
                                .arg(text.size())
                                .arg(length));
            // VARCHAR gets a 2-byte length prefix. CHAR is blank-padded to its full length, which
            // matches the blank trimming in convert.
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
            // The value is brought to the column's scale. A failed rescale, or units outside the
            // target type's range, is rejected with badValue.
            auto r = d->rescaled(scale);
            if (!r)
                badValue(v, i);
            const qint64 units = r->units();
            if (type == SQL_SHORT) {
                // The range check comes before narrowing, so 40000 bound to a SMALLINT throws
                // instead of wrapping around.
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
            // A QDateTime contributes only its date part. Otherwise the value is converted to a
            // date, or, failing that, its text is parsed as an ISO date.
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
            // A plain QDate becomes midnight of that day.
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
        // The engine creates the blob and writes its id into the message at p. The content is then
        // written in segments of 32768 bytes. Empty data writes no segments and leaves an empty
        // blob.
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
            // A non-null value for a parameter type not handled above is rejected.
            badValue(v, i);
        }
    }
}

bool Statement::isSelect() const {
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

// Any open cursor is closed and the row flag reset first, so a re-run never reads rows left over
// from the previous execution.
void Statement::execute() {
    closeCursor();
    m_hasRow = false;
    writeParams();
    Status st;
    ITransaction* tra = m_tr.handle();
    // A SELECT only opens a cursor here; no row is available until fetch.
    if (isSelect()) {
        detail::Handle<IResultSet> cursor(
            m_stmt->openCursor(&st, tra, m_inMeta.get(), m_in.data(), m_outMeta.get(), 0));
        st.check();
        // The cursor is stored only after the check, so a failed open leaves m_cursor empty.
        m_cursor = std::move(cursor);
        return;
    }
    const bool hasOutput = m_layout->columns.size() > 0;
    // Any other statement runs once. If it has output columns, its single row lands in m_out right
    // away.
    m_stmt->execute(&st, tra, m_inMeta.get(), m_in.data(), hasOutput ? m_outMeta.get() : nullptr,
                    hasOutput ? m_out.data() : nullptr);
    st.check();
    if (hasOutput)
        m_hasRow = true; // EXECUTE PROCEDURE returns its single row at once
    // This flag makes the next fetch report that row without calling the engine.
    m_pendingSingleton = hasOutput;
}

qint64 Statement::affectedRows() const {
    if (!m_stmt)
        return 0;
    Status st;
    // Reports the engine's count for the last execution.
    const ISC_UINT64 n = m_stmt->getAffectedRecords(&st);
    st.check();
    return qint64(n);
}

bool Statement::fetch() {
    // After a non-SELECT with output, the first fetch returns the row kept by execute. Later calls
    // find no cursor and return false.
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
    // Any result other than RESULT_OK means no more rows. The cursor is then closed, so later
    // calls return false without calling the engine.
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
    // The blob id sits in m_out at the column's offset, so it must be called while the row is
    // current.
    ISC_QUAD id = load<ISC_QUAD>(m_out.constData() + c.offset);
    LocalHandle<IBlob> blob(
        m_tr.connection().attachment()->openBlob(&st, m_tr.handle(), &id, 0, nullptr));
    st.check();
    QByteArray data;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        // RESULT_SEGMENT means a partial segment with more to come, and both results append data.
        // Any other result ends the loop, and the status check after it turns an error into an
        // exception rather than returning truncated data.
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
    // Works in two passes, sizing first and then copying. Blobs are read once in the first pass
    // and consumed in the same order in the second. For example, an INTEGER holding 7 and a
    // VARCHAR holding "ab" give 8 bytes of offsets, the integer at offset 8 and the VARCHAR at 12,
    // for 16 bytes in all.
    if (!m_hasRow)
        return Row();
    const auto& cols = m_layout->columns;
    const char* msg = m_out.constData();
    const size_t n = cols.size();
    QList<QByteArray> blobs;
    size_t size = n * sizeof(quint32);
    for (const Column& c : cols) {
        // A nonzero null indicator means the column is null and adds no data bytes.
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
        // Null columns keep kNullOffset in the table, which Row::columnData reads as null.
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
    // Reads straight from m_out, so the result reflects only the current row, and an index out of
    // range yields an invalid QVariant.
    if (!m_hasRow || i < 0 || i >= columnCount())
        return QVariant();
    const Column& c = m_layout->columns[size_t(i)];
    const char* msg = m_out.constData();
    if (load<short>(msg + c.nullOffset) != 0)
        return QVariant();
    // The blob is read again from the engine on every call, unlike Row, which reads it once.
    if (c.fbType == SQL_BLOB) {
        const QByteArray data = readBlob(c);
        return c.type == ColumnType::Memo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    }
    return convert(c, msg + c.offset);
}

QVariant Statement::value(const QString& name) const {
    const int i = columnIndex(name);
    // An unknown column name throws instead of returning an invalid value.
    if (i < 0)
        throw Error(QStringLiteral("Colonna sconosciuta: %1").arg(name));
    return value(i);
}

// ---------------------------------------------------------------- helpers

QList<Row> queryAll(Transaction& tr, const QString& sql,
                    const QList<QPair<QString, QVariant>>& params) {
    // Each row is packed as it is fetched, so the returned Rows stay valid after the statement is
    // destroyed.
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
    // Returns the engine's count of affected records for the single execution.
    return s.affectedRows();
}

} // namespace db

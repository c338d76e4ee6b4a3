/*
 * Reads the rows that Statement::row packs into one buffer. The buffer holds a table of one
 * quint32 offset per column, followed by the bytes of each non-null column. columnData turns an
 * offset into a pointer, with kNullOffset meaning null. convert then turns the bytes into a
 * QVariant according to the column's engine type. Every row of a statement shares one RowLayout,
 * which holds the column descriptions and the name lookup.
 */
#include "Internal.h"

#include <cstring>

using namespace Firebird;

namespace db {

using namespace detail;

// This is a linear, case-insensitive search in which the first match wins, so of two columns
// sharing an alias only the earlier one is reachable by name.
int RowLayout::indexOf(const QString& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace detail {

qint64 readInteger(const Column& c, const char* p) {
    switch (c.fbType) {
    case SQL_SHORT:
        return load<qint16>(p);
    case SQL_LONG:
        return load<qint32>(p);
    // convert calls this only for SQL_SHORT, SQL_LONG and SQL_INT64, so the default branch reads
    // the 64-bit case.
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
        // For example, a CHAR(5) holding "ab" arrives as "ab" plus three blanks and comes back as
        // "ab". Text that really ends in blanks loses them too.
        while (end > 0 && p[end - 1] == ' ')
            --end;
        return QString::fromUtf8(p, end);
    }
    case SQL_VARYING:
        return QString::fromUtf8(p + 2, load<quint16>(p));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The stored integer and the column's scale go into Decimal unchanged; for example, raw
        // units 12345 with scale 2.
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
        // This layout comes from Statement::row, which puts a 4-byte length ahead of the blob's
        // content.
        const QByteArray data(p + 4, int(load<quint32>(p)));
        return c.type == ColumnType::Memo ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    }
    default:
        // An unhandled engine type looks the same as a null value to the caller.
        return QVariant();
    }
}

} // namespace detail

Row::Row(std::shared_ptr<const RowLayout> layout, QByteArray data)
    : m_layout(std::move(layout)), m_data(std::move(data)) {}

// Returns null for a row with no layout, an index out of range or a null column, so isNull(i) is
// also true for a bad index.
const char* Row::columnData(int i) const {
    if (!m_layout || i < 0 || i >= count())
        return nullptr;
    // Offsets are measured from the start of m_data, and the table of offsets sits at the front,
    // one entry per column.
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

// Unlike value(int), an unknown name throws instead of returning an invalid QVariant.
QVariant Row::value(const QString& name) const {
    if (!m_layout)
        return QVariant();
    const int i = m_layout->indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Colonna sconosciuta: %1").arg(name));
    return value(i);
}

} // namespace db

/*
 * Turns loosely typed values (text typed by a user, integers of any width, doubles, dates) into
 * what a column of a given db::ColumnType stores, and tells whether two values are the same.
 * convertValue gives an invalid QVariant for NULL or blank input, the converted value on success,
 * or std::nullopt when the input cannot become that type. Integer, decimal and floating inputs all
 * go through db::Decimal, both for rescaling and in sameValue's comparison. Dates, times and
 * timestamps are read by trying several formats in turn.
 */
#include "Values.h"

#include <cmath>

namespace data {

namespace {

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isDecimal(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<db::Decimal>();
}

bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

std::optional<db::Decimal> toDecimal(const QVariant& v) {
    if (isDecimal(v))
        return v.value<db::Decimal>();
    if (isIntegral(v))
        return db::Decimal::fromInt(v.toLongLong());
    if (v.typeId() == QMetaType::Bool)
        return db::Decimal::fromInt(v.toBool() ? 1 : 0);
    if (isFloating(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // The double is written with nine decimals, so 0.1 is read as "0.100000000" rather than
        // its long binary expansion.
        return db::Decimal::parse(QString::number(d, 'f', 9));
    }
    // Strings, byte arrays and any other type are read from their text.
    return parseDecimal(v.toString());
}

QString trimRight(QString s) {
    int end = int(s.size());
    // Only the ' ' character is dropped, so "AB  " becomes "AB" but a trailing tab stays.
    while (end > 0 && s[end - 1] == QLatin1Char(' '))
        --end;
    s.truncate(end);
    return s;
}

} // namespace

std::optional<QTime> parseTime(const QString& text) {
    const QString t = text.trimmed();
    // The first format that yields a valid time wins: "9:05" fails the first two and is read by
    // "h:mm".
    for (const char* f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    const QDateTime shortForm = QDateTime::fromString(t, dateTimeFormat());
    if (shortForm.isValid())
        return shortForm;
    // A date, then optionally a time after the first blank.
    const int blank = int(t.indexOf(QLatin1Char(' ')));
    const auto date = parseDate(blank < 0 ? t : t.left(blank));
    if (!date)
        return std::nullopt;
    if (blank < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = parseTime(t.mid(blank + 1));
    // A blank followed by an unreadable time fails the whole text instead of silently dropping the
    // time.
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

std::optional<QVariant> convertValue(const QVariant& value, db::ColumnType type, int scale) {
    using T = db::ColumnType;
    if (isNull(value))
        return QVariant();
    const bool isText =
        value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    // For non-text columns, blank text means NULL; a Text, Memo or Binary column keeps the empty
    // value.
    if (isText && type != T::Text && type != T::Memo && type != T::Binary &&
        value.toString().trimmed().isEmpty())
        return QVariant();

    switch (type) {
    case T::Integer: {
        const auto d = toDecimal(value);
        if (!d)
            return std::nullopt;
        const auto whole = d->rescaled(0);
        // Any value that rescaling to zero decimals does not leave equal is refused, so 12.5 is
        // never rounded into an integer column.
        if (!whole || !(*whole == *d))
            return std::nullopt;
        return QVariant::fromValue(whole->units());
    }
    case T::Decimal: {
        const auto d = toDecimal(value);
        if (!d)
            return std::nullopt;
        // Rescaled to the column's scale; a value that cannot be rescaled is refused.
        const auto r = d->rescaled(scale);
        if (!r)
            return std::nullopt;
        return QVariant::fromValue(*r);
    }
    case T::Float: {
        if (isFloating(value) || isIntegral(value))
            return value.toDouble();
        const auto d = toDecimal(value);
        if (!d)
            return std::nullopt;
        return d->toDouble();
    }
    case T::Text:
    case T::Memo:
        if (value.typeId() == QMetaType::QString)
            return value;
        // A non-string value becomes text through formatValue, not QVariant::toString.
        return formatValue(value);
    case T::Binary:
        return value.toByteArray();
    case T::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const auto d = parseDate(value.toString());
        if (!d)
            return std::nullopt;
        return *d;
    }
    case T::Timestamp: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const auto dt = parseDateTime(value.toString());
        if (!dt)
            return std::nullopt;
        return *dt;
    }
    case T::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        const auto t = parseTime(value.toString());
        if (!t)
            return std::nullopt;
        return *t;
    }
    case T::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value;
        // A nonzero integer is true, but the text "2" is not a boolean.
        if (isIntegral(value))
            return value.toLongLong() != 0;
        const QString s = value.toString().trimmed().toUpper();
        if (s == QLatin1String("S") || s == QLatin1String("TRUE") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("N") || s == QLatin1String("FALSE") || s == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    }
    // Reached only for a ColumnType outside the cases above.
    return std::nullopt;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = isNull(a), bn = isNull(b);
    // Two NULLs are the same value; a NULL and a value never are.
    if (an || bn)
        return an && bn;
    const bool aNum = isDecimal(a) || isIntegral(a);
    const bool bNum = isDecimal(b) || isIntegral(b);
    if (aNum && bNum)
        return *toDecimal(a) == *toDecimal(b);
    if ((aNum || isFloating(a)) && (bNum || isFloating(b)))
        return toDecimal(a) == toDecimal(b);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return trimRight(a.toString()) == trimRight(b.toString());
    return a == b;
}

} // namespace data

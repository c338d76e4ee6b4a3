#include "Decimal.h"

#include <cmath>
#include <limits>

namespace db {

namespace {
bool mulPow10(qint64 v, int n, qint64& out) {
    qint64 r = v;
    for (int i = 0; i < n; ++i) {
        if (__builtin_mul_overflow(r, qint64(10), &r))
            return false;
    }
    out = r;
    return true;
}
} // namespace

std::optional<Decimal> Decimal::rescaled(int scale) const {
    if (scale == m_scale)
        return *this;
    if (scale > m_scale) {
        qint64 out;
        if (!mulPow10(m_units, scale - m_scale, out))
            return std::nullopt;
        return Decimal(out, scale);
    }
    qint64 div = 1;
    for (int i = 0; i < m_scale - scale; ++i)
        div *= 10;
    qint64 q = m_units / div;
    qint64 r = m_units % div;
    if (r != 0 && std::abs(r) * 2 >= div)
        q += (m_units < 0 ? -1 : 1);
    return Decimal(q, scale);
}

QString Decimal::toString(QChar separator) const {
    const bool negative = m_units < 0;
    // Work on the magnitude as unsigned so that INT64_MIN does not overflow.
    quint64 mag = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(mag);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - m_scale, separator);
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

std::optional<Decimal> Decimal::parse(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    qint64 units = 0;
    int scale = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    // Decimal places beyond what 64 bits hold are rounded away (by the first
    // one dropped) rather than refusing the number.
    int dropped = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - '0';
        if (dropped >= 0)
            continue;
        qint64 next;
        if (__builtin_mul_overflow(units, qint64(10), &next) ||
            __builtin_add_overflow(next, qint64(digit), &next)) {
            if (!seenSeparator)
                return std::nullopt;
            dropped = digit;
            continue;
        }
        units = next;
        if (seenSeparator)
            ++scale;
    }
    if (!seenDigit)
        return std::nullopt;
    if (dropped >= 5 && __builtin_add_overflow(units, qint64(1), &units))
        return std::nullopt;
    return Decimal(negative ? -units : units, scale);
}

double Decimal::toDouble() const {
    return double(m_units) / std::pow(10.0, m_scale);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.m_scale, b.m_scale);
    auto ra = a.rescaled(scale);
    auto rb = b.rescaled(scale);
    if (ra && rb)
        return ra->m_units < rb->m_units ? -1 : (ra->m_units > rb->m_units ? 1 : 0);
    const double da = a.toDouble(), dbl = b.toDouble();
    return da < dbl ? -1 : (da > dbl ? 1 : 0);
}

} // namespace db

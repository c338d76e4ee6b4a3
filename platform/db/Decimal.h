#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace db {

// An exact decimal number: units × 10^-scale. Quantities are stored as
// NUMERIC in the database and must never pass through floating point.
class Decimal {
public:
    Decimal() = default;
    Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}
    static Decimal fromInt(qint64 v) { return Decimal(v, 0); }

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // The same value with another scale; rounds half away from zero when the
    // scale shrinks. Returns nothing on overflow.
    std::optional<Decimal> rescaled(int scale) const;

    // Text with '.' (or the given separator) and exactly scale() decimals.
    QString toString(QChar separator = QLatin1Char('.')) const;
    // Accepts an optional sign, digits, and one '.' or ','. Nothing on any
    // other character or on overflow.
    static std::optional<Decimal> parse(const QString& text);

    double toDouble() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return compare(a, b) <=> 0;
    }

private:
    static int compare(const Decimal& a, const Decimal& b);
    qint64 m_units = 0;
    int m_scale = 0;
};

} // namespace db

Q_DECLARE_METATYPE(db::Decimal)

#include "Format.h"

#include <QLocale>
#include <cmath>

namespace data {

namespace {

QString toComma(QString text) {
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace

void initFormats() {
    QLocale numbers(QLocale::Italian, QLocale::Italy);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
}

QChar decimalSeparator() {
    return QLatin1Char(',');
}

QString formatDecimal(const db::Decimal& value) {
    return value.toString(decimalSeparator());
}

QString formatDecimal(const db::Decimal& value, int decimals) {
    if (const auto r = value.rescaled(decimals))
        return r->toString(decimalSeparator());
    return formatDecimal(value);
}

QString formatQuantity(const db::Decimal& value) {
    return formatDecimal(value, 2);
}

QString formatNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    return toComma(QString::number(value, 'f', decimals));
}

std::optional<db::Decimal> parseDecimal(const QString& input) {
    const QString text = input.trimmed();
    qsizetype i = 0;
    QString plain; // sign, digits and at most one ',' once the groups are checked
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
        plain += text[0];
        ++i;
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','), i);
    const QString whole = text.mid(i, comma < 0 ? -1 : comma - i);
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (comma >= 0 && fraction.isEmpty())
        return std::nullopt;

    auto allDigits = [](QStringView s) {
        for (const QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    // A point only ever groups thousands: "1.5" is not one and a half but a
    // mistake, and reading it either way would store a wrong quantity.
    const QStringList groups = whole.split(QLatin1Char('.'));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString& group = groups[g];
        if (!allDigits(group))
            return std::nullopt;
        if (groups.size() > 1 &&
            (g == 0 ? (group.isEmpty() || group.size() > 3) : group.size() != 3))
            return std::nullopt;
        plain += group;
    }
    if (!allDigits(fraction))
        return std::nullopt;
    if (!fraction.isEmpty()) {
        if (plain.isEmpty() || !plain.back().isDigit())
            plain += QLatin1Char('0');
        plain += QLatin1Char(',') + fraction;
    }
    return db::Decimal::parse(plain);
}

std::optional<double> parseNumber(const QString& text) {
    const auto d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

QString numberRule() {
    return QStringLiteral("Nei numeri la virgola separa i decimali e il punto separa le "
                          "migliaia (ad esempio 1.234,5).");
}

QString formatValue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
        return formatDecimal(value.value<db::Decimal>());
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString s = QString::number(value.toDouble(), 'g', 15);
        return toComma(s);
    }
    case QMetaType::QDate:
        return formatDate(value.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime());
    case QMetaType::QTime:
        return formatTime(value.toTime());
    default:
        return value.toString();
    }
}

} // namespace data

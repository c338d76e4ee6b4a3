#include "Dates.h"

#include <QRegularExpression>

namespace data {

QString dateFormat() {
    return QStringLiteral("dd/MM/yyyy");
}

QString dateTimeFormat() {
    return QStringLiteral("dd/MM/yyyy HH:mm");
}

QString formatDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    // Built by hand: QDate::toString with a format would still go through
    // the locale machinery, and years before 1000 must keep four digits.
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QDate> dateWithPrefix(const QString& prefix, const QDate& from, bool backwards) {
    // The shown text is dd/mm/yyyy: the prefix holds a part of each field.
    if (prefix.size() > 10 || !from.isValid())
        return std::nullopt;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const bool slash = i == 2 || i == 5;
        if (slash ? prefix[i] != QLatin1Char('/') : !prefix[i].isDigit())
            return std::nullopt;
    }
    const QString dayPart = prefix.left(2), monthPart = prefix.mid(3, 2), yearPart = prefix.mid(6);
    // A day or month no date has would send the search through every year.
    if (dayPart > QLatin1String("31") || dayPart == QLatin1String("00") ||
        monthPart > QLatin1String("12") || monthPart == QLatin1String("00"))
        return std::nullopt;
    const auto fits = [](int value, int width, const QString& part) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')).startsWith(part);
    };
    const int step = backwards ? -1 : 1;
    for (int y = from.year(); y >= 1 && y <= 9999; y += step) {
        if (!fits(y, 4, yearPart))
            continue;
        const bool fromYear = y == from.year();
        for (int m = fromYear ? from.month() : (backwards ? 12 : 1); m >= 1 && m <= 12; m += step) {
            if (!fits(m, 2, monthPart))
                continue;
            const int last = QDate(y, m, 1).daysInMonth();
            const bool fromMonth = fromYear && m == from.month();
            for (int d = fromMonth ? from.day() : (backwards ? last : 1); d >= 1 && d <= last;
                 d += step)
                if (fits(d, 2, dayPart))
                    return QDate(y, m, d);
        }
    }
    return std::nullopt;
}

QString formatTime(const QTime& time) {
    if (!time.isValid())
        return QString();
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return QString();
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

int fullYear(int twoDigits, int current) {
    // The year ending in these two digits nearest to `current`: at most 50
    // years back, at most 49 ahead.
    const int century = current - current % 100;
    int year = century + twoDigits;
    if (year > current + 49)
        year -= 100;
    else if (year < current - 50)
        year += 100;
    return year;
}

std::optional<QDate> parseDate(const QString& text, const QDate& today) {
    static const QRegularExpression italian(
        QStringLiteral(R"(^([0-9]{1,2})([/.\-])([0-9]{1,2})\2([0-9]{2}|[0-9]{4})$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$)"));
    const QString t = text.trimmed();
    int day = 0, month = 0, year = 0;
    if (const auto m = italian.match(t); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        const QString y = m.captured(4);
        year = y.size() == 2 ? fullYear(y.toInt(), today.year()) : y.toInt();
    } else if (const auto m = iso.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> parseDate(const QString& text) {
    return parseDate(text, QDate::currentDate());
}

QString dateRule() {
    return QStringLiteral("Le date si scrivono giorno, mese e anno separati da / oppure - "
                          "oppure . (ad esempio 13/12/2026 o 13-12-26).");
}

} // namespace data

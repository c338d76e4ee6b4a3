#pragma once

// Values of dataset columns as text and back. The rules are the program's
// (see controls/Format.h, which the windows use and which must agree with
// these): "," as the decimal separator whatever the locale, no thousands
// separators, dates in the system's short format (a four-digit year is
// accepted where the format has two; a two-digit year falls in 1950..2049).
// Kept here so that the data layer, which knows no widgets, can read what
// controls and pickers hand it as text.

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

// NULL as empty text; decimals with their own scale; dates in the short format.
QString displayText(const QVariant& value);

std::optional<QDate> parseDate(const QString& text);
std::optional<QDateTime> parseDateTime(const QString& text); // a date, optionally a time after it
std::optional<QTime> parseTime(const QString& text);

// The value converted to what a column of the type holds (qint64, db::Decimal
// at the column's scale, double, QString, QDate, QTime, QDateTime, bool,
// QByteArray). An invalid or null input, or an empty text for a non-text
// column, gives NULL. Nothing when the value cannot be read as the type.
std::optional<QVariant> convertValue(const QVariant& value, db::ColumnType type, int scale);

// Equality as the rows hold values: NULL equals only NULL; numbers compare by
// value whatever their C++ type; texts ignore trailing blanks.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace data

#pragma once

// Values of dataset columns converted to what a column holds, and compared as
// the rows hold them. Text is read with the program's rules (Format.h).

#include "Format.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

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

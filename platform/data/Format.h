#pragma once

// The one place where numbers and dates become text and back.
//
// Numbers always use "," as the decimal separator, whatever the regional
// settings say, and are written without thousands separators (read with or
// without them); quantities are
// shown with exactly two decimals. Dates are Italian too (Dates.h). Every
// window, grid and report formats through here so that the rule holds
// everywhere.

#include "Dates.h"
#include "db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

// Call once at start, before any window exists: makes Italian the language
// of Qt's own widgets (the decimal comma of spin boxes and validators, the
// names in the calendar pop-up) for the whole run.
void initFormats();

QChar decimalSeparator(); // always ','

// The decimal as stored (its own scale), e.g. "1234,5".
QString formatDecimal(const db::Decimal& value);
// The decimal with exactly `decimals` places, rounded half away from zero.
QString formatDecimal(const db::Decimal& value, int decimals);
// A quantity as printed and shown: exactly two decimals.
QString formatQuantity(const db::Decimal& value);
QString formatNumber(double value, int decimals);

// The one reader of numbers typed by users. Accepts blanks around, an
// optional sign, digits, "," as the decimal separator and "." grouping the
// whole part by thousands: "1.000" is one thousand, "1.234,5", ",5", "-1.234".
// A point anywhere else ("1.5", "12.34", "1.23,4") and a trailing comma are
// refused, as are empty text and anything else: nothing is returned.
std::optional<db::Decimal> parseDecimal(const QString& text);
std::optional<double> parseNumber(const QString& text);
// The rule above as one Italian sentence, for messages about a refused number.
QString numberRule();

// Display text for any value a dataset hands out: decimals with their scale,
// floating point with up to the digits it needs, dates and timestamps as
// Dates.h writes them, NULL as empty text.
QString formatValue(const QVariant& value);

} // namespace data

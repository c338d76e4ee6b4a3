#pragma once

// The one place where dates become text and back. The program is Italian, so
// its dates are Italian whatever the machine's language (a machine left on
// LANG=C must not show "13 Dec 2026" nor refuse "30/06/2028"): every field,
// grid, criterion, printout and file dialog goes through here, as numbers go
// through Format.h.
//
// Shown: day/month/year with two-digit day and month and four-digit year,
// "13/12/2026"; a moment adds hours and minutes, "13/12/2026 09:05".
//
// Read: day, month and year in this order, separated by "/", "-" or "." (the
// same separator both times): "13/12/2026", "3/1/27", "03-01-2027",
// "3.1.27". Blanks around are ignored. The ISO form with the year first
// ("2026-12-13") is read too, since nothing Italian looks like it. Anything
// else, and days that do not exist ("31/02/2026"), is refused.
//
// Two-digit years: "26" is the year ending in 26 nearest to the current one,
// that is within 50 years before and 49 after it. In 2026 "00".."75" are
// 2000..2075 and "76".."99" are 1976..1999: expiry dates a few years ahead
// and lots of past seasons both come out right, and the rule moves with the
// calendar instead of breaking in some fixed year.
//
// Threads: pure functions, callable from any thread (the report pages are
// made on a worker thread).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace data {

QString dateFormat();     // "dd/MM/yyyy" in Qt's notation
QString dateTimeFormat(); // "dd/MM/yyyy HH:mm"

// Empty text for an invalid value.
QString formatDate(const QDate& date);
QString formatDateTime(const QDateTime& dateTime);
QString formatTime(const QTime& time); // "09:05"

// Reads a date as described above; two-digit years are placed around the
// year of `today`.
std::optional<QDate> parseDate(const QString& text);
std::optional<QDate> parseDate(const QString& text, const QDate& today);

// The four-digit year a two-digit one stands for, in the year `current`.
int fullYear(int twoDigits, int current);

// The first date from `from` on (`backwards`: the last up to it) whose text
// as shown begins with `prefix` ("15/0" begins 15/01, 15/02…); none when no
// date in the engine's range (years 1 to 9999) does.
std::optional<QDate> dateWithPrefix(const QString& prefix, const QDate& from, bool backwards);

// The rule above as one Italian sentence, for messages about a refused date.
QString dateRule();

} // namespace data

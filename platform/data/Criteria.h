#pragma once

// The search criteria language: what a user may type into a bound control
// while its dataset is searching, and the SQL condition each criterion
// becomes. The language is described for users in README.md ("Ricerca:
// criteri").
//
//   text      ROSSI        begins with, ignoring case
//             *ROSSI*      "*" any run of characters, "?" one character; the
//                          pattern must match the whole value
//             =ROSSI       equal, ignoring case (also <>, <, <=, >, >=)
//   numbers,  12           equal
//   dates     >=01/03/2005 >, >=, <, <=, <> may lead the value
//   flags     S  or  N
//   any       =            empty (NULL, or an empty text)
//             <>           not empty
//
// Case is left to the archive's collation (one that ignores case), so that a
// beginning or an equality is sought through the column's index; only a
// pattern with wildcards inside compares the value upper-cased.
//
// Values reach the statement as bound parameters; the literal form (for the
// print statement, which runs elsewhere) quotes them.

#include "db/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

enum class CriterionKind { Text, Integer, Decimal, Float, Date, Time, Timestamp, Flag };

enum class CompareOp {
    Like, // value is a LIKE pattern, upper case, with '\' as escape
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    IsEmpty,
    NotEmpty,
};

struct Criterion {
    CompareOp op = CompareOp::Equal;
    QVariant value;        // already of the column's kind (text upper-cased for Text)
    bool dateOnly = false; // a date given for a timestamp column: compare the day
};

// The kind of criterion a column takes. A flag is a column read as a boolean.
CriterionKind criterionKind(db::ColumnType type, bool isFlag);

struct CriterionResult {
    std::optional<Criterion> criterion; // none for an empty text (no criterion)
    QString error;                      // an Italian message when the text is unreadable
    bool ok() const { return error.isEmpty(); }
};

// flagValues: the stored texts for yes and no ("S", "N").
CriterionResult parseCriterion(const QString& text, CriterionKind kind, const QString& label,
                               const QPair<QString, QString>& flagValues = {QStringLiteral("S"),
                                                                            QStringLiteral("N")});

using Bindings = QList<QPair<QString, QVariant>>;

// The condition on `expression` (a column as the statement names it). With
// `bindings`, the value is written as the parameter ":paramName" and appended
// to them; without, it is written as a quoted literal.
QString criterionSql(const Criterion& c, CriterionKind kind, const QString& expression,
                     const QString& paramName, Bindings* bindings);

// A value as an SQL literal: texts in single quotes with inner quotes doubled,
// numbers with '.', dates as DATE 'yyyy-mm-dd'.
QString sqlLiteral(const QVariant& value);

} // namespace data

#pragma once

// How the dataset reads the names given to it ("TABLE.COLUMN", "A=B"):
// shared by the files of the dataset only.

#include <QPair>
#include <QRegularExpression>
#include <QString>

#include "SelectParts.h"

namespace data::names {

// Rows fetched at a time while searching the rows for a locate or a prefix.
inline constexpr int kScanBatch = 256;
// Rows read at a time as the user moves (a list opening, a jump to the end,
// a row sought, a step into rows not read yet): a list this short is whole
// when it opens, and its transaction over at once.
int pageSize();

inline QString upperName(const QString& name) {
    return name.trimmed().toUpper();
}

// "TABLE.COLUMN" -> "COLUMN".
inline QString bareColumn(const QString& name) {
    const QString t = name.trimmed();
    const int dot = int(t.lastIndexOf(QLatin1Char('.')));
    return upperName(dot < 0 ? t : t.mid(dot + 1));
}

// A stored name as it may be written without quotes, else quoted.
inline QString sqlName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch() ? name : quoteIdentifier(name);
}

inline QPair<QString, QString> splitPair(const QString& line) {
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1)};
}

} // namespace data::names

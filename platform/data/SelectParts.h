#pragma once

// A SELECT statement cut into its top-level clauses, so that a dataset can put
// its own conditions and ordering into a statement written by a window
// ("SELECT *" / "FROM CLIENTI" / "WHERE CODICE > 0" / "FOR UPDATE") without
// understanding the rest of it. Only keywords outside parentheses, quotes and
// comments count, so sub-selects in the column list or in the conditions stay
// whole.

#include <QList>
#include <QString>

namespace data {

struct SelectParts {
    bool ok = false;   // false when the text has no top-level SELECT ... FROM
    QString select;    // "SELECT" and the column list, as written
    QString from;      // "FROM" and the table expression, as written
    QString where;     // the condition without the word WHERE; empty when none
    QString middle;    // GROUP BY / HAVING / PLAN clauses, as written
    QString orderBy;   // the ordering list without the words ORDER BY
    QString rows;      // a ROWS clause, as written
    QString forUpdate; // "FOR UPDATE" (and WITH LOCK), as written

    QString mainTable; // the first table or procedure after FROM, upper case unless quoted
    QString mainAlias; // its alias, or the table name when it has none
    bool mainIsProcedure = false; // the first item is a procedure call "NAME (...)"

    // The name to put before a column of the main table ("ALIAS." or "TABLE.").
    QString qualifier() const { return mainAlias.isEmpty() ? QString() : mainAlias + '.'; }
};

SelectParts splitSelect(const QString& sql);

// What one item of a column list gives: every column of a table ("*",
// "T.*"), one column of a table as it stands ("NAME", "T.NAME AS N"), or the
// value of an expression (a sub-select, a sum, a constant).
enum class SelectItem { Star, Column, Expression };
// The items of the column list of `select` ("SELECT" and the list), in order;
// empty when the list cannot be read item by item (it begins with DISTINCT,
// FIRST or SKIP).
QList<SelectItem> selectItems(const QString& select);

// An identifier as the server stores it: upper case unless written in double
// quotes (then without them).
QString normalizeIdentifier(const QString& name);
// Double quotes around a stored name, for names that come from the server.
QString quoteIdentifier(const QString& name);

} // namespace data

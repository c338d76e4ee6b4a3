/*
 * Rewrites SQL that names its parameters as ":NAME" into the engine's positional "?" form, and
 * fills names with one entry per "?" in order: the upper-cased name, or an empty string for a "?"
 * already in the text. Quoted text, quoted identifiers and both comment styles are copied
 * unchanged, so a colon or question mark inside them never counts. For example, "WHERE A = :id AND
 * B = ?" becomes "WHERE A = ? AND B = ?" with names ["ID", ""].
 */
#include "Database.h"

#include <QRegularExpression>

namespace db {

QString translateParams(const QString& sql, QStringList& names) {
    names.clear();
    // PSQL bodies name their own variables as ":NAME"; they take no parameters.
    static const QRegularExpression psql(
        QStringLiteral("^\\s*(EXECUTE\\s+BLOCK|CREATE|ALTER|RECREATE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Returned untouched with names left empty, so their ":NAME" variables are never counted as
    // parameters.
    if (psql.match(sql).hasMatch())
        return sql;
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            // A doubled quote such as 'it''s' is skipped as a pair. An unterminated quote leaves j
            // at n, so the rest of the text is copied and i moves past the end.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline itself is not copied here; the next pass copies it as a plain character.
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment runs to the end of the text.
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('$')))
                ++j;
            // A name used twice is appended twice, so it fills two positions that Statement::bind
            // sets together.
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            names.append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace db

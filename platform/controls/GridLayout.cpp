/*
 * Reads and writes a grid's list of columns as text, one column per line: a name, optionally
 * followed by "=" and ";"-separated KEY=value settings. Only WIDTH is kept; other settings are
 * skipped. parseGridColumns refuses the whole list on a bad or repeated name, a setting without a
 * key, a width out of range, or no columns at all. formatGridColumns writes the form the parser
 * reads back. readGridLayout and writeGridLayout wrap the two with file checks.
 */
#include "GridLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace controls {

namespace {

// Larger than any real list of columns: something else has taken the name.
constexpr qint64 kMaxFileSize = 64 * 1024;
// A WIDTH is accepted only from 1 to this value.
constexpr int kMaxWidth = 10000;

} // namespace

std::optional<QList<GridColumn>> parseGridColumns(const QStringList& lines) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QList<GridColumn> columns;
    QSet<QString> seen;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        GridColumn c;
        // Names are uppercased before the check, so "codice" and "CODICE" count as the same
        // column. For example, "codice = WIDTH=80; ALIGN=R" gives CODICE with width 80, and ALIGN
        // is dropped.
        c.name = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
        if (!name.match(c.name).hasMatch() || seen.contains(c.name))
            return std::nullopt;
        seen.insert(c.name);
        if (eq >= 0) {
            for (const QString& setting : line.mid(eq + 1).split(QLatin1Char(';'))) {
                const QString s = setting.trimmed();
                if (s.isEmpty())
                    continue;
                const int seq = int(s.indexOf(QLatin1Char('=')));
                // No "=" (-1) or an empty key such as "=5" (0) refuses the list.
                if (seq <= 0)
                    return std::nullopt;
                const QString key = s.left(seq).trimmed().toUpper();
                const QString value = s.mid(seq + 1).trimmed();
                if (key == QLatin1String("WIDTH")) {
                    bool ok = false;
                    const int w = value.toInt(&ok);
                    if (!ok || w <= 0 || w > kMaxWidth)
                        return std::nullopt;
                    c.width = w;
                }
                // Other settings belong to other grids: kept out, not refused.
            }
        }
        columns.append(c);
    }
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

QStringList formatGridColumns(const QList<GridColumn>& columns) {
    QStringList lines;
    for (const GridColumn& c : columns)
        lines.append(c.width > 0 ? QStringLiteral("%1=WIDTH=%2").arg(c.name).arg(c.width) : c.name);
    return lines;
}

std::optional<QList<GridColumn>> readGridLayout(const QString& path) {
    QFile file(path);
    // The size is checked after opening; a file over 64 KiB, or one holding a NUL byte, is
    // refused.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxFileSize)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return std::nullopt;
    // A file saved by a text editor may begin with a byte order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Each line is trimmed in the parser, so any '\r' left at a line's end is dropped there.
    return parseGridColumns(QString::fromUtf8(bytes).split(QLatin1Char('\n')));
}

bool writeGridLayout(const QString& path, const QList<GridColumn>& columns) {
    // QSaveFile replaces the target only on commit. A failed open or a short write returns before
    // commit, so the old file is left as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray text = formatGridColumns(columns).join(QLatin1Char('\n')).toUtf8() + '\n';
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

} // namespace controls

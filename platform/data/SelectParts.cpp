#include "SelectParts.h"

#include <QList>

namespace data {

namespace {

struct Word {
    int start;
    int end; // one past the last character
    QString upper;
};

bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The words that stand outside parentheses, quotes and comments, in order.
QList<Word> topLevelWords(const QString& sql) {
    QList<Word> words;
    int depth = 0;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            ++i;
            continue;
        }
        if (isIdentChar(c)) {
            const int start = i;
            while (i < n && isIdentChar(sql[i]))
                ++i;
            // A parameter (":NAME") or a qualified name's part is not a keyword.
            const bool param = start > 0 && (sql[start - 1] == QLatin1Char(':') ||
                                             sql[start - 1] == QLatin1Char('.'));
            if (depth == 0 && !param)
                words.append({start, i, sql.mid(start, i - start).toUpper()});
            continue;
        }
        ++i;
    }
    return words;
}

bool isClauseKeyword(const QString& w) {
    static const QStringList keywords = {
        QStringLiteral("WHERE"),   QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("PLAN"),    QStringLiteral("ORDER"), QStringLiteral("ROWS"),
        QStringLiteral("FOR"),     QStringLiteral("WITH"),  QStringLiteral("UNION"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("FULL"),  QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),    QStringLiteral("FETCH"),
        QStringLiteral("OFFSET")};
    return keywords.contains(w);
}

// Reads the first table expression after FROM: its name, whether it is a
// procedure call, and its alias.
void readMainTable(const QString& from, SelectParts& p) {
    int i = 4; // after "FROM"
    const int n = int(from.size());
    auto skipSpace = [&] {
        while (i < n && from[i].isSpace())
            ++i;
    };
    auto readName = [&]() -> QString {
        skipSpace();
        if (i < n && from[i] == QLatin1Char('"')) {
            const int start = i;
            ++i;
            while (i < n) {
                if (from[i] == QLatin1Char('"')) {
                    if (i + 1 < n && from[i + 1] == QLatin1Char('"')) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            return from.mid(start, i - start);
        }
        const int start = i;
        while (i < n && isIdentChar(from[i]))
            ++i;
        return from.mid(start, i - start);
    };
    const QString name = readName();
    if (name.isEmpty())
        return;
    p.mainTable = normalizeIdentifier(name);
    skipSpace();
    if (i < n && from[i] == QLatin1Char('(')) {
        p.mainIsProcedure = true;
        int depth = 0;
        for (; i < n; ++i) {
            if (from[i] == QLatin1Char('('))
                ++depth;
            else if (from[i] == QLatin1Char(')') && --depth == 0) {
                ++i;
                break;
            }
        }
    }
    QString alias = readName();
    if (alias.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
        alias = readName();
    if (!alias.isEmpty() && !isClauseKeyword(alias.toUpper()))
        p.mainAlias = alias;
    else
        p.mainAlias = name;
}

} // namespace

SelectParts splitSelect(const QString& sql) {
    SelectParts p;
    const QList<Word> words = topLevelWords(sql);
    if (words.isEmpty() || words.first().upper != QLatin1String("SELECT"))
        return p;

    enum Clause { Select, From, Where, Middle, Order, Rows, ForUpdate };
    struct Cut {
        Clause clause;
        int pos;
    };
    QList<Cut> cuts{{Select, words.first().start}};
    bool seenFrom = false;
    for (int k = 1; k < words.size(); ++k) {
        const QString& w = words[k].upper;
        const QString next = k + 1 < words.size() ? words[k + 1].upper : QString();
        if (!seenFrom) {
            if (w == QLatin1String("FROM")) {
                cuts.append({From, words[k].start});
                seenFrom = true;
            }
            continue;
        }
        if (w == QLatin1String("UNION"))
            return SelectParts(); // a union has no single table to work on
        if (w == QLatin1String("WHERE"))
            cuts.append({Where, words[k].start});
        else if (w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
                 w == QLatin1String("PLAN"))
            cuts.append({Middle, words[k].start});
        else if (w == QLatin1String("ORDER") && next == QLatin1String("BY"))
            cuts.append({Order, words[k].start});
        else if (w == QLatin1String("ROWS"))
            cuts.append({Rows, words[k].start});
        else if ((w == QLatin1String("FOR") && next == QLatin1String("UPDATE")) ||
                 (w == QLatin1String("WITH") && next == QLatin1String("LOCK"))) {
            cuts.append({ForUpdate, words[k].start});
            break; // the rest belongs to the locking clause
        }
    }
    if (!seenFrom)
        return p;

    for (int k = 0; k < cuts.size(); ++k) {
        const int end = k + 1 < cuts.size() ? cuts[k + 1].pos : int(sql.size());
        const QString text = sql.mid(cuts[k].pos, end - cuts[k].pos).trimmed();
        switch (cuts[k].clause) {
        case Select:
            p.select = text;
            break;
        case From:
            p.from = text;
            break;
        case Where:
            p.where = text.mid(5).trimmed();
            break;
        case Middle:
            p.middle = (p.middle.isEmpty() ? text : p.middle + '\n' + text);
            break;
        case Order: {
            QString rest = text.mid(5).trimmed(); // after ORDER
            p.orderBy = rest.mid(2).trimmed();    // after BY
            break;
        }
        case Rows:
            p.rows = text;
            break;
        case ForUpdate:
            p.forUpdate = text;
            break;
        }
    }
    readMainTable(p.from, p);
    p.ok = true;
    return p;
}

namespace {

// A name as written: a plain identifier or a double-quoted one.
bool readIdentifier(const QString& t, int& i) {
    const int n = int(t.size());
    if (i < n && t[i] == QLatin1Char('"')) {
        for (++i; i < n; ++i) {
            if (t[i] == QLatin1Char('"')) {
                if (i + 1 < n && t[i + 1] == QLatin1Char('"')) {
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
        }
        return false;
    }
    if (i >= n || !(t[i].isLetter() || t[i] == QLatin1Char('_')))
        return false;
    while (i < n && isIdentChar(t[i]))
        ++i;
    return true;
}

SelectItem classifyItem(const QString& item) {
    const QString t = item.trimmed();
    if (t == QLatin1String("*"))
        return SelectItem::Star;
    int i = 0;
    const int n = int(t.size());
    if (!readIdentifier(t, i))
        return SelectItem::Expression;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        if (i < n && t[i] == QLatin1Char('*'))
            return i + 1 == n ? SelectItem::Star : SelectItem::Expression;
        if (!readIdentifier(t, i))
            return SelectItem::Expression;
    }
    // What may follow a column: an alias, with or without AS.
    auto skipSpace = [&] {
        while (i < n && t[i].isSpace())
            ++i;
    };
    skipSpace();
    if (i == n)
        return SelectItem::Column;
    const int start = i;
    if (!readIdentifier(t, i))
        return SelectItem::Expression;
    if (t.mid(start, i - start).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
        skipSpace();
        if (!readIdentifier(t, i))
            return SelectItem::Expression;
    }
    skipSpace();
    return i == n ? SelectItem::Column : SelectItem::Expression;
}

} // namespace

QList<SelectItem> selectItems(const QString& select) {
    QString list = select.trimmed();
    if (!list.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return {};
    list = list.mid(6);
    const QList<Word> words = topLevelWords(list);
    if (!words.isEmpty()) {
        const QString& w = words.first().upper;
        if (w == QLatin1String("DISTINCT") || w == QLatin1String("FIRST") ||
            w == QLatin1String("SKIP") || w == QLatin1String("ALL"))
            return {};
    }
    // Cut at the commas outside parentheses, quotes and comments; comments
    // count as blanks.
    QList<SelectItem> items;
    QString item;
    int depth = 0;
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = list[i];
        if (c == QLatin1Char(',') && depth == 0) {
            items.append(classifyItem(item));
            item.clear();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int from = i;
            for (++i; i < n; ++i) {
                if (list[i] == c) {
                    if (i + 1 < n && list[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            item += list.mid(from, i - from + 1);
        } else if (c == QLatin1Char('-') && i + 1 < n && list[i + 1] == QLatin1Char('-')) {
            while (i + 1 < n && list[i + 1] != QLatin1Char('\n'))
                ++i;
            item += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && list[i + 1] == QLatin1Char('*')) {
            const int close = int(list.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n - 1 : close + 1;
            item += QLatin1Char(' ');
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            item += c;
        }
    }
    items.append(classifyItem(item));
    return items;
}

QString normalizeIdentifier(const QString& name) {
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return t.toUpper();
}

QString quoteIdentifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace data

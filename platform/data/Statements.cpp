#include "Statements.h"

#include <QRegularExpression>

namespace data {

namespace {

QString param(Bindings& bindings, const QString& prefix, const QVariant& value) {
    const QString name = QStringLiteral("%1%2").arg(prefix).arg(bindings.size());
    bindings.append({name, value});
    return QLatin1Char(':') + name;
}

// Strictly after (or before) one value of one term, in the forward order:
// ascending puts NULLs first, descending last.
QString beyond(const OrderTerm& t, const QVariant& v, bool after, Bindings& b) {
    const bool greater = after != t.descending; // the values that come after are greater
    if (!v.isValid())
        return greater ? t.expression + QStringLiteral(" IS NOT NULL") : QStringLiteral("1 = 0");
    const QString p = param(b, QStringLiteral("KS_"), v);
    if (greater)
        return QStringLiteral("%1 > %2").arg(t.expression, p);
    if (t.notNull)
        return QStringLiteral("%1 < %2").arg(t.expression, p);
    return QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(t.expression, p);
}

QString equal(const OrderTerm& t, const QVariant& v, Bindings& b) {
    if (!v.isValid())
        return t.expression + QStringLiteral(" IS NULL");
    return QStringLiteral("%1 = %2").arg(t.expression, param(b, QStringLiteral("KS_"), v));
}

// Whether `a` starts a forward reading later than `b`.
bool laterStart(const QVariant& a, const QVariant& b, bool descending) {
    int c = 0;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    } else {
        const QPartialOrdering o = QVariant::compare(a, b);
        c = o == QPartialOrdering::Greater ? 1 : o == QPartialOrdering::Less ? -1 : 0;
    }
    return descending ? c < 0 : c > 0;
}

// Whether `values` give the leading term a plain range (see below).
bool leadRange(const QList<OrderTerm>& terms, const QVariantList& values, bool after) {
    return !values.isEmpty() && values.size() == terms.size() && values.first().isValid() &&
           (after != terms.first().descending || terms.first().notNull);
}

// `plainLead` false leaves out the leading term's plain range: the caller
// writes one for several bounds.
QString bound(const QList<OrderTerm>& terms, const QVariantList& values, bool after, Bindings& b,
              bool inclusive = false, bool plainLead = true) {
    if (values.isEmpty() || values.size() != terms.size())
        return QString();
    QStringList alternatives;
    for (int i = 0; i < terms.size(); ++i) {
        QStringList parts;
        for (int j = 0; j < i; ++j)
            parts.append(equal(terms[j], values[j], b));
        parts.append(beyond(terms[i], values[i], after, b));
        alternatives.append(parts.join(QStringLiteral(" AND ")));
    }
    if (inclusive) {
        QStringList parts;
        for (int j = 0; j < terms.size(); ++j)
            parts.append(equal(terms[j], values[j], b));
        alternatives.append(parts.join(QStringLiteral(" AND ")));
    }
    QString cond =
        alternatives.size() == 1
            ? alternatives.first()
            : QStringLiteral("(") + alternatives.join(QStringLiteral("\n  OR ")) + QLatin1Char(')');
    // A plain range on the leading term lets the index that orders the list
    // start (or stop) right at the bound instead of filtering from the top.
    const OrderTerm& lead = terms.first();
    if (plainLead && leadRange(terms, values, after))
        cond = QStringLiteral("%1 %2 %3 AND %4")
                   .arg(lead.expression,
                        after != lead.descending ? QStringLiteral(">=") : QStringLiteral("<="),
                        param(b, QStringLiteral("KS_"), values.first()), cond);
    return cond;
}

QString orderBy(const QList<OrderTerm>& order, bool reversed) {
    QStringList items;
    for (const OrderTerm& t : order)
        items.append(t.expression +
                     (t.descending != reversed ? QStringLiteral(" DESC") : QString()));
    return QStringLiteral("ORDER BY ") + items.join(QStringLiteral(", "));
}

QString whereOf(const SelectSpec& spec, const QStringList& extra) {
    QStringList conds;
    const bool several = !spec.conditions.isEmpty() || !extra.isEmpty();
    if (!spec.parts.where.isEmpty())
        conds.append(several ? QLatin1Char('(') + spec.parts.where + QLatin1Char(')')
                             : spec.parts.where);
    conds << spec.conditions << extra;
    return conds.join(QLatin1String("\nAND "));
}

QString matchCondition(const RowMatch& match, Bindings& b) {
    QStringList conds;
    for (const auto& [column, value] : match.columns) {
        const QString name = quoteIdentifier(column);
        if (match.wholeRow)
            conds.append(QStringLiteral("%1 IS NOT DISTINCT FROM %2")
                             .arg(name, param(b, QStringLiteral("K"), value)));
        else if (!value.isValid())
            conds.append(name + QStringLiteral(" IS NULL"));
        else
            conds.append(QStringLiteral("%1 = %2").arg(name, param(b, QStringLiteral("K"), value)));
    }
    return conds.join(QStringLiteral(" AND "));
}

} // namespace

QStringList fixedColumns(const SelectParts& parts) {
    // The conjuncts at the top level: outside parentheses and quotes.
    QStringList conjuncts;
    const QString& w = parts.where;
    int depth = 0;
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (depth != 0 || !c.isSpace())
            continue;
        const QString rest = w.mid(i + 1, 4).toUpper();
        if (rest.startsWith(QLatin1String("OR")) && (i + 3 >= w.size() || w[i + 3].isSpace()))
            return {};
        if (rest.startsWith(QLatin1String("AND")) && i + 4 < w.size() && w[i + 4].isSpace()) {
            conjuncts.append(w.mid(start, i - start));
            start = i + 4;
        }
    }
    conjuncts.append(w.mid(start));
    static const QRegularExpression equality(
        QStringLiteral("^(?:([A-Za-z][A-Za-z0-9_$]*)\\.)?([A-Za-z][A-Za-z0-9_$]*)\\s*=\\s*"
                       "(?::[A-Za-z][A-Za-z0-9_$]*|'[^']*'|-?[0-9]+)$"));
    QStringList columns;
    for (const QString& c : conjuncts) {
        const auto m = equality.match(c.trimmed());
        if (!m.hasMatch())
            continue;
        const QString qualifier = m.captured(1).toUpper();
        if (!qualifier.isEmpty() && qualifier != parts.mainAlias.toUpper() &&
            qualifier != parts.mainTable)
            continue;
        columns.append(m.captured(2).toUpper());
    }
    return columns;
}

QString keysetCondition(const QList<OrderTerm>& order, const Keyset& keyset, Bindings& bindings) {
    QList<OrderTerm> terms;
    for (const OrderTerm& t : order)
        if (!t.fixed)
            terms.append(t);
    if (terms.isEmpty())
        return QString();
    // Rows sought after the head have two or three values that start the
    // leading term. Of several ranges on one column the engine (Firebird 3)
    // starts the index at the one written last, whatever the values: the
    // head's last lot code could start a seek for "00002" and read the
    // whole head of the year again. So one start, the greatest, is chosen
    // here and written last; the others stay as conditions.
    const OrderTerm& lead = terms.first();
    QVariantList starts;
    if (leadRange(terms, keyset.after, true))
        starts.append(keyset.after.first());
    if (leadRange(terms, keyset.from, true))
        starts.append(keyset.from.first());
    if (keyset.floor.isValid())
        starts.append(keyset.floor);
    const bool oneStart = starts.size() > 1 || keyset.floor.isValid();
    QStringList conds;
    const QString after = bound(terms, keyset.after, true, bindings, false, !oneStart);
    if (!after.isEmpty())
        conds.append(after);
    const QString before = bound(terms, keyset.before, false, bindings);
    if (!before.isEmpty())
        conds.append(before);
    const QString from = bound(terms, keyset.from, true, bindings, true, !oneStart);
    if (!from.isEmpty())
        conds.append(from);
    if (oneStart) {
        // Chosen here: the engine cannot type two parameters compared with
        // each other. Every start is a true bound, so a text compared here
        // otherwise than under the column's collation costs rows read,
        // never rows lost: the text sought stays a condition of its own.
        QVariant start = starts.first();
        for (const QVariant& v : starts)
            if (laterStart(v, start, lead.descending))
                start = v;
        const QString op = lead.descending ? QStringLiteral("<=") : QStringLiteral(">=");
        if (keyset.floor.isValid() && start != keyset.floor)
            conds.append(QStringLiteral("%1 %2 %3")
                             .arg(lead.expression, op,
                                  param(bindings, QStringLiteral("KS_"), keyset.floor)));
        conds.append(QStringLiteral("%1 %2 %3")
                         .arg(lead.expression, op, param(bindings, QStringLiteral("KS_"), start)));
    }
    return conds.join(QLatin1String("\nAND "));
}

namespace {
constexpr int kAllRows = 2147483647;
} // namespace

SqlText composeSelect(const SelectSpec& spec) {
    SqlText out;
    if (!spec.parts.ok)
        return out;
    out.bindings = spec.bindings;
    QStringList extra;
    if (!spec.order.isEmpty()) {
        const QString ks = keysetCondition(spec.order, spec.keyset, out.bindings);
        if (!ks.isEmpty())
            extra.append(ks);
    }
    QStringList lines{spec.parts.select, spec.parts.from};
    const QString where = whereOf(spec, extra);
    if (!where.isEmpty())
        lines.append(QStringLiteral("WHERE ") + where);
    if (!spec.parts.middle.isEmpty())
        lines.append(spec.parts.middle);
    if (spec.withOrder) {
        if (!spec.order.isEmpty())
            lines.append(orderBy(spec.order, spec.reversed));
        else if (!spec.parts.orderBy.isEmpty())
            lines.append(QStringLiteral("ORDER BY ") + spec.parts.orderBy);
    }
    if (!spec.parts.rows.isEmpty())
        lines.append(spec.parts.rows);
    else if (spec.withOrder && spec.firstRows && !spec.order.isEmpty())
        // Told nothing, the engine may sort the whole year rather than walk
        // the index of the order, or build a bitmap of the year from the
        // company-and-year index whose statistics were taken on an empty
        // table (the lot code, on a million lots: 6 s against a
        // millisecond). A limit makes it walk the order's index.
        lines.append(QStringLiteral("ROWS %1").arg(kAllRows));
    if (spec.forUpdate && !spec.parts.forUpdate.isEmpty())
        lines.append(spec.parts.forUpdate);
    out.sql = lines.join(QLatin1Char('\n'));
    return out;
}

SqlText composeCount(const SelectSpec& spec) {
    SqlText out;
    out.bindings = spec.bindings;
    const QString where = whereOf(spec, {});
    if (spec.parts.middle.isEmpty() && spec.parts.rows.isEmpty()) {
        out.sql = QStringLiteral("SELECT COUNT(*)\n") + spec.parts.from +
                  (where.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where);
        return out;
    }
    QStringList inner{spec.parts.select, spec.parts.from};
    if (!where.isEmpty())
        inner.append(QStringLiteral("WHERE ") + where);
    if (!spec.parts.middle.isEmpty())
        inner.append(spec.parts.middle);
    if (!spec.parts.rows.isEmpty())
        inner.append(spec.parts.rows);
    out.sql = QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(inner.join(QLatin1Char('\n')));
    return out;
}

SqlText composeInsert(const QString& table, const ColumnValues& values,
                      const QStringList& returning) {
    SqlText out;
    QStringList names, params;
    for (const auto& [column, value] : values) {
        names.append(quoteIdentifier(column));
        params.append(param(out.bindings, QStringLiteral("V"), value));
    }
    const QString t = quoteIdentifier(table);
    out.sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(t, names.join(QStringLiteral(", ")),
                                         params.join(QStringLiteral(", ")));
    if (!returning.isEmpty()) {
        QStringList r;
        for (const QString& c : returning)
            r.append(quoteIdentifier(c));
        out.sql += QStringLiteral(" RETURNING ") + r.join(QStringLiteral(", "));
    }
    return out;
}

SqlText composeUpdate(const QString& table, const ColumnValues& sets, const RowMatch& match,
                      const ColumnValues& unchanged) {
    SqlText out;
    QStringList assignments;
    for (const auto& [column, value] : sets)
        assignments.append(QStringLiteral("%1 = %2").arg(
            quoteIdentifier(column), param(out.bindings, QStringLiteral("V"), value)));
    QString where = matchCondition(match, out.bindings);
    for (const auto& [column, value] : unchanged)
        where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM %2")
                     .arg(quoteIdentifier(column), param(out.bindings, QStringLiteral("O"), value));
    out.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                  .arg(quoteIdentifier(table), assignments.join(QStringLiteral(", ")), where,
                       match.wholeRow ? QStringLiteral(" ROWS 1") : QString());
    return out;
}

SqlText composeDelete(const QString& table, const RowMatch& match) {
    SqlText out;
    const QString where = matchCondition(match, out.bindings);
    out.sql = QStringLiteral("DELETE FROM %1 WHERE %2%3")
                  .arg(quoteIdentifier(table), where,
                       match.wholeRow ? QStringLiteral(" ROWS 1") : QString());
    return out;
}

SqlText composeExists(const QString& table, const RowMatch& match) {
    SqlText out;
    const QString where = matchCondition(match, out.bindings);
    out.sql = QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %1 WHERE %2)")
                  .arg(quoteIdentifier(table), where);
    return out;
}

SqlText composeRowRead(const SelectParts& parts, const ColumnValues& key) {
    SqlText out;
    QStringList conds;
    for (const auto& [column, value] : key)
        conds.append(QStringLiteral("%1%2 = %3")
                         .arg(parts.qualifier(), quoteIdentifier(column),
                              param(out.bindings, QStringLiteral("K"), value)));
    out.sql = parts.select + QLatin1Char('\n') + parts.from + QStringLiteral("\nWHERE ") +
              conds.join(QStringLiteral(" AND "));
    return out;
}

} // namespace data

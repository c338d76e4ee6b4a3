#include "Criteria.h"

#include <optional>

#include "Values.h"

namespace data {

namespace {

struct OpPrefix {
    const char* text;
    CompareOp op;
};

// Longest first, so that ">=" is not read as ">" followed by "=".
constexpr OpPrefix kPrefixes[] = {
    {"<>", CompareOp::NotEqual}, {">=", CompareOp::GreaterEqual}, {"<=", CompareOp::LessEqual},
    {">", CompareOp::Greater},   {"<", CompareOp::Less},          {"=", CompareOp::Equal},
};

const char* opSql(CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return "=";
    case CompareOp::NotEqual:
        return "<>";
    case CompareOp::Less:
        return "<";
    case CompareOp::LessEqual:
        return "<=";
    case CompareOp::Greater:
        return ">";
    case CompareOp::GreaterEqual:
        return ">=";
    default:
        return "=";
    }
}

// "*" and "?" become LIKE wildcards; LIKE's own wildcards and the escape
// character are escaped so that they match themselves.
QString likePattern(const QString& text, bool beginsWith) {
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    if (beginsWith)
        out += QLatin1Char('%');
    return out.toUpper();
}

// The text a pattern asks a value to begin with, when that is all it asks
// ("ROS%", "50\%%"): none when it holds a wildcard before its end.
std::optional<QString> plainPrefix(const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            out += pattern[++i];
        } else if (c == QLatin1Char('%') && i == pattern.size() - 1) {
            return out;
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

QString kindHint(CriterionKind kind) {
    switch (kind) {
    case CriterionKind::Integer:
        return QStringLiteral("un numero intero");
    case CriterionKind::Decimal:
    case CriterionKind::Float:
        return QStringLiteral("un numero");
    case CriterionKind::Date:
        return QStringLiteral("una data");
    case CriterionKind::Timestamp:
        return QStringLiteral("una data (ed eventualmente un'ora)");
    case CriterionKind::Time:
        return QStringLiteral("un'ora");
    default:
        return QString();
    }
}

} // namespace

CriterionKind criterionKind(db::ColumnType type, bool isFlag) {
    if (isFlag)
        return CriterionKind::Flag;
    switch (type) {
    case db::ColumnType::Integer:
        return CriterionKind::Integer;
    case db::ColumnType::Decimal:
        return CriterionKind::Decimal;
    case db::ColumnType::Float:
        return CriterionKind::Float;
    case db::ColumnType::Date:
        return CriterionKind::Date;
    case db::ColumnType::Time:
        return CriterionKind::Time;
    case db::ColumnType::Timestamp:
        return CriterionKind::Timestamp;
    case db::ColumnType::Boolean:
        return CriterionKind::Flag;
    default:
        return CriterionKind::Text;
    }
}

CriterionResult parseCriterion(const QString& input, CriterionKind kind, const QString& label,
                               const QPair<QString, QString>& flagValues) {
    CriterionResult result;
    const QString text = input.trimmed();
    if (text.isEmpty())
        return result;

    Criterion c;
    bool explicitOp = false;
    QString rest = text;
    for (const OpPrefix& p : kPrefixes) {
        const QLatin1String prefix(p.text);
        if (text.startsWith(prefix)) {
            c.op = p.op;
            explicitOp = true;
            rest = text.mid(prefix.size()).trimmed();
            break;
        }
    }
    if (explicitOp && rest.isEmpty()) {
        if (c.op == CompareOp::Equal) {
            c.op = CompareOp::IsEmpty;
            result.criterion = c;
            return result;
        }
        if (c.op == CompareOp::NotEqual) {
            c.op = CompareOp::NotEmpty;
            result.criterion = c;
            return result;
        }
    }

    auto fail = [&](const QString& expected) {
        result.error = QStringLiteral("Criterio di ricerca non valido per il campo \"%1\": "
                                      "\"%2\" non è %3.")
                           .arg(label, text, expected);
        return result;
    };
    auto failNumber = [&] {
        fail(kindHint(kind));
        result.error += QLatin1Char(' ') + numberRule();
        return result;
    };
    // A comparison with nothing to compare to: for a text it would quietly
    // take every row (">=") or none ("<").
    if (explicitOp && rest.isEmpty() && kind == CriterionKind::Text)
        return fail(QStringLiteral("un criterio completo: manca il testo da confrontare"));

    switch (kind) {
    case CriterionKind::Text:
        if (!explicitOp) {
            const bool wild = text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
            c.op = CompareOp::Like;
            c.value = likePattern(text, !wild);
        } else {
            c.value = rest.toUpper();
        }
        break;
    case CriterionKind::Flag: {
        if (explicitOp && c.op != CompareOp::Equal && c.op != CompareOp::NotEqual)
            return fail(QStringLiteral("S oppure N"));
        const QString v = rest.toUpper();
        if (v == flagValues.first.toUpper())
            c.value = flagValues.first;
        else if (v == flagValues.second.toUpper())
            c.value = flagValues.second;
        else
            return fail(QStringLiteral("%1 oppure %2").arg(flagValues.first, flagValues.second));
        break;
    }
    case CriterionKind::Integer:
    case CriterionKind::Decimal:
    case CriterionKind::Float: {
        const auto d = parseDecimal(rest);
        if (!d)
            return failNumber();
        if (kind == CriterionKind::Integer) {
            const auto whole = d->rescaled(0);
            if (!whole || !(*whole == *d))
                return fail(kindHint(kind));
            c.value = QVariant::fromValue(whole->units());
        } else if (kind == CriterionKind::Float) {
            c.value = d->toDouble();
        } else {
            c.value = QVariant::fromValue(*d);
        }
        break;
    }
    case CriterionKind::Date: {
        const auto d = parseDate(rest);
        if (!d) {
            fail(kindHint(kind));
            result.error += QLatin1Char(' ') + dateRule();
            return result;
        }
        c.value = *d;
        break;
    }
    case CriterionKind::Time: {
        const auto t = parseTime(rest);
        if (!t)
            return fail(kindHint(kind));
        c.value = *t;
        break;
    }
    case CriterionKind::Timestamp: {
        if (const auto d = parseDate(rest)) {
            c.value = *d;
            c.dateOnly = true;
        } else if (const auto dt = parseDateTime(rest)) {
            c.value = *dt;
        } else {
            fail(kindHint(kind));
            result.error += QLatin1Char(' ') + dateRule();
            return result;
        }
        break;
    }
    }
    result.criterion = c;
    return result;
}

QString sqlLiteral(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
        return value.value<db::Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QStringLiteral("DATE '%1'").arg(value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return QStringLiteral("TIME '%1'").arg(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP '%1'")
            .arg(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default: {
        QString s = value.toString();
        s.replace(QLatin1String("'"), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

QString criterionSql(const Criterion& c, CriterionKind kind, const QString& expression,
                     const QString& paramName, Bindings* bindings) {
    auto valueSql = [&](const QVariant& v) -> QString {
        if (!bindings)
            return sqlLiteral(v);
        bindings->append({paramName, v});
        return QLatin1Char(':') + paramName;
    };
    const bool text = kind == CriterionKind::Text;
    switch (c.op) {
    case CompareOp::IsEmpty:
        return text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(expression)
                    : QStringLiteral("%1 IS NULL").arg(expression);
    case CompareOp::NotEmpty:
        return text ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(expression)
                    : QStringLiteral("%1 IS NOT NULL").arg(expression);
    case CompareOp::Like: {
        // The pattern is cast to a long text so that "begins with" on a full
        // length value (one character more than the column) still binds.
        // Texts compare without regard to case (the archive's collation), so
        // a beginning is sought on the column as it stands, through its index.
        const std::optional<QString> prefix = plainPrefix(c.value.toString());
        const QVariant value = prefix ? QVariant(*prefix) : c.value;
        const QString v = bindings
                              ? QStringLiteral("CAST(%1 AS VARCHAR(1024))").arg(valueSql(value))
                              : valueSql(value);
        if (prefix)
            return QStringLiteral("%1 STARTING WITH %2").arg(expression, v);
        return QStringLiteral("UPPER(%1) LIKE %2 ESCAPE '\\'").arg(expression, v);
    }
    default:
        break;
    }
    if (text) {
        const QString v = bindings
                              ? QStringLiteral("CAST(%1 AS VARCHAR(1024))").arg(valueSql(c.value))
                              : valueSql(c.value);
        return QStringLiteral("%1 %2 %3").arg(expression, QLatin1String(opSql(c.op)), v);
    }
    const QString left =
        c.dateOnly ? QStringLiteral("CAST(%1 AS DATE)").arg(expression) : expression;
    return QStringLiteral("%1 %2 %3").arg(left, QLatin1String(opSql(c.op)), valueSql(c.value));
}

} // namespace data

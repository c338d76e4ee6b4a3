#include "NewArchive.h"

#include "SchemaUpgrade.h"

#include <QRegularExpression>

namespace upgrade {

namespace detail {
extern const char* const kDemoSql;
} // namespace detail

QString demoSql() {
    return QString::fromUtf8(detail::kDemoSql);
}

namespace {

// Where the quoted text, quoted name or comment that opens at `i` ends (the
// index just past it), or `i` when none opens there.
qsizetype skipQuoted(const QString& text, qsizetype i) {
    const qsizetype n = text.size();
    const QChar c = text[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote stays inside.
        qsizetype j = i + 1;
        while (j < n) {
            if (text[j] == c) {
                if (j + 1 < n && text[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

// The statement without the blanks and comments before its verb.
QString withoutLeadingComments(const QString& statement) {
    qsizetype i = 0;
    for (;;) {
        while (i < statement.size() && statement[i].isSpace())
            ++i;
        if (i >= statement.size())
            return QString();
        const QChar c = statement[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            break;
        const qsizetype past = skipQuoted(statement, i);
        if (past == i)
            break;
        i = past;
    }
    return statement.mid(i).trimmed();
}

bool changesMetadata(const QString& statement) {
    static const QRegularExpression dml(QStringLiteral("^(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return !dml.match(statement).hasMatch();
}

} // namespace

QStringList scriptStatements(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression isqlOnly(
        QStringLiteral("^(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL)\\b.*|COMMIT(\\s+WORK)?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = script.size();
    const auto take = [&](qsizetype end) {
        const QString statement = withoutLeadingComments(script.mid(start, end - start));
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch term = setTerm.match(statement);
        if (term.hasMatch())
            terminator = term.captured(1);
        else if (!isqlOnly.match(statement).hasMatch())
            statements << statement;
    };
    while (i < n) {
        const qsizetype past = skipQuoted(script, i);
        if (past != i) {
            i = past;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            take(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    take(n); // a last statement without its terminator
    return statements;
}

void runScript(db::Connection& conn, const QString& script) {
    db::Transaction tr(conn);
    for (const QString& statement : scriptStatements(script)) {
        try {
            db::exec(tr, statement);
        } catch (const db::Error& e) {
            throw db::Error(e.codes(), e.text() + QStringLiteral("\n\n") + statement);
        }
        if (changesMetadata(statement))
            tr.commit();
    }
    tr.commit();
}

void createArchive(db::Connection& conn, const db::ConnectParams& params, bool withDemo) {
    conn.create(params);
    runScript(conn, schemaSql());
    if (withDemo)
        runScript(conn, demoSql());
}

} // namespace upgrade

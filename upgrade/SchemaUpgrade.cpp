#include "SchemaUpgrade.h"

#include <QRegularExpression>

#include <algorithm>

namespace upgrade {

namespace detail {
extern const char* const kSchemaSql;
extern const StepText kSteps[];
extern const int kStepCount;
} // namespace detail

QString schemaSql() {
    return QString::fromUtf8(detail::kSchemaSql);
}

int currentVersion() {
    static const int version = [] {
        static const QRegularExpression re(
            QStringLiteral("INSERT INTO VERSIONE_SCHEMA \\(VERSIONE\\) VALUES \\((\\d+)\\)"));
        const QRegularExpressionMatch m = re.match(schemaSql());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }();
    return version;
}

QList<Step> steps() {
    QList<Step> list;
    for (int i = 0; i < detail::kStepCount; ++i)
        list.append(Step{detail::kSteps[i].version, QString::fromUtf8(detail::kSteps[i].text)});
    std::sort(list.begin(), list.end(),
              [](const Step& a, const Step& b) { return a.version < b.version; });
    return list;
}

QStringList statementsOf(const QString& text) {
    // A "^" inside a text or a comment cannot be taken for a terminator: only
    // one alone on its line ends a statement.
    QStringList statements;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed() != QLatin1String("^")) {
            current += line + QLatin1Char('\n');
            continue;
        }
        // The client layer must see the statement begin with its verb to
        // leave the ":NAME" of a body alone.
        QString statement = current.trimmed();
        while (statement.startsWith(QLatin1String("/*"))) {
            const qsizetype close = statement.indexOf(QLatin1String("*/"));
            statement = close < 0 ? QString() : statement.mid(close + 2).trimmed();
        }
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    }
    return statements;
}

UniqueRule uniqueRuleOf(const QString& statement) {
    static const QRegularExpression re(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+CONSTRAINT\\s+(\\w+)\\s+UNIQUE\\s*"
                       "\\(([\\w\\s,]+)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    UniqueRule rule;
    const QRegularExpressionMatch m = re.match(statement.trimmed());
    if (!m.hasMatch())
        return rule;
    rule.table = m.captured(1).toUpper();
    rule.constraint = m.captured(2).toUpper();
    for (const QString& c : m.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
        rule.columns << c.trimmed().toUpper();
    rule.statement = statement.trimmed();
    return rule;
}

namespace {

const db::TransactionOptions kReading{false, true};
// A step waits a little for an object another transaction holds, then fails
// and is tried again at the next open.
const db::TransactionOptions kChanging{false, false, 10};

bool exists(db::Transaction& tr, const QString& sql, const QString& name) {
    return !db::queryAll(tr, sql, {{QStringLiteral("NAME"), name}}).isEmpty();
}

bool hasTable(db::Transaction& tr, const QString& name) {
    return exists(tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                  name);
}

// The recorded version, or 0.
int recordedVersion(db::Transaction& tr) {
    if (!hasTable(tr, QStringLiteral("VERSIONE_SCHEMA")))
        return 0;
    const QList<db::Row> rows =
        db::queryAll(tr, QStringLiteral("SELECT MAX(VERSIONE) FROM VERSIONE_SCHEMA"));
    return rows.isEmpty() || rows[0].isNull(0) ? 0 : rows[0].value(0).toInt();
}

// An archive that records no version: the second release's, when it holds
// what that release added (the recall's walks, the lots made from a lot, the
// link's quantity rule, the lot list's reverse order), else the first's. The
// first release's archive opened by the second release's program got the
// recall's objects alone; the step to version 2 finishes it.
int recognisedVersion(db::Transaction& tr) {
    const QString procedure =
        QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NAME");
    const bool second =
        exists(tr, procedure, QStringLiteral("DISCENDENTI_PARTITA")) &&
        exists(tr, procedure, QStringLiteral("RICHIAMO_VALLE")) &&
        exists(tr, QStringLiteral("SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :NAME"),
               QStringLiteral("ERR_QUANTITA_LEGAME")) &&
        exists(tr, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"),
               QStringLiteral("IX_PARTITE_DATA_DESC"));
    return second ? 2 : 1;
}

QString quoted(const QString& identifier) {
    // Names come from the program's own step files; quoting keeps any of
    // them a name and nothing else.
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

ArchiveUpgrade::ArchiveUpgrade(db::Connection& conn, QList<Step> stepList, int target)
    : m_conn(conn), m_steps(std::move(stepList)), m_target(target) {
    std::sort(m_steps.begin(), m_steps.end(),
              [](const Step& a, const Step& b) { return a.version < b.version; });
}

int ArchiveUpgrade::version() {
    db::Transaction tr(m_conn, kReading);
    int v = recordedVersion(tr);
    if (v == 0)
        v = recognisedVersion(tr);
    tr.commit();
    return v;
}

bool ArchiveUpgrade::recorded() {
    db::Transaction tr(m_conn, kReading);
    const bool yes = recordedVersion(tr) > 0;
    tr.commit();
    return yes;
}

bool ArchiveUpgrade::needed() {
    db::Transaction tr(m_conn, kReading);
    const int recordedAs = recordedVersion(tr);
    tr.commit();
    return recordedAs == 0 || recordedAs < m_target;
}

QList<Attachment> ArchiveUpgrade::others() {
    db::Transaction tr(m_conn, kReading);
    QList<Attachment> list;
    for (const db::Row& row :
         db::queryAll(tr, QStringLiteral("SELECT MON$REMOTE_PROCESS, MON$REMOTE_ADDRESS, MON$USER "
                                         "FROM MON$ATTACHMENTS "
                                         "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                         "AND MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID")))
        list.append(Attachment{row.value(0).toString().trimmed(), row.value(1).toString().trimmed(),
                               row.value(2).toString().trimmed()});
    tr.commit();
    return list;
}

void ArchiveUpgrade::run(const std::function<void(int)>& stepDone) {
    int reached = 0;
    {
        db::Transaction tr(m_conn, kReading);
        reached = recordedVersion(tr);
        const bool recordedAlready = reached > 0;
        if (!recordedAlready)
            reached = recognisedVersion(tr);
        const bool table = hasTable(tr, QStringLiteral("VERSIONE_SCHEMA"));
        tr.commit();
        if (!recordedAlready) {
            // The table is made in a transaction of its own: the engine
            // builds a new table when its transaction commits. Cut short
            // between the two, the archive holds the empty table, which
            // records nothing, and this is done again.
            if (!table) {
                db::Transaction create(m_conn, kChanging);
                db::exec(create, QStringLiteral("CREATE TABLE VERSIONE_SCHEMA (\n"
                                                "  VERSIONE INTEGER NOT NULL\n)"));
                create.commit();
            }
            db::Transaction record(m_conn, kChanging);
            db::exec(record, QStringLiteral("DELETE FROM VERSIONE_SCHEMA"));
            db::exec(record, QStringLiteral("INSERT INTO VERSIONE_SCHEMA (VERSIONE) VALUES (:V)"),
                     {{QStringLiteral("V"), reached}});
            record.commit();
        }
    }
    for (const Step& step : m_steps) {
        if (step.version <= reached || step.version > m_target)
            continue;
        db::Transaction tr(m_conn, kChanging);
        for (const QString& statement : statementsOf(step.text)) {
            const UniqueRule rule = uniqueRuleOf(statement);
            if (!rule.constraint.isEmpty() && !brokenGroups(tr, rule).isEmpty())
                continue; // pending until the rows are corrected
            db::exec(tr, statement);
        }
        db::exec(tr, QStringLiteral("UPDATE VERSIONE_SCHEMA SET VERSIONE = :V"),
                 {{QStringLiteral("V"), step.version}});
        tr.commit();
        reached = step.version;
        if (stepDone)
            stepDone(step.version);
    }
}

bool ArchiveUpgrade::ruleApplied(db::Transaction& tr, const UniqueRule& rule) {
    return exists(tr,
                  QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
                                 "WHERE RDB$CONSTRAINT_NAME = :NAME"),
                  rule.constraint);
}

QList<QStringList> ArchiveUpgrade::brokenGroups(db::Transaction& tr, const UniqueRule& rule) {
    // Rows count as equal as the engine compares them (the archive's
    // collation ignores case): its own ranking groups them. Rows with an
    // empty column never break a unique rule.
    QStringList cols;
    QStringList notNull;
    for (const QString& c : rule.columns) {
        cols << quoted(c);
        notNull << quoted(c) + QStringLiteral(" IS NOT NULL");
    }
    const QString list = cols.join(QStringLiteral(", "));
    const QString sql =
        QStringLiteral("SELECT G, %1 FROM (SELECT DENSE_RANK() OVER (ORDER BY %1) AS G, "
                       "COUNT(*) OVER (PARTITION BY %1) AS N, RDB$DB_KEY AS K, %1 FROM %2 "
                       "WHERE %3) WHERE N > 1 ORDER BY G, K")
            .arg(list, quoted(rule.table), notNull.join(QStringLiteral(" AND ")));
    QList<QStringList> groups;
    qint64 current = -1;
    for (const db::Row& row : db::queryAll(tr, sql)) {
        const qint64 g = row.value(0).toLongLong();
        if (g != current) {
            groups.append(QStringList());
            current = g;
        }
        QStringList values;
        for (int i = 1; i < row.count(); ++i)
            values << row.value(i).toString();
        groups.last() << values.join(QStringLiteral(" / "));
    }
    return groups;
}

QList<UniqueRule> ArchiveUpgrade::pendingRules() {
    const int reached = version();
    db::Transaction tr(m_conn, kReading);
    QList<UniqueRule> pending;
    for (const Step& step : m_steps) {
        if (step.version > reached)
            break;
        for (const QString& statement : statementsOf(step.text)) {
            UniqueRule rule = uniqueRuleOf(statement);
            if (rule.constraint.isEmpty())
                continue;
            rule.version = step.version;
            if (!ruleApplied(tr, rule))
                pending.append(rule);
        }
    }
    tr.commit();
    return pending;
}

QList<BrokenRule> ArchiveUpgrade::applyPendingRules(bool applyFree) {
    QList<BrokenRule> broken;
    for (const UniqueRule& rule : pendingRules()) {
        db::Transaction tr(m_conn, applyFree ? kChanging : kReading);
        const QList<QStringList> groups = brokenGroups(tr, rule);
        if (!groups.isEmpty()) {
            broken.append(BrokenRule{rule, groups});
            tr.commit();
            continue;
        }
        if (applyFree)
            db::exec(tr, rule.statement);
        tr.commit();
    }
    return broken;
}

} // namespace upgrade

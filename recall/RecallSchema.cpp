#include "RecallSchema.h"

#include <QString>

namespace recall {

namespace detail {
extern const char* const kSchemaSql;
}

QStringList istruzioniSchemaRichiamo() {
    const QString schema = QString::fromUtf8(detail::kSchemaSql);
    const QString begin = QStringLiteral("/* RECALL BEGIN */");
    const QString end = QStringLiteral("/* RECALL END */");
    const qsizetype from = schema.indexOf(begin);
    const qsizetype to = schema.indexOf(end);
    if (from < 0 || to < from)
        return {};
    const QString section = schema.mid(from + begin.size(), to - from - begin.size());
    // schema.sql ends each of these statements with "^" alone on its line, so
    // a "^" inside a text or a comment cannot be taken for a terminator.
    QStringList statements;
    QString current;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("^")) {
            // The comment before a statement is the schema file's, not part
            // of the statement (and the client layer must see the statement
            // begin with CREATE to leave the ":NAME" of its body alone).
            QString statement = current.trimmed();
            while (statement.startsWith(QLatin1String("/*"))) {
                const qsizetype close = statement.indexOf(QLatin1String("*/"));
                statement = close < 0 ? QString() : statement.mid(close + 2).trimmed();
            }
            if (!statement.isEmpty())
                statements << statement;
            current.clear();
        } else {
            current += line + QLatin1Char('\n');
        }
    }
    return statements;
}

namespace {

bool hasColumn(db::Transaction& tr) {
    return !db::queryAll(tr, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS "
                                            "WHERE RDB$RELATION_NAME = 'PARTITE' "
                                            "AND RDB$FIELD_NAME = 'BLOCCATA'"))
                .isEmpty();
}

bool hasObjects(db::Transaction& tr) {
    const auto rows = db::queryAll(
        tr,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                       "IN ('PARTITE_BLOCCO_BIU', 'PARTITE_FIGLI_BLOCCO_BIU', 'PARTITE_BLOCCO_BD', "
                       "'PARTITE_FIGLI_BLOCCO_BD')), "
                       "(SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME "
                       "IN ('RICHIAMO_VALLE', 'RICHIAMO_MONTE')) FROM RDB$DATABASE"));
    return rows.size() == 1 && rows[0].value(0).toInt() == 4 && rows[0].value(1).toInt() == 2;
}

} // namespace

bool archivioDaAggiornare(db::Connection& conn) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    const bool needed = !hasColumn(tr) || !hasObjects(tr);
    tr.commit();
    return needed;
}

bool aggiornaArchivioRichiamo(db::Connection& conn) {
    if (!archivioDaAggiornare(conn))
        return false;
    const QStringList statements = istruzioniSchemaRichiamo();
    if (statements.isEmpty())
        throw db::Error(QStringLiteral("Lo schema del richiamo non è stato trovato"));
    // Lock timeout: another program holding the table waits, then fails, and
    // the step is tried again at the next open.
    db::Transaction tr(conn, db::TransactionOptions{false, false, 10});
    // Added NOT NULL with a default, the column reads 'N' in every row already
    // there without rewriting them.
    if (!hasColumn(tr))
        db::exec(tr,
                 QStringLiteral("ALTER TABLE PARTITE ADD BLOCCATA D_FLAG DEFAULT 'N' NOT NULL"));
    for (const QString& sql : statements)
        db::exec(tr, sql);
    tr.commit();
    return true;
}

} // namespace recall

#pragma once

// The archive's schema version and the steps that bring an archive made by an
// earlier version of the program up to today's.
//
// database/schema.sql describes a new archive and records its version in the
// one-row table VERSIONE_SCHEMA. Each change of the schema since the first
// release is a numbered file of database/upgrades: NNNN.sql brings an archive
// from version NNNN-1 to NNNN. Both are compiled in.
//
// A step runs in one transaction of its own that also records the version it
// reaches, so an upgrade cut short (an error, the program killed, the power
// lost) leaves the archive at the last version it fully reached and the next
// open goes on from there. Archives made before versions were recorded are
// recognised by what they hold.
//
// One kind of statement is treated apart: "ALTER TABLE T ADD CONSTRAINT C
// UNIQUE (columns)". Rows already stored may break the rule; the engine would
// then refuse the whole step. Such a rule is left out while rows break it (it
// stays pending, and nothing is changed or deleted), and applied at the first
// open after they have been corrected.
//
// Thread: any, one connection at a time. Nothing here talks to the user.

#include "db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace upgrade {

namespace detail {
struct StepText {
    int version;
    const char* text;
};
} // namespace detail

// The SQL of a new archive, as database/schema.sql holds it.
QString schemaSql();
// The version schema.sql records: the version of a new archive, and the
// highest this program knows.
int currentVersion();

struct Step {
    int version = 0; // the version the step reaches, from version - 1
    QString text;    // the file as written
};
// The steps of database/upgrades, in order.
QList<Step> steps();

// The statements of a step or of a section written the same way: each ends
// with "^" alone on its line. A comment before a statement is the file's, not
// part of the statement.
QStringList statementsOf(const QString& text);

// A unique rule a step adds.
struct UniqueRule {
    int version = 0;
    QString table;
    QString constraint;
    QStringList columns;
    QString statement;
};
// The rule a statement adds, when it is "ALTER TABLE T ADD CONSTRAINT C
// UNIQUE (...)"; a rule with an empty constraint otherwise.
UniqueRule uniqueRuleOf(const QString& statement);

// A unique rule that rows of the archive break: for each group of rows that
// count as equal, the values each row holds (the columns joined by " / "), in
// the order of their codes.
struct BrokenRule {
    UniqueRule rule;
    QList<QStringList> groups;
};

// Another program's attachment to the archive, as the engine describes it.
struct Attachment {
    QString process; // the program's file, when the engine knows it
    QString address; // the station's address, for a server
    QString user;
};

class ArchiveUpgrade {
public:
    // Works on `conn`, which must be open on the archive, with the given steps
    // up to `target` (the program's own by default; tests give others).
    explicit ArchiveUpgrade(db::Connection& conn, QList<Step> stepList = steps(),
                            int target = currentVersion());

    int target() const { return m_target; }
    // The archive's version: the recorded one, or for an archive that does not
    // record it, the release whose schema it holds (1 or 2).
    int version();
    // Whether the archive records its version.
    bool recorded();
    // Whether run() has something to do: no recorded version, or a lower one.
    bool needed();
    // Whether the archive was made or upgraded by a newer program.
    bool newer() { return version() > m_target; }

    // The other non-system attachments to the archive.
    QList<Attachment> others();

    // Records the version of an archive that does not, then runs each step
    // above it up to the target, each in its own transaction with the version
    // it reaches. A unique rule that rows break is left pending. Called after
    // each committed step with its version. Throws db::Error when a step
    // fails; the steps before it stay committed.
    void run(const std::function<void(int)>& stepDone = {});

    // The unique rules of the steps already run that the archive lacks.
    QList<UniqueRule> pendingRules();
    // Applies each pending rule that no rows break, each in a transaction of
    // its own, and gives back those that rows still break, with the rows.
    // With applyFree false, only tells which are broken (another program is
    // attached, and the metadata must not change under it).
    QList<BrokenRule> applyPendingRules(bool applyFree = true);

private:
    bool ruleApplied(db::Transaction& tr, const UniqueRule& rule);
    QList<QStringList> brokenGroups(db::Transaction& tr, const UniqueRule& rule);

    db::Connection& m_conn;
    QList<Step> m_steps;
    int m_target;
};

} // namespace upgrade

#pragma once

// A throwaway archive for one test: a fresh temporary folder holding a new
// database file, removed with the object.

#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace testdb {

// Points the engine at the program's firebird.conf in the build folder. Call first in a
// test's main() or initTestCase(), before any connection is made.
void initEngine();

// Writes a new archive file at target (the schema and the demo data loaded
// when asked) by copying one made once per run; this process does not keep
// the copy attached.
void copyTemplate(const QString& target, bool withSchema, bool withDemo = false);

class TempDatabase {
public:
    // withSchema: load database/schema.sql (and demo.sql when withDemo).
    // Without schema the file is empty, for tests that make their own tables.
    explicit TempDatabase(bool withSchema = true, bool withDemo = false);
    ~TempDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    db::ConnectParams params() const;
    // Runs an SQL script file with isql-fb on this database; throws db::Error
    // with isql's output when it fails.
    void runScript(const QString& scriptPath) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QString sourceDir();  // the project's root folder
QString schemaPath(); // database/schema.sql
QString demoPath();   // database/demo.sql

} // namespace testdb

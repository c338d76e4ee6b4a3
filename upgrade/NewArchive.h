#pragma once

// A new archive made by the program itself, through the engine, from the
// schema it carries (and, for the demo archive, the sample data): no isql at
// run time. The two scripts are written for isql, so they are read the way
// isql reads them.
//
// Thread: any, one connection at a time. Nothing here talks to the user.

#include "db/Database.h"

#include <QString>
#include <QStringList>

namespace upgrade {

// The sample data of the demo archive, as database/demo.sql holds it.
QString demoSql();

// The statements of a script written for isql: each ends with the current
// terminator (";" until "SET TERM" changes it) outside texts, quoted names and
// comments. isql's own commands ("SET TERM", "SET SQL DIALECT", "SET NAMES",
// "SET AUTODDL", "COMMIT") are not statements and are left out; a comment
// before a statement is left out too, so that the statement begins with its
// verb.
QStringList scriptStatements(const QString& script);

// Runs every statement of an isql script on `conn`: a statement that changes
// metadata is committed at once (as isql does by default), the others in one
// transaction committed at the end. Throws db::Error with the statement that
// failed.
void runScript(db::Connection& conn, const QString& script);

// Makes a new archive at `params.database`, at today's schema version, with
// the sample data when `withDemo`, and leaves `conn` attached to it. Throws
// db::Error; whatever was made of the file stays there (the caller removes
// it).
void createArchive(db::Connection& conn, const db::ConnectParams& params, bool withDemo);

} // namespace upgrade

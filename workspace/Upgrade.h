#pragma once

// Opening an archive made by another version of the program: what the user is
// asked and told around upgrade::ArchiveUpgrade.
//
// An archive of an earlier version is brought up to date before the program
// uses it: only when no other program is attached (the user is asked to close
// Quarzola on the other stations, and may retry or give up), and only after a
// copy into BAK with gbak, as "Crea copia di sicurezza" makes it. An archive
// of a newer version is refused and left alone. Unique rules that old rows
// break are listed at each open, with the rows' values, until corrected.
//
// Thread: the user-interface thread; message boxes go through
// controls::messageBox.

#include <QString>
#include <QStringList>

class QWidget;

namespace db {
class Connection;
}

namespace upgrade {
struct BrokenRule;
}

namespace workspace {

// Brings the archive `conn` is open on up to the program's schema, telling
// the user over `parent`. Returns whether the program may use it; on false
// the caller closes the connection (the archive is as it was, or at the last
// step it fully reached).
bool aggiornaArchivio(db::Connection& conn, QWidget* parent);

// The Italian text that lists the rows breaking pending rules.
QString brokenRulesText(const QList<upgrade::BrokenRule>& broken);

} // namespace workspace

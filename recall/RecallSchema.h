#pragma once

// The schema the recall needs in an archive made before lots could be
// blocked: the column PARTITE.BLOCCATA, the triggers that refuse drawing from
// a blocked lot, and the procedures that walk a lot's chain. The program runs
// aggiornaArchivioRichiamo() each time it opens an archive.

#include "db/Database.h"

#include <QStringList>

namespace recall {

// Whether the archive lacks any of it: the column (read from
// RDB$RELATION_FIELDS), the two blocking triggers or the two walk procedures.
bool archivioDaAggiornare(db::Connection& conn);

// Brings the archive up to date when it needs it, in one transaction of its
// own, committed at once: adds PARTITE.BLOCCATA with its default (every lot
// already there reads 'N') unless it is there, and creates or replaces the
// objects between the RECALL marks of database/schema.sql. Does nothing on an
// archive that has them all, so it may run at every open. Returns whether it
// changed the archive; throws db::Error (and changes nothing) on failure.
bool aggiornaArchivioRichiamo(db::Connection& conn);

// The statements between the RECALL marks of database/schema.sql, as written
// there, each without its "^" terminator.
QStringList istruzioniSchemaRichiamo();

} // namespace recall

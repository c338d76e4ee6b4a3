#pragma once

// How many lots of a working year still hold goods past or near their
// expiry: the figures of the status bar's alert ("3 partite scadute, 5 in
// scadenza").

#include "db/Database.h"

#include <QDate>

namespace recall {

struct ExpiryCounts {
    int expired = 0;  // SCADENZA before `today`
    int expiring = 0; // SCADENZA from `today` to `today` + days, both included
};

// Counts the lots of the company's year that have quantity left (sales and
// scraps hold none) and an expiry date, in one short read-only transaction.
// Throws db::Error.
ExpiryCounts contaScadenze(db::Connection& conn, qint64 company, qint64 year, const QDate& today,
                           int days = 30);

} // namespace recall

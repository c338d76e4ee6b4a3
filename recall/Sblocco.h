#pragma once

// Unblocking what a block reached. Blocking a lot marks it and every lot made
// from it that still had goods; unblocking it offers that same set back in
// one step: the lot and the blocked lots made from it. A lot made from it
// that is also made from another lot still blocked, outside that set, stays
// blocked: the other lot's recall still holds it.
//
// Threads: every call uses the connection given, on the caller's thread, and
// holds no transaction when it returns.

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <vector>

namespace recall {

struct LottoBloccato {
    qint64 code = 0; // PARTITE.CODICE
    QString lot;     // PARTITE.LOTTO
    QString description;
    QDate date;
};

struct PianoSblocco {
    // The chosen lot first, then the blocked lots made from it that the
    // unblocking frees, each once. The chosen lot is there blocked or not.
    std::vector<LottoBloccato> liberate;
    // Blocked lots made from it that stay blocked, and the blocked lots
    // outside the unblocking they are also made from.
    std::vector<LottoBloccato> trattenute;
    std::vector<LottoBloccato> bloccanti;
};

// What unblocking the lot `code` of the company's year would free, read in one
// short read-only transaction. Throws db::Error when the database fails.
PianoSblocco pianoSblocco(db::Connection& conn, qint64 company, qint64 year, qint64 code);

// Takes the mark off these lots of the company's year, all in one
// transaction (waiting a few seconds for a lot another user holds, then
// failing with db::Error and changing nothing). Returns how many were
// blocked.
int sbloccaPartite(db::Connection& conn, qint64 company, qint64 year,
                   const std::vector<qint64>& codes);

} // namespace recall

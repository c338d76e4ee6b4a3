#pragma once

// The archive the lot benchmarks read: one company, one year, and `lots`
// purchased lots numbered from 1, with the texts, dates and quantities a
// real year would have.

#include "db/Database.h"

#include <firebird/Interface.h>

#include <vector>

#include <QString>

namespace bench {

inline void fillYearOfLots(db::Transaction& tr, int lots, int company, int year) {
    db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (:C, 'AZIENDA PROVA')",
             {{"C", company}});
    db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (:C, :A)",
             {{"C", company}, {"A", year}});
    db::exec(tr, QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DATA, LOTTO, DESCRIZIONE, "
                     "QUANTITA, OPERAZIONE, POSIZIONE, NOTEBREVI, UNITAMISURA, SCADENZA) "
                     "VALUES (%2, %3, :I, DATEADD(MOD(:I, 300) DAY TO DATE '2026-01-01'), "
                     "LPAD(:I, 13, '0'), 'OLIVE TAGGIASCHE ' || MOD(:I, 50), "
                     "1000000.00, '01', 'MAGAZZINO ' || MOD(:I, 7), 'NOTA BREVE DELLA PARTITA', "
                     "'KG', DATE '2027-06-30'); "
                     "I = I + 1; END END")
                     .arg(lots)
                     .arg(company)
                     .arg(year));
}

// The floor the client layer is measured against: the client interface
// alone, reading the year's lots once in the transaction given, with no
// copies and no conversion. Gives the rows read.
inline qint64 bareFetchYear(db::Connection& conn, db::Transaction& tr, int company, int year) {
    using namespace Firebird;
    IStatus* status = fb_get_master_interface()->getStatus();
    CheckStatusWrapper st(status);
    ITransaction* tra = tr.handle();
    const char* sql = "SELECT * FROM PARTITE WHERE C_AZIENDA = ? AND ANNO = ?";
    IStatement* stmt =
        conn.attachment()->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> inBuf(in->getMessageLength(&st), 0);
    for (unsigned i = 0; i < 2; ++i)
        *reinterpret_cast<int*>(&inBuf[in->getOffset(&st, i)]) = i == 0 ? company : year;
    std::vector<unsigned char> outBuf(out->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, in, inBuf.data(), out, 0);
    qint64 n = 0;
    while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK)
        ++n;
    rs->close(&st);
    in->release();
    out->release();
    stmt->free(&st);
    status->dispose();
    return n;
}

} // namespace bench

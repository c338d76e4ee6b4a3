#pragma once

// The archive the lot benchmarks read: one company, one year, and `lots`
// purchased lots numbered from 1, with the texts, dates and quantities a
// real year would have.

#include "db/Database.h"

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

} // namespace bench

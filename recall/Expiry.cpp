#include "Expiry.h"

namespace recall {

ExpiryCounts contaScadenze(db::Connection& conn, qint64 company, qint64 year, const QDate& today,
                           int days) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    // Only the window of expiry dates is read: equalities on the company and
    // the year and a range on the expiry, which an index on (C_AZIENDA, ANNO,
    // SCADENZA) serves without touching the rest of the year. The range has
    // a lower bound (the first date the engine knows) so that lots with no
    // expiry, which such an index keeps before every date, are skipped too.
    // The plan is written out: left to itself the engine may prefer the
    // company-and-year index (whose statistics an archive created empty
    // keeps at "one row") or the quantity left's, and read the whole year.
    const auto rows = db::queryAll(
        tr,
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(IIF(P.SCADENZA >= :OGGI, 1, 0)), 0) "
                       "FROM PARTITE P WHERE P.C_AZIENDA = :A AND P.ANNO = :Y "
                       "AND P.SCADENZA BETWEEN DATE '0001-01-01' AND :LIMITE "
                       "AND P.QUANTITARIMASTA > 0 AND P.OPERAZIONE NOT IN ('04', '05') "
                       "PLAN (P INDEX (IX_PARTITE_SCADENZA))"),
        {{QStringLiteral("A"), company},
         {QStringLiteral("Y"), year},
         {QStringLiteral("OGGI"), today},
         {QStringLiteral("LIMITE"), today.addDays(days)}});
    tr.commit();
    ExpiryCounts c;
    if (!rows.isEmpty()) {
        c.expiring = rows[0].value(1).toInt();
        c.expired = rows[0].value(0).toInt() - c.expiring;
    }
    return c;
}

} // namespace recall

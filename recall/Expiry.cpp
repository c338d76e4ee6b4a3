#include "Expiry.h"

namespace recall {

ExpiryCounts contaScadenze(db::Connection& conn, qint64 company, qint64 year, const QDate& today,
                           int days) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    const auto rows = db::queryAll(
        tr,
        QStringLiteral("SELECT COALESCE(SUM(IIF(P.SCADENZA < :OGGI, 1, 0)), 0), "
                       "COALESCE(SUM(IIF(P.SCADENZA >= :OGGI AND P.SCADENZA <= :LIMITE, 1, 0)), 0) "
                       "FROM PARTITE P WHERE P.C_AZIENDA = :A AND P.ANNO = :Y "
                       "AND P.QUANTITARIMASTA > 0 AND P.OPERAZIONE NOT IN ('04', '05') "
                       "AND P.SCADENZA <= :LIMITE"),
        {{QStringLiteral("A"), company},
         {QStringLiteral("Y"), year},
         {QStringLiteral("OGGI"), today},
         {QStringLiteral("LIMITE"), today.addDays(days)}});
    tr.commit();
    ExpiryCounts c;
    if (!rows.isEmpty()) {
        c.expired = rows[0].value(0).toInt();
        c.expiring = rows[0].value(1).toInt();
    }
    return c;
}

} // namespace recall

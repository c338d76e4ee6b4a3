#pragma once

// A synthetic season for the recall benchmark: one company, one year,
// 1,000,000 lots and 999,990 ingredient links shaped like a real year —
// many purchases and harvests, fewer transformations of 2 to 5 ingredients
// (some of them earlier transformations), many small sales — and one harvest
// (kSeasonChosenLot) whose downstream tree has about 10,000 rows:
//   the harvest -> 10 transformations -> 100 -> 1,000, each of the 1,100
//   lower ones also taking one purchase; 9 sales from each of the 100 and 8
//   from each of the 1,000 (1 + 10 + 100 + 1,000 + 900 + 8,000 = 10,011).
// Everything else is random but fixed, and subcritical: a bulk lot is used
// by 0.3 transformations on average, so no other tree grows large.
//
// Made fast: the quantity and blocking triggers are switched off while the
// rows go in (codes and quantities are given, "remaining" as the whole
// quantity), then one statement subtracts what every lot gave away and the
// triggers are switched on again. About a minute on a small machine.

#include "db/Database.h"

#include <QString>

namespace bench {

constexpr int kSeasonPurchases = 200000;
constexpr int kSeasonChosenLot = kSeasonPurchases + 1;
constexpr int kSeasonTreeTransformations = 1110;
constexpr int kSeasonTreeSales = 8900;
constexpr int kSeasonTreeRows = 1 + kSeasonTreeTransformations + kSeasonTreeSales;
constexpr int kSeasonBulkTransformations = 285080; // × 3.5 ingredients on average
constexpr int kSeasonLots = 1000000;

inline const char* const kSeasonTriggers[] = {"PARTITE_BIU",        "PARTITE_AIUD",
                                              "PARTITE_BLOCCO_BIU", "PARTITE_FIGLI_BIU",
                                              "PARTITE_FIGLI_AIUD", "PARTITE_FIGLI_BLOCCO_BIU"};

inline void setSeasonTriggers(db::Connection& conn, bool active) {
    db::Transaction tr(conn);
    for (const char* t : kSeasonTriggers)
        db::exec(tr, QStringLiteral("ALTER TRIGGER %1 %2")
                         .arg(QString::fromLatin1(t), active ? "ACTIVE" : "INACTIVE"));
    tr.commit();
}

inline void fillSeason(db::Connection& conn, int company, int year) {
    {
        db::Transaction tr(conn);
        db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (:C, 'FRANTOIO PROVA')",
                 {{"C", company}});
        db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (:C, :A)",
                 {{"C", company}, {"A", year}});
        db::exec(tr, QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                         "WHILE (I <= 1000) DO BEGIN "
                         "INSERT INTO CLIENTI (C_AZIENDA, CODICE, NOMINATIVO, TELEFONO1, EMAIL) "
                         "VALUES (%1, :I, 'CLIENTE ' || :I, '010 ' || :I, 'c' || :I || "
                         "'@example.it'); "
                         "IF (I <= 100) THEN INSERT INTO FORNITORI (C_AZIENDA, CODICE, "
                         "RAGIONESOCIALE) VALUES (%1, :I, 'FORNITORE ' || :I); "
                         "I = I + 1; END END")
                         .arg(company));
        tr.commit();
    }
    setSeasonTriggers(conn, false);
    const QString lot =
        QStringLiteral(
            "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, SCARTO, DATA, LOTTO, "
            "DESCRIZIONE, QUANTITA, QUANTITAUSATA, QUANTITARIMASTA, C_FORNITORE, C_CLIENTE, "
            "C_PADRE, NUMERODOCUMENTO, POSIZIONE, SCADENZA, UNITAMISURA) VALUES (%1, %2, :K, :OP, "
            "IIF(:OP = '05', 'S', 'N'), DATEADD(MOD(:K, 300) DAY TO DATE '%2-01-01'), "
            "LPAD(:K, 10, '0'), :DES, :Q, 0, IIF(:OP IN ('04', '05'), 0, :Q), :F, :CL, :P, "
            "IIF(:OP = '04', 'F-' || :K, NULL), 'MAGAZZINO ' || MOD(:K, 7), "
            "DATEADD(1 YEAR TO DATE '%2-06-30'), 'KG'); ")
            .arg(company)
            .arg(year);
    const QString link =
        QStringLiteral(
            "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, CODICE, C_FIGLIO, QUANTITA) "
            "VALUES (%1, %2, :ING, :N, :K, :U); N = N + 1; ")
            .arg(company)
            .arg(year);
    const QString header = QStringLiteral(
        "EXECUTE BLOCK AS "
        "DECLARE K INTEGER; DECLARE I INTEGER; DECLARE J INTEGER; DECLARE N INTEGER; "
        "DECLARE ING INTEGER; DECLARE P INTEGER; DECLARE F INTEGER; DECLARE CL INTEGER; "
        "DECLARE Q NUMERIC(15, 2); DECLARE U NUMERIC(15, 2); DECLARE OP CHAR(2); "
        "DECLARE DES VARCHAR(100); BEGIN ");
    db::Transaction tr(conn);
    // Purchases and harvests, then the chosen harvest.
    db::exec(tr, header +
                     QStringLiteral("K = 1; P = NULL; CL = 0; Q = 1000; "
                                    "WHILE (K <= %1) DO BEGIN "
                                    "OP = IIF(MOD(K, 3) = 0, '02', '01'); F = 1 + MOD(K, 100); "
                                    "DES = 'OLIVE ' || MOD(K, 50); ")
                         .arg(kSeasonChosenLot) +
                     lot + QStringLiteral("K = K + 1; END END"));
    // The chosen harvest's tree: level L (1..3) has 10^L transformations,
    // the i-th taking 5 from the (i/10)-th of the level above and 10 from a
    // purchase; then its sales.
    db::exec(tr, header +
                     QStringLiteral(
                         "N = 1; K = %1 + 1; I = 0; OP = '03'; P = NULL; CL = 0; F = 0; Q = 100; "
                         "DES = 'OLIO DELLA RACCOLTA'; "
                         "WHILE (I < %2) DO BEGIN ")
                         .arg(kSeasonChosenLot)
                         .arg(kSeasonTreeTransformations) +
                     lot +
                     QStringLiteral(
                         /* level 1: I 0..9, level 2: 10..109, level 3: 110..1109 */
                         "ING = IIF(I < 10, %1, %1 + 1 + IIF(I < 110, (I - 10) / 10, "
                         "10 + (I - 110) / 10)); "
                         "U = IIF(I < 10, 10, 5); ")
                         .arg(kSeasonChosenLot) +
                     link +
                     QStringLiteral("IF (I >= 10) THEN BEGIN ING = 1 + MOD(K * 7919, %1); U = 10; ")
                         .arg(kSeasonPurchases) +
                     link +
                     QStringLiteral("END K = K + 1; I = I + 1; END "
                                    /* sales: 9 from each of level 2, 8 from each of level 3 */
                                    "I = 0; OP = '04'; F = 0; Q = 2; DES = 'VENDITA'; "
                                    "WHILE (I < %1) DO BEGIN "
                                    "P = %2 + 11 + IIF(I < 900, I / 9, 100 + (I - 900) / 8); "
                                    "CL = 1 + MOD(K, 1000); ")
                         .arg(kSeasonTreeSales)
                         .arg(kSeasonChosenLot) +
                     lot + QStringLiteral("K = K + 1; I = I + 1; END END"));
    // The rest of the season's transformations: 2 to 5 ingredients of 10,
    // purchases mostly, for 3 in 10 of them one an earlier transformation.
    const int firstBulk = kSeasonChosenLot + kSeasonTreeTransformations + 1;
    const int firstBulkLink = 1 + 2 * kSeasonTreeTransformations - 10;
    db::exec(tr, header +
                     QStringLiteral(
                         "N = %1; K = %2; I = 1; OP = '03'; P = NULL; CL = 0; F = 0; Q = 100; "
                         "U = 10; WHILE (I <= %3) DO BEGIN DES = 'CONSERVA ' || MOD(I, 40); ")
                         .arg(firstBulkLink)
                         .arg(firstBulk + kSeasonTreeSales)
                         .arg(kSeasonBulkTransformations) +
                     lot +
                     QStringLiteral("J = 0; WHILE (J < 2 + MOD(I, 4)) DO BEGIN "
                                    "IF (J = 0 AND I > 100 AND MOD(I, 10) < 3) THEN "
                                    "ING = K - 1 - MOD(I * 31, 100); "
                                    "ELSE ING = 1 + MOD(I * 7919 + J * 104729, %1); ")
                         .arg(kSeasonPurchases) +
                     link + QStringLiteral("J = J + 1; END K = K + 1; I = I + 1; END END"));
    // Many small sales, from purchases and from transformations.
    const int firstBulkTransformation = firstBulk + kSeasonTreeSales;
    db::exec(tr, header +
                     QStringLiteral(
                         "K = %1; OP = '04'; F = 0; Q = 1; DES = 'VENDITA'; "
                         "WHILE (K <= %2) DO BEGIN "
                         "IF (MOD(K, 50) = 0) THEN OP = '05'; ELSE OP = '04'; "
                         "P = IIF(MOD(K, 2) = 0, 1 + MOD(K * 7919, %3), %4 + MOD(K * 104729, %5)); "
                         "CL = IIF(OP = '04', 1 + MOD(K, 1000), 0); ")
                         .arg(firstBulkTransformation + kSeasonBulkTransformations)
                         .arg(kSeasonLots)
                         .arg(kSeasonPurchases)
                         .arg(firstBulkTransformation)
                         .arg(kSeasonBulkTransformations) +
                     lot + QStringLiteral("K = K + 1; END END"));
    tr.commit();
    // What every lot gave away, in one statement.
    db::exec(tr, QStringLiteral("MERGE INTO PARTITE P USING ("
                                "SELECT C_PARTITA AS CODICE, SUM(QUANTITA) AS USATA FROM ("
                                "SELECT L.C_PARTITA, L.QUANTITA FROM PARTITE_FIGLI L "
                                "WHERE L.C_AZIENDA = %1 AND L.ANNO = %2 "
                                "UNION ALL SELECT S.C_PADRE, S.QUANTITA FROM PARTITE S "
                                "WHERE S.C_AZIENDA = %1 AND S.ANNO = %2 AND S.C_PADRE IS NOT NULL) "
                                "GROUP BY 1) U "
                                "ON P.C_AZIENDA = %1 AND P.ANNO = %2 AND P.CODICE = U.CODICE "
                                "WHEN MATCHED THEN UPDATE SET P.QUANTITAUSATA = U.USATA, "
                                "P.QUANTITARIMASTA = P.QUANTITA - U.USATA")
                     .arg(company)
                     .arg(year));
    tr.commit();
    setSeasonTriggers(conn, true);
}

} // namespace bench

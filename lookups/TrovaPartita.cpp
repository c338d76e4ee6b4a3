#include "TrovaPartita.h"

#include "controls/DataSource.h"
#include "data/Dataset.h"
#include "data/Gs1.h"
#include "db/Database.h"
#include "workspace/Workspace.h"

#include <QRegularExpression>

namespace lookups {

QString lottoScansionato(const QString& text) {
    if (const auto scan = data::gs1::scannedLot(text))
        return scan->lot;
    static const QRegularExpression ean13(QStringLiteral(R"(^\]E0(\d{13})$)"));
    const QString plain = text.trimmed();
    if (const auto m = ean13.match(plain); m.hasMatch())
        return m.captured(1);
    return plain;
}

QVariantList partiteScansionate(workspace::Workspace& work, const QString& text) {
    const QString lot = lottoScansionato(text);
    if (lot.isEmpty() || !work.Conn.isOpen() || !work.DsAnni || !work.DsAnni->dataset() ||
        !work.DsAnni->dataset()->hasCurrentRow())
        return {};
    const auto scan = data::gs1::scannedLot(text);
    const QString gtin = scan && !scan->gtin.isEmpty() ? data::gs1::gtin14(scan->gtin) : QString();
    data::Dataset* year = work.DsAnni->dataset();
    QVariantList codes, others;
    try {
        db::Transaction tr(work.Conn, {.readOnly = true});
        db::Statement q(tr,
                        QStringLiteral("SELECT P.CODICE, D.GTIN FROM PARTITE P "
                                       "LEFT JOIN DESCRIZIONI D ON D.DESCRIZIONE = P.DESCRIZIONE "
                                       "WHERE P.C_AZIENDA = :C_AZIENDA AND P.ANNO = :ANNO "
                                       "AND P.LOTTO = :LOTTO ORDER BY P.DATA, P.CODICE"));
        q.bind(QStringLiteral("C_AZIENDA"), year->value(QStringLiteral("C_AZIENDA")));
        q.bind(QStringLiteral("ANNO"), year->value(QStringLiteral("ANNO")));
        q.bind(QStringLiteral("LOTTO"), lot);
        q.execute();
        while (q.fetch()) {
            const QString own = q.value(QStringLiteral("GTIN")).toString().trimmed();
            const bool same = !gtin.isEmpty() && !own.isEmpty() && data::gs1::gtin14(own) == gtin;
            (same ? codes : others) << q.value(QStringLiteral("CODICE"));
        }
        q.closeCursor();
        tr.commit();
    } catch (const db::Error&) {
        return {};
    }
    return codes << others;
}

} // namespace lookups

// The lot window's GS1 side: labels of the current lot, and lots found by
// scanning such a label into the incremental search.

#include "Partite.h"

#include "controls/DataSource.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "controls/ScanInput.h"
#include "data/Gs1.h"
#include "printing/EtichetteGs1Dialog.h"
#include "workspace/Workspace.h"

#include <QMenu>

namespace lots {

void TfrmPartite::buildGs1() {
    mnuEtichetteGs1 = pupStampa->addAction(QStringLiteral("Etichette GS1"));
    mnuEtichetteGs1->setObjectName(QStringLiteral("mnuEtichetteGs1"));
    connect(mnuEtichetteGs1, &QAction::triggered, this, &TfrmPartite::mnuEtichetteGs1Click);
    controls::acceptScannerKeys(IncSearch);
    // After the search box's own seek, so that a scan has the last word.
    connect(IncSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { trovaPartitaScansionata(text); });
}

void TfrmPartite::mnuEtichetteGs1Click() {
    if (!Partite->hasCurrentRow() || Partite->state() != State::Browse)
        return;
    printing::Gs1Lot lot;
    try {
        db::Transaction tr(work()->Conn, {.readOnly = true});
        db::Statement q(tr,
                        QStringLiteral("SELECT P.LOTTO, P.DESCRIZIONE, P.SCADENZA, P.QUANTITA, "
                                       "P.UNITAMISURA, D.GTIN, A.RAGIONESOCIALE FROM PARTITE P "
                                       "JOIN AZIENDE A ON A.CODICE = P.C_AZIENDA "
                                       "LEFT JOIN DESCRIZIONI D ON D.DESCRIZIONE = P.DESCRIZIONE "
                                       "WHERE P.C_AZIENDA = :C_AZIENDA AND P.ANNO = :ANNO "
                                       "AND P.CODICE = :CODICE"));
        for (const char* key : {"C_AZIENDA", "ANNO", "CODICE"})
            q.bind(QLatin1String(key), Partite->value(QLatin1String(key)));
        q.execute();
        if (q.fetch()) {
            lot.lot = q.value(QStringLiteral("LOTTO")).toString();
            lot.description = q.value(QStringLiteral("DESCRIZIONE")).toString();
            lot.expiry = q.value(QStringLiteral("SCADENZA")).toDate();
            const QVariant quantity = q.value(QStringLiteral("QUANTITA"));
            if (quantity.canConvert<db::Decimal>() && !quantity.isNull())
                lot.quantity = quantity.value<db::Decimal>();
            lot.unit = q.value(QStringLiteral("UNITAMISURA")).toString();
            lot.gtin = q.value(QStringLiteral("GTIN")).toString();
            lot.company = q.value(QStringLiteral("RAGIONESOCIALE")).toString();
        }
        q.closeCursor();
        tr.commit();
    } catch (const db::Error& error) {
        controls::showDatabaseError(error.exceptionMessage());
        return;
    }
    printing::StampaEtichetteGs1(lot, this);
}

bool TfrmPartite::trovaPartitaScansionata(const QString& text) {
    const auto scan = data::gs1::scannedLot(text);
    if (!scan || !Partite->isOpen() || Partite->state() != State::Browse)
        return false;
    data::Dataset* year = work()->DsAnni->dataset();
    const QVariant company = year->value(QStringLiteral("C_AZIENDA"));
    const QVariant anno = year->value(QStringLiteral("ANNO"));
    QVariantList codes; // the lots with the code, those of the scanned GTIN first
    try {
        db::Transaction tr(work()->Conn, {.readOnly = true});
        db::Statement q(tr,
                        QStringLiteral("SELECT P.CODICE, D.GTIN FROM PARTITE P "
                                       "LEFT JOIN DESCRIZIONI D ON D.DESCRIZIONE = P.DESCRIZIONE "
                                       "WHERE P.C_AZIENDA = :C_AZIENDA AND P.ANNO = :ANNO "
                                       "AND P.LOTTO = :LOTTO ORDER BY P.DATA, P.CODICE"));
        q.bind(QStringLiteral("C_AZIENDA"), company);
        q.bind(QStringLiteral("ANNO"), anno);
        q.bind(QStringLiteral("LOTTO"), scan->lot);
        q.execute();
        QVariantList others;
        while (q.fetch()) {
            const QString gtin = q.value(QStringLiteral("GTIN")).toString().trimmed();
            const bool same = !scan->gtin.isEmpty() && !gtin.isEmpty() &&
                              data::gs1::gtin14(gtin) == data::gs1::gtin14(scan->gtin);
            (same ? codes : others) << q.value(QStringLiteral("CODICE"));
        }
        codes << others;
        q.closeCursor();
        tr.commit();
    } catch (const db::Error&) {
        return false; // a search box says nothing: the list stays where it is
    }
    for (const QVariant& code : codes)
        if (Partite->locate(QStringLiteral("C_AZIENDA;ANNO;CODICE"), {company, anno, code}))
            return true;
    return false;
}

} // namespace lots

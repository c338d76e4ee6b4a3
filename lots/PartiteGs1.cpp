// The lot window's GS1 side: labels of the current lot, and lots found by
// scanning such a label into the incremental search.

#include "Partite.h"

#include "controls/DataSource.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "controls/ScanInput.h"
#include "data/Gs1.h"
#include "lookups/TrovaPartita.h"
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
    // A scanner ends its label with Enter and the next label comes at once:
    // the text left selected is replaced by it instead of growing.
    connect(IncSearch, &QLineEdit::returnPressed, IncSearch, &QLineEdit::selectAll);
}

void TfrmPartite::mnuEtichetteGs1Click() {
    if (!Partite->hasCurrentRow() || Partite->state() != State::Browse)
        return;
    printing::Gs1Lot lot;
    try {
        lot = printing::leggiPartitaGs1(work()->Conn, Partite->value(QStringLiteral("C_AZIENDA")),
                                        Partite->value(QStringLiteral("ANNO")),
                                        Partite->value(QStringLiteral("CODICE")));
    } catch (const db::Error& error) {
        controls::showDatabaseError(error.exceptionMessage());
        return;
    }
    printing::StampaEtichetteGs1(lot, this);
}

bool TfrmPartite::trovaPartitaScansionata(const QString& text) {
    // Only a label: a plain text typed here is the search box's own.
    if (!data::gs1::scannedLot(text) || !Partite->isOpen() || Partite->state() != State::Browse)
        return false;
    data::Dataset* year = work()->DsAnni->dataset();
    const QVariant company = year->value(QStringLiteral("C_AZIENDA"));
    const QVariant anno = year->value(QStringLiteral("ANNO"));
    for (const QVariant& code : lookups::partiteScansionate(*work(), text))
        if (Partite->locate(QStringLiteral("C_AZIENDA;ANNO;CODICE"), {company, anno, code}))
            return true;
    return false;
}

} // namespace lots

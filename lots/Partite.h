#pragma once

// The lot window: the lots (PARTITE) of the working company and year, each
// one movement of goods told apart by its operation (purchase, harvest,
// transformation, sale, scrap). It follows the registry window pattern with
// the lot list behind `Ds`; its details page shows the panel of the current
// lot's operation only, and the operation can be chosen only while a new lot
// is being inserted.

#include "LotRules.h"
#include "registries/RegistryWindow.h"

#include <QStringList>

class QAction;
class QPushButton;
class QStackedWidget;

namespace controls {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class FormSlider;
} // namespace controls

namespace lots {

class TfrmPartite : public registries::RegistryWindow {
    Q_OBJECT
public:
    explicit TfrmPartite(workspace::Workspace& owner);
    const printing::ListDefinition* listDefinition() const override;

    data::Dataset* Partite = nullptr;
    // The later lots that used the current one (read only).
    data::Dataset* Figli = nullptr;
    // The ingredient links that make up the current lot.
    data::Dataset* Ingredienti = nullptr;
    controls::DataSource* DsFigli = nullptr;
    controls::DataSource* DsIngredienti = nullptr;

    controls::DbComboBox* cmbxOperazione = nullptr;
    // Shows whether a recall holds the lot back.
    controls::DbCheckBox* chkBloccata = nullptr;
    // The five operation panels, stacked in the order of operationNames().
    QStackedWidget* pnlOperazioni = nullptr;
    QWidget* pnlAcquisto = nullptr;
    QWidget* pnlRaccolta = nullptr;
    QWidget* pnlTrasformazione = nullptr;
    QWidget* pnlVendita = nullptr;
    QWidget* pnlScarto = nullptr;
    // Enabled only for a transformation lot.
    QWidget* pnlBtnIngredienti = nullptr;
    QWidget* tsComponenti = nullptr;
    QWidget* tsTrasformazioni = nullptr;
    // Extra search fields; its tab shows only while the list is searched.
    QWidget* tsRicerca = nullptr;
    controls::DbGrid* GrigliaComp = nullptr;
    controls::DbGrid* GrigliaTrasf = nullptr;

    // The fields filled by a picker (ellipsis or double click).
    controls::DbEdit* eFornitore = nullptr;
    controls::DbEdit* eCliente = nullptr;
    controls::DbEdit* eLottoVend = nullptr;
    controls::DbEdit* eLottoScarto = nullptr;
    controls::DbEdit* eLottoTrasf = nullptr;
    QPushButton* btnCodBarreRaccolta = nullptr;
    QPushButton* btnCodBarreTrasf = nullptr;
    QAction* mnuSchedaInformativa = nullptr;
    QAction* mnuScheda = nullptr;
    QAction* mnuEtichetteGs1 = nullptr;

    // The lot code the barcode buttons last generated here and no saved lot
    // has taken yet; empty when there is none.
    QString UltimoCodiceBarre;

    bool PartiteError(const db::Error& error) { return DatasetError(error); }
    // The archive's own refusal (a lot held by a recall) says why; any other
    // failed delete gives the common message.
    bool PartiteDeleteError(const db::Error& error);

    // Brings the current operation's panel to the front; a row without a
    // valid operation leaves the panels as they are.
    void MostraOperazione();
    // The operation chosen for a new lot: what only the other operations
    // hold (source lot, customer, supplier) goes back to none.
    void cmbxOperazioneChange();
    // A link takes the current lot as the lot it makes up.
    void IngredientiBeforePost();
    // A new lot's self-produced flag follows its operation.
    void PartiteBeforePost();
    // After a lot or a link is saved: the quantities, the uses and the links
    // the database now holds, the list back on the same lot.
    void PartiteAfterPost(data::Dataset::State posted);
    // Moves the list to the lot with this code in the working year and
    // shows its details; says so, and stays, when the list does not hold it.
    void mostraPartita(const QVariant& code, const QString& lotto);

    // The lots with goods left whose expiry is past or within 30 days, as
    // search criteria of the list (the status bar's expiry alert).
    void mostraScadenze();
    // "scadenze": the status bar's alert asks for them.
    void handleRequest(const QString& request) override;

    // A supplier, customer, description or position chosen with the picker:
    // while searching it becomes a criterion of the field; while editing it
    // is copied into the lot, and closing the picker without a choice
    // empties the field (the way to remove a supplier or customer).
    void eFornitoreButtonClick(controls::DbEdit* field);
    // The source lot of a sale or scrap, or the ingredient lot of a link,
    // chosen with the picker; closing it without a choice changes nothing.
    void eLottoVendButtonClick(controls::DbEdit* field);
    // Puts the company's next barcode into "Lotto" of the lot being typed.
    void btnCodBarreRaccoltaClick();
    // Prints the current lot's sheet ("Scheda Informativa") or its
    // traceability sheet ("Scheda Tracciabilità").
    void mnuSchedaClick(QAction* item);
    // "Etichette GS1" of the current lot.
    void mnuEtichetteGs1Click();
    // A GS1 element string typed or scanned into the incremental search
    // names a lot by its lot code (AI 10), and by its GTIN among lots that
    // share the code: the list moves there. False when the text is no such
    // string or the list does not hold that lot.
    bool trovaPartitaScansionata(const QString& text);

protected:
    void DsStateChanged(State state) override;
    void openDatasets() override;

private:
    void buildDataset();
    void buildDetails();
    void buildComponenti();
    void buildTrasformazioni();
    void buildRicerca();
    void wireLookups();
    void buildSheetMenu();
    void buildGs1();
    // In the save of a lot that took the code generated here (a new lot, or
    // a saved one given it in place of its own): the company's counter
    // moves past it in the same transaction, once.
    void consumeBarcode(db::Transaction& tr, State saved);
    // A link being typed keeps the list on its lot: nothing that would move
    // or replace the lot is at hand until the link is saved or cancelled.
    void updateLocks();
    QWidget* buildPanel(int operation);
    // Pages change only while the list is browsed or searched: a lot being
    // typed keeps its details in front.
    void PageControl1Changing(int index);

    bool m_restoringPage = false;
    bool m_barcodeTaken = false;
    // The lot code of the lot being edited, as it was when the edit began.
    QString m_lottoAllaModifica;

    // The side panel of quick archive pickers, at the right of the pages.
public:
    controls::FormSlider* FormSlider = nullptr;
    // The lines handed to each picker as it is prepared.
    QStringList MappingList;
    // "Apri Tutti": docks the pickers of customers, descriptions, suppliers
    // and positions in the side panel.
    void mnuPosizioniClick();

private:
    void buildSlider();
    // The first time the window shows: folder pictures on, the pickers in.
    void FormShow();
};

} // namespace lots

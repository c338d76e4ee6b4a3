#pragma once

// The lot window: the lots (PARTITE) of the working company and year, each
// one movement of goods told apart by its operation (purchase, harvest,
// transformation, sale, scrap). It follows the registry window pattern with
// the lot list behind `Ds`; its details page shows the panel of the current
// lot's operation only, and the operation can be chosen only while a new lot
// is being inserted.

#include "registries/RegistryWindow.h"

#include <QStringList>

class QStackedWidget;

namespace controls {
class DbComboBox;
}

namespace lots {

// The operations in the order the list shows them: names and stored codes.
const QStringList& operationNames();
const QStringList& operationCodes();

class TfrmPartite : public registries::RegistryWindow {
    Q_OBJECT
public:
    explicit TfrmPartite(app::TfrmMaster* owner);

    data::Dataset* Partite = nullptr;

    controls::DbComboBox* cmbxOperazione = nullptr;
    // The five operation panels, stacked in the order of operationNames().
    QStackedWidget* pnlOperazioni = nullptr;
    QWidget* pnlAcquisto = nullptr;
    QWidget* pnlRaccolta = nullptr;
    QWidget* pnlTrasformazione = nullptr;
    QWidget* pnlVendita = nullptr;
    QWidget* pnlScarto = nullptr;
    // Enabled only for a transformation lot.
    QWidget* pnlBtnIngredienti = nullptr;

    bool PartiteError(const db::Error& error) { return DatasetError(error); }
    bool PartiteDeleteError(const db::Error& error) { return DatasetDeleteError(error); }

    // Brings the current operation's panel to the front; a row without a
    // valid operation leaves the panels as they are.
    void MostraOperazione();

protected:
    void DsStateChanged(State state) override;

private:
    void buildDataset();
    void buildDetails();
    QWidget* buildPanel(int operation);
    // Pages change only while the list is browsed or searched: a lot being
    // typed keeps its details in front.
    void PageControl1Changing(int index);

    bool m_restoringPage = false;
};

} // namespace lots

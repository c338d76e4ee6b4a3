#pragma once

// The companies registry: every company (AZIENDE) with its address, contacts
// and lot-code settings, and on the page "Varie" the years (ANNI) of the
// company shown, with their own update bar and the Shift+F-keys. A save here
// makes the main window read its working company and year lists again.

#include "RegistryWindow.h"

class QFrame;

namespace registries {

class TfrmAziende : public RegistryWindow {
    Q_OBJECT
public:
    explicit TfrmAziende(workspace::Workspace& owner);
    const printing::ListDefinition* listDefinition() const override;

    data::Dataset* Aziende = nullptr;
    data::Dataset* Anni = nullptr;
    controls::DataSource* DsDett = nullptr;
    // Shift+F2 .. Shift+F6 on the years.
    controls::DataActions* AnniActions = nullptr;

    QWidget* tsAnni = nullptr;
    QFrame* pnlCodici = nullptr;
    QFrame* pnlAnni = nullptr;
    controls::DbUpdateBar* IB_UpdateBar2 = nullptr;
    controls::DbMemo* IB_Memo2 = nullptr;
    controls::DbGrid* GrigliaAnni = nullptr;

    bool AziendeError(const db::Error& error) { return DatasetError(error); }
    bool AziendeDeleteError(const db::Error& error) { return DatasetDeleteError(error); }
    // Before a company is saved: refuses a negative barcode progressive.
    void AziendeBeforePost();
    // After a company or a year was saved or deleted: the main window reads
    // its lists again and stays on the working company and year.

protected:
    void openDatasets() override;
    void DsStateChanged(State state) override;
    void DsDettStateChanged(State state);

private:
    void buildDataset();
    void buildDetails();
    void buildVarie();
    void updateLocks();
};

} // namespace registries

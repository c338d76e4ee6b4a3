#pragma once

// The suppliers registry: the working company's suppliers (FORNITORI); the
// row with code 0 (no supplier) is never shown.

#include "RegistryWindow.h"

namespace registries {

class TfrmFornitori : public RegistryWindow {
    Q_OBJECT
public:
    explicit TfrmFornitori(workspace::Workspace& owner);
    const printing::ListDefinition* listDefinition() const override;

    data::Dataset* Fornitori = nullptr;

    bool FornitoriError(const db::Error& error) { return DatasetError(error); }
    bool FornitoriDeleteError(const db::Error& error) { return DatasetDeleteError(error); }

private:
    void buildDataset();
    void buildDetails();
};

} // namespace registries

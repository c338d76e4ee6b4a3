#pragma once

// The customers registry: the working company's customers (CLIENTI), reached
// through the working year; the row with code 0 (no customer) is never shown.

#include "RegistryWindow.h"

namespace registries {

class TfrmClienti : public RegistryWindow {
    Q_OBJECT
public:
    explicit TfrmClienti(workspace::Workspace& owner);
    const printing::ListDefinition* listDefinition() const override;

    data::Dataset* Clienti = nullptr;

    bool ClientiError(const db::Error& error) { return DatasetError(error); }
    bool ClientiDeleteError(const db::Error& error) { return DatasetDeleteError(error); }

private:
    void buildDataset();
    void buildDetails();
};

} // namespace registries

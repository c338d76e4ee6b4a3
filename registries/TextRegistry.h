#pragma once

// The compact registries of ready-made texts that the lot window offers: one
// upper-case text per row, shared by every company and year. Descriptions and
// positions differ only in their table, generator and captions.

#include "RegistryWindow.h"

namespace registries {

class TextRegistryWindow : public RegistryWindow {
    Q_OBJECT
public:
    data::Dataset* IB_Query1 = nullptr;
    // Descriptions only: the product's GTIN, printed on the GS1 labels.
    controls::DbEdit* eGtin = nullptr;

    bool IB_Query1Error(const db::Error& error) { return DatasetError(error); }
    bool IB_Query1DeleteError(const db::Error& error) { return DatasetDeleteError(error); }

protected:
    struct Texts {
        QString objectName;  // "frmDescrizioni"
        QString caption;     // "Archivio Descrizioni Partite"
        QString table;       // "DESCRIZIONI"
        QString generator;   // "GEN_DESCRIZIONI"
        QString editCaption; // "Descrizione Partita"
        QString heading;     // display label and grid heading of DESCRIZIONE
        bool gtin = false;   // the row also carries a GTIN
    };
    // A GTIN typed with a wrong length, a character that is not a digit or
    // a wrong check digit is refused before the save.
    void IB_Query1BeforePost();
    TextRegistryWindow(workspace::Workspace& owner, const Texts& texts);
};

} // namespace registries

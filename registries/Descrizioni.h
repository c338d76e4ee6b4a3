#pragma once

// The lot descriptions registry (DESCRIZIONI).

#include "TextRegistry.h"

namespace registries {

class TfrmDescrizioni : public TextRegistryWindow {
    Q_OBJECT
public:
    explicit TfrmDescrizioni(workspace::Workspace& owner)
        : TextRegistryWindow(
              owner,
              {QStringLiteral("frmDescrizioni"), QStringLiteral("Archivio Descrizioni Partite"),
               QStringLiteral("DESCRIZIONI"), QStringLiteral("GEN_DESCRIZIONI"),
               QStringLiteral("Descrizione Partita"), QStringLiteral("Descrizione Partita"), true}) {}
};

} // namespace registries

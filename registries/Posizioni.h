#pragma once

// The lot positions registry (POSIZIONI): the places where lots are stored.

#include "TextRegistry.h"

namespace registries {

class TfrmPosizioni : public TextRegistryWindow {
    Q_OBJECT
public:
    explicit TfrmPosizioni(workspace::Workspace& owner)
        : TextRegistryWindow(
              owner, {QStringLiteral("frmPosizioni"), QStringLiteral("Archivio Posizioni Partite"),
                      QStringLiteral("POSIZIONI"), QStringLiteral("GEN_POSIZIONI"),
                      QStringLiteral("Posizione Partita"), QStringLiteral("Descrizione")}) {}
};

} // namespace registries

#include "Traceability.h"

#include "Visualizzazione.h"

#include "workspace/Icons.h"
#include "workspace/Windows.h"

namespace traceability {

namespace {
// Linked into the program whole, the registration runs at its start.
const bool registered = (registerWindows(), true);
} // namespace

void registerWindows() {
    workspace::registerWindow(
        {QStringLiteral("Funzioni"), QStringLiteral("Tracciabilità"),
         &workspace::icons::tracciabilita,
         QStringLiteral("Da una partita ai suoi ingredienti e fornitori, ai suoi prodotti e "
                        "clienti"),
         [](workspace::Workspace& work) -> QWidget* { return new TfrmVisualizzazione(work); }, 10});
}

} // namespace traceability

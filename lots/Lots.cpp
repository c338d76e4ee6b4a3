#include "Lots.h"

#include "Partite.h"

#include "workspace/Icons.h"
#include "workspace/Windows.h"

namespace lots {

namespace {
// Linked into the program whole, the registration runs at its start.
const bool registered = (registerWindows(), true);
} // namespace

void registerWindows() {
    workspace::registerWindow(
        {QStringLiteral("Archivi"), QStringLiteral("Partite"), &workspace::icons::partite,
         QStringLiteral("Le partite dell'anno: acquisti, raccolte, trasformazioni, vendite e "
                        "scarti"),
         [](workspace::Workspace& work) -> QWidget* { return new TfrmPartite(work); }, 50});
}

} // namespace lots

#include "Traceability.h"

#include "Visualizzazione.h"

#include "app/ChildWindows.h"

namespace traceability {

void registerWindows() {
    app::registerChildWindow(app::ChildKind::Visualizzazione, [](app::TfrmMaster* owner) {
        return static_cast<QWidget*>(new TfrmVisualizzazione(owner));
    });
}

} // namespace traceability

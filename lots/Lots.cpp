#include "Lots.h"

#include "Partite.h"

#include "app/ChildWindows.h"

namespace lots {

void registerWindows() {
    app::registerChildWindow(app::ChildKind::Partite, [](app::TfrmMaster* owner) -> QWidget* {
        return new TfrmPartite(owner);
    });
}

} // namespace lots

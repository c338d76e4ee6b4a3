#include "Lots.h"

#include "Partite.h"

#include "app/ChildWindows.h"
#include "app/Master.h"

namespace lots {

void registerWindows() {
    app::registerChildWindow(app::ChildKind::Partite, [](app::TfrmMaster* owner) -> QWidget* {
        return new TfrmPartite(owner);
    });
    app::TfrmMaster::setExpiryOpener([](app::TfrmMaster* owner) {
        owner->openChild(app::ChildKind::Partite);
        if (auto* w = qobject_cast<TfrmPartite*>(app::childReference(app::ChildKind::Partite)))
            w->mostraScadenze();
    });
}

} // namespace lots

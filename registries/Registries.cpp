#include "Registries.h"

#include "Aziende.h"
#include "Clienti.h"
#include "Descrizioni.h"
#include "Fornitori.h"
#include "Posizioni.h"

#include "app/ChildWindows.h"

namespace registries {

namespace {
template <typename Window> app::ChildFactory factory() {
    return [](app::TfrmMaster* owner) -> QWidget* { return new Window(owner); };
}
} // namespace

void registerWindows() {
    app::registerChildWindow(app::ChildKind::Aziende, factory<TfrmAziende>());
    app::registerChildWindow(app::ChildKind::Clienti, factory<TfrmClienti>());
    app::registerChildWindow(app::ChildKind::Fornitori, factory<TfrmFornitori>());
    app::registerChildWindow(app::ChildKind::Descrizioni, factory<TfrmDescrizioni>());
    app::registerChildWindow(app::ChildKind::Posizioni, factory<TfrmPosizioni>());
}

} // namespace registries

#include "Registries.h"

#include "Aziende.h"
#include "Clienti.h"
#include "Descrizioni.h"
#include "Fornitori.h"
#include "Posizioni.h"

#include "workspace/Icons.h"
#include "workspace/Windows.h"

namespace registries {

namespace {
template <typename Window> std::function<QWidget*(workspace::Workspace&)> factory() {
    return [](workspace::Workspace& work) -> QWidget* { return new Window(work); };
}

// Linked into the program whole, the registrations run at its start.
const bool registered = (registerWindows(), true);
} // namespace

void registerWindows() {
    using workspace::registerWindow;
    namespace icons = workspace::icons;
    const QString archivi = QStringLiteral("Archivi");
    registerWindow({archivi, QStringLiteral("Aziende"), &icons::aziende,
                    QStringLiteral("Le aziende e i loro anni di lavoro"), factory<TfrmAziende>(),
                    10});
    registerWindow({archivi, QStringLiteral("Clienti"), &icons::clienti,
                    QStringLiteral("I clienti dell'azienda"), factory<TfrmClienti>(), 20});
    registerWindow({archivi, QStringLiteral("Descrizioni"), &icons::descrizioni,
                    QStringLiteral("Le descrizioni delle merci"), factory<TfrmDescrizioni>(), 30});
    registerWindow({archivi, QStringLiteral("Fornitori"), &icons::fornitori,
                    QStringLiteral("I fornitori dell'azienda"), factory<TfrmFornitori>(), 40});
    registerWindow({archivi, QStringLiteral("Posizioni"), &icons::posizioni,
                    QStringLiteral("Le posizioni di magazzino"), factory<TfrmPosizioni>(), 60});
}

} // namespace registries

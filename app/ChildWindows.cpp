/*
 * Keeps one guarded global pointer per child kind and a table of factories indexed by the enum's
 * value. childReference maps a kind to its global pointer. registerChildWindow fills the kind's
 * slot, and childFactory returns that slot, which stays an empty std::function until the kind has
 * been registered.
 */
#include "ChildWindows.h"

#include <array>

namespace app {

QPointer<QWidget> frmAziende;
QPointer<QWidget> frmClienti;
QPointer<QWidget> frmDescrizioni;
QPointer<QWidget> frmFornitori;
QPointer<QWidget> frmPartite;
QPointer<QWidget> frmPosizioni;
QPointer<QWidget> frmVisualizzazione;
QPointer<QWidget> frmRichiamo;

namespace {
// Richiamo is the last enumerator, value 7, so there are 8 slots; an enumerator added after it
// would index past this array.
constexpr int kKinds = int(ChildKind::Richiamo) + 1;

std::array<ChildFactory, kKinds>& factories() {
    // Function-local static, so the table exists before the first registration whatever the order
    // of static initialisation.
    static std::array<ChildFactory, kKinds> f;
    return f;
}
} // namespace

QPointer<QWidget>& childReference(ChildKind kind) {
    switch (kind) {
    case ChildKind::Aziende:
        return frmAziende;
    case ChildKind::Clienti:
        return frmClienti;
    case ChildKind::Descrizioni:
        return frmDescrizioni;
    case ChildKind::Fornitori:
        return frmFornitori;
    case ChildKind::Partite:
        return frmPartite;
    case ChildKind::Posizioni:
        return frmPosizioni;
    case ChildKind::Visualizzazione:
        return frmVisualizzazione;
    case ChildKind::Richiamo:
        // Richiamo falls through to the return below, which also serves any value outside the
        // enumeration.
        break;
    }
    return frmRichiamo;
}

void registerChildWindow(ChildKind kind, ChildFactory factory) {
    factories()[size_t(kind)] = std::move(factory);
}

const ChildFactory& childFactory(ChildKind kind) {
    return factories()[size_t(kind)];
}

} // namespace app

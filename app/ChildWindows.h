#pragma once

// The child windows of the main window: one global reference per kind, empty
// while no window of that kind exists, and the factory that makes one.
//
// A subsystem plugs its window in with one line at start, before the main
// window is used:
//     app::registerChildWindow(app::ChildKind::Clienti,
//                              [](app::TfrmMaster* owner) { return new TfrmClienti(owner); });
// The main window wraps what the factory returns in an MDI child window that
// frees itself when closed; the reference empties by itself when the window
// is destroyed. Until a kind is registered its navigation item opens nothing.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace app {

class TfrmMaster;

enum class ChildKind {
    Aziende,
    Clienti,
    Descrizioni,
    Fornitori,
    Partite,
    Posizioni,
    Visualizzazione,
    Richiamo
};

// What a child window shows in the main window's panels while it is the
// active one: its caption under the banner, its key-hint line at the bottom.
// The main window asks for them when the window becomes active (and again
// when told they changed), and clears the panels when the window they came
// from is destroyed. A child that does not implement it leaves them alone.
class ChildPanels {
public:
    virtual ~ChildPanels() = default;
    virtual QString panelCaption() const = 0;
    virtual QString panelKeyHint() const = 0;
};

extern QPointer<QWidget> frmAziende;
extern QPointer<QWidget> frmClienti;
extern QPointer<QWidget> frmDescrizioni;
extern QPointer<QWidget> frmFornitori;
extern QPointer<QWidget> frmPartite;
extern QPointer<QWidget> frmPosizioni;
extern QPointer<QWidget> frmVisualizzazione;
extern QPointer<QWidget> frmRichiamo;

QPointer<QWidget>& childReference(ChildKind kind);

// Makes the window's widget, with the main window as its owner.
using ChildFactory = std::function<QWidget*(TfrmMaster* owner)>;
void registerChildWindow(ChildKind kind, ChildFactory factory);
const ChildFactory& childFactory(ChildKind kind);

} // namespace app

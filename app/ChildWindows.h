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
    Visualizzazione
};

extern QPointer<QWidget> frmAziende;
extern QPointer<QWidget> frmClienti;
extern QPointer<QWidget> frmDescrizioni;
extern QPointer<QWidget> frmFornitori;
extern QPointer<QWidget> frmPartite;
extern QPointer<QWidget> frmPosizioni;
extern QPointer<QWidget> frmVisualizzazione;

QPointer<QWidget>& childReference(ChildKind kind);

// Makes the window's widget, with the main window as its owner.
using ChildFactory = std::function<QWidget*(TfrmMaster* owner)>;
void registerChildWindow(ChildKind kind, ChildFactory factory);
const ChildFactory& childFactory(ChildKind kind);

} // namespace app

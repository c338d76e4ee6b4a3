#pragma once

// The windows the main window opens, as the features register them, and what
// the main window asks of a window it shows.
//
// A feature adds its windows with one call each, from its own folder:
//     workspace::registerWindow({QStringLiteral("Archivi"), QStringLiteral("Clienti"),
//                                &icons::clienti, QStringLiteral("..."),
//                                [](Workspace& ws) { return new TfrmClienti(ws); }, 20});
// The navigation bar shows the registered windows by group, each group in
// the order of their positions, and opens them; the main window wraps what the
// factory returns in an MDI child window that frees itself when closed. The
// caption names the window everywhere (requests, tests).

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace workspace {

class Workspace;

// What a child window gives the main window.
class ChildWindow {
public:
    virtual ~ChildWindow() = default;
    // Its caption under the banner and its key-hint line at the bottom,
    // while it is the active window; a window that gives neither leaves the
    // panels as they are.
    virtual QString panelCaption() const { return QString(); }
    virtual QString panelKeyHint() const { return QString(); }
    // Why it may not close now, in Italian (an edit under way); empty when
    // it may. A question only: nothing changes by asking.
    virtual QString closeRefusal() const { return QString(); }
    // Another window asked to see something here (Workspace::requestWindow).
    virtual void handleRequest(const QString& request) { (void)request; }
};

struct WindowKind {
    QString group;   // the navigation bar's group ("Archivi", "Funzioni")
    QString caption; // the item's caption; names the window kind
    std::function<QIcon()> icon;
    QString keyHint; // said by the item's tooltip
    std::function<QWidget*(Workspace&)> factory;
    int position = 0; // its place in the group, lowest first
};

// Adds a window kind; one with the same caption takes the place of the old
// (tests put their own windows in).
void registerWindow(const WindowKind& kind);
// Takes a window kind out (tests).
void unregisterWindow(const QString& caption);
const QList<WindowKind>& registeredWindows();
const WindowKind* findWindow(const QString& caption);

} // namespace workspace

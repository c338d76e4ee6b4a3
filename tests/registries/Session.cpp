/*
 * Drives one run of the program for the tests. The constructor seeds the throwaway archive, points
 * the workspace at its folder, writes the settings file, registers the registry windows and shows
 * the main window, then opens the test's own check connection. Closing helpers close through Qt
 * and then flush deferred deletions, so a window's destruction can be checked at once. scalar and
 * exec each use a transaction of their own on the check connection.
 */
#include "Session.h"

#include "controls/OutlookBar.h"
#include "registries/Registries.h"
#include "workspace/Settings.h"
#include "workspace/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QtTest>

namespace regtest {

namespace {
// Indexed by the int value of ChildKind, so the entries must stay in the enum's declaration order.
const char* kItems[] = {"Aziende", "Clienti",   "Descrizioni",   "Fornitori",
                        "Partite", "Posizioni", "Tracciabilità", "Richiamo"};
}

QString captionOf(ChildKind kind) {
    return QString::fromUtf8(kItems[int(kind)]);
}

// Keeps every field of an already registered kind and swaps only its factory; an unknown caption
// gets a new entry in group "Archivi".
void replaceWindow(ChildKind kind, std::function<QWidget*(workspace::Workspace&)> factory) {
    const workspace::WindowKind* known = workspace::findWindow(captionOf(kind));
    workspace::WindowKind replaced;
    if (known) {
        replaced = *known;
    } else {
        replaced.group = QStringLiteral("Archivi");
        replaced.caption = captionOf(kind);
    }
    replaced.factory = std::move(factory);
    workspace::registerWindow(replaced);
}

void flushDeletes() {
    // deleteLater only takes effect in the event loop; delivering every pending deferred delete
    // here makes closed windows really go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Session::Session(const QStringList& setup, const QByteArray& ini,
                 const std::function<void(const QString& path)>& beforeStart) {
    // The seeding connection lives only inside this block, so it is gone before the program opens
    // the archive.
    if (!setup.isEmpty()) {
        db::Connection c;
        c.open(m_archive.params());
        db::Transaction t(c);
        for (const QString& sql : setup)
            db::exec(t, sql);
        t.commit();
    }
    // Set before the settings file is written, since programFile resolves the file inside this
    // folder.
    workspace::setProgramFolder(m_archive.folder());
    if (!ini.isEmpty()) {
        QFile f(workspace::programFile(QStringLiteral("Opzioni.INI")));
        if (f.open(QIODevice::WriteOnly))
            f.write(ini);
    }
    if (beforeStart)
        beforeStart(m_archive.path());
    registries::registerWindows();
    m_master = std::make_unique<app::TfrmMaster>();
    m_master->show();
    if (!QTest::qWaitForWindowActive(m_master.get()))
        qWarning("the main window did not become active");
    m_check.open(m_archive.params());
}

Session::~Session() {
    // Whatever a test left pending is dropped with the program.
    m_master.reset();
    // The main window is destroyed first; deletions it queued are then run before the check
    // connection closes.
    flushDeletes();
    m_check.close();
}

QWidget* Session::open(ChildKind kind) {
    controls::OutlookBar* bar = m_master->Outlook;
    const QString item = QString::fromUtf8(kItems[int(kind)]);
    // Only the first group holding the caption is used; it is opened first so its button can be
    // clicked.
    for (int g = 0; g < bar->groupCount(); ++g) {
        if (QAbstractButton* b = bar->itemButton(g, item)) {
            bar->setOpenGroup(g);
            b->click();
            break;
        }
    }
    QWidget* w = m_master->child(item);
    if (w)
        QApplication::setActiveWindow(m_master.get());
    return w;
}

bool Session::closeWindow(QWidget* window) {
    // The guard turns null once the widget is destroyed, so the result means the window really
    // went, not just that close() returned true.
    QPointer<QWidget> guard(window);
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    const bool closed = sub ? sub->close() : window->close();
    flushDeletes();
    // Example: close() returns true but the widget survives the flush, so the guard is still set
    // and the result is false.
    return closed && !guard;
}

void Session::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = m_master.get();
    QTest::keyClick(target, key, modifiers);
}

QVariant Session::scalar(const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    // Only the first column of the first row is returned; no rows gives an invalid QVariant, which
    // reads as 0 or as an empty string.
    db::Transaction t(m_check);
    const QList<db::Row> rows = db::queryAll(t, sql, params);
    t.commit();
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

void Session::exec(const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    db::Transaction t(m_check);
    db::exec(t, sql, params);
    t.commit();
}

bool Session::closeProgram() {
    const bool closed = m_master->close();
    // Lets queued reactions to the close run before deletions are flushed; the result stays that
    // of close().
    QCoreApplication::processEvents();
    flushDeletes();
    return closed;
}

} // namespace regtest

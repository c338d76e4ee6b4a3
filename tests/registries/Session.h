#pragma once

// One run of the program for a test: a throwaway demo archive as the
// program's folder, the main window shown with the registry windows plugged
// in, every message box answered by a spy, and a connection of the test's own
// to look at what the windows committed.

#include "TestDatabase.h"

#include "app/Master.h"
#include "controls/MessageBox.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace regtest {

const QString kPending =
    QStringLiteral("Per chiudere la finestra è necessario completare l'operazione in corso");
const QString kDuplicate = QStringLiteral("Stai cercando di inserire un record già presente!!!");
const QString kForeignKey =
    QStringLiteral("Questo record è utilizzato in altre tabelle e non può essere cancellato!!!");
const QString kDeleteFailed =
    QStringLiteral("Stai cercando di cancellare una registrazione utilizzata !!!");
const QString kConfirmDelete =
    QStringLiteral("Sei sicuro di voler cancellare la registrazione corrente?");

// The windows a test opens, by their navigation captions.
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
QString captionOf(ChildKind kind);
// Puts a window of the test's own in the place of the kind's.
void replaceWindow(ChildKind kind, std::function<QWidget*(workspace::Workspace&)> factory);

class Session {
public:
    // setup: statements run on the archive before the program starts; ini:
    // the settings file to start with (none when empty).
    // beforeStart: runs on the archive's file, closed, just before the
    // program starts (to damage it, say).
    explicit Session(const QStringList& setup = {}, const QByteArray& ini = {},
                     const std::function<void(const QString& path)>& beforeStart = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    app::TfrmMaster& master() { return *m_master; }
    controls::MessageSpy& spy() { return m_spy; }
    QString folder() const { return m_archive.folder(); }
    db::ConnectParams archiveParams() const { return m_archive.params(); }

    // Clicks the navigation item of the kind and returns its window.
    QWidget* open(ChildKind kind);
    template <typename W> W* open(ChildKind kind) { return qobject_cast<W*>(open(kind)); }
    // The open window of the kind, or nullptr.
    QWidget* child(ChildKind kind) const { return m_master->child(captionOf(kind)); }
    // Closes a window through its MDI frame, as its close box does; true
    // when it went.
    bool closeWindow(QWidget* window);

    // A key as the user presses it: to the widget that has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Reads the archive through the test's own connection.
    QVariant scalar(const QString& sql, const QList<QPair<QString, QVariant>>& params = {});
    void exec(const QString& sql, const QList<QPair<QString, QVariant>>& params = {});

    // Ends the program the way the user does; false when a window refused.
    bool closeProgram();

private:
    testdb::TempDatabase m_archive{true, true};
    controls::MessageSpy m_spy;
    std::unique_ptr<app::TfrmMaster> m_master;
    db::Connection m_check;
};

// Lets deferred deletions (closed windows) happen.
void flushDeletes();

} // namespace regtest

#pragma once

// The main window: the MDI frame that owns the workspace (the program's one
// connection, the working company and year), the navigation bar and the menu
// through which every other window opens, and the panels in which the active
// child window shows its caption and its key hints.
//
// The windows it opens are those the features register (workspace/Windows.h);
// it knows them only through that table, the ChildWindow interface and the
// workspace's requests.

#include "db/Database.h"
#include "workspace/ArchiveSession.h"
#include "workspace/Windows.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace data {
class Dataset;
}

namespace controls {
class DataSource;
class OutlookBar;
class ScrollingText;
} // namespace controls

namespace app {

class HelpPage;

class TfrmMaster : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMaster(QWidget* parent = nullptr);
    ~TfrmMaster() override;

    // What every window works in, which outlives every child window. The
    // members below are its own, under the names the main window has always
    // given them.
    workspace::Workspace* const Work;
    workspace::ArchiveSession* const Session;

    // The program's only connection; every window's datasets use it.
    db::Connection& Conn;
    // The working company and year lists' transaction: started by their
    // reads and committed as soon as their rows are in, never held.
    db::Transaction& Tran;

    // The working company and the working year: the current rows of these
    // two read-only lists. Anni holds the years of the current company only,
    // by ANNO. Other windows follow them through master links.
    data::Dataset* const Aziende;
    data::Dataset* const Anni;
    controls::DataSource* const DsAziende;
    controls::DataSource* const DsAnni;

    // Opens Conn unless it is open. A failure is reported once, with
    // "Impossibile connettersi all'archivio del programma!!!" and the
    // server's reason, and the caller goes on with the connection closed.
    void ApriArchivio();
    // Closes the working company and year lists and the connection (a
    // restore needs the file free).
    void ChiudiArchivio();

    // The stored working company and year of Opzioni.INI (ArchiveSession).
    void LeggiOpzioni();
    void SalvaOpzioni();
    qint64 storedCompany() const;
    qint64 storedYear() const;

    // The active child window's caption and its key-hint line, as the child
    // gives them (ChildWindow); the main window alone writes here.
    QLabel* pnlAbout = nullptr;
    QLabel* pnlHelp = nullptr;
    // A child window's panel texts changed: shown at once if it is the one
    // the panels are showing.
    void childPanelsChanged(QWidget* child);

    controls::OutlookBar* Outlook = nullptr;
    QMdiArea* mdiArea() const { return m_mdi; }
    QList<QMdiSubWindow*> childWindows() const; // in creation order
    bool hasChildWindows() const;
    // Opens the child window registered as `caption`: creates it unless one
    // is open, then shows it and brings it to the front. Returns it, or
    // nullptr when no such kind is registered.
    QWidget* openChild(const QString& caption);
    // The open child window registered as `caption`, or nullptr.
    QWidget* child(const QString& caption) const;

    QString statusAzienda() const;
    QString statusAnno() const;

    bool navigationBusy() const { return m_navigationBusy; }
    bool restoreBusy() const { return m_restoreBusy; }
    void setRestoreBusy(bool busy) { m_restoreBusy = busy; }
    // A backup or a restore of the menu is under way: navigation and menu
    // clicks are ignored and the window does not close.
    bool jobBusy() const { return m_jobBusy; }

    // Backup ("B") or restore ("R") of the archive (Backup.h); any other
    // letter returns false at once. True on success; a backup gives the file
    // it wrote in `written`.
    bool CopiaRipristino(const QString& job, QString* written = nullptr);

    // The menu items, named as the menu handler tells them apart.
    QAction* mnuSelezioneAziendaAnno = nullptr;
    QAction* mnuCopia = nullptr;
    QAction* mnuRipristina = nullptr;
    QAction* mnuSistema = nullptr;
    QAction* mnuCascata = nullptr;
    QAction* mnuIcone = nullptr;
    QAction* mnuChiudiTutte = nullptr;
    QAction* mnuAiuto = nullptr;
    QAction* mnuAbout = nullptr;

    // Ends the program because a signal from outside asked for it: every
    // dialog, message box and menu open gives up, and the window closes
    // without asking the child windows, whose unsaved work is dropped and
    // whose grid layouts are not written. The close itself runs from the
    // event loop, after the code that had opened a dialog has carried on.
    void endBySignal();
    bool endingBySignal() const { return m_endingBySignal; }

    // The status bar's alert: "3 partite scadute, 5 in scadenza", empty
    // when no lot of the working year with goods left is past or within 30
    // days of its expiry. Clicked, it asks the lot window to show them.
    QPushButton* btnScadenze = nullptr;
    // Counts again the working year's lots past or near their expiry: when
    // the working year changes, after every save that touches lots, and
    // when the day changes.
    void aggiornaScadenze();

signals:
    // A child window became the active one (nullptr: none is active).
    void childActivated(QWidget* child);
    // The main window has closed: settings saved, connection closed.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBanner();
    void buildNavigation();
    void buildMenu();
    void buildDatasets();

    void FormCreate();
    void FormShow();
    void FormClose();
    void pnlTopResize();
    void OutlookItemClick(const QString& group, const QString& item);
    void mnuCopiaClick(QObject* sender);
    void AziendeAfterScroll();
    void showChildPanels(QWidget* child);

    // Asks every child window, from the last to the first, whether it may
    // close (a question only: nothing changes); at the first refusal its
    // reason is shown over it and false returned.
    bool childrenMayClose();
    void tablesChanged(const QStringList& tables);

    void windowRequested(const QString& caption, const QString& request);
    void scheduleDayChange();
    void tileHorizontally();
    void arrangeIcons();
    // The backup and restore of the menu "Strumenti": "B" or "R".
    void CopiaRipristinoMenu(const QString& job);

    QFrame* pnlTop = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* imgLeft = nullptr;
    QLabel* imgRight = nullptr;
    controls::ScrollingText* ScrTxt = nullptr;
    QMdiArea* m_mdi = nullptr;
    QLabel* m_statusAzienda = nullptr;
    QLabel* m_statusAnno = nullptr;
    QString m_expiryYear; // the company and year the alert counted
    QPointer<HelpPage> m_help;
    QPointer<QWidget> m_panelsFrom; // the child whose texts the panels show
    QMetaObject::Connection m_panelsFromGone;
    // The open child window of each registered caption.
    QHash<QString, QPointer<QWidget>> m_children;
    QTimer* m_dayChange = nullptr;
    QTimer* m_expiryRecount = nullptr; // a year change counts once, later

    bool m_navigationBusy = false;
    bool m_restoreBusy = false;
    bool m_jobBusy = false;
    bool m_shownOnce = false;
    bool m_endingBySignal = false;
};

// The main window, while it exists.
extern QPointer<TfrmMaster> frmMaster;

// The application's title, also the start of the main window's caption.
QString applicationTitle();

} // namespace app

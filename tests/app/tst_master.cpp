// The main window without an archive: start-up, navigation and its busy flag,
// the menu's refusals, "Chiudi tutte", closing, the banner and the splash.

#include "TestDatabase.h"

#include "app/About.h"
#include "app/HelpPage.h"
#include "app/Master.h"
#include "app/SelezioneAziendaAnno.h"
#include "controls/MessageBox.h"
#include "controls/OutlookBar.h"
#include "controls/ScrollingText.h"
#include "workspace/Settings.h"
#include "workspace/Windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <csignal>

namespace {

// These are the exact texts of the no-archive error and the refusal while windows are open;
// MessageSpy counts messages by them.
const QString kNoArchive = QStringLiteral("Impossibile connettersi all'archivio del programma!!!");
const QString kCloseAll = QStringLiteral("Chiudere tutte le finestre attive");

// A child window that can be told to refuse closing, and logs every request
// (the main window's question and its own close alike).
class Child : public QWidget, public workspace::ChildWindow {
public:
    // All children write to one log owned by the test, so their order of asking is visible. The
    // pointer must outlive the child.
    Child(const QString& name, QStringList* log) : m_name(name), m_log(log) {
        setObjectName(name);
        resize(300, 200);
    }
    // When true, the child refuses both the main window's question and a direct close.
    bool refuse = false;
    // An empty string means willing and a non-empty one is the refusal. The name is logged first,
    // so a refusing child also appears in the log.
    QString closeRefusal() const override {
        m_log->append(m_name);
        return refuse ? QStringLiteral("No") : QString();
    }

protected:
    // The name is logged before ignoring, so a refused close still shows as a request.
    void closeEvent(QCloseEvent* e) override {
        m_log->append(m_name);
        if (refuse)
            e->ignore();
    }

private:
    QString m_name;
    QStringList* m_log;
};

// A child window that gives the main window its panel texts.
class PanelChild : public Child {
public:
    // The hint starts as the name plus " keys". It is public so a test can change it and then call
    // childPanelsChanged.
    PanelChild(const QString& name, QStringList* log) : Child(name, log), hint(name + " keys") {}
    QString hint;
    // The caption is "Archivio " plus the object name, for example "Archivio Clienti".
    QString panelCaption() const override { return QStringLiteral("Archivio ") + objectName(); }
    QString panelKeyHint() const override { return hint; }
};

// Closed subwindows are deleted later. Sending the pending deferred deletes now empties the main
// window's references before the next lookup.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMaster : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder; // no Archivio.GDB here
    // This log is shared by every Child through a pointer, and it is cleared in init.
    QStringList m_closeLog;
    // This counts factory calls, telling a new window apart from an existing one brought forward.
    int m_created = 0;

    // Only Clienti, Fornitori and Posizioni get factories. The other kinds keep the null factory
    // set in init.
    void registerChildren() {
        // Each kind is captured by value, so every factory keeps its own caption.
        for (const QString kind : {"Clienti", "Fornitori", "Posizioni"}) {
            registerChild(kind, [this, kind](workspace::Workspace&) -> QWidget* {
                ++m_created;
                return new Child(kind, &m_closeLog);
            });
        }
    }

    // The navigation as the program has it, with the test's own windows.
    static void registerChild(const QString& caption,
                              std::function<QWidget*(workspace::Workspace&)> factory) {
        // Tracciabilità and Richiamo go under Funzioni, and every other caption goes under
        // Archivi. This matches the groups checked in navigationBarAndMenu.
        const QString group =
            caption == QStringLiteral("Tracciabilità") || caption == QStringLiteral("Richiamo")
                ? QStringLiteral("Funzioni")
                : QStringLiteral("Archivi");
        // Tests register a caption again to change its factory, for example in init and in
        // panelsShowTheActiveChildsTexts.
        workspace::registerWindow({group, caption, {}, {}, std::move(factory)});
    }

    // This opens the group with the matching caption before clicking the item, so the item's
    // button belongs to the visible group.
    void click(app::TfrmMaster& m, const QString& group, const QString& item) {
        controls::OutlookBar* bar = m.Outlook;
        for (int g = 0; g < bar->groupCount(); ++g)
            if (bar->groupCaption(g) == group) {
                bar->setOpenGroup(g);
                bar->itemButton(g, item)->click();
                return;
            }
        // This is reached only when no group has that caption.
        QFAIL("no such navigation item");
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        // The empty temporary folder holds no Archivio.GDB, so every main window here starts
        // without an archive.
        workspace::setProgramFolder(m_folder.path());
    }

    // The log and counter are reset. All eight kinds get a null factory first, then three are
    // plugged in, so factory changes made in an earlier test are undone.
    void init() {
        m_closeLog.clear();
        m_created = 0;
        // The program's navigation, each kind plugged in by the test or not.
        for (const QString kind : {"Aziende", "Clienti", "Descrizioni", "Fornitori", "Partite",
                                   "Posizioni", "Tracciabilità", "Richiamo"})
            registerChild(kind, nullptr);
        registerChildren();
    }

    // Clearing the factories here drops factories that captured a finished test's locals by
    // reference. Deleting frmAbout removes any splash left up, and does nothing when none is.
    void cleanup() {
        for (const QString kind : {"Aziende", "Clienti", "Descrizioni", "Fornitori", "Partite",
                                   "Posizioni", "Tracciabilità", "Richiamo"})
            registerChild(kind, nullptr);
        delete app::frmAbout;
    }

    void startsWithoutAnArchive() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        QSignalSpy closed(&m, &app::TfrmMaster::closed);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // Showing the window reports the missing archive once, with the error icon.
        QCOMPARE(spy.count(kNoArchive), 1);
        QCOMPARE(spy.shown().first().icon, controls::MessageIcon::Error);
        QVERIFY(!m.Conn.isOpen());
        QCOMPARE(m.windowTitle(), QStringLiteral("Quarzola - Gestione Tracciabilità v0.10"));
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:"));
        QCOMPARE(m.statusAnno(), QStringLiteral("Anno:"));
        QCOMPARE(m.pos(), QPoint(0, 0));
        QVERIFY(!m.isMaximized());

        // Every later attempt reports once more, and the program goes on.
        m.ApriArchivio();
        QCOMPARE(spy.count(kNoArchive), 2);

        // The selection window opens on empty grids and closes.
        bool opened = false;
        // A zero-delay timer runs inside the modal loop started by the menu item. It records
        // whether the selection window is the active modal widget and then closes it with BitBtn1.
        QTimer::singleShot(0, this, [&] {
            auto* w =
                qobject_cast<app::TfrmSelezioneAziendaAnno*>(QApplication::activeModalWidget());
            opened = w != nullptr;
            if (w)
                w->BitBtn1->click();
        });
        // trigger returns only after the modal selection window has closed.
        m.mnuSelezioneAziendaAnno->trigger();
        QVERIFY(opened);
        QCOMPARE(m.statusAzienda(), QStringLiteral("Azienda:"));

        // Closing emits closed once and does not report the missing archive again.
        QVERIFY(m.close());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(spy.count(kNoArchive), 2);
        // Nothing was known, so nothing is written over the stored choice.
        QVERIFY(!QFile::exists(workspace::programFile(QStringLiteral("Opzioni.INI"))));
    }

    void navigationOpensOneWindowPerKind() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        QCOMPARE(m_created, 2);
        QVERIFY(m.child(QStringLiteral("Clienti")) && m.child(QStringLiteral("Fornitori")));
        // The window opened last is the active subwindow.
        QCOMPARE(m.mdiArea()->activeSubWindow()->widget(), m.child(QStringLiteral("Fornitori")));

        // The second click brings the existing window to the front.
        QPointer<QWidget> first = m.child(QStringLiteral("Clienti"));
        // The second click on Clienti must neither call the factory nor make a new window. Instead
        // it activates the existing one.
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        QCOMPARE(m_created, 2);
        QCOMPARE(m.child(QStringLiteral("Clienti")), first.data());
        QCOMPARE(m.mdiArea()->activeSubWindow()->widget(), m.child(QStringLiteral("Clienti")));

        // Closed, its reference empties and the next click makes a new one.
        m.child(QStringLiteral("Clienti"))->parentWidget()->close();
        flushDeletes();
        QVERIFY(!m.child(QStringLiteral("Clienti")));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        QCOMPARE(m_created, 3);
        QVERIFY(m.child(QStringLiteral("Clienti")));

        // A kind that no subsystem has plugged in yet opens nothing.
        click(m, QStringLiteral("Archivi"), QStringLiteral("Partite"));
        click(m, QStringLiteral("Funzioni"), QStringLiteral("Tracciabilità"));
        QCOMPARE(m.childWindows().size(), 2);
        QVERIFY(!m.child(QStringLiteral("Partite")) && !m.child(QStringLiteral("Tracciabilità")));
        QVERIFY(m.close());
        // Closing the main window also removes its children.
        QVERIFY(!m.child(QStringLiteral("Clienti")) && !m.child(QStringLiteral("Fornitori")));
    }

    void panelsShowTheActiveChildsTexts() {
        controls::MessageSpy spy;
        // These factories are registered only for this test and replace the plain Child ones from
        // init.
        registerChild(QStringLiteral("Clienti"), [this](workspace::Workspace&) -> QWidget* {
            return new PanelChild(QStringLiteral("Clienti"), &m_closeLog);
        });
        registerChild(QStringLiteral("Fornitori"), [this](workspace::Workspace&) -> QWidget* {
            return new PanelChild(QStringLiteral("Fornitori"), &m_closeLog);
        });
        app::TfrmMaster m;
        m.show();
        // Activation is awaited because the panels follow the active subwindow.
        QVERIFY(QTest::qWaitForWindowActive(&m));
        const auto panels = [&m] { return QStringList{m.pnlAbout->text(), m.pnlHelp->text()}; };

        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        QCOMPARE(panels(), (QStringList{"Archivio Clienti", "Clienti keys"}));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        QCOMPARE(panels(), (QStringList{"Archivio Fornitori", "Fornitori keys"}));

        // A window that gives no texts leaves the panels as they are.
        click(m, QStringLiteral("Archivi"), QStringLiteral("Posizioni"));
        QCOMPARE(panels(), (QStringList{"Archivio Fornitori", "Fornitori keys"}));

        // A change is shown only for the window the panels show.
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        static_cast<PanelChild*>(m.child(QStringLiteral("Fornitori")))->hint =
            QStringLiteral("altro");
        // Fornitori is not the window shown, so its change is ignored.
        m.childPanelsChanged(m.child(QStringLiteral("Fornitori")));
        QCOMPARE(panels(), (QStringList{"Archivio Clienti", "Clienti keys"}));
        static_cast<PanelChild*>(m.child(QStringLiteral("Clienti")))->hint =
            QStringLiteral("F9 : Stampa");
        m.childPanelsChanged(m.child(QStringLiteral("Clienti")));
        QCOMPARE(panels(), (QStringList{"Archivio Clienti", "F9 : Stampa"}));

        // Closing a window the panels do not show leaves them alone; closing
        // the one they show clears them.
        m.child(QStringLiteral("Posizioni"))->parentWidget()->close();
        m.child(QStringLiteral("Fornitori"))->parentWidget()->close();
        flushDeletes();
        QCOMPARE(panels(), (QStringList{"Archivio Clienti", "F9 : Stampa"}));
        m.child(QStringLiteral("Clienti"))->parentWidget()->close();
        flushDeletes();
        QVERIFY(!m.child(QStringLiteral("Clienti")));
        // Closing the shown window empties both panels.
        QCOMPARE(panels(), (QStringList{"", ""}));
        QVERIFY(m.close());
    }

    void clicksWhileBusyAreIgnored() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();

        // A click that arrives while a window is being created (say, while
        // its creation shows a message) does nothing, and neither does a menu
        // item.
        bool busyInside = false;
        // The factory captures m and busyInside by reference. It clicks and triggers from inside
        // the creation, while the busy flag is set.
        registerChild(QStringLiteral("Clienti"), [&](workspace::Workspace&) -> QWidget* {
            busyInside = m.navigationBusy();
            click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
            m.mnuAbout->trigger();
            return new Child(QStringLiteral("Clienti"), &m_closeLog);
        });
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        QVERIFY(busyInside);
        QVERIFY(!m.navigationBusy());
        QVERIFY(m.child(QStringLiteral("Clienti")));
        QVERIFY(!m.child(QStringLiteral("Fornitori")));
        // The About item was triggered while busy, so no splash exists.
        QVERIFY(!app::frmAbout);

        // While a restore runs, navigation and menu are both ignored.
        m.setRestoreBusy(true);
        click(m, QStringLiteral("Archivi"), QStringLiteral("Posizioni"));
        m.mnuSelezioneAziendaAnno->trigger();
        m.mnuAbout->trigger();
        QVERIFY(!m.child(QStringLiteral("Posizioni")));
        QVERIFY(!app::frmAbout);
        // Even with Clienti open, the Azienda/Anno item gave no refusal. It was ignored outright,
        // not refused.
        QCOMPARE(spy.count(kCloseAll), 0);
        m.setRestoreBusy(false);
        click(m, QStringLiteral("Archivi"), QStringLiteral("Posizioni"));
        QVERIFY(m.child(QStringLiteral("Posizioni")));
        QVERIFY(m.close());
    }

    // Each row names either a QAction's object name, looked up with findChild, or "navigation" for
    // the Strumenti group's item.
    void toolsRefusedWhileChildrenAreOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu Selezione Azienda / Anno") << "mnuSelezioneAziendaAnno";
        QTest::newRow("navigation Azienda / Anno") << "navigation";
        QTest::newRow("menu Crea copia di sicurezza") << "mnuCopia";
        QTest::newRow("menu Ripristina copia di sicurezza") << "mnuRipristina";
    }
    void toolsRefusedWhileChildrenAreOpen() {
        QFETCH(QString, how);
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        // The no-archive error from showing is cleared, so only the refusal is counted.
        spy.clear();
        if (how == QLatin1String("navigation"))
            click(m, QStringLiteral("Strumenti"), QStringLiteral("Azienda / Anno"));
        else
            m.findChild<QAction*>(how)->trigger();
        // There is exactly one warning, and the open child stays.
        QCOMPARE(spy.texts(), QStringList{kCloseAll});
        QCOMPARE(spy.shown().first().icon, controls::MessageIcon::Warning);
        QVERIFY(m.child(QStringLiteral("Clienti")));
        QVERIFY(m.close());
    }

    void chiudiTutteStopsOnlyAtTheRefusingChild() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Posizioni"));
        // Only the middle window refuses.
        static_cast<Child*>(m.child(QStringLiteral("Fornitori")))->refuse = true;

        m.mnuChiudiTutte->trigger();
        flushDeletes();
        // Asked from the last window to the first.
        QCOMPARE(m_closeLog, (QStringList{"Posizioni", "Fornitori", "Clienti"}));
        QVERIFY(!m.child(QStringLiteral("Posizioni")) && !m.child(QStringLiteral("Clienti")));
        // Only the refusing window stays, and the others are closed.
        QVERIFY(m.child(QStringLiteral("Fornitori")));
        QCOMPARE(m.childWindows().size(), 1);

        // The refusal is lifted so the final close can succeed.
        static_cast<Child*>(m.child(QStringLiteral("Fornitori")))->refuse = false;
        QVERIFY(m.close());
    }

    void closingAsksEveryChildFirst() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        QSignalSpy closed(&m, &app::TfrmMaster::closed);
        m.show();
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Posizioni"));
        static_cast<Child*>(m.child(QStringLiteral("Fornitori")))->refuse = true;

        // Closing the main window asks last to first and stops at the first refusal. Clienti is
        // never asked, and no child is closed.
        QVERIFY(!m.close());
        flushDeletes();
        QVERIFY(m.isVisible());
        QCOMPARE(closed.size(), 0);
        // Only asked: every child, the willing ones too, is still there.
        QVERIFY(m.child(QStringLiteral("Clienti")) && m.child(QStringLiteral("Fornitori")) &&
                m.child(QStringLiteral("Posizioni")));
        QCOMPARE(m_closeLog, (QStringList{"Posizioni", "Fornitori"}));

        static_cast<Child*>(m.child(QStringLiteral("Fornitori")))->refuse = false;
        // With the refusal lifted, closing succeeds, emits closed once and removes all children.
        QVERIFY(m.close());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!m.child(QStringLiteral("Clienti")) && !m.child(QStringLiteral("Fornitori")) &&
                !m.child(QStringLiteral("Posizioni")));
    }

    void aSignalEndsTheProgram_data() {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    // Both signals are raised with two children open, one of which would refuse.
    void aSignalEndsTheProgram() {
        QFETCH(int, sig);
        controls::MessageSpy spy;
        app::TfrmMaster m;
        QSignalSpy closed(&m, &app::TfrmMaster::closed);
        m.show();
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        // A window that would refuse the user is not even asked.
        static_cast<Child*>(m.child(QStringLiteral("Fornitori")))->refuse = true;
        spy.clear();

        ::raise(sig);
        // The close arrives through the event loop, so the test waits for closed.
        QVERIFY(closed.wait());
        QVERIFY(!m.isVisible());
        // The empty log shows that neither closeRefusal nor closeEvent of any child ran.
        QVERIFY(m_closeLog.isEmpty());
        QVERIFY(!m.child(QStringLiteral("Clienti")) && !m.child(QStringLiteral("Fornitori")));
        QVERIFY(m.childWindows().isEmpty());
        // No message is shown on the way out.
        QVERIFY(spy.shown().isEmpty());
    }

    void aSignalEndsAnOpenDialogFirst() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        QSignalSpy closed(&m, &app::TfrmMaster::closed);
        m.show();
        bool dialogWasOpen = false;
        // This zero-delay timer runs inside the selection window's modal loop, checks that the
        // dialog is up, and raises SIGTERM from there.
        QTimer::singleShot(0, this, [&] {
            dialogWasOpen =
                qobject_cast<app::TfrmSelezioneAziendaAnno*>(QApplication::activeModalWidget());
            ::raise(SIGTERM);
        });
        // Returns once the signal has ended the dialog.
        m.mnuSelezioneAziendaAnno->trigger();
        QVERIFY(dialogWasOpen);
        // The selection window still exists but is hidden.
        QVERIFY(!app::frmSelezioneAziendaAnno->isVisible());
        // closed may already have been emitted when trigger returns; otherwise the test waits for
        // it.
        QVERIFY(closed.count() == 1 || closed.wait());
        QVERIFY(!m.isVisible());
    }

    void windowsMenuArrangesTheChildren() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Clienti"));
        click(m, QStringLiteral("Archivi"), QStringLiteral("Fornitori"));
        // mnuSistema stacks the children one above the other, each as wide as the viewport, at the
        // same x and without overlap.
        m.mnuSistema->trigger();
        const QRect area = m.mdiArea()->viewport()->rect();
        const QRect a = m.child(QStringLiteral("Clienti"))->parentWidget()->geometry();
        const QRect b = m.child(QStringLiteral("Fornitori"))->parentWidget()->geometry();
        // One above the other, each as wide as the area.
        QCOMPARE(a.width(), area.width());
        QCOMPARE(b.width(), area.width());
        QVERIFY(!a.intersects(b));
        QCOMPARE(a.x(), b.x());

        m.child(QStringLiteral("Clienti"))->parentWidget()->showMinimized();
        m.child(QStringLiteral("Fornitori"))->parentWidget()->showMinimized();
        // With both children minimized, mnuIcone lines the icons up along the viewport's bottom.
        // The first is at x 0 and the second starts right after it.
        m.mnuIcone->trigger();
        const QRect ia = m.child(QStringLiteral("Clienti"))->parentWidget()->geometry();
        const QRect ib = m.child(QStringLiteral("Fornitori"))->parentWidget()->geometry();
        QCOMPARE(ia.bottom(), area.bottom());
        QCOMPARE(ib.bottom(), area.bottom());
        QCOMPARE(ia.x(), 0);
        QCOMPARE(ib.x(), ia.right() + 1);
        QVERIFY(m.close());
    }

    void bannerTextKeepsToTheRight() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        m.show();
        auto* pnlTop = m.findChild<QFrame*>(QStringLiteral("pnlTop"));
        auto* text = m.findChild<controls::ScrollingText*>(QStringLiteral("ScrTxt"));
        QVERIFY(pnlTop && text);
        // The banner text has a fixed size of 185 by 18.
        QCOMPARE(text->size(), QSize(185, 18));
        // At both widths the text's x is the panel width less 185 less 80. For a 1000-wide panel
        // that gives x 735.
        for (int width : {1000, 700}) {
            m.resize(width, 600);
            // Pending events are processed so the resize has laid out the panel before x is read.
            QCoreApplication::processEvents();
            QCOMPARE(text->x(), pnlTop->width() - 185 - 80);
        }
        QVERIFY(text->isRunning());
        QVERIFY(m.close());
    }

    void navigationBarAndMenu() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        controls::OutlookBar* bar = m.Outlook;
        // There are three groups: Archivi, opened by default with six items; Funzioni, with two;
        // and Strumenti, with Azienda / Anno.
        QCOMPARE(bar->groupCount(), 3);
        QCOMPARE(bar->openGroupCaption(), QStringLiteral("Archivi"));
        QCOMPARE(bar->itemCaptions(0), (QStringList{"Aziende", "Clienti", "Descrizioni",
                                                    "Fornitori", "Partite", "Posizioni"}));
        QCOMPARE(bar->itemCaptions(1), (QStringList{"Tracciabilità", "Richiamo"}));
        QCOMPARE(bar->itemCaptions(2), QStringList{QStringLiteral("Azienda / Anno")});

        // "Aiuto" opens the program's own help page, listing the windows.
        m.show();
        // Aiuto opens a HelpPage child of the main window. Its html names the windows and the F7
        // and F8 keys.
        m.mnuAiuto->trigger();
        auto* help = m.findChild<app::HelpPage*>();
        QVERIFY(help && help->isVisible());
        for (const char* w : {"Aziende", "Clienti", "Fornitori", "Descrizioni", "Posizioni",
                              "Partite", "Tracciabilità", "F7", "F8"})
            QVERIFY2(app::HelpPage::html().contains(QString::fromUtf8(w)), w);
        // It tells how the work is done, not only where: lots and their
        // links, recall and blocking, how dates and numbers are typed.
        auto* text = help->findChild<QTextBrowser*>();
        QVERIFY(text);
        const QString shown = text->toPlainText();
        // The plain text shown must include the working terms and typed examples such as
        // 13/12/2026, 3/1/27 and 1.234,5.
        for (const char* w : {"Trasformazioni", "Componenti", "Codice a barre", "Richiamo",
                              "Blocca partite", "Sblocca partita", "Date e numeri", "13/12/2026",
                              "3/1/27", "1.234,5", ">=13/12/2026"})
            QVERIFY2(shown.contains(QString::fromUtf8(w)), w);
        QVERIFY(m.close());
        // Closing the main window also hides the help page.
        QVERIFY(!help->isVisible());
    }

    void splashIsScalloped() {
        // The region is built for the splash's 400 by 266 size.
        const QRegion r = app::TfrmAbout::scallopedRegion(400, 266);
        // Along each long edge, 21 bites: count the runs of bitten points on
        // a line 5 px inside the edge.
        for (int y : {5, 266 - 6}) {
            int runs = 0;
            bool inBite = false;
            for (int x = 0; x < 400; ++x) {
                const bool bitten = !r.contains(QPoint(x, y));
                // A run is counted where a bitten point follows a whole one, so each bite counts
                // once, however wide it is.
                runs += bitten && !inBite ? 1 : 0;
                inBite = bitten;
            }
            QCOMPARE(runs, 21);
        }
        // Along each short edge, 13 bites centred at 20, 40 … 260; between
        // them, and between the corner and the first one, the stamp is whole.
        for (int x : {5, 400 - 6}) {
            for (int y = 20; y <= 260; y += 20)
                QVERIFY2(!r.contains(QPoint(x, y)), qPrintable(QString::number(y)));
            for (int y = 10; y <= 250; y += 20)
                QVERIFY2(r.contains(QPoint(x, y)), qPrintable(QString::number(y)));
        }
        // Beside a bite the window is there; in the middle, of course, too.
        QVERIFY(!r.contains(QPoint(200, 2)));
        QVERIFY(r.contains(QPoint(210, 2)));
        QVERIFY(r.contains(QPoint(200, 133)));
    }

    void splashIsOneWindowAtATime() {
        controls::MessageSpy spy;
        app::TfrmMaster m;
        // showSplash returns the splash it put up, which is also held in app::frmAbout.
        QVERIFY(app::showSplash());
        QPointer<app::TfrmAbout> first = app::frmAbout;
        QCOMPARE(first->size(), QSize(400, 266));
        QVERIFY(first->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(first->mask(), app::TfrmAbout::scallopedRegion(400, 266));
        // Its timer is running with a 3000 ms interval.
        QVERIFY(first->timer()->isActive());
        QCOMPARE(first->timer()->interval(), 3000);

        // "Informazioni" while a splash is up: nothing new.
        m.mnuAbout->trigger();
        m.mnuAbout->trigger();
        QCOMPARE(app::frmAbout, first);
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(),
                               [](QWidget* w) { return qobject_cast<app::TfrmAbout*>(w); }),
                 1);

        // Once it has closed itself, "Informazioni" shows a new one.
        first->timer()->start(0);
        QTRY_VERIFY(!first);
        QVERIFY(!app::frmAbout);
        // With no splash up, Informazioni shows a new, visible one, which cleanup deletes.
        m.mnuAbout->trigger();
        QVERIFY(app::frmAbout);
        QVERIFY(app::frmAbout->isVisible());
    }
};

QTEST_MAIN(TestMaster)
#include "tst_master.moc"

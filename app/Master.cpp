#include "Master.h"

#include "workspace/ArchiveErrors.h"
#include "workspace/Icons.h"

#include "About.h"
#include "Backup.h"
#include "HelpPage.h"
#include "SelezioneAziendaAnno.h"
#include "Signals.h"

#include "controls/DataSource.h"
#include "controls/MessageBox.h"
#include "controls/OutlookBar.h"
#include "controls/ScrollingText.h"
#include "data/Dataset.h"
#include "data/EngineWait.h"
#include "recall/Expiry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

QPointer<TfrmMaster> frmMaster;

namespace {

const QColor kBanner(210, 210, 210);
constexpr int kScrTxtWidth = 185;
constexpr int kScrTxtHeight = 18;

// The navigation bar's groups, in their order; windows of other groups
// follow them.
const char* const kGroups[] = {"Archivi", "Funzioni"};

// Sets a flag for the length of a scope, whatever way the scope is left.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

QFont arial(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* makePanel(int height, bool bold) {
    auto* panel = new QLabel;
    panel->setFixedHeight(height);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(arial(13, bold));
    panel->setIndent(4);
    return panel;
}

} // namespace

QString applicationTitle() {
    return QStringLiteral("Quarzola - Gestione Tracciabilità");
}

TfrmMaster::TfrmMaster(QWidget* parent)
    : QMainWindow(parent), Work(new workspace::Workspace), Session(Work->Session), Conn(Work->Conn),
      Tran(Work->Tran), Aziende(Work->Aziende), Anni(Work->Anni), DsAziende(Work->DsAziende),
      DsAnni(Work->DsAnni) {
    setObjectName(QStringLiteral("frmMaster"));
    // The first main window made is the one the other windows work with.
    if (!frmMaster)
        frmMaster = this;
    setFont(arial(13));
    setWindowIcon(workspace::icons::application());
    // A list that cannot be read because the archive is damaged says so, with
    // the advice to restore a copy, instead of the engine's bare text.
    controls::setDatabaseErrorDisplay(&workspace::showDatabaseError);
    Work->setWindow(this);
    connect(Session, &workspace::ArchiveSession::attachAttempted, this, &installTerminationHandler);
    connect(Work, &workspace::Workspace::tablesChanged, this, &TfrmMaster::tablesChanged);
    connect(Work, &workspace::Workspace::windowRequested, this, &TfrmMaster::windowRequested);
    controls::keepFocusAcrossDialogs();

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildBanner();
    column->addWidget(pnlTop);

    pnlAbout = makePanel(24, true);
    pnlAbout->setObjectName(QStringLiteral("pnlAbout"));
    column->addWidget(pnlAbout);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    buildNavigation();
    middle->addWidget(Outlook);
    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    middle->addWidget(m_mdi, 1);
    column->addLayout(middle, 1);

    pnlHelp = makePanel(20, false);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    column->addWidget(pnlHelp);
    setCentralWidget(central);

    m_statusAzienda = new QLabel(QStringLiteral("Azienda:"));
    m_statusAzienda->setFixedWidth(300);
    m_statusAnno = new QLabel(QStringLiteral("Anno:"));
    m_statusAnno->setFixedWidth(100);
    statusBar()->addWidget(m_statusAzienda);
    statusBar()->addWidget(m_statusAnno);
    btnScadenze = new QPushButton;
    btnScadenze->setObjectName(QStringLiteral("btnScadenze"));
    btnScadenze->setFlat(true);
    btnScadenze->setCursor(Qt::PointingHandCursor);
    btnScadenze->setFocusPolicy(Qt::NoFocus);
    // As high as the texts beside it: the status bar keeps its height.
    btnScadenze->setMaximumHeight(m_statusAnno->sizeHint().height());
    btnScadenze->setToolTip(
        QStringLiteral("Mostra le partite con merce scaduta o in scadenza nei prossimi 30 giorni"));
    {
        QPalette p = btnScadenze->palette();
        p.setColor(QPalette::ButtonText, QColor(160, 0, 0));
        btnScadenze->setPalette(p);
        QFont bold = btnScadenze->font();
        bold.setBold(true);
        btnScadenze->setFont(bold);
    }
    btnScadenze->hide();
    connect(btnScadenze, &QPushButton::clicked, this,
            [this] { Work->requestWindow(QStringLiteral("Partite"), QStringLiteral("scadenze")); });
    statusBar()->addWidget(btnScadenze);
    m_expiryRecount = new QTimer(this);
    m_expiryRecount->setSingleShot(true);
    m_expiryRecount->setInterval(0);
    connect(m_expiryRecount, &QTimer::timeout, this, &TfrmMaster::aggiornaScadenze);
    statusBar()->setSizeGripEnabled(false);
    // A search the engine must walk the year for says so here, and that Esc
    // stops it.
    if (frmMaster == this)
        data::EngineWait::setIndicator(
            [bar = QPointer<QStatusBar>(statusBar())](const QString& text, int timeoutMs) {
                if (!bar)
                    return;
                if (text.isEmpty())
                    bar->clearMessage();
                else
                    bar->showMessage(text, timeoutMs);
            });

    buildMenu();
    buildDatasets();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        QWidget* child = sub ? sub->widget() : nullptr;
        // No active child (the frame itself lost the focus, or the last one
        // is closing): the panels keep what they show.
        if (child)
            showChildPanels(child);
        emit childActivated(child);
    });

    FormCreate();
}

TfrmMaster::~TfrmMaster() {
    if (frmMaster == this)
        data::EngineWait::setIndicator({});
    // Child windows hold transactions on Conn: they go before it does.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        delete sub;
    delete Work;
}

void TfrmMaster::buildBanner() {
    pnlTop = new QFrame;
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(49);
    pnlTop->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlTop->setAutoFillBackground(true);
    QPalette pal = pnlTop->palette();
    pal.setColor(QPalette::Window, kBanner);
    pal.setColor(QPalette::WindowText, QColor(90, 90, 90));
    pnlTop->setPalette(pal);

    imgLeft = new QLabel(pnlTop);
    imgLeft->setPixmap(workspace::icons::crystal());
    imgLeft->setGeometry(8, 8, 32, 32);
    imgRight = new QLabel(pnlTop);
    imgRight->setPixmap(workspace::icons::chain());
    imgRight->resize(32, 32);

    Label1 = new QLabel(QStringLiteral("Quarzola"), pnlTop);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial(27));
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(lp);
    Label1->adjustSize();

    ScrTxt = new controls::ScrollingText(pnlTop);
    ScrTxt->setObjectName(QStringLiteral("ScrTxt"));
    ScrTxt->resize(kScrTxtWidth, kScrTxtHeight);
    ScrTxt->setFont(arial(11, true));
    ScrTxt->setTextColor(QColor(128, 0, 0));
    ScrTxt->setBackgroundColor(kBanner);
    ScrTxt->setText(QStringLiteral("Quarzola - Gestione Tracciabilità"));
    ScrTxt->setSpeed(100);

    pnlTop->installEventFilter(this);
}

void TfrmMaster::buildNavigation() {
    Outlook = new controls::OutlookBar;
    Outlook->setObjectName(QStringLiteral("Outlook"));
    Outlook->setFixedWidth(100);
    Outlook->setItemSpacing(10);
    Outlook->setTopSpacing(4);
    Outlook->setIconSize(QSize(32, 32));

    // Each feature's windows, by group; the main window's own item last.
    QStringList groups;
    for (const char* g : kGroups)
        groups << QString::fromUtf8(g);
    for (const workspace::WindowKind& k : workspace::registeredWindows())
        if (!groups.contains(k.group))
            groups << k.group;
    for (const QString& group : groups) {
        int index = -1;
        for (const workspace::WindowKind& k : workspace::registeredWindows()) {
            if (k.group != group)
                continue;
            if (index < 0)
                index = Outlook->addGroup(group);
            Outlook->addItem(index, k.caption, k.icon ? k.icon() : QIcon(), k.keyHint);
        }
    }
    const int strumenti = Outlook->addGroup(QStringLiteral("Strumenti"));
    Outlook->addItem(strumenti, QStringLiteral("Azienda / Anno"), workspace::icons::aziendaAnno());
    Outlook->setOpenGroup(0);

    connect(Outlook, &controls::OutlookBar::itemClicked, this, &TfrmMaster::OutlookItemClick);
}

void TfrmMaster::buildMenu() {
    auto add = [this](QMenu* menu, const QString& caption, const char* name) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, a] { mnuCopiaClick(a); });
        return a;
    };
    QMenu* strumenti = menuBar()->addMenu(QStringLiteral("&Strumenti"));
    mnuSelezioneAziendaAnno =
        add(strumenti, QStringLiteral("Selezione Azienda / Anno"), "mnuSelezioneAziendaAnno");
    mnuCopia = add(strumenti, QStringLiteral("Crea copia di sicurezza"), "mnuCopia");
    mnuRipristina =
        add(strumenti, QStringLiteral("Ripristina copia di sicurezza"), "mnuRipristina");

    QMenu* finestre = menuBar()->addMenu(QStringLiteral("&Finestre"));
    mnuSistema = add(finestre, QStringLiteral("Sistema"), "mnuSistema");
    mnuCascata = add(finestre, QStringLiteral("In cascata"), "mnuCascata");
    mnuIcone = add(finestre, QStringLiteral("Sistema icone"), "mnuIcone");
    mnuChiudiTutte = add(finestre, QStringLiteral("Chiudi tutte"), "mnuChiudiTutte");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    mnuAiuto = add(help, QStringLiteral("Aiuto"), "mnuAiuto");
    help->addSeparator();
    mnuAbout = add(help, QStringLiteral("Informazioni"), "mnuAbout");
}

void TfrmMaster::buildDatasets() {
    for (data::Dataset* d : {Aziende, Anni}) {
        connect(d, &data::Dataset::afterScroll, this, &TfrmMaster::AziendeAfterScroll);
        connect(d, &data::Dataset::afterOpen, this, &TfrmMaster::AziendeAfterScroll);
        connect(d, &data::Dataset::afterClose, this, &TfrmMaster::AziendeAfterScroll);
    }
}

void TfrmMaster::FormCreate() {
    // A normal window as large as the screen, at its top-left corner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    move(0, 0);
    scheduleDayChange();
}

void TfrmMaster::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmMaster::FormShow() {
    setWindowTitle(applicationTitle() + QStringLiteral(" v" QUARZOLA_VERSION));
    pnlTopResize();
    ScrTxt->start();
    removeLeftoverRestore();
    ApriArchivio();
    LeggiOpzioni();
    Session->positionWorkingYear();
}

void TfrmMaster::pnlTopResize() {
    const int w = pnlTop->width();
    ScrTxt->move(w - ScrTxt->width() - 80, (pnlTop->height() - ScrTxt->height()) / 2);
    imgRight->move(w - 8 - imgRight->width(), 8);
    Label1->move((w - Label1->width()) / 2, (pnlTop->height() - Label1->height()) / 2);
}

bool TfrmMaster::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlTop && event->type() == QEvent::Resize)
        pnlTopResize();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMaster::ApriArchivio() {
    Work->ApriArchivio();
    AziendeAfterScroll();
}

void TfrmMaster::ChiudiArchivio() {
    Work->ChiudiArchivio();
    AziendeAfterScroll();
}

void TfrmMaster::LeggiOpzioni() {
    Session->LeggiOpzioni();
}

void TfrmMaster::SalvaOpzioni() {
    Session->SalvaOpzioni();
}

qint64 TfrmMaster::storedCompany() const {
    return Session->storedCompany();
}

qint64 TfrmMaster::storedYear() const {
    return Session->storedYear();
}

void TfrmMaster::AziendeAfterScroll() {
    const auto current = [](data::Dataset* d, const char* column) {
        if (!d || !d->isOpen() || !d->hasCurrentRow())
            return QString();
        return d->value(QString::fromLatin1(column)).toString();
    };
    m_statusAzienda->setText(QStringLiteral("Azienda:") + current(Aziende, "RAGIONESOCIALE"));
    m_statusAnno->setText(QStringLiteral("Anno:") + current(Anni, "ANNO"));
    const QString year = current(Anni, "C_AZIENDA") + QLatin1Char('/') + current(Anni, "ANNO");
    if (year != m_expiryYear) {
        m_expiryYear = year;
        // Opening moves the year list more than once (its first row, then
        // the stored year): the alert counts once, on where it settles.
        m_expiryRecount->start();
    }
}

void TfrmMaster::aggiornaScadenze() {
    if (!btnScadenze)
        return;
    btnScadenze->hide();
    if (!Anni || !Anni->isOpen() || !Anni->hasCurrentRow() || !Conn.isOpen())
        return;
    recall::ExpiryCounts counts;
    try {
        counts = recall::contaScadenze(Conn, Anni->value(QStringLiteral("C_AZIENDA")).toLongLong(),
                                       Anni->value(QStringLiteral("ANNO")).toLongLong(),
                                       QDate::currentDate());
    } catch (const db::Error&) {
        // An alert that cannot be counted is no reason to stop the work.
        return;
    }
    QStringList parts;
    if (counts.expired > 0)
        parts << (counts.expired == 1 ? QStringLiteral("1 partita scaduta")
                                      : QStringLiteral("%1 partite scadute").arg(counts.expired));
    if (counts.expiring > 0)
        parts << QStringLiteral("%1 in scadenza").arg(counts.expiring);
    if (parts.isEmpty())
        return;
    btnScadenze->setText(parts.join(QStringLiteral(", ")));
    btnScadenze->show();
}

void TfrmMaster::showChildPanels(QWidget* child) {
    disconnect(m_panelsFromGone);
    m_panelsFrom = nullptr;
    // A window that gives no texts leaves the panels as they are.
    const auto* panels = dynamic_cast<const workspace::ChildWindow*>(child);
    if (!panels || (panels->panelCaption().isEmpty() && panels->panelKeyHint().isEmpty()))
        return;
    m_panelsFrom = child;
    pnlAbout->setText(panels->panelCaption());
    pnlHelp->setText(panels->panelKeyHint());
    // Texts left behind by a closed window would describe keys that no
    // longer act on anything.
    m_panelsFromGone = connect(child, &QObject::destroyed, this, [this] {
        pnlAbout->clear();
        pnlHelp->clear();
    });
}

void TfrmMaster::childPanelsChanged(QWidget* child) {
    if (child && child == m_panelsFrom)
        showChildPanels(child);
}

QString TfrmMaster::statusAzienda() const {
    return m_statusAzienda->text();
}
QString TfrmMaster::statusAnno() const {
    return m_statusAnno->text();
}

QList<QMdiSubWindow*> TfrmMaster::childWindows() const {
    return m_mdi->subWindowList(QMdiArea::CreationOrder);
}

bool TfrmMaster::hasChildWindows() const {
    return !childWindows().isEmpty();
}

QWidget* TfrmMaster::child(const QString& caption) const {
    return m_children.value(caption);
}

QWidget* TfrmMaster::openChild(const QString& caption) {
    QPointer<QWidget>& ref = m_children[caption];
    const bool created = !ref;
    if (!ref) {
        const workspace::WindowKind* kind = workspace::findWindow(caption);
        if (!kind || !kind->factory)
            return nullptr;
        QWidget* w = kind->factory(*Work);
        if (!w)
            return nullptr;
        ref = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (w->testAttribute(Qt::WA_Resized))
            sub->resize(w->size() + QSize(sub->width() - sub->contentsRect().width(),
                                          sub->height() - sub->contentsRect().height()));
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(ref->parentWidget());
    if (!sub)
        return ref;
    ref->show();
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
    if (created) {
        // A window placed partly outside the work area would hide its
        // right or bottom edge (its buttons) from a user with no way to see
        // it but to move it: it is drawn back in, and made smaller when
        // larger than the area, down to its least size.
        const QRect area = m_mdi->viewport()->rect();
        QRect g = sub->geometry();
        g.setWidth(std::max(std::min(g.width(), area.width()), sub->minimumSizeHint().width()));
        g.setHeight(std::max(std::min(g.height(), area.height()), sub->minimumSizeHint().height()));
        if (g.right() > area.right())
            g.moveRight(area.right());
        if (g.bottom() > area.bottom())
            g.moveBottom(area.bottom());
        if (g.left() < 0)
            g.moveLeft(0);
        if (g.top() < 0)
            g.moveTop(0);
        sub->setGeometry(g);
    }
    return ref;
}

void TfrmMaster::OutlookItemClick(const QString& group, const QString& item) {
    if (m_navigationBusy || m_restoreBusy || m_jobBusy)
        return;
    if (group == QLatin1String("Strumenti") && item == QLatin1String("Azienda / Anno")) {
        mnuCopiaClick(mnuSelezioneAziendaAnno);
        return;
    }
    FlagGuard busy(m_navigationBusy);
    if (const workspace::WindowKind* kind = workspace::findWindow(item);
        kind && kind->group == group)
        openChild(item);
}

void TfrmMaster::windowRequested(const QString& caption, const QString& request) {
    QWidget* w = openChild(caption);
    if (auto* c = dynamic_cast<workspace::ChildWindow*>(w); c && !request.isEmpty())
        c->handleRequest(request);
}

void TfrmMaster::tablesChanged(const QStringList& tables) {
    if (tables.contains(QStringLiteral("PARTITE")))
        aggiornaScadenze();
}

void TfrmMaster::scheduleDayChange() {
    // A lot expires at midnight: the alert counts again then, and each
    // following midnight.
    if (!m_dayChange) {
        m_dayChange = new QTimer(this);
        m_dayChange->setSingleShot(true);
        connect(m_dayChange, &QTimer::timeout, this, [this] {
            aggiornaScadenze();
            scheduleDayChange();
        });
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0, 1));
    m_dayChange->start(int(std::min<qint64>(now.msecsTo(midnight), 24LL * 3600 * 1000)));
}

void TfrmMaster::mnuCopiaClick(QObject* sender) {
    if (m_navigationBusy || m_restoreBusy || m_jobBusy)
        return;
    const auto refuseWithChildren = [this] {
        if (!hasChildWindows())
            return false;
        controls::messageBox(QStringLiteral("Chiudere tutte le finestre attive"),
                             controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
        return true;
    };

    if (sender == mnuSelezioneAziendaAnno) {
        if (refuseWithChildren())
            return;
        if (!frmSelezioneAziendaAnno)
            frmSelezioneAziendaAnno = new TfrmSelezioneAziendaAnno(this);
        frmSelezioneAziendaAnno->exec();
    } else if (sender == mnuCopia) {
        if (!refuseWithChildren())
            CopiaRipristinoMenu(QStringLiteral("B"));
    } else if (sender == mnuRipristina) {
        if (!refuseWithChildren())
            CopiaRipristinoMenu(QStringLiteral("R"));
    } else if (sender == mnuSistema) {
        tileHorizontally();
    } else if (sender == mnuCascata) {
        m_mdi->cascadeSubWindows();
    } else if (sender == mnuIcone) {
        arrangeIcons();
    } else if (sender == mnuChiudiTutte) {
        const QList<QMdiSubWindow*> children = childWindows();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            (*it)->close();
    } else if (sender == mnuAiuto) {
        if (!m_help)
            m_help = new HelpPage(this);
        m_help->show();
        m_help->raise();
        m_help->activateWindow();
    } else if (sender == mnuAbout) {
        showSplash();
    }
}

void TfrmMaster::CopiaRipristinoMenu(const QString& job) {
    const bool backup = job == QLatin1String("B");
    {
        // The window answers while the tool runs: nothing else may start.
        FlagGuard busy(m_jobBusy);
        menuBar()->setEnabled(false);
        Outlook->setEnabled(false);
        pnlAbout->setText(QStringLiteral("ATTENDERE... OPERAZIONE IN CORSO..."));
        QString written;
        const bool ok = CopiaRipristino(job, &written);
        if (ok)
            controls::messageBox(
                backup ? QStringLiteral("Copia di sicurezza effettuata correttamente\nnel file %1")
                             .arg(QDir::toNativeSeparators(written))
                       : QStringLiteral("Ripristino della copia di sicurezza "
                                        "effettuato correttamente"),
                controls::MessageIcon::Information, controls::MessageButtons::Ok, this);
        else
            controls::messageBox(
                backup ? QStringLiteral("IMPOSSIBILE effettuare la copia di sicurezza")
                       : QStringLiteral("IMPOSSIBILE ripristinare la copia di "
                                        "sicurezza"),
                controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
        pnlAbout->clear();
    }
    menuBar()->setEnabled(true);
    Outlook->setEnabled(true);
}

bool TfrmMaster::CopiaRipristino(const QString& job, QString* written) {
    if (job == QLatin1String("B"))
        return creaCopiaDiSicurezza(*this, written);
    if (job == QLatin1String("R"))
        return ripristinaCopiaDiSicurezza(*this);
    return false;
}

void TfrmMaster::tileHorizontally() {
    // One window above the other, each as wide as the area.
    QList<QMdiSubWindow*> tiles;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            tiles.prepend(sub);
    if (tiles.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int h = area.height() / int(tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i]->isMaximized())
            tiles[i]->showNormal();
        tiles[i]->setGeometry(0, i * h, area.width(), h);
    }
}

void TfrmMaster::arrangeIcons() {
    // Minimised windows in rows along the bottom edge, left to right.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, s.height());
        sub->move(x, y - s.height());
        x += s.width();
    }
}

bool TfrmMaster::childrenMayClose() {
    const QList<QMdiSubWindow*> children = childWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const auto* w = dynamic_cast<const workspace::ChildWindow*>((*it)->widget());
        const QString refusal = w ? w->closeRefusal() : QString();
        if (refusal.isEmpty())
            continue;
        m_mdi->setActiveSubWindow(*it);
        controls::messageBox(refusal, controls::MessageIcon::Warning, controls::MessageButtons::Ok,
                             (*it)->widget());
        return false;
    }
    return true;
}

void TfrmMaster::endBySignal() {
    m_endingBySignal = true;
    // Menus and dialogs run loops of their own: they end first, and the code
    // that opened them carries on with a "no" or a cancel.
    for (QWidget* popup = QApplication::activePopupWidget(); popup;
         popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            break;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    QTimer::singleShot(0, this, [this] {
        if (qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            endBySignal(); // that code opened another one
        else
            close();
    });
}

void TfrmMaster::closeEvent(QCloseEvent* event) {
    // A restore closes and replaces the archive: the window waits for it.
    if (!m_endingBySignal && (m_jobBusy || !childrenMayClose())) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit closed();
}

void TfrmMaster::FormClose() {
    // The children agreed to close (or a signal ends the program, and then
    // nobody is asked): they go now, before the connection their
    // transactions live on. They end with the program, not by their own
    // close: what a window does when the user closes it (writing its grid
    // layout) is not done.
    const QList<QMdiSubWindow*> children = childWindows();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
    if (m_help)
        m_help->close();
    SalvaOpzioni();
    ChiudiArchivio();
}

} // namespace app

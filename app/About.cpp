/*
 * Builds the splash window: a frameless, always-on-top tool window of fixed size with a pale
 * yellow background, three stacked labels and four pictures at fixed points. The constructor lays
 * everything out, centres the window on the primary screen, calls FormCreate to cut the scalloped
 * mask from scallopedRegion, and then starts a single-shot three-second timer whose handler closes
 * the window. Because of WA_DeleteOnClose, closing also deletes it, and that empties the guarded
 * global frmAbout. showSplash uses that pointer so that only one splash exists at a time.
 */
#include "About.h"

#include "workspace/Icons.h"
#include "workspace/Settings.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

// Guarded pointer: it goes null when the closed window is deleted, so a later showSplash can
// create a new one.
QPointer<TfrmAbout> frmAbout;

namespace {
// The window's fixed size, which is also the size the mask is computed for.
constexpr int kWidth = 400;
constexpr int kHeight = 266;
// Bites are 20 px across and spaced 20 px apart, so neighbouring circles just touch along each
// edge.
constexpr int kRadius = 10;
constexpr int kStep = 20;
} // namespace

TfrmAbout::TfrmAbout()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    // Lets the timer's close() free the window; without it every splash would stay allocated and
    // frmAbout would never empty.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmAbout"));
    // Fixed because the mask is computed only once, in FormCreate, from this size; a resize would
    // leave the old shape.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 185));
    setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    // The panel "pnl": no outer bevel, a 3-pixel border.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);

    auto* Label1 = new QLabel(QStringLiteral("Quarzola"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = f;
    big.setPixelSize(27);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    // The two fixed heights and the stretch below them push lblDati down to just above the
    // 12-pixel bottom spacing.
    Label1->setFixedHeight(94);
    layout->addWidget(Label1);

    auto* lblProg = new QLabel(QStringLiteral("Gestione Tracciabilità"), this);
    lblProg->setObjectName(QStringLiteral("lblProg"));
    QFont prog = f;
    prog.setPixelSize(21);
    lblProg->setFont(prog);
    lblProg->setAlignment(Qt::AlignCenter);
    lblProg->setFixedHeight(32);
    lblProg->setStyleSheet(QStringLiteral("color: #800000;"));
    layout->addWidget(lblProg);
    layout->addStretch(1);

    // Where the archive and the settings are: after a move to the user's
    // data folder, the first thing someone asks.
    auto* lblDati = new QLabel(
        QStringLiteral("Versione %1 - dati in:\n%2")
            .arg(QStringLiteral(QUARZOLA_VERSION), QDir::toNativeSeparators(workspace::programFolder())),
        this);
    lblDati->setObjectName(QStringLiteral("lblDati"));
    QFont small = f;
    small.setPixelSize(11);
    small.setBold(false);
    lblDati->setFont(small);
    lblDati->setAlignment(Qt::AlignCenter);
    lblDati->setWordWrap(true);
    layout->addWidget(lblDati);
    layout->addSpacing(12);

    // The pictures are not in the layout: each is placed absolutely at its point and sized to its
    // pixmap, for example Image1 at (80, 33).
    const QPixmap pictures[] = {workspace::icons::crystal(), workspace::icons::crate(),
                                workspace::icons::chain(), workspace::icons::barcode()};
    const QPoint places[] = {{80, 33}, {290, 33}, {48, 153}, {322, 153}};
    for (int i = 0; i < 4; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        image->setPixmap(pictures[i]);
        image->setGeometry(QRect(places[i], pictures[i].size()));
    }

    // Centres on the screen: a 1920×1080 screen has centre (959, 539) and the window rect has
    // centre (199, 132), so the window moves to (760, 407). Nothing moves when there is no primary
    // screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Timer1.setInterval(3000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TfrmAbout::Timer1Timer);
    // Has to run after setFixedSize, because the mask uses width() and height().
    FormCreate();
    Timer1.start();
}

TfrmAbout::~TfrmAbout() = default;

// On a 400-wide edge x runs 0, 20, …, 400, giving 21 bites on the top and 21 on the bottom. The
// side loop starts at kStep so the corners are not bitten twice. With a height of 266 it reaches
// 260, and the bottom corners come from the first loop.
QRegion TfrmAbout::scallopedRegion(int width, int height) {
    QRegion bites;
    auto bite = [&bites](int cx, int cy) {
        bites +=
            QRegion(QRect(cx - kRadius, cy - kRadius, 2 * kRadius, 2 * kRadius), QRegion::Ellipse);
    };
    for (int x = 0; x <= width; x += kStep) {
        bite(x, 0);
        bite(x, height);
    }
    for (int y = kStep; y <= height; y += kStep) {
        bite(0, y);
        bite(width, y);
    }
    return QRegion(0, 0, width, height).subtracted(bites);
}

void TfrmAbout::FormCreate() {
    // Outside the mask the window is not there at all: clicks on a bite reach
    // whatever lies underneath.
    setMask(scallopedRegion(width(), height()));
}

void TfrmAbout::Timer1Timer() {
    Timer1.stop();
    // With WA_DeleteOnClose this also deletes the window.
    close();
}

TfrmAbout* showSplash() {
    // When a splash is already up, it and its timer are left alone.
    if (frmAbout)
        return nullptr;
    frmAbout = new TfrmAbout;
    frmAbout->show();
    frmAbout->raise();
    // Paints synchronously instead of waiting for the event loop to handle a queued update.
    frmAbout->repaint();
    return frmAbout;
}

} // namespace app

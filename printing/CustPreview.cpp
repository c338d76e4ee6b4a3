#include "CustPreview.h"

#include "workspace/Settings.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBox.h"
#include "report/PageProducer.h"
#include "report/Preview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace printing {

// Draws one page on white at the zoom asked, with a little grey around it.
class PageView : public QWidget {
public:
    static constexpr int kMargin = 10;

    explicit PageView(QWidget* parent) : QWidget(parent) {}

    void setPage(const QPicture& page, QSizeF paperUnits) {
        m_page = page;
        m_paper = paperUnits;
        resizeToZoom();
    }
    void setZoom(double zoom) {
        m_zoom = zoom;
        resizeToZoom();
    }
    double zoom() const { return m_zoom; }
    // Screen pixels per report unit at zoom 1.
    double unit() const { return logicalDpiX() / 96.0; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Mid));
        const QRectF paper(kMargin, kMargin, m_paper.width() * m_zoom * unit(),
                           m_paper.height() * m_zoom * unit());
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(paper.topLeft());
        p.scale(m_zoom, m_zoom);
        p.drawPicture(0, 0, m_page);
    }

private:
    void resizeToZoom() {
        resize(int(m_paper.width() * m_zoom * unit()) + 2 * kMargin,
               int(m_paper.height() * m_zoom * unit()) + 2 * kMargin);
        update();
    }

    QPicture m_page;
    QSizeF m_paper{794, 1123};
    double m_zoom = 1;
};

namespace {

struct ButtonSpec {
    int tag;
    const char* hint;
    QStyle::StandardPixmap icon;
    bool separatorBefore;
};

// Left to right, as the toolbar shows them.
const ButtonSpec kButtons[] = {
    {TCustPreview::ZoomWhole, "Zoom minimo", QStyle::SP_TitleBarMinButton, true},
    {TCustPreview::ZoomNormal, "Vista normale", QStyle::SP_TitleBarNormalButton, false},
    {TCustPreview::ZoomWidth, "Pagina intera", QStyle::SP_TitleBarMaxButton, false},
    {TCustPreview::FirstPage, "Prima pagina", QStyle::SP_MediaSkipBackward, true},
    {TCustPreview::PriorPage, "Pagina precedente", QStyle::SP_MediaSeekBackward, false},
    {TCustPreview::NextPage, "Pagina successiva", QStyle::SP_MediaSeekForward, false},
    {TCustPreview::LastPage, "Ultima pagina", QStyle::SP_MediaSkipForward, false},
    {TCustPreview::PrinterSetup, "Proprietà stampante", QStyle::SP_FileDialogDetailedView, true},
    {TCustPreview::Print, "Stampa documento", QStyle::SP_DialogApplyButton, false},
    {TCustPreview::Save, "Salva il documento corrente", QStyle::SP_DialogSaveButton, true},
    {TCustPreview::Load, "Carica un documento già stampato", QStyle::SP_DialogOpenButton, false},
    {TCustPreview::Close, "Uscita", QStyle::SP_DialogCloseButton, true},
};

// The type chosen in the list decides what is written: a name typed
// without ".pdf" under "PDF (*.pdf)" still becomes a PDF.
QString askWithDialog(QWidget* parent, bool save, const QString& folder) {
    const controls::FileType qrp{QStringLiteral("Stampe"), QStringLiteral("QRP")};
    if (save)
        return controls::askFileToSave(parent, QStringLiteral("Salva il documento"), folder,
                                       {qrp, {QStringLiteral("PDF"), QStringLiteral("pdf")}});
    return controls::askFileToOpen(parent, QStringLiteral("Carica un documento"), folder,
                                   qrp.filter());
}

TCustPreview::FileAsker& fileAsker() {
    static TCustPreview::FileAsker asker = askWithDialog;
    return asker;
}

// A4 in report units, turned with the document.
QSizeF paperUnits(const report::Document& doc) {
    const QSizeF mm = doc.pageSize.size(QPageSize::Millimeter);
    QSizeF units(mm.width() * 96 / 25.4, mm.height() * 96 / 25.4);
    return doc.orientation == QPageLayout::Landscape ? units.transposed() : units;
}

} // namespace

TCustPreview::FileAsker TCustPreview::setFileAsker(FileAsker asker) {
    FileAsker previous = fileAsker();
    fileAsker() = asker ? std::move(asker) : FileAsker(askWithDialog);
    return previous;
}

TCustPreview::TCustPreview(report::PageProducer* producer, QWidget* parent)
    : QDialog(parent), m_producer(producer),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_folder(controls::documentsFolder()) {
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(696, 480);

    auto* toolbar = new QToolBar(this);
    toolbar->setFixedHeight(33);
    auto* zoomGroup = new QButtonGroup(this);
    zoomGroup->setExclusive(true);
    for (const ButtonSpec& spec : kButtons) {
        if (spec.separatorBefore)
            toolbar->addSeparator();
        auto* b = new QToolButton(toolbar);
        b->setIcon(style()->standardIcon(spec.icon));
        b->setToolTip(QString::fromUtf8(spec.hint));
        b->setProperty("tag", spec.tag);
        b->setAutoRaise(true);
        if (spec.tag <= ZoomWidth) {
            b->setCheckable(true);
            b->setChecked(spec.tag == ZoomWidth);
            zoomGroup->addButton(b);
        }
        const int tag = spec.tag;
        connect(b, &QToolButton::clicked, this, [this, tag] { ToolButton2Click(tag); });
        toolbar->addWidget(b);
        m_buttons.append(b);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Mid);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_panel0 = new QLabel(status);
    m_panel0->setMinimumWidth(200);
    m_panel0->setAlignment(Qt::AlignCenter);
    m_panel1 = new QLabel(status);
    m_panel1->setMinimumWidth(50);
    status->addWidget(m_panel0);
    status->addWidget(m_panel1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(status);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    m_panel0->setText(QApplication::applicationDisplayName());
    if (m_producer) {
        connect(m_producer, &report::PageProducer::pageReady, this,
                &TCustPreview::PreviewPageAvailable);
        m_total = m_producer->pageCount();
    }
    m_panel1->setText(QStringLiteral("Pagina 1 di %1").arg(m_total));
    showPage(1);
    applyZoom();
}

TCustPreview::~TCustPreview() {
    CustPreviewClose();
}

void TCustPreview::showModal(report::PageProducer& producer, QWidget* parent) {
    TCustPreview preview(&producer, parent);
    // It fills the screen's work area, as a report is read best.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        preview.setGeometry(screen->availableGeometry());
    if (!producer.isRunning() && !producer.isComplete() && producer.pageCount() == 0)
        producer.start();
    preview.exec();
}

QToolButton* TCustPreview::button(int tag) const {
    for (QToolButton* b : m_buttons)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

QString TCustPreview::statusText(int panel) const {
    return panel == 0 ? m_panel0->text() : m_panel1->text();
}

double TCustPreview::zoom() const {
    return m_view->zoom();
}

report::Document TCustPreview::document() const {
    if (m_loaded)
        return *m_loaded;
    return m_producer ? m_producer->document() : report::Document();
}

void TCustPreview::showPage(int number) {
    const int count =
        m_loaded ? int(m_loaded->pages.size()) : (m_producer ? m_producer->pageCount() : 0);
    if (number < 1 || number > count) {
        if (count == 0) // nothing yet: an empty sheet
            m_view->setPage(QPicture(), paperUnits(document()));
        return;
    }
    m_current = number;
    const QPicture page = m_loaded ? m_loaded->pages.at(number - 1) : m_producer->page(number);
    m_view->setPage(page, paperUnits(document()));
}

void TCustPreview::applyZoom() {
    const QSizeF paper = paperUnits(document()) * m_view->unit();
    const QSize room =
        m_scroll->viewport()->size() - QSize(2 * PageView::kMargin + 2, 2 * PageView::kMargin + 2);
    double z = 1;
    if (m_zoomTag == ZoomWidth)
        z = room.width() / paper.width();
    else if (m_zoomTag == ZoomWhole)
        z = std::min(room.width() / paper.width(), room.height() / paper.height());
    m_view->setZoom(std::max(0.05, z));
}

bool TCustPreview::eventFilter(QObject* watched, QEvent* event) {
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void TCustPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyZoom();
}

void TCustPreview::writeStatus() {
    m_panel1->setText(QStringLiteral("Pagina %1 di %2").arg(m_current).arg(m_total));
}

void TCustPreview::waitForDocument() {
    if (m_loaded || !m_producer || !m_producer->isRunning())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_producer->wait();
    QApplication::restoreOverrideCursor();
    m_total = m_producer->pageCount();
}

void TCustPreview::PreviewPageAvailable(int number) {
    if (m_loaded)
        return;
    if (number > m_total)
        m_total = number;
    if (number == 1)
        showPage(1);
    m_panel1->setText(QStringLiteral("Pagina 1 di %1").arg(m_total));
}

void TCustPreview::ToolButton2Click(int tag) {
    switch (tag) {
    case ZoomWhole:
    case ZoomNormal:
    case ZoomWidth:
        m_zoomTag = tag;
        button(tag)->setChecked(true);
        applyZoom();
        break;
    case FirstPage:
        showPage(1);
        break;
    case PriorPage:
        showPage(m_current - 1);
        break;
    case NextPage:
        showPage(m_current + 1);
        break;
    case LastPage:
        showPage(m_total);
        break;
    case PrinterSetup:
        if (!m_loaded) {
            waitForDocument();
            QPrintDialog dialog(m_printer.get(), this);
            dialog.setMinMax(1, std::max(1, m_total));
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            dialog.exec();
        }
        break;
    case Print: {
        waitForDocument();
        const report::Document doc = document();
        m_printer->setPageSize(doc.pageSize);
        m_printer->setPageOrientation(doc.orientation);
        const bool range = m_printer->printRange() == QPrinter::PageRange;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        report::paintDocument(doc, *m_printer, range ? m_printer->fromPage() : 0,
                              range ? m_printer->toPage() : 0);
        QApplication::restoreOverrideCursor();
        break;
    }
    case Save: {
        const QString path = fileAsker()(this, true, m_folder);
        if (!path.isEmpty())
            saveTo(path);
        break;
    }
    case Load: {
        const QString path = fileAsker()(this, false, m_folder);
        if (!path.isEmpty())
            loadFrom(path);
        break;
    }
    case Close:
        close();
        return;
    }
    writeStatus();
}

bool TCustPreview::saveTo(const QString& path) {
    waitForDocument();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                        ? report::writePdf(document(), path, &error)
                        : report::saveDocument(document(), path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        controls::messageBox(error, controls::MessageIcon::Error, controls::MessageButtons::Ok,
                             this);
    return ok;
}

bool TCustPreview::loadFrom(const QString& path) {
    report::Document doc;
    QString error;
    if (!report::loadDocument(path, &doc, &error)) {
        controls::messageBox(error, controls::MessageIcon::Error, controls::MessageButtons::Ok,
                             this);
        return false;
    }
    // The report behind the preview is left to finish alone; nothing shown
    // from now on comes from it.
    if (m_producer)
        disconnect(m_producer, nullptr, this, nullptr);
    m_loaded = std::move(doc);
    m_total = int(m_loaded->pages.size());
    m_current = 1;
    showPage(1);
    applyZoom();
    writeStatus();
    return true;
}

void TCustPreview::CustPreviewClose() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_producer)
        m_producer->stop();
}

void TCustPreview::done(int result) {
    CustPreviewClose();
    QDialog::done(result);
}

void TCustPreview::closeEvent(QCloseEvent* event) {
    CustPreviewClose();
    QDialog::closeEvent(event);
}

void installCustPreview() {
    report::setPreviewHandler([](report::PageProducer& producer) {
        TCustPreview::showModal(producer, QApplication::activeWindow());
    });
}

} // namespace printing

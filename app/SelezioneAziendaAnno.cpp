#include "SelezioneAziendaAnno.h"

#include "Master.h"

#include "controls/DbGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace app {

QPointer<TfrmSelezioneAziendaAnno> frmSelezioneAziendaAnno;

namespace {
constexpr int kWidth = 720;
constexpr int kMinimumWidth = 560;
constexpr int kYearsWidth = 143;
constexpr int kHandleWidth = 12;
} // namespace

TfrmSelezioneAziendaAnno::TfrmSelezioneAziendaAnno(TfrmMaster* master) : QDialog(master, Qt::Tool) {
    setObjectName(QStringLiteral("frmSelezioneAziendaAnno"));
    setWindowTitle(QStringLiteral("Selezione Azienda / Anno"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    // Wide enough to read a company's whole name beside its code, telephone
    // and notes.
    resize(kWidth, 286);
    setMinimumWidth(kMinimumWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kHandleWidth);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);

    IB_Grid1 = new controls::DbGrid(master->DsAziende);
    IB_Grid1->setObjectName(QStringLiteral("IB_Grid1"));
    IB_Grid1->setDesignedColumns(
        {QStringLiteral("SIGLA=WIDTH=73"), QStringLiteral("RAGIONESOCIALE"),
         QStringLiteral("TELEFONO1=WIDTH=98"), QStringLiteral("NOTE=WIDTH=64")});
    IB_Grid1->setStretchColumn(QStringLiteral("RAGIONESOCIALE"));
    Splitter1->addWidget(IB_Grid1);

    Griglia = new controls::DbGrid(master->DsAnni);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setDesignedColumns({QStringLiteral("ANNO")});
    Griglia->setStretchColumn(QStringLiteral("ANNO"));
    Griglia->setMinimumWidth(100);
    Splitter1->addWidget(Griglia);

    // The companies take what the window gains; the years keep their width.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kWidth - kYearsWidth - kHandleWidth, kYearsWidth});
    layout->addWidget(Splitter1, 1);

    auto* bottom = new QWidget(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 6, 6, 6);
    BitBtn1 = new QPushButton(QStringLiteral("Seleziona"), bottom);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addStretch(1);
    layout->addWidget(bottom);

    for (controls::DbGrid* grid : {IB_Grid1, Griglia}) {
        connect(grid, &QAbstractItemView::doubleClicked, this,
                &TfrmSelezioneAziendaAnno::GrigliaDblClick);
        grid->installEventFilter(this);
    }
}

void TfrmSelezioneAziendaAnno::GrigliaDblClick() {
    accept();
}

bool TfrmSelezioneAziendaAnno::eventFilter(QObject* watched, QEvent* event) {
    // GrigliaKeyPress: Enter in either grid chooses.
    if (event->type() == QEvent::KeyPress && (watched == IB_Grid1 || watched == Griglia)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace app

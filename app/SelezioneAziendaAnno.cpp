#include "SelezioneAziendaAnno.h"

#include "Master.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace app {

QPointer<TfrmSelezioneAziendaAnno> frmSelezioneAziendaAnno;

TfrmSelezioneAziendaAnno::TfrmSelezioneAziendaAnno(TfrmMaster* master)
    : QDialog(master, Qt::Tool), m_master(master) {
    setObjectName(QStringLiteral("frmSelezioneAziendaAnno"));
    setWindowTitle(QStringLiteral("Selezione Azienda / Anno"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    resize(499, 286);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(12);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 6, 6, 6);
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Seleziona"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(BitBtn1);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

} // namespace app

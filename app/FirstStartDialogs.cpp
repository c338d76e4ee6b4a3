#include "FirstStartDialogs.h"

#include "workspace/Icons.h"

#include <QCommandLinkButton>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace app {

TfrmPrimoAvvio::TfrmPrimoAvvio(const QString& folder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrimoAvvio"));
    setWindowTitle(QStringLiteral("Benvenuti in Quarzola"));
    setWindowIcon(workspace::icons::application());
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(
        QStringLiteral("Non c'è ancora un archivio in cui registrare le partite.\n"
                       "L'archivio sarà nella cartella:\n%1\n\nCome si vuole cominciare?")
            .arg(QDir::toNativeSeparators(folder)),
        this);
    heading->setObjectName(QStringLiteral("lblCartella"));
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading);

    const auto link = [this, layout](const char* name, const QString& title,
                                     const QString& description, FirstStartChoice choice) {
        auto* button = new QCommandLinkButton(title, description, this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QCommandLinkButton::clicked, this, [this, choice] { choose(choice); });
        layout->addWidget(button);
        return button;
    };
    btnCrea = link("btnCrea", QStringLiteral("Crea un archivio vuoto"),
                   QStringLiteral("Per registrare le partite della propria azienda: "
                                  "si indicano il nome dell'azienda e l'anno di lavoro."),
                   FirstStartChoice::Create);
    btnDemo = link("btnDemo", QStringLiteral("Apri l'archivio dimostrativo"),
                   QStringLiteral("Due aziende di esempio con le loro partite, "
                                  "per provare il programma."),
                   FirstStartChoice::Demo);
    btnEsistente = link("btnEsistente", QStringLiteral("Scegli un archivio esistente..."),
                        QStringLiteral("Un file Archivio.GDB portato da un altro computer o "
                                       "conservato altrove."),
                        FirstStartChoice::Existing);

    auto* buttons = new QDialogButtonBox(this);
    btnAnnulla = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    btnCrea->setFocus();
}

void TfrmPrimoAvvio::choose(FirstStartChoice choice) {
    m_choice = choice;
    accept();
}

TfrmPrimaAzienda::TfrmPrimaAzienda(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrimaAzienda"));
    setWindowTitle(QStringLiteral("Prima azienda"));
    setWindowIcon(workspace::icons::application());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("L'azienda su cui lavorare e l'anno di lavoro. "
                                            "Altre aziende e altri anni si aggiungono poi "
                                            "da Archivi › Aziende."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    eRagioneSociale = new QLineEdit(this);
    eRagioneSociale->setObjectName(QStringLiteral("eRagioneSociale"));
    eRagioneSociale->setMaxLength(100); // the archive's name column
    eRagioneSociale->setMinimumWidth(320);
    form->addRow(QStringLiteral("Ragione sociale:"), eRagioneSociale);
    eAnno = new QSpinBox(this);
    eAnno->setObjectName(QStringLiteral("eAnno"));
    eAnno->setRange(1000, 9999); // as the archive accepts a year
    eAnno->setValue(QDate::currentDate().year());
    form->addRow(QStringLiteral("Anno di lavoro:"), eAnno);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnAnnulla = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    btnOk->setEnabled(false);
    connect(eRagioneSociale, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnOk->setEnabled(!text.trimmed().isEmpty()); });
}

FirstCompany TfrmPrimaAzienda::company() const {
    return FirstCompany{eRagioneSociale->text().trimmed(), eAnno->value()};
}

} // namespace app

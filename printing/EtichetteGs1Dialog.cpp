#include "EtichetteGs1Dialog.h"

#include "controls/MessageBox.h"
#include "data/Dates.h"
#include "db/Database.h"
#include "workspace/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace printing {

namespace {

const QString kSection = QStringLiteral("ETICHETTEGS1");

QString iniPath() {
    return workspace::programFile(QStringLiteral("Opzioni.INI"));
}

} // namespace

TfrmEtichetteGs1::TfrmEtichetteGs1(const Gs1Lot& lot, QWidget* parent)
    : QDialog(parent), m_lot(lot) {
    setObjectName(QStringLiteral("frmEtichetteGs1"));
    setWindowTitle(QStringLiteral("Etichette GS1"));
    auto* form = new QFormLayout(this);
    // What will be printed, before any choice.
    lblPartita = new QLabel(this);
    lblPartita->setObjectName(QStringLiteral("lblPartita"));
    lblPartita->setTextFormat(Qt::PlainText);
    const QString gtin = lot.gtin.trimmed();
    lblPartita->setText(QStringLiteral("Lotto %1\n%2\nGTIN %3")
                            .arg(lot.lot.trimmed(), lot.description.trimmed(),
                                 data::gs1::isValidGtin(gtin) ? data::gs1::gtin14(gtin) : gtin));
    form->addRow(QStringLiteral("Partita"), lblPartita);
    cmbxSimbolo = new QComboBox(this);
    cmbxSimbolo->setObjectName(QStringLiteral("cmbxSimbolo"));
    cmbxSimbolo->addItem(QStringLiteral("GS1-128"), QStringLiteral("GS1-128"));
    cmbxSimbolo->addItem(QStringLiteral("GS1 DataMatrix"), QStringLiteral("DATAMATRIX"));
    form->addRow(QStringLiteral("Simbolo"), cmbxSimbolo);
    cmbxData = new QComboBox(this);
    cmbxData->setObjectName(QStringLiteral("cmbxData"));
    cmbxData->addItem(QStringLiteral("Da consumarsi preferibilmente entro (AI 15)"),
                      QStringLiteral("15"));
    cmbxData->addItem(QStringLiteral("Da consumarsi entro (AI 17)"), QStringLiteral("17"));
    cmbxData->addItem(QStringLiteral("Nessuna data"), QStringLiteral("NO"));
    form->addRow(QStringLiteral("Data"), cmbxData);
    chkQuantita =
        new QCheckBox(QStringLiteral("Stampa la quantità netta (KG: AI 310n, pezzi: AI 30)"), this);
    chkQuantita->setObjectName(QStringLiteral("chkQuantita"));
    form->addRow(QString(), chkQuantita);
    // What each label holds: the goods left in the lot, or all of it when
    // nothing has gone yet (or everything has, and the labels are reprinted).
    eQuantita = new QLineEdit(this);
    eQuantita->setObjectName(QStringLiteral("eQuantita"));
    const auto left = lot.remaining && lot.remaining->units() > 0 ? lot.remaining : lot.quantity;
    if (left)
        eQuantita->setText(left->toString(QLatin1Char(',')));
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(eQuantita, 1);
    quantityRow->addWidget(new QLabel(lot.unit.trimmed(), this));
    form->addRow(QStringLiteral("Quantità per etichetta"), quantityRow);
    eNumero = new QSpinBox(this);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setRange(1, 999);
    form->addRow(QStringLiteral("Numero di etichette"), eNumero);
    cmbxFoglio = new QComboBox(this);
    cmbxFoglio->setObjectName(QStringLiteral("cmbxFoglio"));
    for (const Gs1Sheet& s : gs1Sheets())
        cmbxFoglio->addItem(s.name, s.key);
    form->addRow(QStringLiteral("Foglio"), cmbxFoglio);
    lblAvviso = new QLabel(this);
    lblAvviso->setObjectName(QStringLiteral("lblAvviso"));
    lblAvviso->setWordWrap(true);
    lblAvviso->setStyleSheet(QStringLiteral("color: #a00000"));
    // Room for the longest reason, so that it never squeezes the choices.
    lblAvviso->setMinimumHeight(lblAvviso->fontMetrics().lineSpacing() * 4);
    lblAvviso->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->addRow(lblAvviso);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Stampa"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEtichetteGs1::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    load();
    eQuantita->setEnabled(chkQuantita->isChecked());
    connect(chkQuantita, &QCheckBox::toggled, eQuantita, &QWidget::setEnabled);
    // Said while choosing, not only when printing.
    for (QComboBox* box : {cmbxSimbolo, cmbxData, cmbxFoglio})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmEtichetteGs1::showRefusal);
    connect(chkQuantita, &QCheckBox::toggled, this, &TfrmEtichetteGs1::showRefusal);
    connect(eQuantita, &QLineEdit::textChanged, this, &TfrmEtichetteGs1::showRefusal);
    showRefusal();
    setMinimumWidth(560);
    adjustSize();
}

Gs1Choices TfrmEtichetteGs1::choices() const {
    Gs1Choices c;
    c.symbol = cmbxSimbolo->currentData() == QLatin1String("DATAMATRIX") ? Gs1Symbol::DataMatrix
                                                                         : Gs1Symbol::Gs1_128;
    const QString date = cmbxData->currentData().toString();
    c.date = date == u"17" ? Gs1Date::UseBy : date == u"15" ? Gs1Date::BestBefore : Gs1Date::None;
    c.quantity = chkQuantita->isChecked();
    return c;
}

std::optional<db::Decimal> TfrmEtichetteGs1::perLabel() const {
    if (!chkQuantita->isChecked())
        return std::nullopt;
    return db::Decimal::parse(eQuantita->text().trimmed());
}

int TfrmEtichetteGs1::count() const {
    return eNumero->value();
}

const Gs1Sheet& TfrmEtichetteGs1::sheet() const {
    const Gs1Sheet* s = gs1Sheet(cmbxFoglio->currentData().toString());
    return s ? *s : gs1Sheets().first();
}

std::optional<Gs1Plan> TfrmEtichetteGs1::planned(QString* refusal) const {
    const Gs1Choices c = choices();
    const auto quantity = perLabel();
    if (c.quantity && !quantity) {
        *refusal = eQuantita->text().trimmed().isEmpty()
                       ? QStringLiteral("Indicare la quantità per etichetta.")
                       : QStringLiteral("La quantità per etichetta \"%1\" non è un numero.")
                             .arg(eQuantita->text().trimmed());
        return std::nullopt;
    }
    const auto label = buildGs1Label(m_lot, c, refusal, quantity);
    if (!label)
        return std::nullopt;
    return planGs1Label(*label, c.symbol, sheet(), refusal);
}

void TfrmEtichetteGs1::showRefusal() {
    QString refusal;
    lblAvviso->setText(planned(&refusal) ? QString() : refusal);
}

void TfrmEtichetteGs1::accept() {
    QString refusal;
    auto plan = planned(&refusal);
    if (!plan) {
        controls::messageBox(refusal, controls::MessageIcon::Warning, controls::MessageButtons::Ok,
                             this);
        return;
    }
    if (m_lot.expiry.isValid() && m_lot.expiry < QDate::currentDate() &&
        controls::messageBox(QStringLiteral("La partita è scaduta il %1: stampare comunque le "
                                            "etichette?")
                                 .arg(data::formatDate(m_lot.expiry)),
                             controls::MessageIcon::Question, controls::MessageButtons::YesNo,
                             this) != controls::MessageResult::Yes)
        return;
    m_plan = std::move(plan);
    save();
    QDialog::accept();
}

void TfrmEtichetteGs1::load() {
    const workspace::IniFile ini(iniPath());
    // Unless chosen otherwise before: a symbol that fits every sheet.
    const auto pick = [&ini](QComboBox* box, const QString& key, const QString& otherwise) {
        const int i = box->findData(ini.readString(kSection, key));
        box->setCurrentIndex(i >= 0 ? i : std::max(0, box->findData(otherwise)));
    };
    pick(cmbxSimbolo, QStringLiteral("SIMBOLO"), QStringLiteral("DATAMATRIX"));
    pick(cmbxData, QStringLiteral("DATA"), QStringLiteral("15"));
    chkQuantita->setChecked(ini.readString(kSection, QStringLiteral("QUANTITA")) == u"S");
    eNumero->setValue(
        int(std::clamp<qint64>(ini.readInt(kSection, QStringLiteral("NUMERO"), 1), 1, 999)));
    pick(cmbxFoglio, QStringLiteral("FOGLIO"), QStringLiteral("A4-3x8-70x37"));
}

void TfrmEtichetteGs1::save() const {
    workspace::IniFile ini(iniPath());
    ini.writeString(kSection, QStringLiteral("SIMBOLO"), cmbxSimbolo->currentData().toString());
    ini.writeString(kSection, QStringLiteral("DATA"), cmbxData->currentData().toString());
    ini.writeString(kSection, QStringLiteral("QUANTITA"),
                    chkQuantita->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    ini.writeInt(kSection, QStringLiteral("NUMERO"), eNumero->value());
    ini.writeString(kSection, QStringLiteral("FOGLIO"), cmbxFoglio->currentData().toString());
    ini.save(); // a settings file that cannot be written only loses the choices
}

void StampaEtichetteGs1(const Gs1Lot& lot, QWidget* parent) {
    // What no choice in the dialog can mend (no GTIN, a lot code GS1 does
    // not allow) is said before it opens.
    QString refusal;
    if (!buildGs1Label(lot, {Gs1Symbol::Gs1_128, Gs1Date::None, false}, &refusal)) {
        controls::messageBox(refusal, controls::MessageIcon::Warning, controls::MessageButtons::Ok,
                             parent);
        return;
    }
    TfrmEtichetteGs1 dialog(lot, parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.plan())
        return;
    stampaEtichetteGs1(*dialog.plan(), dialog.sheet(), dialog.count());
}

Gs1Lot leggiPartitaGs1(db::Connection& conn, const QVariant& company, const QVariant& year,
                       const QVariant& code) {
    Gs1Lot lot;
    db::Transaction tr(conn, {.readOnly = true});
    db::Statement q(
        tr,
        QStringLiteral("SELECT P.LOTTO, P.DESCRIZIONE, P.SCADENZA, P.QUANTITA, "
                       "P.UNITAMISURA, P.QUANTITARIMASTA, D.GTIN, A.RAGIONESOCIALE FROM PARTITE P "
                       "JOIN AZIENDE A ON A.CODICE = P.C_AZIENDA "
                       "LEFT JOIN DESCRIZIONI D ON D.DESCRIZIONE = P.DESCRIZIONE "
                       "WHERE P.C_AZIENDA = :C_AZIENDA AND P.ANNO = :ANNO "
                       "AND P.CODICE = :CODICE"));
    q.bind(QStringLiteral("C_AZIENDA"), company);
    q.bind(QStringLiteral("ANNO"), year);
    q.bind(QStringLiteral("CODICE"), code);
    q.execute();
    if (q.fetch()) {
        lot.lot = q.value(QStringLiteral("LOTTO")).toString();
        lot.description = q.value(QStringLiteral("DESCRIZIONE")).toString();
        lot.expiry = q.value(QStringLiteral("SCADENZA")).toDate();
        const QVariant quantity = q.value(QStringLiteral("QUANTITA"));
        if (quantity.canConvert<db::Decimal>() && !quantity.isNull())
            lot.quantity = quantity.value<db::Decimal>();
        const QVariant remaining = q.value(QStringLiteral("QUANTITARIMASTA"));
        if (remaining.canConvert<db::Decimal>() && !remaining.isNull())
            lot.remaining = remaining.value<db::Decimal>();
        lot.unit = q.value(QStringLiteral("UNITAMISURA")).toString();
        lot.gtin = q.value(QStringLiteral("GTIN")).toString();
        lot.company = q.value(QStringLiteral("RAGIONESOCIALE")).toString();
    }
    q.closeCursor();
    tr.commit();
    return lot;
}

} // namespace printing

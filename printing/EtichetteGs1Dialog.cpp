#include "EtichetteGs1Dialog.h"

#include "controls/MessageBox.h"
#include "db/Database.h"
#include "workspace/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace printing {

namespace {

const QString kSection = QStringLiteral("ETICHETTEGS1");

QString iniPath() {
    return workspace::programFile(QStringLiteral("Opzioni.INI"));
}

} // namespace

TfrmEtichetteGs1::TfrmEtichetteGs1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtichetteGs1"));
    setWindowTitle(QStringLiteral("Etichette GS1"));
    auto* form = new QFormLayout(this);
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
    eNumero = new QSpinBox(this);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setRange(1, 999);
    form->addRow(QStringLiteral("Numero di etichette"), eNumero);
    cmbxFoglio = new QComboBox(this);
    cmbxFoglio->setObjectName(QStringLiteral("cmbxFoglio"));
    for (const Gs1Sheet& s : gs1Sheets())
        cmbxFoglio->addItem(s.name, s.key);
    form->addRow(QStringLiteral("Foglio"), cmbxFoglio);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Stampa"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    load();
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

int TfrmEtichetteGs1::count() const {
    return eNumero->value();
}

const Gs1Sheet& TfrmEtichetteGs1::sheet() const {
    const Gs1Sheet* s = gs1Sheet(cmbxFoglio->currentData().toString());
    return s ? *s : gs1Sheets().first();
}

void TfrmEtichetteGs1::load() {
    const workspace::IniFile ini(iniPath());
    const auto pick = [](QComboBox* box, const QString& value) {
        const int i = box->findData(value);
        box->setCurrentIndex(i >= 0 ? i : 0);
    };
    pick(cmbxSimbolo, ini.readString(kSection, QStringLiteral("SIMBOLO")));
    pick(cmbxData, ini.readString(kSection, QStringLiteral("DATA")));
    chkQuantita->setChecked(ini.readString(kSection, QStringLiteral("QUANTITA")) == u"S");
    eNumero->setValue(
        int(std::clamp<qint64>(ini.readInt(kSection, QStringLiteral("NUMERO"), 1), 1, 999)));
    pick(cmbxFoglio, ini.readString(kSection, QStringLiteral("FOGLIO")));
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
    TfrmEtichetteGs1 dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.save();
    QString refusal;
    const auto label = buildGs1Label(lot, dialog.choices(), &refusal);
    std::optional<Gs1Plan> plan;
    if (label)
        plan = planGs1Label(*label, dialog.choices().symbol, dialog.sheet(), &refusal);
    if (!plan) {
        controls::messageBox(refusal, controls::MessageIcon::Warning, controls::MessageButtons::Ok,
                             parent);
        return;
    }
    stampaEtichetteGs1(*plan, dialog.sheet(), dialog.count());
}

Gs1Lot leggiPartitaGs1(db::Connection& conn, const QVariant& company, const QVariant& year,
                       const QVariant& code) {
    Gs1Lot lot;
    db::Transaction tr(conn, {.readOnly = true});
    db::Statement q(tr, QStringLiteral("SELECT P.LOTTO, P.DESCRIZIONE, P.SCADENZA, P.QUANTITA, "
                                       "P.UNITAMISURA, D.GTIN, A.RAGIONESOCIALE FROM PARTITE P "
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
        lot.unit = q.value(QStringLiteral("UNITAMISURA")).toString();
        lot.gtin = q.value(QStringLiteral("GTIN")).toString();
        lot.company = q.value(QStringLiteral("RAGIONESOCIALE")).toString();
    }
    q.closeCursor();
    tr.commit();
    return lot;
}

} // namespace printing

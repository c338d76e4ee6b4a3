#include "Clienti.h"

#include "controls/DbCheckBox.h"
#include "controls/DbEdit.h"
#include "controls/FormBuilder.h"
#include "lists/Lists.h"
#include "printing/StampaAnagrafica.h"
#include "workspace/Workspace.h"

namespace registries {

namespace {

RegistryDesign windowDesign() {
    RegistryDesign d;
    d.objectName = QStringLiteral("frmClienti");
    d.caption = QStringLiteral("Archivio Clienti");
    d.size = QSize(541, 430);
    d.minimumSize = QSize(540, 430);
    d.tint = QColor(230, 230, 255);
    d.longKeyHint = true;
    d.layoutFile = QStringLiteral("Clienti.grd");
    return d;
}

} // namespace

TfrmClienti::TfrmClienti(workspace::Workspace& owner) : RegistryWindow(owner, windowDesign()) {
    buildDataset();
    setMainDataset(Clienti);
    setDesignedColumns({QStringLiteral("NOMINATIVO=WIDTH=236"),
                        QStringLiteral("INDIRIZZO=WIDTH=135"), QStringLiteral("TELEFONO1=WIDTH=98"),
                        QStringLiteral("NOTEBREVI=WIDTH=50")},
                       lists::clienti().name);
    buildDetails();
    FormCreate();
}

void TfrmClienti::buildDataset() {
    const lists::Definition& list = lists::clienti();
    Clienti = new data::Dataset(work()->Conn, this);
    Clienti->setObjectName(QStringLiteral("Clienti"));
    Clienti->setSql(list.select(lists::Rows::All) + QStringLiteral("\nFOR UPDATE"));
    list.apply(*Clienti, lists::Place::Registry);
    Clienti->setGeneratorLinks({QStringLiteral("CODICE=") + list.generator});
    // The customers are the company's, reached through the working year.
    if (work() && work()->DsAnni)
        Clienti->setMaster(work()->DsAnni->dataset());
    Clienti->setMasterLinks({QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA")});
    Clienti->setErrorHandler([this](const db::Error& e) { return ClientiError(e); });
    Clienti->setDeleteErrorHandler([this](const db::Error& e) { return ClientiDeleteError(e); });
}

void TfrmClienti::buildDetails() {
    controls::FormBuilder& f = details();
    f.addBand(114);
    IB_Edit1 = f.edit(QStringLiteral("NOMINATIVO"));
    IB_Edit1->setObjectName(QStringLiteral("IB_Edit1"));
    IB_Edit1->setMinimumWidth(298);
    f.addLine({{QStringLiteral("Nominativo"), IB_Edit1, 1},
               {QStringLiteral("Sigla"), f.edit(QStringLiteral("SIGLA"), 105)}});
    f.addLine({{QStringLiteral("Indirizzo"), f.edit(QStringLiteral("INDIRIZZO")), 1}});
    f.addLine({{QStringLiteral("Comune"), f.edit(QStringLiteral("COMUNE"), 290)},
               {QStringLiteral("CAP"), f.edit(QStringLiteral("CAP"), 68)},
               {QStringLiteral("Prov."), f.edit(QStringLiteral("SIGLAPROVINCIA"), 32)}},
              true);
    f.addLine(
        {{QStringLiteral("Codice Fiscale / P.IVA"), f.edit(QStringLiteral("CODFISCPIVA"), 270)},
         {QString(), nullptr},
         {QString(), attivoBox()}},
        true);

    f.addBand(119);
    f.addLine({{QStringLiteral("Tel. 1"), f.edit(QStringLiteral("TELEFONO1")), 1},
               {QStringLiteral("Tel. 2"), f.edit(QStringLiteral("TELEFONO2")), 1}});
    f.addLine({{QStringLiteral("Tel. 3"), f.edit(QStringLiteral("TELEFONO3")), 1},
               {QStringLiteral("Fax"), f.edit(QStringLiteral("FAX")), 1}});
    f.addLine({{QStringLiteral("E-mail"), f.edit(QStringLiteral("EMAIL")), 1}});
    f.addLine({{QStringLiteral("Riferimento"), f.edit(QStringLiteral("RIFERIMENTO")), 1}});

    addNotesBand();
}

const printing::ListDefinition* TfrmClienti::listDefinition() const {
    // The working company, through the working year.
    static const printing::ListDefinition listing{
        QStringLiteral("CLIENTI.*"),
        {{QStringLiteral("MLNK_C_AZIENDA_0"), QStringLiteral("C_AZIENDA")}},
        false,
        {QStringLiteral("Sigla|SIGLA|L|150"), QStringLiteral("Nominativo|NOMINATIVO|L|300"),
         QStringLiteral("Indirizzo|INDIRIZZO|L|300"), QStringLiteral("Comune|Comune|L|200"),
         QStringLiteral("Telefono|TELEFONO1|L|200"), QStringLiteral("Note|NOTEBREVI|L|500")},
        {QStringLiteral("Nominativo|NOMINATIVO|L|200"), QStringLiteral("Indirizzo|INDIRIZZO|L|250"),
         QStringLiteral("Comune|Comune|L|100"), QStringLiteral("Telefono|TELEFONO1|L|100")},
        QStringLiteral("Anagrafica Clienti")};
    return &listing;
}

} // namespace registries

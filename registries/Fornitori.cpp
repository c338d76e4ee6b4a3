#include "Fornitori.h"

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
    d.objectName = QStringLiteral("frmFornitori");
    d.caption = QStringLiteral("Archivio Fornitori");
    d.size = QSize(540, 430);
    d.minimumSize = QSize(540, 430);
    d.tint = QColor(226, 226, 194);
    d.longKeyHint = false;
    d.layoutFile = QStringLiteral("Fornitori.grd");
    return d;
}

} // namespace

TfrmFornitori::TfrmFornitori(workspace::Workspace& owner) : RegistryWindow(owner, windowDesign()) {
    buildDataset();
    setMainDataset(Fornitori);
    setDesignedColumns({QStringLiteral("RAGIONESOCIALE=WIDTH=200"),
                        QStringLiteral("INDIRIZZO=WIDTH=140"), QStringLiteral("TELEFONO1=WIDTH=98"),
                        QStringLiteral("NOTEBREVI=WIDTH=32")},
                       lists::fornitori().name);
    buildDetails();
    FormCreate();
}

void TfrmFornitori::buildDataset() {
    const lists::Definition& list = lists::fornitori();
    Fornitori = new data::Dataset(work()->Conn, this);
    Fornitori->setObjectName(QStringLiteral("Fornitori"));
    Fornitori->setSql(list.select(lists::Rows::All) + QStringLiteral("\nFOR UPDATE"));
    list.apply(*Fornitori, lists::Place::Registry);
    Fornitori->setGeneratorLinks({QStringLiteral("CODICE=") + list.generator});
    // The working company itself, not through the working year.
    if (work() && work()->DsAziende)
        Fornitori->setMaster(work()->DsAziende->dataset());
    Fornitori->setMasterLinks({QStringLiteral("C_AZIENDA=AZIENDE.CODICE")});
    Fornitori->setErrorHandler([this](const db::Error& e) { return FornitoriError(e); });
    Fornitori->setDeleteErrorHandler(
        [this](const db::Error& e) { return FornitoriDeleteError(e); });
}

void TfrmFornitori::buildDetails() {
    controls::FormBuilder& f = details();
    f.addBand(141);
    IB_Edit1 = f.edit(QStringLiteral("RAGIONESOCIALE"));
    IB_Edit1->setObjectName(QStringLiteral("IB_Edit1"));
    IB_Edit1->setMinimumWidth(297);
    f.addLine({{QStringLiteral("Rag. Soc."), IB_Edit1, 1},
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
    f.addLine({{QStringLiteral("Riferimento"), f.edit(QStringLiteral("RIFERIMENTO"), 333)}});

    f.addBand(87);
    f.addLine({{QStringLiteral("Tel. 1"), f.edit(QStringLiteral("TELEFONO1")), 1},
               {QStringLiteral("Tel. 2"), f.edit(QStringLiteral("TELEFONO2")), 1}});
    f.addLine({{QStringLiteral("Tel. 3"), f.edit(QStringLiteral("TELEFONO3")), 1},
               {QStringLiteral("Fax"), f.edit(QStringLiteral("FAX")), 1}});
    f.addLine({{QStringLiteral("E-mail"), f.edit(QStringLiteral("EMAIL")), 1}});

    addNotesBand();
}

const printing::ListDefinition* TfrmFornitori::listDefinition() const {
    // The working company.
    static const printing::ListDefinition listing{
        QStringLiteral("FORNITORI.*"),
        {{QStringLiteral("MLNK_C_AZIENDA_0"), QStringLiteral("CODICE")}},
        false,
        {QStringLiteral("Sigla|SIGLA|L|150"), QStringLiteral("Rag.Sociale|RAGIONESOCIALE|L|300"),
         QStringLiteral("Indirizzo|INDIRIZZO|L|300"), QStringLiteral("Comune|Comune|L|200"),
         QStringLiteral("Telefono|TELEFONO1|L|200"), QStringLiteral("Note|NOTEBREVI|L|500")},
        {QStringLiteral("Rag.Sociale|RAGIONESOCIALE|L|200"),
         QStringLiteral("Indirizzo|INDIRIZZO|L|250"), QStringLiteral("Comune|Comune|L|100"),
         QStringLiteral("Telefono|TELEFONO1|L|100")},
        QStringLiteral("Anagrafica Fornitori")};
    return &listing;
}

} // namespace registries

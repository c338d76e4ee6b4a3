/*
 * Company registry window: a master dataset over AZIENDE and a detail dataset over ANNI, linked
 * through C_AZIENDA, each with its own data source and set of actions. The constructor builds both
 * datasets, then the details form and a "Varie" tab holding the lot-code settings and the years'
 * panel, and wires the state and command signals. Whichever dataset holds unsaved work locks the
 * keys and panels that would move or replace the other one's row: DsStateChanged and
 * DsDettStateChanged gate the panels, and updateLocks, run on every command change of either
 * source, gates the keys. AziendeBeforePost rejects a negative barcode progressive before a
 * company is saved.
 */
#include "Aziende.h"


#include "workspace/Workspace.h"
#include "controls/DataActions.h"
#include "controls/DataBars.h"
#include "controls/DbCheckBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/DbMemo.h"
#include "controls/FormBuilder.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "printing/StampaAnagrafica.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace registries {

using Command = controls::DataSource::Command;

namespace {

// The window's fixed description, handed to RegistryWindow before any member is built: caption,
// size, tint and the grid-layout file.
RegistryDesign windowDesign() {
    RegistryDesign d;
    d.objectName = QStringLiteral("frmAziende");
    d.caption = QStringLiteral("Archivio Aziende");
    d.size = QSize(540, 450);
    d.minimumSize = QSize(540, 450);
    d.tint = QColor(255, 234, 234);
    d.longKeyHint = true;
    d.layoutFile = QStringLiteral("Aziende.grd");
    return d;
}

// One list serves as both the ordering choices and the search columns for companies.
const QStringList kCompanyItems = {QStringLiteral("CODICE"),
                                   QStringLiteral("ATTIVO"),
                                   QStringLiteral("SIGLA"),
                                   QStringLiteral("RAGIONESOCIALE"),
                                   QStringLiteral("INDIRIZZO"),
                                   QStringLiteral("CAP"),
                                   QStringLiteral("COMUNE"),
                                   QStringLiteral("SIGLAPROVINCIA"),
                                   QStringLiteral("TELEFONO1"),
                                   QStringLiteral("TELEFONO2"),
                                   QStringLiteral("TELEFONO3"),
                                   QStringLiteral("FAX"),
                                   QStringLiteral("EMAIL"),
                                   QStringLiteral("CODFISCPIVA"),
                                   QStringLiteral("NOTEBREVI"),
                                   QStringLiteral("RIFERIMENTO"),
                                   QStringLiteral("UTILIZZOCODICEBARRE"),
                                   QStringLiteral("PREFISSOCODBARRE"),
                                   QStringLiteral("GENERATORECODBARRE")};

// The years' ordering and search columns: the company link, the year and the invoice counter.
const QStringList kYearItems = {QStringLiteral("C_AZIENDA"), QStringLiteral("ANNO"),
                                QStringLiteral("INCREMENTALEFATTURE")};

} // namespace

TfrmAziende::TfrmAziende(workspace::Workspace& owner) : RegistryWindow(owner, windowDesign()) {
    // Order matters here: buildDataset creates Aziende and Anni before they are handed to
    // setMainDataset and addCloseCheck, and DsDett must exist before buildVarie binds the year
    // controls to it.
    buildDataset();
    setMainDataset(Aziende);
    addCloseCheck(Anni);

    DsDett = new controls::DataSource(Anni, this);
    DsDett->setObjectName(QStringLiteral("DsDett"));
    // The years' actions are built with Qt::ShiftModifier and named with the suffix "2", which
    // keeps them apart from the company actions on the same window.
    AnniActions = new controls::DataActions(DsDett, this, false, Qt::ShiftModifier);
    AnniActions->setObjectName(QStringLiteral("AnniActions"));
    nameActions(AnniActions, QStringLiteral("2"));

    setDesignedColumns({QStringLiteral("RAGIONESOCIALE=WIDTH=175"), QStringLiteral("SIGLA"),
                        QStringLiteral("INDIRIZZO=WIDTH=95"), QStringLiteral("TELEFONO1=WIDTH=98"),
                        QStringLiteral("NOTEBREVI=WIDTH=50")},
                       QStringLiteral("RAGIONESOCIALE"));
    buildDetails();
    buildVarie();
    // Three tab buttons, the search box after them.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid #a0a0a0; border-radius: 2px; padding: 2px 10px; "
        "margin: 1px 2px 2px 0px; background: #ececec; } "
        "QTabBar::tab:selected { background: #ffffff; border-color: #606060; }"));

    // A detail state change enables or disables the company side through DsDettStateChanged, with
    // a ProgramFocus guard held for the length of the call.
    connect(DsDett, &controls::DataSource::stateChanged, this, [this](State state) {
        ProgramFocus moving(this);
        DsDettStateChanged(state);
    });
    // Command changes on either source rerun updateLocks, because each set of keys depends on the
    // state of the other dataset too.
    connect(Ds, &controls::DataSource::commandsChanged, this, &TfrmAziende::updateLocks);
    connect(DsDett, &controls::DataSource::commandsChanged, this, &TfrmAziende::updateLocks);
    // Every company save passes through AziendeBeforePost first.
    connect(Aziende, &data::Dataset::beforePost, this, &TfrmAziende::AziendeBeforePost);
    // Their saves reach the working lists through the workspace's news.

    FormCreate();
}

void TfrmAziende::buildDataset() {
    Aziende = new data::Dataset(work()->Conn, this);
    Aziende->setObjectName(QStringLiteral("Aziende"));
    // New company codes come from the GEN_AZIENDE generator, linked to the CODICE key column.
    Aziende->setSql(QStringLiteral("SELECT *\nFROM AZIENDE\nFOR UPDATE"));
    Aziende->setKeyColumns({QStringLiteral("AZIENDE.CODICE")});
    Aziende->setGeneratorLinks({QStringLiteral("CODICE=GEN_AZIENDE")});
    // ATTIVO and UTILIZZOCODICEBARRE are stored as S/N and shown as booleans; a blank
    // RAGIONESOCIALE is treated as null.
    Aziende->setColumnAttributes({QStringLiteral("ATTIVO=BOOLEAN=S,N"),
                                  QStringLiteral("RAGIONESOCIALE=BLANKISNULL"),
                                  QStringLiteral("UTILIZZOCODICEBARRE=BOOLEAN=S,N")});
    Aziende->setUpperCaseColumns(
        {QStringLiteral("SIGLA"), QStringLiteral("RAGIONESOCIALE"), QStringLiteral("INDIRIZZO"),
         QStringLiteral("CAP"), QStringLiteral("COMUNE"), QStringLiteral("SIGLAPROVINCIA"),
         QStringLiteral("TELEFONO1"), QStringLiteral("TELEFONO2"), QStringLiteral("TELEFONO3"),
         QStringLiteral("FAX"), QStringLiteral("EMAIL"), QStringLiteral("NOTEBREVI"),
         QStringLiteral("CODFISCPIVA")});
    // A new company starts active, using barcodes, with progressive 1 and two decimal digits.
    Aziende->setDefaultValues({QStringLiteral("ATTIVO=S"), QStringLiteral("UTILIZZOCODICEBARRE=S"),
                               QStringLiteral("GENERATORECODBARRE=1"),
                               QStringLiteral("NUMCIFREDECIMALI=2")});
    Aziende->setGridHeadings(
        {QStringLiteral("SIGLA=Sigla"), QStringLiteral("RAGIONESOCIALE=Ragione Sociale"),
         QStringLiteral("INDIRIZZO=Indirizzo"), QStringLiteral("COMUNE=Comune"),
         QStringLiteral("TELEFONO1=Tel.1"), QStringLiteral("NOTEBREVI=Note"),
         QStringLiteral("RIFERIMENTO=Riferimento")});
    Aziende->setOrderingItems(kCompanyItems);
    Aziende->setOrderingItemNo(1);
    Aziende->setSearchColumns(kCompanyItems);
    // Both datasets use the same error and delete-error handlers, so a failed save or delete of a
    // year is reported the same way as one of a company.
    Aziende->setErrorHandler([this](const db::Error& e) { return AziendeError(e); });
    Aziende->setDeleteErrorHandler([this](const db::Error& e) { return AziendeDeleteError(e); });

    Anni = new data::Dataset(work()->Conn, this);
    Anni->setObjectName(QStringLiteral("Anni"));
    Anni->setSql(QStringLiteral("SELECT *\nFROM ANNI\nFOR UPDATE"));
    Anni->setMaster(Aziende);
    // Anni follows the current company: its C_AZIENDA is tied to AZIENDE.CODICE, and new years get
    // an invoice counter of 1.
    Anni->setMasterLinks({QStringLiteral("C_AZIENDA=AZIENDE.CODICE")});
    Anni->setDefaultValues({QStringLiteral("INCREMENTALEFATTURE=1")});
    Anni->setGridHeadings({QStringLiteral("ANNO=Anno")});
    Anni->setOrderingItems(kYearItems);
    Anni->setOrderingItemNo(2);
    Anni->setSearchColumns(kYearItems);
    Anni->setErrorHandler([this](const db::Error& e) { return AziendeError(e); });
    Anni->setDeleteErrorHandler([this](const db::Error& e) { return AziendeDeleteError(e); });
}

void TfrmAziende::buildDetails() {
    controls::FormBuilder& f = details();
    f.addBand(140);
    // The business-name edit is kept in a member, unlike the other edits, which are only placed in
    // the form.
    IB_Edit1 = f.edit(QStringLiteral("RAGIONESOCIALE"));
    IB_Edit1->setObjectName(QStringLiteral("IB_Edit1"));
    f.addLine({{QStringLiteral("Ragione Sociale"), IB_Edit1, 1}});
    controls::DbCheckBox* attivo = attivoBox();
    attivo->setFocusPolicy(Qt::ClickFocus); // Enter passes it by
    f.addLine({{QStringLiteral("Sigla"), f.edit(QStringLiteral("SIGLA"), 105)},
               {QString(), nullptr},
               {QString(), attivo}});
    f.addLine({{QStringLiteral("Indirizzo"), f.edit(QStringLiteral("INDIRIZZO")), 1}});
    f.addLine({{QStringLiteral("Comune"), f.edit(QStringLiteral("COMUNE"), 285)},
               {QStringLiteral("CAP"), f.edit(QStringLiteral("CAP"), 68)},
               {QStringLiteral("Prov."), f.edit(QStringLiteral("SIGLAPROVINCIA"), 30)}},
              true);
    f.addLine({{QStringLiteral("P.IVA / Cod.Fiscale"), f.edit(QStringLiteral("CODFISCPIVA"), 211)}},
              true);

    f.addBand(113);
    f.addLine({{QStringLiteral("Tel. 1"), f.edit(QStringLiteral("TELEFONO1")), 1},
               {QStringLiteral("Tel. 2"), f.edit(QStringLiteral("TELEFONO2")), 1}});
    f.addLine({{QStringLiteral("Tel. 3"), f.edit(QStringLiteral("TELEFONO3")), 1},
               {QStringLiteral("Fax"), f.edit(QStringLiteral("FAX")), 1}});
    f.addLine({{QStringLiteral("E-mail"), f.edit(QStringLiteral("EMAIL")), 1}});
    f.addLine({{QStringLiteral("Riferimento"), f.edit(QStringLiteral("RIFERIMENTO")), 1}});

    addNotesBand();
}

void TfrmAziende::buildVarie() {
    // The panels are laid out here; their controls come from the details'
    // builder, so that their captions name the fields too.
    controls::FormBuilder& f = details();
    tsAnni = new QWidget;
    tsAnni->setObjectName(QStringLiteral("tsAnni"));
    auto* row = new QHBoxLayout(tsAnni);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);

    pnlCodici = new QFrame;
    pnlCodici->setObjectName(QStringLiteral("pnlCodici"));
    pnlCodici->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlCodici->setFixedWidth(185);
    auto* codes = new QVBoxLayout(pnlCodici);
    codes->setContentsMargins(12, 6, 12, 6);
    codes->setSpacing(3);
    codes->addWidget(f.heading(QStringLiteral("Generazione codici lotto")));
    codes->addSpacing(6);
    codes->addWidget(
        f.checkBox(QStringLiteral("Utilizzo Codice Barre"), QStringLiteral("UTILIZZOCODICEBARRE")));
    codes->addSpacing(6);
    controls::DbEdit* prefix = f.edit(QStringLiteral("PREFISSOCODBARRE"), 161);
    codes->addWidget(f.caption(QStringLiteral("Prefisso Codice a Barre"), prefix));
    codes->addWidget(prefix);
    codes->addSpacing(6);
    controls::DbEdit* progressive = f.edit(QStringLiteral("GENERATORECODBARRE"), 161);
    codes->addWidget(f.caption(QStringLiteral("Progressivo Codice a Barre"), progressive));
    codes->addWidget(progressive);
    codes->addStretch(1);
    row->addWidget(pnlCodici);

    pnlAnni = new QFrame;
    pnlAnni->setObjectName(QStringLiteral("pnlAnni"));
    pnlAnni->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlAnni->setFixedWidth(230);
    auto* years = new QVBoxLayout(pnlAnni);
    years->setContentsMargins(8, 6, 8, 6);
    years->setSpacing(3);
    years->addWidget(f.heading(QStringLiteral("Anni")));
    // The years' panel gets its own update bar on DsDett, so years are saved and cancelled apart
    // from the company.
    IB_UpdateBar2 = new controls::DbUpdateBar(DsDett, pnlAnni);
    IB_UpdateBar2->setObjectName(QStringLiteral("IB_UpdateBar2"));
    years->addWidget(IB_UpdateBar2, 0, Qt::AlignLeft);
    auto* yearLine = new QHBoxLayout;
    // The year edit and the notes memo are bound to DsDett, not to the company source, so they
    // show the year selected in GrigliaAnni.
    controls::DbEdit* anno = f.edit(QStringLiteral("ANNO"), 70, DsDett);
    anno->setObjectName(QStringLiteral("eAnno"));
    yearLine->addWidget(f.caption(QStringLiteral("Anno"), anno));
    yearLine->addWidget(anno);
    yearLine->addStretch(1);
    years->addLayout(yearLine);
    IB_Memo2 = f.memo(QStringLiteral("NOTE"), DsDett);
    IB_Memo2->setObjectName(QStringLiteral("IB_Memo2"));
    IB_Memo2->setFixedHeight(60);
    years->addWidget(f.caption(QStringLiteral("Note"), IB_Memo2));
    years->addWidget(IB_Memo2);
    GrigliaAnni = new controls::DbGrid(DsDett);
    GrigliaAnni->setObjectName(QStringLiteral("GrigliaAnni"));
    GrigliaAnni->setHeadingColor(QColor(255, 255, 187));
    GrigliaAnni->setDesignedColumns({QStringLiteral("ANNO")});
    GrigliaAnni->setStretchColumn(QStringLiteral("ANNO"));
    years->addWidget(GrigliaAnni, 1);
    row->addWidget(pnlAnni);
    // The trailing stretch keeps both fixed-width panels on the left when the tab is wider.
    row->addStretch(1);
    attachMemo(IB_Memo2);

    PageControl1->addTab(tsAnni, QStringLiteral("Varie"));
}

void TfrmAziende::openDatasets() {
    Aziende->open();
    Anni->open();
}

void TfrmAziende::DsStateChanged(State state) {
    RegistryWindow::DsStateChanged(state);
    // Years can be worked on only while the company is in Browse, so no year is started on a
    // company that is being inserted or edited.
    pnlAnni->setEnabled(state == State::Browse);
}

void TfrmAziende::DsDettStateChanged(State state) {
    // The company list stays where it is while a year is open: moving it
    // would make the years list run again and drop the year being typed.
    const bool free = state == State::Browse || state == State::Inactive;
    pnlMaster->setEnabled(free);
    Griglia->setEnabled(free);
    IncSearch->setEnabled(free);
}

void TfrmAziende::updateLocks() {
    // Each set of keys follows its own dataset, except the keys that would
    // move or replace the other dataset's row while it holds unsaved work: a
    // new, deleted or searched company while a year is open (the years would
    // run again for another company), a year started on a company that is
    // not saved yet or is being replaced.
    const auto busy = [](const data::Dataset* d) {
        // A closed dataset never counts as busy, whatever its state.
        return d->isOpen() && d->state() != State::Browse;
    };
    const bool yearOpen = busy(Anni);
    const bool companyOpen = busy(Aziende);
    const auto apply = [](QAction* a, controls::DataSource* s, Command c, bool locked) {
        // A null action is skipped. An action is enabled only when it is not locked and its own
        // source allows the command.
        if (a)
            a->setEnabled(!locked && s->isEnabled(c));
    };
    // While a year is open the company keys that would change rows are locked; while a company is
    // open the year keys are locked. For example, editing a year disables company insert even when
    // Ds allows it.
    apply(ActionList1->insertAction(), Ds, Command::Insert, yearOpen);
    apply(ActionList1->deleteAction(), Ds, Command::Delete, yearOpen);
    apply(ActionList1->searchAction(), Ds, Command::Search, yearOpen);
    apply(actAggiorna, Ds, Command::Refresh, yearOpen);
    apply(AnniActions->editAction(), DsDett, Command::Edit, companyOpen);
    apply(AnniActions->insertAction(), DsDett, Command::Insert, companyOpen);
    apply(AnniActions->deleteAction(), DsDett, Command::Delete, companyOpen);
}

void TfrmAziende::AziendeBeforePost() {
    // The check runs only while isEditing() holds; any other post goes through unchecked.
    if (!Aziende->isEditing())
        return;
    // The next lot codes count up from here: a negative start would give
    // codes that are no barcode at all.
    const QVariant progressive = Aziende->value(QStringLiteral("GENERATORECODBARRE"));
    // A null value or zero passes; -1 shows the error naming the field by its caption.
    if (progressive.isValid() && progressive.toLongLong() < 0) {
        controls::messageBox(QStringLiteral("Il campo %1 non può essere negativo.")
                                 .arg(QStringLiteral("\"%1\"").arg(
                                     fieldCaption(Aziende, QStringLiteral("GENERATORECODBARRE")))),
                             controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
        // After the message, abort() is called on the dataset.
        Aziende->abort();
    }
}

const printing::ListDefinition* TfrmAziende::listDefinition() const {
    // Every company: no master link to fill.
    static const printing::ListDefinition listing{
        QStringLiteral("AZIENDE.*"),
        {},
        false,
        {QStringLiteral("Sigla|SIGLA|L|150"), QStringLiteral("Rag.Sociale|RAGIONESOCIALE|L|300"),
         QStringLiteral("Indirizzo|INDIRIZZO|L|300"), QStringLiteral("Comune|Comune|L|200"),
         QStringLiteral("Telefono|TELEFONO1|L|200"), QStringLiteral("Note|NOTEBREVI|L|500")},
        {QStringLiteral("Rag.Sociale|RAGIONESOCIALE|L|200"),
         QStringLiteral("Indirizzo|INDIRIZZO|L|250"), QStringLiteral("Comune|Comune|L|100"),
         QStringLiteral("Telefono|TELEFONO1|L|100")},
        QStringLiteral("Anagrafica Aziende")};
    return &listing;
}

} // namespace registries

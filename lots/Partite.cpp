#include "Partite.h"

#include "BarcodeCounter.h"
#include "LegamiOccupati.h"

#include "controls/DataActions.h"
#include "controls/DataBars.h"
#include "controls/DataSource.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/DbGrid.h"
#include "controls/FormBuilder.h"
#include "controls/FormSlider.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "data/Format.h"
#include "lookups/Archivio.h"
#include "lookups/Zoom.h"
#include "printing/SchedaPartita.h"
#include "printing/SchedaTracciabilita.h"
#include "printing/StampaAnagrafica.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lots {

namespace {

registries::RegistryDesign windowDesign() {
    registries::RegistryDesign d;
    d.objectName = QStringLiteral("frmPartite");
    d.caption = QStringLiteral("Partite Merce");
    d.size = QSize(660, 480);
    d.minimumSize = QSize(500, 480);
    d.tint = QColor(204, 255, 204);
    d.longKeyHint = true;
    d.layoutFile = QStringLiteral("Partite.grd");
    return d;
}

// Every column but the long notes orders the list and takes criteria.
const QStringList kItems = {QStringLiteral("C_AZIENDA"),     QStringLiteral("ANNO"),
                            QStringLiteral("CODICE"),        QStringLiteral("ATTIVA"),
                            QStringLiteral("DATA"),          QStringLiteral("LOTTO"),
                            QStringLiteral("DESCRIZIONE"),   QStringLiteral("QUANTITA"),
                            QStringLiteral("QUANTITAUSATA"), QStringLiteral("QUANTITARIMASTA"),
                            QStringLiteral("SCARTO"),        QStringLiteral("AUTOPRODOTTO"),
                            QStringLiteral("C_CLIENTE"),     QStringLiteral("C_FORNITORE"),
                            QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERODOCUMENTO"),
                            QStringLiteral("NOTEBREVI"),     QStringLiteral("OPERAZIONE"),
                            QStringLiteral("POSIZIONE"),     QStringLiteral("C_PADRE"),
                            QStringLiteral("DES_CLIENTE"),   QStringLiteral("DES_FORNITORE"),
                            QStringLiteral("SCADENZA"),      QStringLiteral("UNITAMISURA"),
                            QStringLiteral("BLOCCATA")};

const QColor kBlockedColor(255, 214, 120);

// Shows the Zoom picker of a kind and fills the mapping list with the
// chosen row's values.
void pick(workspace::Workspace& work, const QString& kind, QStringList& mapping) {
    auto picker = std::make_unique<lookups::TfrmZoom>(work);
    picker->Seleziona(kind, mapping);
}

QString destinationOf(const QString& line) {
    return line.section(QLatin1Char('='), 0, 0);
}
QString valueOf(const QString& line) {
    return line.section(QLatin1Char('='), 1);
}

// A picker's returned line as a value to store: the empty marker is none.
QVariant pickedValue(const QString& line) {
    const QString value = valueOf(line);
    return value == lookups::kEmptyMarker ? QVariant() : QVariant(value);
}

// Every returned line as a column and its value, to be stored all at once.
QList<QPair<QString, QVariant>> pickedValues(const QStringList& mapping) {
    QList<QPair<QString, QVariant>> values;
    for (const QString& line : mapping)
        values.append({destinationOf(line), pickedValue(line)});
    return values;
}

} // namespace

TfrmPartite::TfrmPartite(workspace::Workspace& owner) : RegistryWindow(owner, windowDesign()) {
    buildDataset();
    setMainDataset(Partite);
    setDesignedColumns({QStringLiteral("OPERAZIONE=WIDTH=100"), QStringLiteral("ATTIVA=WIDTH=50"),
                        QStringLiteral("BLOCCATA=WIDTH=64"), QStringLiteral("DATA=WIDTH=74"),
                        QStringLiteral("LOTTO=WIDTH=100"), QStringLiteral("DESCRIZIONE=WIDTH=125"),
                        QStringLiteral("UNITAMISURA=WIDTH=74"), QStringLiteral("QUANTITA=WIDTH=80"),
                        QStringLiteral("QUANTITARIMASTA=WIDTH=80"),
                        QStringLiteral("SCADENZA=WIDTH=74"),
                        QStringLiteral("AUTOPRODOTTO=WIDTH=50"), QStringLiteral("SCARTO=WIDTH=50"),
                        QStringLiteral("NOTEBREVI=WIDTH=61")},
                       QStringLiteral("DESCRIZIONE"));
    // The list shows the operation's name, never its code.
    Griglia->setDisplayItems(QStringLiteral("OPERAZIONE"), operationNames(), operationCodes());
    // Lots held back by a recall stand out, in a colour of their own: red
    // is the colour of a row being deleted.
    Griglia->setRowMark(QStringLiteral("BLOCCATA"), QStringLiteral("S"), kBlockedColor);
    buildDetails();
    buildComponenti();
    buildTrasformazioni();
    buildRicerca();
    wireLookups();
    buildSheetMenu();
    Partite->setSaveHook([this](db::Transaction& tr, State saved) { consumeBarcode(tr, saved); });

    connect(GrigliaComp, &QAbstractItemView::doubleClicked, this, [this] {
        if (Ingredienti->hasCurrentRow())
            mostraPartita(Ingredienti->value(QStringLiteral("C_PARTITA")),
                          Ingredienti->text(QStringLiteral("LOTTO")));
    });
    connect(GrigliaTrasf, &QAbstractItemView::doubleClicked, this, [this] {
        if (Figli->hasCurrentRow())
            mostraPartita(Figli->value(QStringLiteral("CODICE_OUT")),
                          Figli->text(QStringLiteral("LOTTO_OUT")));
    });
    connect(Ingredienti, &data::Dataset::beforePost, this, &TfrmPartite::IngredientiBeforePost);
    connect(Partite, &data::Dataset::beforePost, this, &TfrmPartite::PartiteBeforePost);
    connect(Partite, &data::Dataset::afterPost, this, &TfrmPartite::PartiteAfterPost);
    connect(Partite, &data::Dataset::afterEdit, this,
            [this] { m_lottoAllaModifica = Partite->value(QStringLiteral("LOTTO")).toString(); });
    connect(Ingredienti, &data::Dataset::afterPost, this, &TfrmPartite::PartiteAfterPost);
    connect(Partite, &data::Dataset::afterScroll, this, &TfrmPartite::MostraOperazione);
    connect(Partite, &data::Dataset::afterInsert, this, &TfrmPartite::MostraOperazione);
    connect(Partite, &data::Dataset::fieldChanged, this, [this](int column) {
        if (Partite->columnName(column) == QLatin1String("OPERAZIONE"))
            MostraOperazione();
    });
    connect(cmbxOperazione, &controls::DbComboBox::changed, this,
            &TfrmPartite::cmbxOperazioneChange);
    connect(DsIngredienti, &controls::DataSource::stateChanged, this, &TfrmPartite::updateLocks);
    connect(Ds, &controls::DataSource::commandsChanged, this, &TfrmPartite::updateLocks);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmPartite::PageControl1Changing);

    FormCreate();
    MostraOperazione();
    buildSlider();
}

void TfrmPartite::buildDataset() {
    Partite = new data::Dataset(work()->Conn, this);
    Partite->setObjectName(QStringLiteral("Partite"));
    Partite->setSql(QStringLiteral("SELECT *\nFROM PARTITE\nFOR UPDATE"));
    Partite->setKeyColumns({QStringLiteral("PARTITE.C_AZIENDA"), QStringLiteral("PARTITE.ANNO"),
                            QStringLiteral("PARTITE.CODICE")});
    Partite->setGeneratorLinks({QStringLiteral("CODICE=GEN_PARTITE")});
    // The working year's lots; a new one takes the working company and year.
    if (work() && work()->DsAnni)
        Partite->setMaster(work()->DsAnni->dataset());
    Partite->setMasterLinks(
        {QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA"), QStringLiteral("ANNO=ANNI.ANNO")});
    Partite->setColumnAttributes(
        {QStringLiteral("ATTIVA=BLANKISNULL;BOOLEAN=S,N"), QStringLiteral("LOTTO=BLANKISNULL"),
         QStringLiteral("DESCRIZIONE=BLANKISNULL"), QStringLiteral("QUANTITA=BLANKISNULL"),
         QStringLiteral("QUANTITARIMASTA=BLANKISNULL"),
         QStringLiteral("SCARTO=BLANKISNULL;BOOLEAN=S,N"),
         QStringLiteral("AUTOPRODOTTO=BLANKISNULL;BOOLEAN=S,N"),
         QStringLiteral("C_CLIENTE=BLANKISNULL"), QStringLiteral("C_FORNITORE=BLANKISNULL"),
         QStringLiteral("BLOCCATA=BOOLEAN=S,N")});
    // Customer 0 and supplier 0 stand for none.
    Partite->setDefaultValues({QStringLiteral("DATA=TODAY"), QStringLiteral("QUANTITA=0"),
                               QStringLiteral("QUANTITARIMASTA=0"), QStringLiteral("SCARTO=N"),
                               QStringLiteral("QUANTITAUSATA=0"), QStringLiteral("AUTOPRODOTTO=S"),
                               QStringLiteral("ATTIVA=S"), QStringLiteral("DATADOCUMENTO=TODAY"),
                               QStringLiteral("C_FORNITORE=0"), QStringLiteral("C_CLIENTE=0"),
                               QStringLiteral("OPERAZIONE=01"),
                               QStringLiteral("DES_CLIENTE=NESSUNO"),
                               QStringLiteral("DES_FORNITORE=NESSUNO")});
    Partite->setGridHeadings(
        {QStringLiteral("DATA=Data"), QStringLiteral("LOTTO=Lotto"),
         QStringLiteral("DESCRIZIONE=Descrizione"), QStringLiteral("QUANTITA=Qtà"),
         QStringLiteral("QUANTITARIMASTA=Qtà Rimasta"), QStringLiteral("SCARTO=Scarto"),
         QStringLiteral("NOTEBREVI=Note"), QStringLiteral("QUANTITAUSATA=Qtà Usata"),
         QStringLiteral("AUTOPRODOTTO=Auto?"), QStringLiteral("ATTIVA=Attiva?"),
         QStringLiteral("OPERAZIONE=Operazione"), QStringLiteral("SCADENZA=Scadenza"),
         QStringLiteral("UNITAMISURA=Un.Mis."), QStringLiteral("BLOCCATA=Bloccata?")});
    Partite->setDisplayLabels(
        {QStringLiteral("QUANTITA=Qtà"), QStringLiteral("DESCRIZIONE=Descrizione"),
         QStringLiteral("LOTTO=Lotto"), QStringLiteral("DATA=Data"),
         QStringLiteral("QUANTITARIMASTA=Qtà Rimasta"), QStringLiteral("SCARTO=Scarto"),
         QStringLiteral("DATADOCUMENTO=Data Doc."), QStringLiteral("NUMERODOCUMENTO=Numero Doc."),
         QStringLiteral("NOTEBREVI=Note"), QStringLiteral("QUANTITAUSATA=Qtà Usata"),
         QStringLiteral("C_FORNITORE=Fornitore"), QStringLiteral("C_CLIENTE=Cliente")});
    Partite->setOrderingItems(kItems);
    Partite->setOrderingItemNo(int(kItems.indexOf(QStringLiteral("DATA"))) + 1);
    Partite->setSearchColumns(kItems);
    Partite->setErrorHandler([this](const db::Error& e) { return PartiteError(e); });
    Partite->setDeleteErrorHandler([this](const db::Error& e) { return PartiteDeleteError(e); });

    Figli = new data::Dataset(work()->Conn, this);
    Figli->setObjectName(QStringLiteral("Figli"));
    Figli->setSql(QStringLiteral("SELECT *\nFROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)"));
    Figli->setReadOnly(true);
    Figli->setMaster(Partite);
    Figli->setMasterParamLinks({QStringLiteral("C_AZIENDA=PARTITE.C_AZIENDA"),
                                QStringLiteral("ANNO=PARTITE.ANNO"),
                                QStringLiteral("CODICE=PARTITE.CODICE")});
    Figli->setColumnAttributes(
        {QStringLiteral("AUTOPRODOTTO_OUT=BOOLEAN=S,N"), QStringLiteral("SCARTO_OUT=BOOLEAN=S,N")});
    Figli->setGridHeadings(
        {QStringLiteral("DATA_OUT=Data"), QStringLiteral("LOTTO_OUT=Lotto"),
         QStringLiteral("DESCRIZIONE_OUT=Descrizione"), QStringLiteral("POSIZIONE_OUT=Posizione"),
         QStringLiteral("SCADENZA_OUT=Scadenza"), QStringLiteral("SCARTO_OUT=Scarto?"),
         QStringLiteral("AUTOPRODOTTO_OUT=Auto?"), QStringLiteral("NOTEBREVI_OUT=Note"),
         QStringLiteral("QUANTITA_OUT=Qtà usata"), QStringLiteral("UNITAMISURA_OUT=Un.Mis.")});
    const QStringList uses = {QStringLiteral("CODICE_OUT"),      QStringLiteral("DATA_OUT"),
                              QStringLiteral("LOTTO_OUT"),       QStringLiteral("DESCRIZIONE_OUT"),
                              QStringLiteral("POSIZIONE_OUT"),   QStringLiteral("SCADENZA_OUT"),
                              QStringLiteral("SCARTO_OUT"),      QStringLiteral("AUTOPRODOTTO_OUT"),
                              QStringLiteral("NOTEBREVI_OUT"),   QStringLiteral("QUANTITA_OUT"),
                              QStringLiteral("UNITAMISURA_OUT"), QStringLiteral("CLIENTE_OUT")};
    Figli->setOrderingItems(uses);
    Figli->setOrderingItemNo(int(uses.indexOf(QStringLiteral("DATA_OUT"))) + 1);
    Figli->setErrorHandler([this](const db::Error& e) { return PartiteError(e); });
    Figli->setDeleteErrorHandler([this](const db::Error& e) { return PartiteDeleteError(e); });

    // Each link shows the data of its ingredient lot beside its own.
    QStringList lotColumns;
    for (const char* column :
         {"DATA", "LOTTO", "DESCRIZIONE", "AUTOPRODOTTO", "POSIZIONE", "SCADENZA"})
        lotColumns.append(QStringLiteral("(SELECT %1 FROM PARTITE\n"
                                         "   WHERE PARTITE.C_AZIENDA = PARTITE_FIGLI.C_AZIENDA\n"
                                         "     AND PARTITE.ANNO = PARTITE_FIGLI.ANNO\n"
                                         "     AND PARTITE.CODICE = PARTITE_FIGLI.C_PARTITA) AS %1")
                              .arg(QLatin1String(column)));
    Ingredienti = new data::Dataset(work()->Conn, this);
    Ingredienti->setObjectName(QStringLiteral("Ingredienti"));
    Ingredienti->setSql(QStringLiteral("SELECT PARTITE_FIGLI.*,\n") +
                        lotColumns.join(QStringLiteral(",\n")) +
                        QStringLiteral("\nFROM PARTITE_FIGLI\nFOR UPDATE"));
    Ingredienti->setKeyColumns(
        {QStringLiteral("PARTITE_FIGLI.C_AZIENDA"), QStringLiteral("PARTITE_FIGLI.ANNO"),
         QStringLiteral("PARTITE_FIGLI.C_PARTITA"), QStringLiteral("PARTITE_FIGLI.CODICE")});
    Ingredienti->setGeneratorLinks({QStringLiteral("CODICE=GEN_PARTITE_FIGLI")});
    Ingredienti->setMaster(Partite);
    Ingredienti->setMasterLinks({QStringLiteral("C_AZIENDA=PARTITE.C_AZIENDA"),
                                 QStringLiteral("ANNO=PARTITE.ANNO"),
                                 QStringLiteral("C_FIGLIO=PARTITE.CODICE")});
    Ingredienti->setColumnAttributes(
        {QStringLiteral("QUANTITA=BLANKISNULL"), QStringLiteral("DATA=BLANKISNULL"),
         QStringLiteral("LOTTO=BLANKISNULL"), QStringLiteral("DESCRIZIONE=BLANKISNULL"),
         QStringLiteral("AUTOPRODOTTO=BLANKISNULL;BOOLEAN=S,N")});
    Ingredienti->setDisplayLabels({QStringLiteral("C_PARTITA=Partita")});
    Ingredienti->setBusyText(&testoLegamiOccupati);
    Ingredienti->setGridHeadings(
        {QStringLiteral("QUANTITA=Quantità"), QStringLiteral("NOTEBREVI=Note"),
         QStringLiteral("DATA=Data"), QStringLiteral("LOTTO=Lotto"),
         QStringLiteral("DESCRIZIONE=Descrizione"), QStringLiteral("AUTOPRODOTTO=Auto?"),
         QStringLiteral("POSIZIONE=Posizione"), QStringLiteral("SCADENZA=Scadenza")});
}

void TfrmPartite::openDatasets() {
    Partite->open();
    Figli->open();
    Ingredienti->open();
}

const printing::ListDefinition* TfrmPartite::listDefinition() const {
    return &printing::partiteListDefinition();
}

void TfrmPartite::mostraPartita(const QVariant& code, const QString& lotto) {
    if (!code.isValid() || Partite->state() != State::Browse)
        return;
    data::Dataset* year = work()->DsAnni->dataset();
    if (!Partite->isOpen())
        Partite->open();
    if (!Partite->locate(QStringLiteral("C_AZIENDA;ANNO;CODICE"),
                         {year->value(QStringLiteral("C_AZIENDA")),
                          year->value(QStringLiteral("ANNO")), code})) {
        // Showing some other lot as if it were the one asked for would
        // mislead: the list stays where it is.
        controls::messageBox(
            QStringLiteral("La partita \"%1\" non è nell'elenco: i criteri di ricerca in vigore "
                           "la nascondono.")
                .arg(lotto),
            controls::MessageIcon::Information, controls::MessageButtons::Ok, this);
        return;
    }
    ProgramFocus moving(this);
    PageControl1->setCurrentWidget(tsDettagli);
}

void TfrmPartite::updateLocks() {
    using Command = controls::DataSource::Command;
    const bool linkOpen = Ingredienti->isOpen() && Ingredienti->state() != State::Browse;
    pnlMaster->setEnabled(!linkOpen);
    Griglia->setEnabled(!linkOpen);
    IncSearch->setEnabled(!linkOpen);
    const auto apply = [this, linkOpen](QAction* action, Command command) {
        if (action)
            action->setEnabled(!linkOpen && Ds->isEnabled(command));
    };
    apply(ActionList1->editAction(), Command::Edit);
    apply(ActionList1->insertAction(), Command::Insert);
    apply(ActionList1->deleteAction(), Command::Delete);
    apply(ActionList1->searchAction(), Command::Search);
    apply(actAggiorna, Command::Refresh);
}

void TfrmPartite::IngredientiBeforePost() {
    if (!Ingredienti->isEditing())
        return;
    const QVariant owner = Ingredienti->value(QStringLiteral("C_FIGLIO"));
    if (!owner.isValid() || owner.toLongLong() == 0)
        Ingredienti->setValue(QStringLiteral("C_FIGLIO"), Partite->value(QStringLiteral("CODICE")));
}

void TfrmPartite::PartiteBeforePost() {
    if (Partite->state() != State::Insert)
        return;
    // No field of the panels shows the flag (LotRules.h).
    const QVariant flag = autoprodottoFor(Partite->value(QStringLiteral("OPERAZIONE")).toString());
    if (flag.isValid())
        Partite->setValue(QStringLiteral("AUTOPRODOTTO"), flag);
}

void TfrmPartite::PartiteAfterPost(data::Dataset::State posted) {
    // Criteria taking effect are no save.
    if (posted == State::Search)
        return;
    // The code generated here went to the lot just saved: a later row that
    // copies it (a sale from that lot) takes nothing more from the counter.
    if (m_barcodeTaken) {
        m_barcodeTaken = false;
        UltimoCodiceBarre.clear();
    }
    // The database keeps the quantities used and left, the active flag and
    // the uses: read them again, on the same lot.
    const data::Dataset::Bookmark current = Partite->bookmark();
    Partite->refresh();
    Figli->refresh();
    Ingredienti->refresh();
    Partite->gotoBookmark(current);
}

void TfrmPartite::MostraOperazione() {
    if (!pnlOperazioni || !Partite->isOpen())
        return;
    const int position =
        operationCodes().indexOf(Partite->value(QStringLiteral("OPERAZIONE")).toString());
    if (position < 0)
        return;
    pnlOperazioni->setCurrentIndex(position);
    if (pnlBtnIngredienti)
        pnlBtnIngredienti->setEnabled(position == Trasformazione);
}

void TfrmPartite::cmbxOperazioneChange() {
    if (Partite->state() == State::Insert)
        Partite->setValues(
            clearedOnOperation(Partite->value(QStringLiteral("OPERAZIONE")).toString(),
                               Partite->value(QStringLiteral("C_PADRE")).isValid()));
    MostraOperazione();
}

void TfrmPartite::DsStateChanged(State state) {
    // A new lot starts as a purchase: its "Lotto" must be in front before
    // the pattern puts the focus there.
    if (state == State::Insert && pnlOperazioni)
        pnlOperazioni->setCurrentWidget(pnlAcquisto);
    RegistryWindow::DsStateChanged(state);
    if (tsRicerca)
        PageControl1->setTabVisible(PageControl1->indexOf(tsRicerca), state == State::Search);
}

void TfrmPartite::PageControl1Changing(int index) {
    if (m_restoringPage)
        return;
    const State state = Partite->state();
    const bool locked = state == State::Edit || state == State::Insert || state == State::Delete;
    if (locked && PageControl1->widget(index) != tsDettagli) {
        m_restoringPage = true;
        PageControl1->setCurrentWidget(tsDettagli);
        m_restoringPage = false;
    }
}

bool TfrmPartite::PartiteDeleteError(const db::Error& error) {
    if (!error.isUserException())
        return DatasetDeleteError(error);
    controls::messageBox(error.exceptionMessage(), controls::MessageIcon::Error,
                         controls::MessageButtons::Ok, this);
    return true;
}

void TfrmPartite::handleRequest(const QString& request) {
    if (request == QLatin1String("scadenze"))
        mostraScadenze();
}

void TfrmPartite::mostraScadenze() {
    const State state = Partite->state();
    if ((state != State::Browse && state != State::Search) ||
        (Ingredienti->isOpen() && Ingredienti->state() != State::Browse)) {
        controls::messageBox(QStringLiteral("Per mostrare le partite in scadenza è necessario "
                                            "completare l'operazione in corso"),
                             controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
        return;
    }
    if (state == State::Browse && !Partite->search())
        return;
    Partite->clearCriteria();
    Partite->setCriterion(QStringLiteral("SCADENZA"),
                          QStringLiteral("<=") +
                              data::formatDate(QDate::currentDate().addDays(30)));
    Partite->setCriterion(QStringLiteral("QUANTITARIMASTA"), QStringLiteral(">0"));
    Partite->post();
    PageControl1->setCurrentWidget(tsElenco);
}

void TfrmPartite::wireLookups() {
    const auto lookup = [this](controls::DbEdit* field,
                               void (TfrmPartite::*handler)(controls::DbEdit*)) {
        connect(field, &controls::DbEdit::buttonClicked, this,
                [this, field, handler] { (this->*handler)(field); });
        connect(field, &controls::DbEdit::doubleClicked, this,
                [this, field, handler] { (this->*handler)(field); });
    };
    for (int operation = Acquisto; operation <= Scarto; ++operation) {
        const QString number = QStringLiteral("%1").arg(operation + 1, 2, 10, QLatin1Char('0'));
        for (auto* field : pnlOperazioni->widget(operation)->findChildren<controls::DbEdit*>()) {
            if (!field->isButtonVisible())
                continue;
            const QString& column = field->column();
            if (column == QLatin1String("LOTTO")) {
                (operation == Vendita ? eLottoVend : eLottoScarto) = field;
                field->setObjectName(operation == Vendita ? QStringLiteral("eLottoVend")
                                                          : QStringLiteral("eLottoScarto"));
                lookup(field, &TfrmPartite::eLottoVendButtonClick);
                continue;
            }
            if (column == QLatin1String("DES_FORNITORE")) {
                eFornitore = field;
                field->setObjectName(QStringLiteral("eFornitore"));
            } else if (column == QLatin1String("DES_CLIENTE")) {
                eCliente = field;
                field->setObjectName(QStringLiteral("eCliente"));
            } else if (column == QLatin1String("DESCRIZIONE")) {
                field->setObjectName(QStringLiteral("eDescr") + number);
            } else if (column == QLatin1String("POSIZIONE")) {
                field->setObjectName(QStringLiteral("ePos") + number);
            }
            lookup(field, &TfrmPartite::eFornitoreButtonClick);
        }
    }
    for (auto* field : tsComponenti->findChildren<controls::DbEdit*>())
        if (field->isButtonVisible() && field->column() == QLatin1String("LOTTO")) {
            eLottoTrasf = field;
            field->setObjectName(QStringLiteral("eLottoTrasf"));
            lookup(field, &TfrmPartite::eLottoVendButtonClick);
        }
}

void TfrmPartite::buildSheetMenu() {
    mnuSchedaInformativa = pupStampa->addAction(QStringLiteral("Scheda Informativa"));
    mnuSchedaInformativa->setObjectName(QStringLiteral("mnuSchedaInformativa"));
    mnuScheda = pupStampa->addAction(QStringLiteral("Scheda Tracciabilità"));
    mnuScheda->setObjectName(QStringLiteral("mnuScheda"));
    for (QAction* item : {mnuSchedaInformativa, mnuScheda})
        connect(item, &QAction::triggered, this, [this, item] { mnuSchedaClick(item); });
    // A sheet is of a saved lot: none without a current one.
    const auto follow = [this] {
        const bool lot =
            Partite->isOpen() && Partite->hasCurrentRow() && Partite->state() == State::Browse;
        mnuSchedaInformativa->setEnabled(lot);
        mnuScheda->setEnabled(lot);
        mnuEtichetteGs1->setEnabled(lot);
    };
    connect(pupStampa, &QMenu::aboutToShow, this, follow);
    buildGs1();
    connect(Partite, &data::Dataset::afterScroll, this, follow);
    connect(Ds, &controls::DataSource::stateChanged, this, follow);
    follow();
}

void TfrmPartite::mnuSchedaClick(QAction* item) {
    if (!Partite->hasCurrentRow() || Partite->state() != State::Browse)
        return;
    const QString crlf = QStringLiteral("\r\n");
    const QStringList request = {
        QStringLiteral("C_AZIENDA=") + Partite->value(QStringLiteral("C_AZIENDA")).toString() +
            crlf,
        QStringLiteral("ANNO=") + Partite->value(QStringLiteral("ANNO")).toString() + crlf,
        QStringLiteral("CODICE=") + Partite->value(QStringLiteral("CODICE")).toString() + crlf};
    if (item == mnuScheda)
        printing::QRTracciabilita().StampaSchedaTracciabilita(work()->Conn, request);
    else
        printing::QRPartita().StampaSchedaPartita(work()->Conn, request);
}

void TfrmPartite::eFornitoreButtonClick(controls::DbEdit* field) {
    const State state = Partite->state();
    if (state != State::Search && state != State::Edit && state != State::Insert)
        return;
    QString kind;
    QStringList mapping;
    const QString& column = field->column();
    if (column == QLatin1String("DES_FORNITORE")) {
        kind = QStringLiteral("F");
        mapping = {QStringLiteral("C_FORNITORE=CODICE"),
                   QStringLiteral("DES_FORNITORE=RAGIONESOCIALE")};
    } else if (column == QLatin1String("DES_CLIENTE")) {
        kind = QStringLiteral("C");
        mapping = {QStringLiteral("C_CLIENTE=CODICE"), QStringLiteral("DES_CLIENTE=NOMINATIVO")};
    } else if (column == QLatin1String("DESCRIZIONE")) {
        kind = QStringLiteral("DESCR");
        mapping = {QStringLiteral("DESCRIZIONE=DESCRIZIONE")};
    } else if (column == QLatin1String("POSIZIONE")) {
        kind = QStringLiteral("POS");
        mapping = {QStringLiteral("POSIZIONE=DESCRIZIONE")};
    } else {
        return;
    }
    // What was typed into the field is written first, so that it cannot
    // come back over the choice when the focus leaves the field.
    field->flush();
    pick(*work(), kind, mapping);
    activateWindow();

    if (Partite->state() == State::Search) {
        // A code no field shows cannot be a criterion typed by hand either.
        for (const QString& line : mapping)
            if (controls::DbEdit* edit = controls::CercaEditCampo(this, destinationOf(line), Ds))
                edit->setFieldText(pickedValue(line).toString());
        return;
    }
    if (Partite->state() == State::Edit || Partite->state() == State::Insert)
        Partite->setValues(pickedValues(mapping), false);
}

void TfrmPartite::eLottoVendButtonClick(controls::DbEdit* field) {
    const bool ingredient = field == eLottoTrasf;
    data::Dataset* destination = ingredient ? Ingredienti : Partite;
    const auto acting = [&] {
        const State state = destination->state();
        return state == State::Edit || state == State::Insert ||
               (!ingredient && state == State::Search);
    };
    if (!acting())
        return;
    QStringList mapping = {QStringLiteral("AUTOPRODOTTO=AUTOPRODOTTO"),
                           QStringLiteral("DATA=DATA"),
                           QStringLiteral("LOTTO=LOTTO"),
                           QStringLiteral("DESCRIZIONE=DESCRIZIONE"),
                           QStringLiteral("POSIZIONE=POSIZIONE"),
                           QStringLiteral("QUANTITA=QUANTITARIMASTA"),
                           QStringLiteral("SCADENZA=SCADENZA")};
    if (ingredient) {
        mapping.append(QStringLiteral("C_PARTITA=CODICE"));
        mapping.append(QStringLiteral("TRASFORM=") +
                       Partite->value(QStringLiteral("CODICE")).toString());
    } else {
        mapping.append(QStringLiteral("C_PADRE=CODICE"));
        mapping.append(QStringLiteral("UNITAMISURA=UNITAMISURA"));
    }
    pick(*work(), ingredient ? QStringLiteral("PC") : QStringLiteral("P"), mapping);
    activateWindow();
    if (mapping.isEmpty() || valueOf(mapping.first()) == lookups::kEmptyMarker || !acting())
        return;

    if (destination->state() == State::Search) {
        // The proposed quantity and the other copied values as criteria
        // would find nothing but the source itself: the lot code says it.
        for (const QString& line : mapping)
            if (destinationOf(line) == QLatin1String("LOTTO"))
                if (controls::DbEdit* edit =
                        controls::CercaEditCampo(this, QStringLiteral("LOTTO"), Ds))
                    edit->setFieldText(pickedValue(line).toString());
        return;
    }
    destination->setValues(pickedValues(mapping), false);
}

void TfrmPartite::btnCodBarreRaccoltaClick() {
    const State state = Partite->state();
    if (state != State::Edit && state != State::Insert)
        return;
    const QVariant company = work()->DsAnni->dataset()->value(QStringLiteral("C_AZIENDA"));
    QString code;
    try {
        code = offerBarcode(work()->Conn, company);
    } catch (const db::Error& error) {
        controls::showDatabaseError(error.exceptionMessage());
        return;
    }
    UltimoCodiceBarre = code;
    Partite->setText(QStringLiteral("LOTTO"), code);
}

void TfrmPartite::consumeBarcode(db::Transaction& tr, State saved) {
    m_barcodeTaken = false;
    const QString lotto = Partite->value(QStringLiteral("LOTTO")).toString();
    // Every code the button hands out is used once: a saved lot given a
    // fresh one takes it as a new lot does. An edit that leaves the lot's
    // own code alone takes nothing, even when it equals a code offered here.
    const bool given =
        saved == State::Insert || (saved == State::Edit && lotto != m_lottoAllaModifica);
    if (!given || UltimoCodiceBarre.isEmpty() || lotto != UltimoCodiceBarre)
        return;
    takeBarcode(tr, Partite->value(QStringLiteral("C_AZIENDA")), UltimoCodiceBarre);
    m_barcodeTaken = true;
}

namespace {

// Runs once, at the first show of the widget it watches.
class FirstShow : public QObject {
public:
    FirstShow(QWidget* watched, std::function<void()> run)
        : QObject(watched), m_run(std::move(run)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_run) {
            watched->removeEventFilter(this);
            const std::function<void()> run = std::move(m_run);
            m_run = nullptr;
            run();
        }
        return false;
    }

private:
    std::function<void()> m_run;
};

} // namespace

void TfrmPartite::buildSlider() {
    FormSlider = new controls::FormSlider(this);
    bodyLayout()->addWidget(FormSlider);
    new FirstShow(this, [this] { FormShow(); });
}

void TfrmPartite::FormShow() {
    FormSlider->setPictures(true);
    mnuPosizioniClick();
}

void TfrmPartite::mnuPosizioniClick() {
    const QList<QPair<QString, QStringList>> kinds = {
        {QStringLiteral("CLI"),
         {QStringLiteral("C_CLIENTE=CODICE"), QStringLiteral("DES_CLIENTE=NOMINATIVO")}},
        {QStringLiteral("DESCR"), {QStringLiteral("DESCRIZIONE=DESCRIZIONE")}},
        {QStringLiteral("FOR"),
         {QStringLiteral("C_FORNITORE=CODICE"), QStringLiteral("DES_FORNITORE=RAGIONESOCIALE")}},
        {QStringLiteral("POS"), {QStringLiteral("POSIZIONE=DESCRIZIONE")}}};
    for (const auto& [kind, lines] : kinds) {
        auto* picker = FormSlider->addForm<lookups::TfrmArchivio>();
        MappingList = lines;
        picker->setWorkspace(*work());
        picker->Imposta(this, kind, MappingList);
    }
}

} // namespace lots

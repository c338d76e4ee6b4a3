/*
 * Shows one lot of the working year in a read-only central panel, flanked by two card lists: the
 * lots that went into it (procedure VIS_COMPONENTI) and the lots it went into
 * (VIS_TRASFORMAZIONI). Partite follows the workspace's year dataset when there is one, and Padri
 * and Figli take their procedure parameters from Partite's current row. A lot can be chosen with
 * the picker button, by typing or scanning into ePartita or eLotto, or by double-clicking a card,
 * and each of these ends in showLot, which locates the lot by company, year and code. The
 * constructor builds the datasets, then the controls bound to them, and only then opens them.
 */
#include "Visualizzazione.h"

#include "controls/CardList.h"
#include "controls/DataSource.h"
#include "controls/DbCheckBox.h"
#include "controls/DbComboBox.h"
#include "controls/DbEdit.h"
#include "controls/MessageBox.h"
#include "controls/ScanInput.h"
#include "data/Dataset.h"
#include "lookups/TrovaPartita.h"
#include "lookups/Zoom.h"
#include "registries/RegistryWindow.h"
#include "workspace/Workspace.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace traceability {

namespace {

// The locate fields, in the same order as currentKey and every key handed to showLot: company,
// year, code.
const QString kKeyFields = QStringLiteral("C_AZIENDA;ANNO;CODICE");
const QColor kCardColor(208, 248, 208);

// Sizes are given in pixels, as every font of this window is.
QFont arial(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Any edit, insert or delete in progress counts; FormCloseQuery refuses to close while one is.
bool isPending(const data::Dataset* ds) {
    const auto s = ds->state();
    return s == data::Dataset::State::Edit || s == data::Dataset::State::Insert ||
           s == data::Dataset::State::Delete;
}

// The value of a picker's line "NAME=VALUE".
QString lineValue(const QStringList& mapping, const QString& name) {
    // Only the text before the first '=' is matched, and everything after it is returned, so a
    // line "A=B=C" gives "B=C" for "A". With no such line the empty marker comes back, the same
    // marker that ePartitaButtonClick tests for.
    for (const QString& line : mapping)
        if (line.section(QLatin1Char('='), 0, 0) == name)
            return line.section(QLatin1Char('='), 1);
    return lookups::kEmptyMarker;
}

// A list of linked lots: what each of its procedure's rows shows.
QList<controls::CardLine> linkedLotCard() {
    using controls::CardCell;
    // Three lines per card: description; quantity with short notes; lot with date. The _OUT
    // columns are the output columns of the procedures that buildDatasets queries.
    return {
        {CardCell{QStringLiteral("DESCRIZIONE_OUT"), QStringLiteral("Descrizione"), 100}},
        {CardCell{QStringLiteral("QUANTITA_OUT"), QStringLiteral("Qtà"), 60, true, Qt::AlignRight},
         CardCell{QStringLiteral("NOTEBREVI_OUT"), QStringLiteral("Note"), 100}},
        {CardCell{QStringLiteral("LOTTO_OUT"), QStringLiteral("Lotto"), 100},
         CardCell{QStringLiteral("DATA_OUT"), QStringLiteral("Data"), 100}},
    };
}

} // namespace

// The order matters: buildLayout binds controls to the sources buildDatasets makes, and FormCreate
// opens the datasets only once those controls exist. With WA_DeleteOnClose, an accepted close
// destroys the window.
TfrmVisualizzazione::TfrmVisualizzazione(workspace::Workspace& owner)
    : QWidget(nullptr), m_work(&owner) {
    setObjectName(QStringLiteral("frmVisualizzazione"));
    setWindowTitle(panelCaption());
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(13));
    setMinimumSize(620, 420);
    resize(620, 420);
    buildDatasets();
    buildLayout();
    FormCreate();
}

// The datasets have this window as Qt parent, but deleting them here removes them from its
// children, so the QWidget destructor does not delete them a second time.
TfrmVisualizzazione::~TfrmVisualizzazione() {
    // FormDestroy: the datasets go first, and silently, details before
    // their master. The main window clears its panels and its reference.
    for (data::Dataset* d : {Padri, Figli, Partite})
        d->blockSignals(true);
    for (data::Dataset* d : {Padri, Figli, Partite}) {
        d->close();
        delete d;
    }
}

QString TfrmVisualizzazione::panelCaption() const {
    return QStringLiteral("Visualizzazione tracciabilità");
}

QString TfrmVisualizzazione::panelKeyHint() const {
    return registries::shortKeyHint();
}

void TfrmVisualizzazione::buildDatasets() {
    Partite = new data::Dataset(m_work->Conn, this);
    Partite->setObjectName(QStringLiteral("Partite"));
    // Read-only throughout; the S/N columns are declared as booleans so the check box can show
    // them.
    Partite->setSql(QStringLiteral("SELECT *\nFROM PARTITE\nFOR UPDATE"));
    // Only with a year dataset does Partite follow one; its links tie C_AZIENDA and ANNO to the
    // year's row.
    if (m_work->DsAnni)
        Partite->setMaster(m_work->DsAnni->dataset());
    Partite->setMasterLinks(
        {QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA"), QStringLiteral("ANNO=ANNI.ANNO")});
    Partite->setKeyColumns({QStringLiteral("PARTITE.C_AZIENDA"), QStringLiteral("PARTITE.ANNO"),
                            QStringLiteral("PARTITE.CODICE")});
    Partite->setColumnAttributes({QStringLiteral("ATTIVA=BOOLEAN=S,N"),
                                  QStringLiteral("SCARTO=BOOLEAN=S,N"),
                                  QStringLiteral("AUTOPRODOTTO=BOOLEAN=S,N")});
    Partite->setPositionOnOpen(false);
    Partite->setReadOnly(true);

    // Both lists share this shape: a stored procedure called with the current lot's company, year
    // and code, which setMasterParamLinks takes from Partite's current row.
    auto linked = [this](const QString& name, const QString& procedure) {
        auto* ds = new data::Dataset(m_work->Conn, this);
        ds->setObjectName(name);
        // The date alone leaves lots of one day in no order: the code
        // keeps them as they were saved.
        ds->setSql(QStringLiteral("SELECT *\nFROM %1 (:C_AZIENDA, :ANNO, :CODICE)\n"
                                  "ORDER BY DATA_OUT, CODICE_OUT")
                       .arg(procedure));
        ds->setMaster(Partite);
        ds->setMasterParamLinks({QStringLiteral("C_AZIENDA=PARTITE.C_AZIENDA"),
                                 QStringLiteral("ANNO=PARTITE.ANNO"),
                                 QStringLiteral("CODICE=PARTITE.CODICE")});
        ds->setColumnAttributes({QStringLiteral("AUTOPRODOTTO_OUT=BOOLEAN=S,N")});
        ds->setReadOnly(true);
        return ds;
    };
    // Padri feeds the "Componenti" box and Figli the "Utilizzi" box.
    Padri = linked(QStringLiteral("Padri"), QStringLiteral("VIS_COMPONENTI"));
    Figli = linked(QStringLiteral("Figli"), QStringLiteral("VIS_TRASFORMAZIONI"));

    Ds = new controls::DataSource(Partite, this);
    Ds->setObjectName(QStringLiteral("Ds"));
    DsPadri = new controls::DataSource(Padri, this);
    DsPadri->setObjectName(QStringLiteral("DsPadri"));
    DsFigli = new controls::DataSource(Figli, this);
    DsFigli->setObjectName(QStringLiteral("DsFigli"));
    // None of the three sources starts an edit or an insert by itself, which the read-only window
    // relies on.
    for (controls::DataSource* s : {Ds, DsPadri, DsFigli}) {
        s->setAutoEdit(false);
        s->setAutoInsert(false);
    }
}

// The list comes back through the reference so the caller can name it. Both lists share one
// double-click handler, which is told which list was clicked.
QGroupBox* TfrmVisualizzazione::cardBox(const QString& caption, controls::DataSource* source,
                                        controls::CardList*& list, int width) {
    auto* box = new QGroupBox(caption, this);
    box->setFont(arial(16, true));
    box->setAlignment(Qt::AlignHCenter);
    // The designed width at the designed size; an enlarged window gives
    // the cards room too, so that what they cut shows whole.
    box->setMinimumWidth(width);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(3, 3, 3, 3);
    list = new controls::CardList(source, box);
    list->setFont(arial(13));
    list->setLines(linkedLotCard());
    list->setLineHeight(15);
    list->setCardColor(kCardColor);
    column->addWidget(list);
    // The pointer is copied now, because list refers to a member that the caller fills per box.
    connect(list, &controls::CardList::doubleClicked, this,
            [this, l = list] { LedgPadriDblClick(l); });
    return box;
}

// A title over a row of three columns with equal stretch; the minimum widths (185, 240, 182) keep
// the designed proportions.
void TfrmVisualizzazione::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    lblTitolo = new QLabel(QStringLiteral("Partita corrente"), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(arial(16, true));
    lblTitolo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(lblTitolo);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The object names are set after cardBox, since the list pointer exists only once it returns.
    gbComponenti = cardBox(QStringLiteral(" Componenti "), DsPadri, LedgPadri, 185);
    gbComponenti->setObjectName(QStringLiteral("gbComponenti"));
    LedgPadri->setObjectName(QStringLiteral("LedgPadri"));
    gbUtilizzi = cardBox(QStringLiteral(" Utilizzi "), DsFigli, LedgFigli, 182);
    gbUtilizzi->setObjectName(QStringLiteral("gbUtilizzi"));
    LedgFigli->setObjectName(QStringLiteral("LedgFigli"));
    buildPanel();
    row->addWidget(gbComponenti, 1);
    row->addWidget(pnlPartita, 1);
    row->addWidget(gbUtilizzi, 1);
    column->addLayout(row, 1);
}

// The panel places its controls at fixed coordinates rather than in a layout; the controls marked
// as stretching are widened by layoutPanel when the panel resizes.
void TfrmVisualizzazione::buildPanel() {
    pnlPartita = new QFrame(this);
    pnlPartita->setObjectName(QStringLiteral("pnlPartita"));
    pnlPartita->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlPartita->setLineWidth(1);
    pnlPartita->setMinimumWidth(240);

    // Each control at its place, its caption ending just before it.
    auto place = [this](const QString& caption, QWidget* control, int x, int y, int width,
                        bool stretch) {
        control->setParent(pnlPartita);
        control->setGeometry(x, y, width, 21);
        if (stretch)
            m_stretching << control;
        if (caption.isEmpty())
            return;
        auto* label = new QLabel(caption, pnlPartita);
        label->adjustSize();
        label->move(qMax(2, x - 4 - label->width()), y + (21 - label->height()) / 2);
    };
    auto edit = [this](const QString& column, const QString& name) {
        // Created without a parent: place gives it the panel, so each edit has to go through
        // place.
        auto* e = new controls::DbEdit(Ds, column);
        e->setObjectName(name);
        e->setReadOnlyField(true);
        return e;
    };

    ePartita = edit(QStringLiteral("DESCRIZIONE"), QStringLiteral("ePartita"));
    ePartita->setButtonVisible(true);
    connect(ePartita, &controls::DbEdit::buttonClicked, this,
            &TfrmVisualizzazione::ePartitaButtonClick);
    connect(ePartita, &controls::DbEdit::doubleClicked, this,
            &TfrmVisualizzazione::ePartitaButtonClick);
    place(QStringLiteral("Partita"), ePartita, 44, 8, 196, true);
    // Where a user first types a lot's code: it finds the lot as "Lotto" does.
    ePartita->setToolTip(QStringLiteral("Scrivere o leggere con il lettore il lotto e premere "
                                        "Invio, oppure scegliere la partita con il pulsante"));
    // Typed or scanned text goes through eLottoScansione, exactly as in eLotto; the second
    // callback refreshes the field's link.
    controls::acceptTypedSearch(
        ePartita, [this](const QString& text) { return eLottoScansione(text); },
        [this] { ePartita->link()->refresh(); });
    eLotto = edit(QStringLiteral("LOTTO"), QStringLiteral("eLotto"));
    place(QStringLiteral("Lotto"), eLotto, 43, 36, 197, true);
    // A lot code typed, or a label scanned, into the lot's field chooses
    // that lot with Enter; the field itself never writes.
    eLotto->setToolTip(QStringLiteral("Scrivere o leggere con il lettore il lotto (anche "
                                      "un'etichetta GS1) e premere Invio"));
    controls::acceptTypedSearch(
        eLotto, [this](const QString& text) { return eLottoScansione(text); },
        [this] { eLotto->link()->refresh(); });
    eData = edit(QStringLiteral("DATA"), QStringLiteral("eData"));
    place(QStringLiteral("Data"), eData, 43, 60, 82, false);
    cbAutoprodotto = new controls::DbCheckBox(QStringLiteral("Autoprodotto?"), Ds,
                                              QStringLiteral("AUTOPRODOTTO"));
    cbAutoprodotto->setObjectName(QStringLiteral("cbAutoprodotto"));
    cbAutoprodotto->setReadOnlyField(true);
    // The caption to the left of the box, like every other field's.
    cbAutoprodotto->setLayoutDirection(Qt::RightToLeft);
    // No caption label: the check box shows its own text.
    place(QString(), cbAutoprodotto, 133, 60, 105, false);
    eScadenza = edit(QStringLiteral("SCADENZA"), QStringLiteral("eScadenza"));
    place(QStringLiteral("Data Scadenza"), eScadenza, 107, 84, 82, false);
    eNote = edit(QStringLiteral("NOTEBREVI"), QStringLiteral("eNote"));
    place(QStringLiteral("Note"), eNote, 42, 115, 198, true);
    eUnitaMisura = edit(QStringLiteral("UNITAMISURA"), QStringLiteral("eUnitaMisura"));
    place(QStringLiteral("Unità Misura"), eUnitaMisura, 115, 139, 60, false);
    eQuantita = edit(QStringLiteral("QUANTITA"), QStringLiteral("eQuantita"));
    place(QStringLiteral("Quantità iniziale"), eQuantita, 115, 163, 100, false);
    eQuantitaUsata = edit(QStringLiteral("QUANTITAUSATA"), QStringLiteral("eQuantitaUsata"));
    place(QStringLiteral("Quantità usata"), eQuantitaUsata, 115, 187, 100, false);
    eQuantitaRimasta = edit(QStringLiteral("QUANTITARIMASTA"), QStringLiteral("eQuantitaRimasta"));
    place(QStringLiteral("Quantità rimasta"), eQuantitaRimasta, 115, 211, 100, false);
    for (controls::DbEdit* q : {eQuantita, eQuantitaUsata, eQuantitaRimasta})
        q->setAlignment(Qt::AlignRight);

    cmbxOperazione = new controls::DbComboBox(Ds, QStringLiteral("OPERAZIONE"));
    cmbxOperazione->setObjectName(QStringLiteral("cmbxOperazione"));
    // Texts and stored codes pair by position, so an OPERAZIONE of "03" shows "Trasformazione".
    cmbxOperazione->setItems({QStringLiteral("Acquisto"), QStringLiteral("Raccolta"),
                              QStringLiteral("Trasformazione"), QStringLiteral("Vendita"),
                              QStringLiteral("Scarto")},
                             {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                              QStringLiteral("04"), QStringLiteral("05")});
    cmbxOperazione->setReadOnlyField(true);
    // The white palette below is kept in place of the read-only colour.
    cmbxOperazione->setKeepOwnColor(true);
    QPalette white = cmbxOperazione->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    cmbxOperazione->setPalette(white);
    place(QStringLiteral("Operazione"), cmbxOperazione, 112, 236, 128, true);

    // Resizes of the panel reach eventFilter, which widens the stretching controls.
    pnlPartita->installEventFilter(this);
    // A long description shows from its beginning, whichever lot came before.
    connect(Partite, &data::Dataset::afterScroll, this, [this] {
        for (controls::DbEdit* e : pnlPartita->findChildren<controls::DbEdit*>())
            e->setCursorPosition(0);
    });
}

void TfrmVisualizzazione::layoutPanel() {
    // The stretching controls keep the right margin they have at the
    // designed width.
    constexpr int kRightMargin = 6;
    // Example: at a panel width of 300, eNote at x 42 becomes 300-6-42=252 wide; no control ever
    // gets narrower than 40.
    for (QWidget* w : m_stretching)
        w->resize(qMax(40, pnlPartita->width() - kRightMargin - w->x()), w->height());
}

bool TfrmVisualizzazione::eventFilter(QObject* watched, QEvent* event) {
    // Only the panel's resizes are handled here; every event still goes on to the base class.
    if (watched == pnlPartita && event->type() == QEvent::Resize)
        layoutPanel();
    return QWidget::eventFilter(watched, event);
}

void TfrmVisualizzazione::FormCreate() {
    // One attempt to open the archive if the connection is closed.
    if (m_work && !m_work->Conn.isOpen())
        m_work->ApriArchivio();
    // Without an archive the window opens all the same, empty.
    if (!m_work || !m_work->Conn.isOpen())
        return;
    // Master first, then the two lists that take their parameters from it.
    Partite->open();
    Padri->open();
    Figli->open();
}

bool TfrmVisualizzazione::FormCloseQuery() {
    if (!isPending(Partite))
        return true;
    controls::messageBox(
        QStringLiteral("Per chiudere la finestra è necessario completare l'operazione in corso"),
        controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
    return false;
}

void TfrmVisualizzazione::closeEvent(QCloseEvent* event) {
    // A refused query keeps the window open, and with it the operation in progress.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

QVariantList TfrmVisualizzazione::currentKey() const {
    // An empty key means no lot, which never equals the key of a lot that was found.
    if (!Partite->isOpen() || !Partite->hasCurrentRow())
        return {};
    return {Partite->value(QStringLiteral("C_AZIENDA")), Partite->value(QStringLiteral("ANNO")),
            Partite->value(QStringLiteral("CODICE"))};
}

// Returns false when the lots are not open or no lot has the key. reread reads the lots before
// looking; otherwise the lot is looked for first.
bool TfrmVisualizzazione::showLot(const QVariantList& key, bool reread) {
    if (!Partite->isOpen())
        return false;
    const QVariantList before = currentKey();
    // Reads the lots again where they stand; with no lot current it stays
    // so, rather than taking the first lot.
    auto readLots = [this] {
        if (Partite->hasCurrentRow()) {
            Partite->refresh();
        } else {
            Partite->close();
            Partite->open();
        }
    };
    bool found = false;
    // Picker and scanner read first: the lot they name may have been saved after the lots were
    // read.
    if (reread) {
        readLots();
        found = Partite->locate(kKeyFields, key);
    } else {
        found = Partite->locate(kKeyFields, key);
        // The lot was saved after the lots were read: read them anew once.
        // A lot found at once is read again all the same, so that its
        // quantities are those of its lists.
        readLots();
        if (!found)
            found = Partite->locate(kKeyFields, key);
    }
    if (!found)
        return false;
    // The same lot as before: its lists did not run again by themselves.
    if (currentKey() == before) {
        Padri->refresh();
        Figli->refresh();
    }
    return true;
}

void TfrmVisualizzazione::ePartitaButtonClick() {
    // After the picker, each value is read back by name from these lines; C_PADRE is sent the
    // lot's code.
    QStringList mapping = {QStringLiteral("C_AZIENDA=C_AZIENDA"),
                           QStringLiteral("ANNO=ANNO"),
                           QStringLiteral("CODICE=CODICE"),
                           QStringLiteral("DATA=DATA"),
                           QStringLiteral("LOTTO=LOTTO"),
                           QStringLiteral("DESCRIZIONE=DESCRIZIONE"),
                           QStringLiteral("QUANTITA=QUANTITARIMASTA"),
                           QStringLiteral("AUTOPRODOTTO=AUTOPRODOTTO"),
                           QStringLiteral("C_PADRE=CODICE")};
    {
        auto* picker = new lookups::TfrmZoom(*m_work);
        // The picker is deleted whether Seleziona returns or throws, and the exception still
        // propagates.
        try {
            picker->Seleziona(QStringLiteral("PT"), mapping);
        } catch (...) {
            delete picker;
            throw;
        }
        delete picker;
    }
    // Focus comes back to this window after the picker.
    activateWindow();
    const QString company = lineValue(mapping, QStringLiteral("C_AZIENDA"));
    // The empty marker, or any of the three values that is not an integer, leaves the current lot
    // as it is.
    if (company == lookups::kEmptyMarker)
        return;
    bool ok[3] = {false, false, false};
    const QVariantList key = {company.toInt(&ok[0]),
                              lineValue(mapping, QStringLiteral("ANNO")).toInt(&ok[1]),
                              lineValue(mapping, QStringLiteral("CODICE")).toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2])
        return;
    showLot(key, true);
}

// Returns true only when a lot was shown; otherwise it warns and returns false.
bool TfrmVisualizzazione::eLottoScansione(const QString& text) {
    if (!Partite->isOpen() || !m_work)
        return false;
    // Several lots share a code (a sale keeps its lot's): the first is the
    // one the others come from.
    const QVariantList codes = lookups::partiteScansionate(*m_work, text);
    // Company and year come from the workspace's year row, not from the current lot, so the scan
    // searches the working year.
    if (!codes.isEmpty()) {
        data::Dataset* year = m_work->DsAnni->dataset();
        if (showLot({year->value(QStringLiteral("C_AZIENDA")).toInt(),
                     year->value(QStringLiteral("ANNO")).toInt(), codes.first().toInt()},
                    true))
            return true;
    }
    // The message names the lot as lottoScansionato reads it from the text, which may differ from
    // the text itself, such as a GS1 label.
    controls::messageBox(QStringLiteral("Nessuna partita dell'anno di lavoro ha il lotto \"%1\"")
                             .arg(lookups::lottoScansionato(text)),
                         controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
    activateWindow();
    return false;
}

void TfrmVisualizzazione::LedgPadriDblClick(controls::CardList* list) {
    // One handler for both lists: the clicked list decides which procedure's row names the lot.
    data::Dataset* links = list == LedgPadri ? Padri : Figli;
    if (!Partite->isOpen() || !Partite->hasCurrentRow() || !links->isOpen() ||
        !links->hasCurrentRow())
        return;
    const QVariant code = links->value(QStringLiteral("CODICE_OUT"));
    // The linked lot is looked for in the current lot's company and year; a missing CODICE_OUT
    // gives code 0.
    const QVariantList key = {Partite->value(QStringLiteral("C_AZIENDA")).toInt(),
                              Partite->value(QStringLiteral("ANNO")).toInt(),
                              code.isValid() ? code.toInt() : 0};
    showLot(key, false);
}

} // namespace traceability

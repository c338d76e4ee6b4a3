// The lot window's pages and panels, as the window is built: the details
// with one panel for each operation, the ingredients and the uses, and the
// multiple search.

#include "Partite.h"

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
#include "report/Barcode.h"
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

const QColor kNavy(0, 0, 128);

QLabel* sectionTitle(const QString& text) {
    QLabel* label = controls::FormBuilder::heading(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kNavy);
    label->setPalette(p);
    return label;
}

// A field the user never types into: filled by its lookup or by the database.
// It keeps its own colour while the lot is typed, so that it does not look
// like a field waiting for input.
template <typename Field> Field* readOnly(Field* field) {
    field->setReadOnlyField(true);
    field->setKeepOwnColor(true);
    return field;
}

// The read-only grid of a details page (the components, the uses).
controls::DbGrid* detailGrid(controls::DataSource* source, const QString& name) {
    auto* grid = new controls::DbGrid(source);
    grid->setObjectName(name);
    grid->setHeadingColor(QColor(255, 255, 187));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

} // namespace

void TfrmPartite::buildDetails() {
    pnlOperazioni = new QStackedWidget;
    pnlOperazioni->setObjectName(QStringLiteral("pnlOperazioni"));
    pnlAcquisto = buildPanel(Acquisto);
    pnlRaccolta = buildPanel(Raccolta);
    pnlTrasformazione = buildPanel(Trasformazione);
    pnlVendita = buildPanel(Vendita);
    pnlScarto = buildPanel(Scarto);
    for (QWidget* panel : {pnlAcquisto, pnlRaccolta, pnlTrasformazione, pnlVendita, pnlScarto})
        pnlOperazioni->addWidget(panel);

    controls::FormBuilder& f = details();
    f.addBand(32);
    cmbxOperazione =
        f.comboBox(QStringLiteral("OPERAZIONE"), operationNames(), operationCodes(), 150);
    cmbxOperazione->setObjectName(QStringLiteral("cmbxOperazione"));
    // Other lots rest on a saved lot's operation: it is chosen once.
    cmbxOperazione->setInsertOnly(true);
    // Only the recall window blocks and unblocks a lot.
    chkBloccata = readOnly(f.checkBox(QStringLiteral("Bloccata"), QStringLiteral("BLOCCATA")));
    chkBloccata->setObjectName(QStringLiteral("chkBloccata"));
    chkBloccata->setFocusPolicy(Qt::NoFocus);
    chkBloccata->setToolTip(QStringLiteral(
        "Partita bloccata per un richiamo: non se ne possono vendere, scartare o usare quantità."));
    {
        QFont bold = chkBloccata->font();
        bold.setBold(true);
        chkBloccata->setFont(bold);
        // The colour of the list's mark, darker to read as text.
        QPalette p = chkBloccata->palette();
        p.setColor(QPalette::WindowText, QColor(170, 85, 0));
        chkBloccata->setPalette(p);
    }
    f.addLine({{QStringLiteral("Operazione"), cmbxOperazione},
               {QString(), nullptr},
               {QString(), chkBloccata}});

    f.addBand(pnlOperazioni->sizeHint().height() + 4);
    f.addWide(pnlOperazioni);

    addNotesBand();
}

QWidget* TfrmPartite::buildPanel(int operation) {
    static const char* const names[] = {"pnlAcquisto", "pnlRaccolta", "pnlTrasformazione",
                                        "pnlVendita", "pnlScarto"};
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(names[operation]));
    auto* sections = new QVBoxLayout(panel);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(2);

    // Each section is a band of its own, its title across the top.
    auto section = [&](const QString& title) {
        auto* frame = new QFrame;
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        sections->addWidget(frame);
        auto builder = std::make_unique<controls::FormBuilder>(frame, Ds);
        builder->addWide(sectionTitle(title));
        return builder;
    };

    const bool outgoing = operation == Vendita || operation == Scarto;
    if (!outgoing) {
        static const char* const titles[] = {"Dati identificativi partita acquistata",
                                             "Dati identificativi partita raccolta",
                                             "Dati identificativi partita ottenuta"};
        auto f = section(QString::fromUtf8(titles[operation]));
        controls::DbEdit* lotto = f->edit(QStringLiteral("LOTTO"));
        QList<controls::FormBuilder::Cell> first = {
            {QStringLiteral("Data"), f->dateEdit(QStringLiteral("DATA"), 100)},
            {QStringLiteral("Lotto"), lotto, 1}};
        if (operation != Acquisto) {
            auto* barcode = new QPushButton(QStringLiteral("Codice a barre"));
            barcode->setObjectName(operation == Raccolta ? QStringLiteral("btnCodBarreRaccolta")
                                                         : QStringLiteral("btnCodBarreTrasf"));
            barcode->setToolTip(QStringLiteral("Genera il codice a barre del lotto"));
            barcode->setFocusPolicy(Qt::ClickFocus);
            (operation == Raccolta ? btnCodBarreRaccolta : btnCodBarreTrasf) = barcode;
            connect(barcode, &QPushButton::clicked, this, &TfrmPartite::btnCodBarreRaccoltaClick);
            first.append({QString(), barcode});
        }
        f->addLine(first);
        f->addLine(
            {{QStringLiteral("Descrizione"), f->lookupEdit(QStringLiteral("DESCRIZIONE")), 1}});
        f->addLine({{QStringLiteral("Posizione"), f->lookupEdit(QStringLiteral("POSIZIONE")), 1},
                    {QStringLiteral("Scadenza"), f->dateEdit(QStringLiteral("SCADENZA"), 100)}});
        if (operation == Acquisto) {
            IB_Edit1 = lotto; // a new lot starts here
            auto g = section(QStringLiteral("Dati provenienza partita"));
            g->addLine({{QStringLiteral("Fornitore"),
                         readOnly(g->lookupEdit(QStringLiteral("DES_FORNITORE"))), 1}});
            g->addLine(
                {{QStringLiteral("Documento"), g->edit(QStringLiteral("NUMERODOCUMENTO")), 1},
                 {QStringLiteral("Data Doc."), g->dateEdit(QStringLiteral("DATADOCUMENTO"), 100)}});
        }
        static const char* const quantities[] = {"Dati quantitativo acquistato",
                                                 "Dati quantitativo raccolto",
                                                 "Dati quantitativo ottenuto"};
        auto q = section(QString::fromUtf8(quantities[operation]));
        controls::DbEdit* quantity = q->edit(QStringLiteral("QUANTITA"), 100);
        controls::DbEdit* unit = q->edit(QStringLiteral("UNITAMISURA"), 70);
        controls::DbCheckBox* active =
            readOnly(q->checkBox(QStringLiteral("Attiva?"), QStringLiteral("ATTIVA")));
        // Only the database sets it: Tab passes it by.
        active->setFocusPolicy(Qt::NoFocus);
        QFont bold(QStringLiteral("Arial"));
        bold.setPixelSize(16);
        bold.setBold(true);
        active->setFont(bold);
        controls::DbEdit* used = readOnly(q->edit(QStringLiteral("QUANTITAUSATA"), 100));
        controls::DbEdit* left = readOnly(q->edit(QStringLiteral("QUANTITARIMASTA"), 100));
        if (operation == Raccolta) {
            used->setFocusPolicy(Qt::ClickFocus);
            left->setFocusPolicy(Qt::ClickFocus);
        }
        // The flag stands on the first line: beside the two quantities it
        // would squeeze their captions on a window of the first size.
        q->addLine({{QStringLiteral("Quantità iniziale"), quantity},
                    {QStringLiteral("Un.Mis."), unit},
                    {QString(), nullptr},
                    {QString(), active}});
        q->addLine({{QStringLiteral("Quantità usata"), used},
                    {QStringLiteral("Quantità rimasta"), left},
                    {QString(), nullptr}});
    } else if (operation == Vendita) {
        auto f = section(QStringLiteral("Dati identificativi partita venduta"));
        f->addLine({{QStringLiteral("Lotto"), readOnly(f->lookupEdit(QStringLiteral("LOTTO"))), 1},
                    {QStringLiteral("Data"), f->edit(QStringLiteral("DATA"), 100)}});
        f->addLine(
            {{QStringLiteral("Descrizione"), f->lookupEdit(QStringLiteral("DESCRIZIONE")), 1}});
        f->addLine({{QStringLiteral("Posizione"), f->lookupEdit(QStringLiteral("POSIZIONE")), 1},
                    {QStringLiteral("Scadenza"), f->edit(QStringLiteral("SCADENZA"), 100)}});
        auto g = section(QStringLiteral("Dati destinazione partita"));
        g->addLine({{QStringLiteral("Cliente"),
                     readOnly(g->lookupEdit(QStringLiteral("DES_CLIENTE"))), 1}});
        g->addLine(
            {{QStringLiteral("Documento"), g->edit(QStringLiteral("NUMERODOCUMENTO")), 1},
             {QStringLiteral("Data Doc."), g->dateEdit(QStringLiteral("DATADOCUMENTO"), 100)}});
        auto q = section(QStringLiteral("Dati quantitativo venduto"));
        q->addLine({{QStringLiteral("Quantità"), q->edit(QStringLiteral("QUANTITA"), 100)},
                    {QStringLiteral("Un.Mis."), q->edit(QStringLiteral("UNITAMISURA"), 70)},
                    {QString(), nullptr}});
    } else {
        // What is scrapped is described by its source lot.
        auto f = section(QStringLiteral("Dati identificativi partita da scartare"));
        f->addLine(
            {{QStringLiteral("Lotto"), readOnly(f->lookupEdit(QStringLiteral("LOTTO"))), 1}});
        f->addLine(
            {{QStringLiteral("Descrizione"), readOnly(f->edit(QStringLiteral("DESCRIZIONE"))), 1}});
        f->addLine(
            {{QStringLiteral("Posizione"), readOnly(f->edit(QStringLiteral("POSIZIONE"))), 1}});
        f->addLine(
            {{QStringLiteral("Data"), readOnly(f->edit(QStringLiteral("DATA"), 100))},
             {QStringLiteral("Scadenza"), readOnly(f->edit(QStringLiteral("SCADENZA"), 100))},
             {QString(), nullptr}});
        auto q = section(QStringLiteral("Dati quantitativo scartato"));
        q->addLine({{QStringLiteral("Quantità"), q->edit(QStringLiteral("QUANTITA"), 100)},
                    {QStringLiteral("Un.Mis."), q->edit(QStringLiteral("UNITAMISURA"), 70)},
                    {QString(), nullptr}});
    }
    sections->addStretch(1);
    return panel;
}

void TfrmPartite::buildComponenti() {
    DsIngredienti = new controls::DataSource(Ingredienti, this);
    DsIngredienti->setObjectName(QStringLiteral("DsIngredienti"));
    // Typing into a link's field starts editing it.
    DsIngredienti->setAutoEdit(true);
    // A link being typed keeps the window open, as a lot does.
    addCloseCheck(Ingredienti);

    tsComponenti = new QWidget;
    tsComponenti->setObjectName(QStringLiteral("tsComponenti"));
    auto* page = new QVBoxLayout(tsComponenti);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);

    pnlBtnIngredienti = new QFrame;
    pnlBtnIngredienti->setObjectName(QStringLiteral("pnlBtnIngredienti"));
    auto* bars = new QHBoxLayout(pnlBtnIngredienti);
    bars->setContentsMargins(0, 0, 0, 0);
    auto* navigation = new controls::DbNavigationBar(DsIngredienti);
    navigation->setObjectName(QStringLiteral("IB_NavigationBar2"));
    auto* update = new controls::DbUpdateBar(DsIngredienti);
    update->setObjectName(QStringLiteral("IB_UpdateBar2"));
    bars->addWidget(navigation);
    bars->addWidget(update);
    bars->addStretch(1);
    page->addWidget(pnlBtnIngredienti);

    auto* fields = new QFrame;
    fields->setFrameStyle(QFrame::Panel | QFrame::Raised);
    page->addWidget(fields);
    // The ingredient lot's own data comes with it: only the picker sets it.
    controls::FormBuilder f(fields, DsIngredienti);
    f.addLine({{QStringLiteral("Lotto"), readOnly(f.lookupEdit(QStringLiteral("LOTTO"))), 1},
               {QStringLiteral("Data"), readOnly(f.edit(QStringLiteral("DATA"), 100))}});
    f.addLine({{QStringLiteral("Descrizione"), readOnly(f.edit(QStringLiteral("DESCRIZIONE"))), 1},
               {QString(), readOnly(f.checkBox(QStringLiteral("Autoprodotto?"),
                                               QStringLiteral("AUTOPRODOTTO")))}});
    f.addLine({{QStringLiteral("Qtà usata"), f.edit(QStringLiteral("QUANTITA"), 100)},
               {QStringLiteral("Note"), f.edit(QStringLiteral("NOTEBREVI")), 1}});

    GrigliaComp = detailGrid(DsIngredienti, QStringLiteral("GrigliaComp"));
    GrigliaComp->setDesignedColumns(
        {QStringLiteral("DATA=WIDTH=64"), QStringLiteral("LOTTO=WIDTH=123"),
         QStringLiteral("DESCRIZIONE=WIDTH=128"), QStringLiteral("QUANTITA"),
         QStringLiteral("SCADENZA"), QStringLiteral("AUTOPRODOTTO"),
         QStringLiteral("NOTEBREVI=WIDTH=100")});
    page->addWidget(GrigliaComp, 1);

    PageControl1->addTab(tsComponenti, QStringLiteral("&Componenti"));
}

void TfrmPartite::buildTrasformazioni() {
    DsFigli = new controls::DataSource(Figli, this);
    DsFigli->setObjectName(QStringLiteral("DsFigli"));

    tsTrasformazioni = new QWidget;
    tsTrasformazioni->setObjectName(QStringLiteral("tsTrasformazioni"));
    auto* page = new QVBoxLayout(tsTrasformazioni);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);

    auto* fields = new QFrame;
    fields->setFrameStyle(QFrame::Panel | QFrame::Raised);
    page->addWidget(fields);
    controls::FormBuilder f(fields, DsFigli);
    f.addLine({{QStringLiteral("Lotto"), readOnly(f.edit(QStringLiteral("LOTTO_OUT"))), 1},
               {QStringLiteral("Data"), readOnly(f.edit(QStringLiteral("DATA_OUT"), 100))}});
    f.addLine(
        {{QStringLiteral("Descrizione"), readOnly(f.edit(QStringLiteral("DESCRIZIONE_OUT"))), 1},
         {QString(), readOnly(f.checkBox(QStringLiteral("Autoprodotto?"),
                                         QStringLiteral("AUTOPRODOTTO_OUT")))}});
    f.addLine({{QStringLiteral("Qtà usata"), readOnly(f.edit(QStringLiteral("QUANTITA_OUT"), 100))},
               {QStringLiteral("Note"), readOnly(f.edit(QStringLiteral("NOTEBREVI_OUT"))), 1}});

    GrigliaTrasf = detailGrid(DsFigli, QStringLiteral("GrigliaTrasf"));
    GrigliaTrasf->setDesignedColumns(
        {QStringLiteral("DATA_OUT"), QStringLiteral("LOTTO_OUT=WIDTH=110"),
         QStringLiteral("DESCRIZIONE_OUT"), QStringLiteral("POSIZIONE_OUT=WIDTH=115"),
         QStringLiteral("SCADENZA_OUT=WIDTH=66"), QStringLiteral("SCARTO_OUT"),
         QStringLiteral("AUTOPRODOTTO_OUT=WIDTH=78"), QStringLiteral("NOTEBREVI_OUT=WIDTH=68"),
         QStringLiteral("QUANTITA_OUT=WIDTH=67"), QStringLiteral("UNITAMISURA_OUT")});
    GrigliaTrasf->setStretchColumn(QStringLiteral("DESCRIZIONE_OUT"));
    page->addWidget(GrigliaTrasf, 1);

    PageControl1->addTab(tsTrasformazioni, QStringLiteral("&Scarichi"));
}

void TfrmPartite::buildRicerca() {
    tsRicerca = new QWidget;
    tsRicerca->setObjectName(QStringLiteral("tsRicerca"));
    auto* page = new QGridLayout(tsRicerca);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    auto group = [&](const QString& title, int row, int column) {
        auto* box = new QGroupBox(title);
        box->setAlignment(Qt::AlignHCenter);
        page->addWidget(box, row, column);
        return std::make_unique<controls::FormBuilder>(box, Ds);
    };

    // One field a line: at the window's first size a field beside another
    // would be left a few pixels, too narrow to read a criterion.
    auto lot = group(QStringLiteral(" Dati identificativi partita "), 0, 0);
    lot->addLine({{QStringLiteral("Data"), lot->dateEdit(QStringLiteral("DATA"), 100)}});
    lot->addLine({{QStringLiteral("Lotto"), lot->edit(QStringLiteral("LOTTO")), 1}});
    lot->addLine({{QStringLiteral("Descrizione"), lot->edit(QStringLiteral("DESCRIZIONE")), 1}});
    lot->addLine({{QStringLiteral("Posizione"), lot->edit(QStringLiteral("POSIZIONE")), 1}});
    lot->addLine({{QStringLiteral("Scadenza"), lot->dateEdit(QStringLiteral("SCADENZA"), 100)}});

    auto quantity = group(QStringLiteral(" Dati quantitativo partita "), 0, 1);
    quantity->addLine(
        {{QStringLiteral("Quantità iniziale"), quantity->edit(QStringLiteral("QUANTITA"), 100)}});
    quantity->addLine(
        {{QStringLiteral("Un.Mis."), quantity->edit(QStringLiteral("UNITAMISURA"), 70)}});
    quantity->addLine(
        {{QStringLiteral("Quantità usata"), quantity->edit(QStringLiteral("QUANTITAUSATA"), 100)}});
    quantity->addLine({{QStringLiteral("Quantità rimasta"),
                        quantity->edit(QStringLiteral("QUANTITARIMASTA"), 100)}});
    quantity->addLine(
        {{QString(), quantity->checkBox(QStringLiteral("Attiva"), QStringLiteral("ATTIVA"))}});

    auto origin = group(QStringLiteral(" Dati provenienza partita "), 1, 0);
    origin->addLine({{QString(), origin->checkBox(QStringLiteral("Autoprodotto"),
                                                  QStringLiteral("AUTOPRODOTTO"))}});
    origin->addLine(
        {{QStringLiteral("Fornitore"), origin->edit(QStringLiteral("DES_FORNITORE")), 1}});

    auto destination = group(QStringLiteral(" Dati destinazione partita "), 1, 1);
    destination->addLine(
        {{QString(), destination->checkBox(QStringLiteral("Scarto"), QStringLiteral("SCARTO"))}});
    destination->addLine(
        {{QStringLiteral("Cliente"), destination->edit(QStringLiteral("DES_CLIENTE")), 1}});

    auto documents = group(QStringLiteral(" Dati documentazione entrata/uscita "), 2, 0);
    documents->addLine(
        {{QStringLiteral("Documento"), documents->edit(QStringLiteral("NUMERODOCUMENTO")), 1}});
    documents->addLine(
        {{QStringLiteral("Data"), documents->dateEdit(QStringLiteral("DATADOCUMENTO"), 100)}});
    page->setRowStretch(3, 1);

    PageControl1->addTab(tsRicerca, QStringLiteral("&Ricerca Multipla"));
    PageControl1->setTabVisible(PageControl1->indexOf(tsRicerca), false);
}

} // namespace lots

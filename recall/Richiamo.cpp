#include "Richiamo.h"

#include "Sblocco.h"
#include "StampaRichiamo.h"
#include "printing/EtichetteGs1Dialog.h"

#include "controls/DataSource.h"
#include "controls/FileDialogs.h"
#include "controls/MessageBox.h"
#include "controls/ScanInput.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "lookups/TrovaPartita.h"
#include "lookups/Zoom.h"
#include "registries/RegistryWindow.h"
#include "workspace/Icons.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace recall {

namespace {

// The value of a picker's line "NAME=VALUE".
QString lineValue(const QStringList& mapping, const QString& name) {
    for (const QString& line : mapping)
        if (line.section(QLatin1Char('='), 0, 0) == name)
            return line.section(QLatin1Char('='), 1);
    return lookups::kEmptyMarker;
}

// How the user knows a lot: its code, or without one its description and
// date.
QString nomeLotto(const LottoBloccato& lot) {
    if (!lot.lot.isEmpty())
        return lot.lot;
    QString name = lot.description.isEmpty() ? QStringLiteral("senza lotto") : lot.description;
    if (lot.date.isValid())
        name += QStringLiteral(" del ") + data::formatDate(lot.date);
    return name;
}

// "A, B e C", the lots from `from` on; a long list ends with how many more.
QString elencoLotti(const std::vector<LottoBloccato>& lots, size_t from = 0) {
    constexpr size_t kShown = 12;
    QStringList names;
    for (size_t i = from; i < lots.size() && names.size() < qsizetype(kShown); ++i)
        names << nomeLotto(lots[i]);
    const size_t more = lots.size() - from - size_t(names.size());
    if (more > 0)
        return names.join(QStringLiteral(", ")) + QStringLiteral(" e altre %1").arg(more);
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

QTreeWidget* makeTree(const QStringList& headers, QWidget* parent, bool rootDecorated) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderLabels(headers);
    tree->setRootIsDecorated(rootDecorated);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->header()->setStretchLastSection(false);
    return tree;
}

// Quantities read right-aligned, as on paper.
void alignRight(QTreeWidgetItem* item, std::initializer_list<int> columns) {
    for (int c : columns)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

QString documento(const QString& number, const QDate& date) {
    if (number.isEmpty() && !date.isValid())
        return {};
    if (!date.isValid())
        return number;
    if (number.isEmpty())
        return data::formatDate(date);
    return QStringLiteral("%1 del %2").arg(number, data::formatDate(date));
}

void fitColumns(QTreeWidget* tree) {
    for (int c = 0; c < tree->columnCount(); ++c) {
        tree->resizeColumnToContents(c);
        // A long description or address does not push the figures out of
        // sight: it is cut, and whole in its tooltip.
        tree->setColumnWidth(c, qMin(tree->columnWidth(c), 260));
    }
}

} // namespace

TfrmRichiamo::TfrmRichiamo(workspace::Workspace& owner) : QWidget(nullptr), m_work(&owner) {
    setObjectName(QStringLiteral("frmRichiamo"));
    setWindowTitle(panelCaption());
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 480);
    resize(1080, 640);
    buildLayout();
    svuota();
    if (m_work && !m_work->Conn.isOpen())
        m_work->ApriArchivio();
}

TfrmRichiamo::~TfrmRichiamo() = default;

QString TfrmRichiamo::panelCaption() const {
    return QStringLiteral("Richiamo partita");
}

QString TfrmRichiamo::panelKeyHint() const {
    return QStringLiteral("… o doppio clic su Partita : Scegli la partita da richiamare");
}

void TfrmRichiamo::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    // The lot, the answer's time and the commands on one line.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Partita"), this));
    ePartita = new QLineEdit(this);
    ePartita->setObjectName(QStringLiteral("ePartita"));
    ePartita->setReadOnly(true);
    ePartita->setMinimumWidth(220);
    ePartita->setPlaceholderText(QStringLiteral("Scegliere con \"…\" o leggere il lotto"));
    ePartita->setToolTip(QStringLiteral("Scrivere o leggere con il lettore il lotto (anche "
                                        "un'etichetta GS1) e premere Invio"));
    ePartita->installEventFilter(this);
    controls::acceptTypedSearch(
        ePartita, [this](const QString& text) { return ePartitaScansione(text); },
        [this] { mostraNomePartita(); });
    top->addWidget(ePartita);
    btnPartita = new QToolButton(this);
    btnPartita->setObjectName(QStringLiteral("btnPartita"));
    btnPartita->setText(QStringLiteral("…"));
    btnPartita->setToolTip(QStringLiteral("Scegli la partita da richiamare"));
    connect(btnPartita, &QToolButton::clicked, this, &TfrmRichiamo::ePartitaButtonClick);
    top->addWidget(btnPartita);
    // The state has a label of its own beside the lot, which the layout
    // never narrows: a long description must not cut "BLOCCATA".
    lblStato = new QLabel(this);
    lblStato->setObjectName(QStringLiteral("lblStato"));
    lblStato->setTextFormat(Qt::PlainText);
    lblStato->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(lblStato);
    top->addStretch(1);
    lblRisposta = new QLabel(this);
    lblRisposta->setObjectName(QStringLiteral("lblRisposta"));
    top->addWidget(lblRisposta);
    column->addLayout(top);
    // The description on a line of its own, wrapped rather than cut.
    lblPartita = new QLabel(this);
    lblPartita->setObjectName(QStringLiteral("lblPartita"));
    lblPartita->setTextFormat(Qt::PlainText);
    lblPartita->setWordWrap(true);
    column->addWidget(lblPartita);

    auto* commands = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name, const QString& tip,
                      void (TfrmRichiamo::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, slot);
        commands->addWidget(b);
        return b;
    };
    btnBlocca = button(QStringLiteral("Blocca partite"), QStringLiteral("btnBlocca"),
                       QStringLiteral("Blocca la partita scelta e ogni partita ottenuta da essa "
                                      "che ha ancora giacenza"),
                       &TfrmRichiamo::BloccaClick);
    btnSblocca = button(QStringLiteral("Sblocca partita"), QStringLiteral("btnSblocca"),
                        QStringLiteral("Toglie il blocco dalla partita scelta e dalle partite "
                                       "ottenute da essa che lo stesso blocco aveva raggiunto"),
                        &TfrmRichiamo::SbloccaClick);
    commands->addStretch(1);
    btnStampa = button(QStringLiteral("Stampa"), QStringLiteral("btnStampa"),
                       QStringLiteral("Anteprima del verbale di richiamo, da stampare o salvare "
                                      "in PDF"),
                       &TfrmRichiamo::StampaClick);
    btnEtichette = button(QStringLiteral("Etichette GS1"), QStringLiteral("btnEtichette"),
                          QStringLiteral("Etichette GS1 della partita scelta in \"Ancora in "
                                         "giacenza\", per rietichettare la merce trattenuta"),
                          &TfrmRichiamo::EtichetteClick);
    btnEsporta = button(QStringLiteral("Esporta CSV"), QStringLiteral("btnEsporta"),
                        QStringLiteral("Salva i clienti da contattare e le quantità in un file "
                                       "CSV"),
                        &TfrmRichiamo::EsportaCsvClick);
    column->addLayout(commands);

    gbBilancio = new QGroupBox(QStringLiteral("Bilancio di massa della partita"), this);
    gbBilancio->setObjectName(QStringLiteral("gbBilancio"));
    auto* grid = new QGridLayout(gbBilancio);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(2);
    const QStringList captions = {QStringLiteral("Iniziale"),    QStringLiteral("="),
                                  QStringLiteral("Trasformata"), QStringLiteral("+"),
                                  QStringLiteral("Venduta"),     QStringLiteral("+"),
                                  QStringLiteral("Scartata"),    QStringLiteral("+"),
                                  QStringLiteral("Rimasta"),     QString(),
                                  QStringLiteral("Differenza")};
    QList<QLabel**> values = {&lblIniziale, nullptr, &lblTrasformata, nullptr,
                              &lblVenduta,  nullptr, &lblScartata,    nullptr,
                              &lblRimasta,  nullptr, &lblDifferenza};
    const QStringList names = {"lblIniziale", "", "lblTrasformata", "", "lblVenduta",   "",
                               "lblScartata", "", "lblRimasta",     "", "lblDifferenza"};
    for (int i = 0; i < captions.size(); ++i) {
        if (!values[i]) {
            auto* sign = new QLabel(captions[i], gbBilancio);
            sign->setAlignment(Qt::AlignCenter);
            grid->addWidget(sign, 1, i);
            continue;
        }
        grid->addWidget(new QLabel(captions[i], gbBilancio), 0, i, Qt::AlignRight);
        auto* v = new QLabel(gbBilancio);
        v->setObjectName(names[i]);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        v->setMinimumWidth(80);
        grid->addWidget(v, 1, i);
        *values[i] = v;
    }
    lblQuota = new QLabel(gbBilancio);
    lblQuota->setObjectName(QStringLiteral("lblQuota"));
    lblQuota->setTextFormat(Qt::PlainText);
    lblQuota->setWordWrap(true);
    lblQuota->setToolTip(regolaRipartizione());
    grid->addWidget(lblQuota, 2, 0, 1, int(captions.size()) + 1);
    grid->setColumnStretch(captions.size(), 1);
    column->addWidget(gbBilancio);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    tabAlberi = new QTabWidget(m_splitter);
    tabAlberi->setObjectName(QStringLiteral("tabAlberi"));
    using namespace colonne;
    tvValle = makeTree(
        {QStringLiteral("Lotto"), QStringLiteral("Data"), QStringLiteral("Operazione"),
         QStringLiteral("Quantità"), QStringLiteral("U.M."), QStringLiteral("Quota partita"),
         QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Descrizione")},
        tabAlberi, true);
    tvValle->setObjectName(QStringLiteral("tvValle"));
    tvValle->headerItem()->setToolTip(vQuota, regolaRipartizione());
    tvValle->headerItem()->setToolTip(
        vQuantita, QStringLiteral("Quanto la riga ha preso dalla partita sopra di essa"));
    tvValle->headerItem()->setToolTip(
        vUnita, QStringLiteral("Unità di misura della quantità: quella della partita sopra"));
    tvMonte =
        makeTree({QStringLiteral("Lotto"), QStringLiteral("Data"), QStringLiteral("Operazione"),
                  QStringLiteral("Quantità presa"), QStringLiteral("U.M."),
                  QStringLiteral("Fornitore"), QStringLiteral("Descrizione")},
                 tabAlberi, true);
    tvMonte->setObjectName(QStringLiteral("tvMonte"));
    tvMonte->headerItem()->setToolTip(mPresa,
                                      QStringLiteral("Quanto la partita sopra ha preso da questa, "
                                                     "nell'unità di misura di questa"));
    tabAlberi->addTab(tvValle, QStringLiteral("A valle: utilizzi, vendite, scarti"));
    tabAlberi->addTab(tvMonte, QStringLiteral("A monte: da che cosa è fatta"));

    auto* lower = new QWidget(m_splitter);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    tabElenchi = new QTabWidget(lower);
    tabElenchi->setObjectName(QStringLiteral("tabElenchi"));
    lvClienti = makeTree(
        {QStringLiteral("Cliente"), QStringLiteral("Quantità venduta"), QStringLiteral("U.M."),
         QStringLiteral("Quota partita"), QStringLiteral("Telefoni"), QStringLiteral("E-mail"),
         QStringLiteral("Documento"), QStringLiteral("Data doc."), QStringLiteral("Lotto venduto")},
        tabElenchi, false);
    lvClienti->setObjectName(QStringLiteral("lvClienti"));
    lvClienti->headerItem()->setToolTip(cQuota, regolaRipartizione());
    lvGiacenze = makeTree({QStringLiteral("Lotto"), QStringLiteral("Rimasta"),
                           QStringLiteral("U.M."), QStringLiteral("Quota partita"),
                           QStringLiteral("Posizione"), QStringLiteral("Scadenza"),
                           QStringLiteral("Bloccata"), QStringLiteral("Descrizione")},
                          tabElenchi, false);
    lvGiacenze->setObjectName(QStringLiteral("lvGiacenze"));
    lvGiacenze->headerItem()->setToolTip(gQuota, regolaRipartizione());
    tabElenchi->addTab(lvClienti, QStringLiteral("Clienti da contattare"));
    tabElenchi->addTab(lvGiacenze, QStringLiteral("Ancora in giacenza"));
    connect(lvGiacenze, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { btnEtichette->setEnabled(item != nullptr); });
    lowerColumn->addWidget(tabElenchi, 1);
    lblRegola = new QLabel(regolaRipartizione(), lower);
    lblRegola->setObjectName(QStringLiteral("lblRegola"));
    lblRegola->setWordWrap(true);
    QFont small = lblRegola->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    lblRegola->setFont(small);
    lowerColumn->addWidget(lblRegola);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    column->addWidget(m_splitter, 1);
}

bool TfrmRichiamo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ePartita && event->type() == QEvent::MouseButtonDblClick) {
        ePartitaButtonClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRichiamo::ePartitaButtonClick() {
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
        auto picker = std::make_unique<lookups::TfrmZoom>(*m_work);
        picker->Seleziona(QStringLiteral("PT"), mapping);
    }
    activateWindow();
    const QString company = lineValue(mapping, QStringLiteral("C_AZIENDA"));
    if (company == lookups::kEmptyMarker)
        return;
    bool ok[3] = {false, false, false};
    const qint64 c = company.toLongLong(&ok[0]);
    const qint64 y = lineValue(mapping, QStringLiteral("ANNO")).toLongLong(&ok[1]);
    const qint64 code = lineValue(mapping, QStringLiteral("CODICE")).toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return;
    if (!mostraPartita(c, y, code))
        controls::messageBox(QStringLiteral("La partita scelta non si trova più nell'archivio"),
                             controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
}

void TfrmRichiamo::mostraNomePartita() {
    if (!m_result.found || m_result.downstream.empty()) {
        ePartita->clear();
        return;
    }
    const RecallNode& root = m_result.downstream.front();
    ePartita->setText(root.lot.isEmpty() ? root.description : root.lot);
    ePartita->setCursorPosition(0);
}

bool TfrmRichiamo::ePartitaScansione(const QString& text) {
    if (!m_work)
        return false;
    // Several lots share a code (a sale keeps its lot's): the earliest is
    // the one recalled, the others are reached from it.
    const QVariantList codes = lookups::partiteScansionate(*m_work, text);
    if (codes.isEmpty()) {
        controls::messageBox(
            QStringLiteral("Nessuna partita dell'anno di lavoro ha il lotto \"%1\"")
                .arg(lookups::lottoScansionato(text)),
            controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
        activateWindow();
        return false;
    }
    data::Dataset* year = m_work->DsAnni->dataset();
    return mostraPartita(year->value(QStringLiteral("C_AZIENDA")).toLongLong(),
                         year->value(QStringLiteral("ANNO")).toLongLong(),
                         codes.first().toLongLong());
}

bool TfrmRichiamo::mostraPartita(qint64 company, qint64 year, qint64 code) {
    if (!m_work || !m_work->Conn.isOpen())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_result = richiamaPartita(m_work->Conn, company, year, code);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        m_result = RecallResult();
        svuota();
        erroreArchivio(QStringLiteral("Impossibile leggere il richiamo della partita"), e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_company = company;
    m_year = year;
    m_code = code;
    if (!m_result.found) {
        svuota();
        return false;
    }
    mostra();
    return true;
}

bool TfrmRichiamo::rileggi() {
    if (!m_result.found)
        return false;
    return mostraPartita(m_company, m_year, m_code);
}

void TfrmRichiamo::erroreArchivio(const QString& what, const std::exception& e) {
    QString detail = QString::fromUtf8(e.what());
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e)) {
        detail = dbError->text();
        if (dbError->isLockConflict())
            detail = QStringLiteral("Un'altra postazione sta modificando una delle partite: "
                                    "riprovare tra qualche istante.");
    }
    controls::messageBox(what + QStringLiteral(":\n") + detail, controls::MessageIcon::Error,
                         controls::MessageButtons::Ok, this);
}

void TfrmRichiamo::svuota() {
    if (!m_result.found)
        m_result = RecallResult();
    ePartita->clear();
    lblStato->clear();
    lblPartita->clear();
    lblRisposta->clear();
    for (QLabel* l : {lblIniziale, lblTrasformata, lblVenduta, lblScartata, lblRimasta,
                      lblDifferenza, lblQuota})
        l->clear();
    lblDifferenza->setStyleSheet(QString());
    gbBilancio->setTitle(QStringLiteral("Bilancio di massa della partita"));
    for (QTreeWidget* t : {tvValle, tvMonte, lvClienti, lvGiacenze})
        t->clear();
    for (QPushButton* b : {btnBlocca, btnSblocca, btnStampa, btnEtichette, btnEsporta})
        b->setEnabled(false);
    tabElenchi->setTabText(0, QStringLiteral("Clienti da contattare"));
    tabElenchi->setTabText(1, QStringLiteral("Ancora in giacenza"));
}

void TfrmRichiamo::mostra() {
    using namespace colonne;
    const RecallResult& r = m_result;
    const RecallNode& root = r.downstream.front();
    auto q = [](const db::Decimal& d) { return data::formatQuantity(d); };

    mostraNomePartita();
    QString info = QStringLiteral("%1 · %2 del %3 · %4 %5")
                       .arg(root.description, nomeOperazione(root.operation),
                            data::formatDate(root.date), q(root.quantity), root.unit);
    lblPartita->setText(info);
    lblStato->setText(root.blocked ? QStringLiteral("BLOCCATA") : QStringLiteral("non bloccata"));
    QFont state = lblStato->font();
    // Bold, not red: red is what the windows use for a row being deleted.
    state.setBold(root.blocked);
    lblStato->setFont(state);
    lblRisposta->setText(testoRisposta(r.elapsedMicroseconds));

    const MassBalance& b = r.balance;
    gbBilancio->setTitle(
        root.unit.isEmpty()
            ? QStringLiteral("Bilancio di massa della partita")
            : QStringLiteral("Bilancio di massa della partita (%1)").arg(root.unit));
    lblIniziale->setText(q(b.initial));
    lblTrasformata->setText(q(b.transformed));
    lblVenduta->setText(q(b.sold));
    lblScartata->setText(q(b.scrapped));
    lblRimasta->setText(q(b.remaining));
    lblDifferenza->setText(q(b.difference));
    lblQuota->setText(testoQuote(r));
    const bool off = !(b.difference == db::Decimal());
    lblDifferenza->setStyleSheet(off ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
    lblDifferenza->setToolTip(off ? QStringLiteral("Il bilancio non torna: la quantità iniziale "
                                                   "non è la somma delle altre")
                                  : QStringLiteral("Il bilancio torna"));

    // The share is a quantity of the chosen lot, in its unit.
    const QString quota = root.unit.isEmpty() ? QStringLiteral("Quota partita")
                                              : QStringLiteral("Quota partita (%1)").arg(root.unit);
    tvValle->headerItem()->setText(vQuota, quota);
    lvClienti->headerItem()->setText(cQuota, quota);
    lvGiacenze->headerItem()->setText(gQuota, quota);

    tvValle->setUpdatesEnabled(false);
    tvValle->clear();
    std::vector<QTreeWidgetItem*> items(r.downstream.size(), nullptr);
    for (size_t i = 0; i < r.downstream.size(); ++i) {
        const RecallNode& n = r.downstream[i];
        auto* item = n.parent < 0 ? new QTreeWidgetItem(tvValle)
                                  : new QTreeWidgetItem(items[size_t(n.parent)]);
        items[i] = item;
        item->setText(vLotto, n.lot);
        item->setText(vData, data::formatDate(n.date));
        item->setText(vOperazione, nomeOperazione(n.operation));
        item->setText(vQuantita, q(n.parent < 0 ? n.quantity : n.taken));
        item->setText(vUnita, unitaPresa(r.downstream, n));
        item->setText(vQuota, n.carried.toString(2));
        item->setText(vCliente, controparte(n));
        item->setText(vDocumento, documento(n.documentNumber, n.documentDate));
        item->setText(vDescrizione, n.description);
        item->setToolTip(vDescrizione, n.description);
        alignRight(item, {vQuantita, vQuota});
        if (n.blocked) {
            // Bold, not red: red is what the windows use for a row being
            // deleted.
            QFont bold = item->font(vLotto);
            bold.setBold(true);
            item->setFont(vLotto, bold);
            item->setToolTip(vLotto, QStringLiteral("Partita bloccata"));
        }
    }
    tvValle->expandAll();
    fitColumns(tvValle);
    tvValle->setUpdatesEnabled(true);

    tvMonte->setUpdatesEnabled(false);
    tvMonte->clear();
    items.assign(r.upstream.size(), nullptr);
    for (size_t i = 0; i < r.upstream.size(); ++i) {
        const RecallNode& n = r.upstream[i];
        auto* item = n.parent < 0 ? new QTreeWidgetItem(tvMonte)
                                  : new QTreeWidgetItem(items[size_t(n.parent)]);
        items[i] = item;
        item->setText(mLotto, n.lot);
        item->setText(mData, data::formatDate(n.date));
        item->setText(mOperazione, nomeOperazione(n.operation));
        item->setText(mPresa, n.parent < 0 ? QString() : q(n.taken));
        item->setText(mUnita, n.unit);
        item->setText(mFornitore, controparte(n));
        item->setText(mDescrizione, n.description);
        item->setToolTip(mDescrizione, n.description);
        alignRight(item, {mPresa});
    }
    tvMonte->expandAll();
    fitColumns(tvMonte);
    tvMonte->setUpdatesEnabled(true);

    lvClienti->clear();
    int sales = 0;
    const QHash<qint64, QString> units = unitaConsegne(r);
    for (const Delivery& d : r.deliveries) {
        if (d.scrap)
            continue;
        ++sales;
        auto* item = new QTreeWidgetItem(lvClienti);
        item->setText(cCliente, d.customer);
        item->setText(cVenduta, q(d.quantity));
        item->setText(cUnita, units.value(d.code, d.unit));
        item->setText(cQuota, d.carried.toString(2));
        item->setText(cTelefoni, telefoni(d));
        item->setText(cEmail, d.email);
        item->setToolTip(cEmail, d.email);
        item->setText(cDocumento, d.documentNumber);
        item->setText(cDataDocumento, data::formatDate(d.documentDate));
        item->setText(cLotto, d.lot);
        alignRight(item, {cVenduta, cQuota});
    }
    fitColumns(lvClienti);

    lvGiacenze->clear();
    for (const StockItem& s : r.stock) {
        auto* item = new QTreeWidgetItem(lvGiacenze);
        item->setText(gLotto, s.lot);
        item->setData(gLotto, Qt::UserRole, s.code);
        item->setText(gRimasta, q(s.remaining));
        item->setText(gUnita, s.unit);
        item->setText(gQuota, s.carried.toString(2));
        item->setText(gPosizione, s.position);
        item->setText(gScadenza, data::formatDate(s.expiry));
        item->setText(gBloccata, s.blocked ? QStringLiteral("Sì") : QStringLiteral("No"));
        item->setText(gDescrizione, s.description);
        alignRight(item, {gRimasta, gQuota});
    }
    fitColumns(lvGiacenze);
    tabElenchi->setTabText(0, QStringLiteral("Clienti da contattare (%1)").arg(sales));
    tabElenchi->setTabText(1, QStringLiteral("Ancora in giacenza (%1)").arg(r.stock.size()));

    btnBlocca->setEnabled(true);
    // What a block reached can be freed from the lot it started from, even
    // when that lot itself was unblocked alone before.
    btnSblocca->setEnabled(std::any_of(r.downstream.begin(), r.downstream.end(),
                                       [](const RecallNode& n) { return n.blocked; }));
    btnStampa->setEnabled(true);
    // A new answer is read from its first column, wherever the last one
    // was scrolled to.
    for (QTreeWidget* t : {tvValle, tvMonte, lvClienti, lvGiacenze}) {
        t->horizontalScrollBar()->setValue(0);
        t->scrollToTop();
    }

    // Nobody to contact, nothing to export.
    btnEsporta->setEnabled(sales > 0);
    btnEtichette->setEnabled(lvGiacenze->currentItem() != nullptr);
}

void TfrmRichiamo::EtichetteClick() {
    const QTreeWidgetItem* item = lvGiacenze->currentItem();
    if (!m_result.found || !m_work || !item)
        return;
    printing::Gs1Lot lot;
    try {
        lot = printing::leggiPartitaGs1(m_work->Conn, m_company, m_year,
                                        item->data(colonne::gLotto, Qt::UserRole));
    } catch (const std::exception& e) {
        erroreArchivio(QStringLiteral("Impossibile leggere la partita"), e);
        return;
    }
    printing::StampaEtichetteGs1(lot, this);
    activateWindow();
}

void TfrmRichiamo::BloccaClick() {
    if (!m_result.found || !m_work)
        return;
    const QString lot = m_result.downstream.front().lot;
    if (controls::messageBox(
            QStringLiteral("Bloccare la partita %1 e tutte le partite ottenute da essa che hanno "
                           "ancora giacenza?\nLe partite bloccate non potranno essere vendute, "
                           "scartate né usate in trasformazioni.")
                .arg(lot),
            controls::MessageIcon::Question, controls::MessageButtons::YesNo,
            this) != controls::MessageResult::Yes)
        return;
    int blocked = 0;
    try {
        blocked = bloccaPartite(m_work->Conn, m_company, m_year, m_code);
    } catch (const std::exception& e) {
        erroreArchivio(QStringLiteral("Blocco non riuscito, nessuna partita è stata bloccata"), e);
        return;
    }
    rileggi();
    rileggiPartite();
    controls::messageBox(
        blocked == 0   ? QStringLiteral("Nessuna partita da bloccare: erano già tutte "
                                          "bloccate")
        : blocked == 1 ? QStringLiteral("È stata bloccata 1 partita")
                       : QStringLiteral("Sono state bloccate %1 partite").arg(blocked),
        controls::MessageIcon::Information, controls::MessageButtons::Ok, this);
    activateWindow();
}

// Whoever shows the lots (the lot list, the expiry alert) reads them again.
void TfrmRichiamo::rileggiPartite() {
    if (m_work)
        m_work->announceChanged({QStringLiteral("PARTITE")}, this);
}

void TfrmRichiamo::SbloccaClick() {
    if (!m_result.found || !m_work)
        return;
    PianoSblocco piano;
    try {
        piano = pianoSblocco(m_work->Conn, m_company, m_year, m_code);
    } catch (const std::exception& e) {
        erroreArchivio(QStringLiteral("Sblocco non riuscito"), e);
        return;
    }
    if (piano.liberate.empty()) {
        controls::messageBox(QStringLiteral("La partita scelta non si trova più nell'archivio"),
                             controls::MessageIcon::Warning, controls::MessageButtons::Ok, this);
        return;
    }
    const QString lot = nomeLotto(piano.liberate.front());
    const size_t others = piano.liberate.size() - 1;
    QString question;
    if (others == 0)
        question = QStringLiteral("Sbloccare la partita %1?\nTornerà a poter essere venduta, "
                                  "scartata e usata in trasformazioni.")
                       .arg(lot);
    else
        question = QStringLiteral("Sbloccare la partita %1 e %2 ottenut%3 da essa che lo stesso "
                                  "blocco aveva raggiunto (%4)?\nTorneranno a poter essere "
                                  "vendute, scartate e usate in trasformazioni.")
                       .arg(lot,
                            others == 1 ? QStringLiteral("la partita")
                                        : QStringLiteral("le %1 partite").arg(others),
                            others == 1 ? QStringLiteral("a") : QStringLiteral("e"),
                            elencoLotti(piano.liberate, 1));
    if (!piano.trattenute.empty())
        question +=
            QStringLiteral("\n\nResta%1 bloccat%2 %3: ottenut%2 anche da %4, ancora "
                           "bloccat%5 per un altro richiamo.")
                .arg(piano.trattenute.size() == 1 ? QStringLiteral("") : QStringLiteral("no"),
                     piano.trattenute.size() == 1 ? QStringLiteral("a") : QStringLiteral("e"),
                     elencoLotti(piano.trattenute), elencoLotti(piano.bloccanti),
                     piano.bloccanti.size() == 1 ? QStringLiteral("a") : QStringLiteral("e"));
    if (controls::messageBox(question, controls::MessageIcon::Question,
                             controls::MessageButtons::YesNo, this) != controls::MessageResult::Yes)
        return;
    std::vector<qint64> codes;
    for (const LottoBloccato& l : piano.liberate)
        codes.push_back(l.code);
    int freed = 0;
    try {
        freed = sbloccaPartite(m_work->Conn, m_company, m_year, codes);
    } catch (const std::exception& e) {
        erroreArchivio(QStringLiteral("Sblocco non riuscito, nessuna partita è stata sbloccata"),
                       e);
        return;
    }
    rileggi();
    rileggiPartite();
    if (freed == 0 && others == 0)
        controls::messageBox(QStringLiteral("La partita %1 non era bloccata").arg(lot),
                             controls::MessageIcon::Information, controls::MessageButtons::Ok,
                             this);
    else if (others > 0)
        controls::messageBox(
            freed == 1 ? QStringLiteral("È stata sbloccata 1 partita")
                       : QStringLiteral("Sono state sbloccate %1 partite").arg(freed),
            controls::MessageIcon::Information, controls::MessageButtons::Ok, this);
    activateWindow();
}

void TfrmRichiamo::StampaClick() {
    if (!m_result.found || !m_work)
        return;
    try {
        stampaRichiamo(m_work->Conn, m_company, m_result);
    } catch (const std::exception& e) {
        erroreArchivio(QStringLiteral("Stampa non riuscita"), e);
    }
    activateWindow();
}

void TfrmRichiamo::EsportaCsvClick() {
    if (!m_result.found)
        return;
    const QString suggested =
        QDir(controls::documentsFolder()).filePath(nomeFileCsv(m_result.downstream.front().lot));
    const QString path =
        controls::askFileToSave(this, QStringLiteral("Esporta i clienti da contattare"), suggested,
                                {{QStringLiteral("File CSV"), QStringLiteral("csv")}});
    activateWindow();
    if (path.isEmpty())
        return;
    if (salvaCsv(path))
        controls::messageBox(QStringLiteral("Clienti da contattare salvati in %1")
                                 .arg(QDir::toNativeSeparators(path)),
                             controls::MessageIcon::Information, controls::MessageButtons::Ok,
                             this);
    activateWindow();
}

bool TfrmRichiamo::salvaCsv(const QString& path) {
    QSaveFile file(path);
    // The byte-order mark lets spreadsheets read the accented letters as
    // UTF-8.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + testoCsvClienti(m_result).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        controls::messageBox(QStringLiteral("Impossibile scrivere il file %1:\n%2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()),
                             controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
        return false;
    }
    return true;
}

namespace {
// Linked into the program whole, the registration runs at its start.
const bool registered = (registerWindows(), true);
} // namespace

void registerWindows() {
    workspace::registerWindow(
        {QStringLiteral("Funzioni"), QStringLiteral("Richiamo"), &workspace::icons::richiamo,
         QStringLiteral("Il richiamo di una partita: i clienti da avvisare, il blocco"),
         [](workspace::Workspace& work) -> QWidget* { return new TfrmRichiamo(work); }, 20});
}

} // namespace recall

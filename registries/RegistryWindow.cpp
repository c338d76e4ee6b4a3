#include "RegistryWindow.h"

#include "controls/Commands.h"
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
#include "workspace/ArchiveSession.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace registries {

using Command = controls::DataSource::Command;

namespace {

const QColor kHeading(255, 255, 187);
const QColor kTeal(0, 128, 128);

QFont arial(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void tint(QWidget* w, const QColor& color) {
    if (!color.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Button, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A small printer, drawn here like the bars' buttons.
QIcon printerIcon() {
    auto draw = [](const QColor& ink) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5); // paper in
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 6, 14, 6); // body
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5); // paper out
        p.drawLine(6, 12, 10, 12);
        return pm;
    };
    QIcon icon(draw(QColor(0, 0, 128)));
    icon.addPixmap(draw(QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

QString quoted(const QString& caption) {
    return QStringLiteral("\"%1\"").arg(caption);
}

bool isPending(const data::Dataset* ds) {
    const auto s = ds->state();
    return s == data::Dataset::State::Edit || s == data::Dataset::State::Insert ||
           s == data::Dataset::State::Delete;
}

} // namespace

QString shortKeyHint() {
    return QStringLiteral("F2 : Modifica -- F3 : Aggiungi -- F4 : Cancella -- F5 : Conferma -- "
                          "F6 : Annulla -- F7 : Aggiorna -- F8 : Ricerca");
}

QString longKeyHint() {
    return shortKeyHint() + QStringLiteral(" -- Usare Maiuscolo per le registrazioni in basso");
}

RegistryWindow::RegistryWindow(workspace::Workspace& owner, const RegistryDesign& design)
    : QWidget(nullptr), m_work(&owner), m_design(design) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(13));
    resize(design.size);
    setMinimumSize(design.minimumSize);

    Ds = new controls::DataSource(this);
    Ds->setObjectName(QStringLiteral("Ds"));
    ActionList1 = new controls::DataActions(Ds, this, design.full);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    nameActions(ActionList1, QStringLiteral("1"));

    if (design.full)
        buildFull();
    else
        buildCompact();
}

void nameActions(controls::DataActions* actions, const QString& suffix) {
    const QList<QPair<QAction*, const char*>> named = {
        {actions->editAction(), "IB_ActionEdit"},
        {actions->insertAction(), "IB_ActionNew"},
        {actions->deleteAction(), "IB_ActionDelete"},
        {actions->postAction(), "IB_ActionPost"},
        {actions->cancelAction(), "IB_ActionCancel"},
        {actions->searchAction(), "IB_ActionSearchSearch"}};
    for (const auto& [action, name] : named)
        if (action)
            action->setObjectName(QString::fromLatin1(name) + suffix);
}

RegistryWindow::~RegistryWindow() {
    // FormDestroy. The datasets go first, and silently: what a subclass
    // connected to them is gone already.
    quietDatasets();
    const QList<data::Dataset*> sets = findChildren<data::Dataset*>();
    for (data::Dataset* d : sets)
        d->close();
    qDeleteAll(sets);
}

void RegistryWindow::quietDatasets() {
    for (data::Dataset* d : findChildren<data::Dataset*>())
        d->blockSignals(true);
}

QString RegistryWindow::keyHint() const {
    return m_design.longKeyHint ? longKeyHint() : shortKeyHint();
}

QString RegistryWindow::layoutPath() const {
    if (!m_design.full || m_design.layoutFile.isEmpty())
        return QString();
    return workspace::Workspace::file(m_design.layoutFile);
}

// ------------------------------------------------------------------ building

void RegistryWindow::buildFull() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlMaster = new QFrame(this);
    pnlMaster->setObjectName(QStringLiteral("pnlMaster"));
    pnlMaster->setFixedHeight(27);
    pnlMaster->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* bar = new QHBoxLayout(pnlMaster);
    bar->setContentsMargins(1, 1, 6, 1);
    bar->setSpacing(6);
    IB_NavigationBar1 = new controls::DbNavigationBar(Ds, pnlMaster);
    IB_NavigationBar1->setObjectName(QStringLiteral("IB_NavigationBar1"));
    IB_UpdateBar1 = new controls::DbUpdateBar(Ds, pnlMaster);
    IB_UpdateBar1->setObjectName(QStringLiteral("IB_UpdateBar1"));
    IB_SearchBar1 = new controls::DbSearchBar(Ds, pnlMaster);
    IB_SearchBar1->setObjectName(QStringLiteral("IB_SearchBar1"));
    bar->addWidget(IB_NavigationBar1);
    bar->addWidget(IB_UpdateBar1);
    bar->addWidget(IB_SearchBar1);
    bar->addWidget(buildPrintButton());
    bar->addStretch(1);
    lblFiltro = new QLabel(QStringLiteral("DATI FILTRATI"), pnlMaster);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    lblFiltro->setFont(arial(13, true));
    QPalette lp = lblFiltro->palette();
    lp.setColor(QPalette::WindowText, kTeal);
    lblFiltro->setPalette(lp);
    lblFiltro->hide();
    bar->addWidget(lblFiltro);
    column->addWidget(pnlMaster);

    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    tint(Panel1, m_design.tint);
    auto* body = new QVBoxLayout(Panel1);
    body->setContentsMargins(3, 3, 3, 3);
    m_body->addWidget(Panel1, 1);

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    body->addWidget(PageControl1);

    tsElenco = new QWidget;
    tsElenco->setObjectName(QStringLiteral("tsElenco"));
    auto* list = new QVBoxLayout(tsElenco);
    list->setContentsMargins(2, 2, 2, 2);
    Griglia = new controls::DbGrid(Ds, tsElenco);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setFont(arial(11));
    Griglia->setHeadingColor(kHeading);
    list->addWidget(Griglia);
    PageControl1->addTab(tsElenco, QStringLiteral("&Elenco"));

    tsDettagli = new QWidget;
    tsDettagli->setObjectName(QStringLiteral("tsDettagli"));
    m_details = new QVBoxLayout(tsDettagli);
    m_details->setContentsMargins(0, 0, 0, 0);
    m_details->setSpacing(2);
    m_form = std::make_unique<controls::FormBuilder>(tsDettagli, Ds);
    PageControl1->addTab(tsDettagli, QStringLiteral("&Dettagli"));

    auto* corner = new QWidget(PageControl1);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 1, 3, 2);
    IncSearch = new controls::IncSearch(Ds, corner);
    IncSearch->setObjectName(QStringLiteral("IncSearch"));
    IncSearch->setUpperCaseInput(true);
    IncSearch->setFixedWidth(160);
    cornerLayout->addWidget(IncSearch);
    PageControl1->setCornerWidget(corner, Qt::TopRightCorner);

    qryStampa = new data::Dataset(work()->Conn, this);
    qryStampa->setObjectName(QStringLiteral("qryStampa"));

    // The list key the hint line names beside the F-keys of the actions.
    auto* refresh = actAggiorna = controls::makeCommandAction(Command::Refresh, this);
    refresh->setObjectName(QStringLiteral("actAggiorna"));
    addAction(refresh);
    connect(refresh, &QAction::triggered, Ds, [this] { Ds->execute(Command::Refresh); });
    connect(Ds, &controls::DataSource::commandsChanged, refresh,
            [this, refresh] { refresh->setEnabled(Ds->isEnabled(Command::Refresh)); });

    connect(Ds, &controls::DataSource::stateChanged, this, [this](State state) {
        ProgramFocus moving(this);
        DsStateChanged(state);
    });
    connect(Griglia, &QAbstractItemView::doubleClicked, this, &RegistryWindow::GrigliaDblClick);
    // Enter must be seen before the focused control takes it: the window
    // watches its own controls, those added later included.
    watchKeys(this);
}

void RegistryWindow::watchKeys(QObject* object) {
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this); // once, however often asked
    for (QObject* child : object->children())
        watchKeys(child);
}

QToolBar* RegistryWindow::buildPrintButton() {
    ToolBar1 = new QToolBar(pnlMaster);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setFixedHeight(25);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background: transparent; }"));

    btnStampa = new QToolButton(ToolBar1);
    btnStampa->setObjectName(QStringLiteral("btnStampa"));
    btnStampa->setIcon(printerIcon());
    btnStampa->setToolTip(QStringLiteral("Stampa tutti i record correntemente visualizzati"));
    btnStampa->setAutoRaise(true);
    btnStampa->setFocusPolicy(Qt::NoFocus);
    btnStampa->setPopupMode(QToolButton::MenuButtonPopup);
    btnStampa->setEnabled(false);

    pupStampa = new QMenu(btnStampa);
    pupStampa->setObjectName(QStringLiteral("pupStampa"));
    mnuStampaTabellare = pupStampa->addAction(QStringLiteral("Tabellare"));
    mnuStampaTabellare->setObjectName(QStringLiteral("mnuStampaTabellare"));
    mnuStampaDettagli = pupStampa->addAction(QStringLiteral("Dettagli"));
    mnuStampaDettagli->setObjectName(QStringLiteral("mnuStampaDettagli"));
    btnStampa->setMenu(pupStampa);
    ToolBar1->addWidget(btnStampa);

    connect(btnStampa, &QToolButton::clicked, this,
            [this] { btnStampaClick(PrintShape::Tabellare); });
    connect(mnuStampaTabellare, &QAction::triggered, this,
            [this] { btnStampaClick(PrintShape::Tabellare); });
    connect(mnuStampaDettagli, &QAction::triggered, this,
            [this] { btnStampaClick(PrintShape::Dettagli); });
    return ToolBar1;
}

void RegistryWindow::buildCompact() {
    tint(this, m_design.tint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlMaster"));
    top->setFixedHeight(81);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(11, 1, 12, 6);
    topLayout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    IB_NavigationBar1 = new controls::DbNavigationBar(Ds, top);
    IB_NavigationBar1->setObjectName(QStringLiteral("IB_NavigationBar1"));
    IB_UpdateBar1 = new controls::DbUpdateBar(Ds, top);
    IB_UpdateBar1->setObjectName(QStringLiteral("IB_UpdateBar1"));
    IB_UpdateBar1->setButtonVisible(Command::Refresh, false);
    bar->addWidget(IB_NavigationBar1);
    bar->addWidget(IB_UpdateBar1);
    bar->addStretch(1);
    topLayout->addLayout(bar);
    topLayout->addStretch(1);

    IB_Edit1 = new controls::DbEdit(top);
    IB_Edit1->setObjectName(QStringLiteral("IB_Edit1"));
    auto* label = new QLabel(m_design.editCaption, top);
    label->setObjectName(QStringLiteral("lblEdit"));
    label->setBuddy(IB_Edit1);
    topLayout->addWidget(label);
    topLayout->addWidget(IB_Edit1);
    column->addWidget(top);

    IB_Grid1 = new controls::DbGrid(Ds, this);
    IB_Grid1->setObjectName(QStringLiteral("IB_Grid1"));
    IB_Grid1->setHeadingColor(kHeading);
    column->addWidget(IB_Grid1, 1);

    // The one edit is where a new or changed row is typed: F2 and F3 take
    // the user there, so that the keys typed next cannot reach the list.
    connect(Ds, &controls::DataSource::stateChanged, this, [this](State state) {
        ProgramFocus moving(this);
        if (state == State::Edit || state == State::Insert)
            IB_Edit1->setFocus(Qt::OtherFocusReason);
    });
}

void RegistryWindow::setMainDataset(data::Dataset* dataset) {
    m_main = dataset;
    Ds->setDataset(dataset);
    m_closeChecks.prepend(dataset);
    if (m_design.full) {
        connect(dataset, &data::Dataset::criteriaChanged, this, &RegistryWindow::updateFiltro);
    } else {
        IB_Edit1->bind(Ds, m_design.editColumn);
        Ds->setFieldCaption(m_design.editColumn, m_design.editCaption);
        IB_Grid1->setDesignedColumns({m_design.editColumn});
        IB_Grid1->setStretchColumn(m_design.editColumn);
    }
}

void RegistryWindow::addCloseCheck(data::Dataset* dataset) {
    m_closeChecks.append(dataset);
}

void RegistryWindow::setDesignedColumns(const QStringList& lines, const QString& stretch) {
    controls::DbGrid* grid = m_design.full ? Griglia : IB_Grid1;
    grid->setDesignedColumns(lines);
    grid->setStretchColumn(stretch);
}

void RegistryWindow::attachMemo(controls::DbMemo* memo) {
    if (!memo || m_memos.contains(memo))
        return;
    m_memos.append(memo);
    memo->installEventFilter(this);
    connect(memo, &controls::DbMemo::exited, this, [this, memo] { IB_Memo1Exit(memo); });
}

// The datasets' own messages (a value they cannot read) name the column by
// its display label: the caption shown on the window, where no label was
// designed.
void RegistryWindow::applyCaptions() {
    for (const controls::DataSource* source : findChildren<controls::DataSource*>())
        source->applyCaptionsAsLabels();
}

QString RegistryWindow::fieldCaption(const data::Dataset* dataset, const QString& column) const {
    for (const controls::DataSource* source : findChildren<controls::DataSource*>()) {
        if (source->dataset() != dataset)
            continue;
        const QString caption = source->fieldCaption(column);
        if (!caption.isEmpty())
            return caption;
    }
    const QString name = column.trimmed().toUpper();
    return dataset ? dataset->displayLabel(name) : name;
}

controls::DbCheckBox* RegistryWindow::attivoBox() {
    controls::DbCheckBox* box =
        m_form->checkBox(QStringLiteral("Attivo?"), QStringLiteral("ATTIVO"));
    box->setFont(arial(16, true));
    box->setKeepOwnColor(true);
    return box;
}

void RegistryWindow::addNotesBand() {
    m_form->addBand(0);
    m_form->addLine({{QStringLiteral("Note brevi"), m_form->edit(QStringLiteral("NOTEBREVI")), 1}});
    IB_Memo1 = m_form->memo(QStringLiteral("NOTE"));
    IB_Memo1->setObjectName(QStringLiteral("IB_Memo1"));
    m_form->addStacked(QStringLiteral("Note estese"), IB_Memo1, 1);
    attachMemo(IB_Memo1);
}

// ------------------------------------------------------------------ life

void RegistryWindow::FormCreate() {
    if (m_work && !m_work->Conn.isOpen())
        m_work->ApriArchivio();
    applyCaptions();
    announceSaves();
    openDatasets();
    // A missing or unreadable layout file leaves the designed columns.
    if (m_design.full && !m_design.layoutFile.isEmpty())
        Griglia->loadLayout(layoutPath());
    if (m_design.full) {
        ProgramFocus moving(this);
        DsStateChanged(m_main ? m_main->state() : State::Inactive);
    }
}

void RegistryWindow::openDatasets() {
    if (m_main)
        m_main->open();
}

void RegistryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // The keys act only while the focus is inside the window.
        focusList();
    }
}

void RegistryWindow::focusList() {
    if (QWidget* grid = m_design.full ? static_cast<QWidget*>(Griglia) : IB_Grid1)
        grid->setFocus(Qt::OtherFocusReason);
}

QString RegistryWindow::closeRefusal() const {
    for (const QPointer<data::Dataset>& ds : m_closeChecks)
        if (ds && isPending(ds))
            return QStringLiteral("Per chiudere la finestra è necessario completare l'operazione "
                                  "in corso");
    return QString();
}

bool RegistryWindow::FormCloseQuery() {
    // Said once for each list with an edit under way.
    bool mayClose = true;
    for (const QPointer<data::Dataset>& ds : m_closeChecks) {
        if (ds && isPending(ds)) {
            controls::messageBox(closeRefusal(), controls::MessageIcon::Warning,
                                 controls::MessageButtons::Ok, this);
            mayClose = false;
        }
    }
    return mayClose;
}

void RegistryWindow::closeEvent(QCloseEvent* event) {
    // Only the window's own close comes here: the main window asks
    // closeRefusal() and, when the program ends, frees its windows without
    // closing them (their layouts are kept as they were).
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Closed for good (the window frees itself next): nothing its datasets
    // do from now on is for the window's handlers.
    quietDatasets();
}

void RegistryWindow::announceSaves() {
    if (!m_work)
        return;
    for (data::Dataset* d : findChildren<data::Dataset*>()) {
        if (d->isReadOnly())
            continue;
        connect(d, &data::Dataset::afterPost, this, [this, d](data::Dataset::State posted) {
            if (posted != State::Search && m_work)
                m_work->announceChanged({d->mainTable()}, this);
        });
    }
    connect(m_work, &workspace::Workspace::tablesChanged, this,
            [this](const QStringList& tables, const QObject* from) {
                if (from != this && m_main && tables.contains(m_main->mainTable()))
                    rileggiSeInConsultazione();
            });
}

void RegistryWindow::FormClose() {
    // A layout file that cannot be written is not the user's concern.
    if (m_design.full && !m_design.layoutFile.isEmpty())
        Griglia->saveLayout(layoutPath());
}

bool RegistryWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (m_design.full)
            watchKeys(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::KeyPress:
        if (m_design.full) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* w = qobject_cast<QWidget*>(watched);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w &&
                w == QApplication::focusWidget() && (w == this || isAncestorOf(w)))
                return FormKeyPress(key);
        }
        break;
    case QEvent::FocusOut:
        if (auto* memo = qobject_cast<controls::DbMemo*>(watched); memo && m_memos.contains(memo))
            m_memoExitReason = static_cast<QFocusEvent*>(event)->reason();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool RegistryWindow::FormKeyPress(QKeyEvent* event) {
    if (QApplication::focusWidget() == IncSearch)
        return false;
    moveFocus(!(event->modifiers() & Qt::ShiftModifier));
    return true;
}

void RegistryWindow::moveFocus(bool forward) {
    QWidget* start = QApplication::focusWidget();
    if (!start)
        return;
    QWidget* w = start;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return;
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// ------------------------------------------------------------------ handlers

bool RegistryWindow::DatasetError(const db::Error& error) {
    QString text;
    switch (error.kind()) {
    case db::ErrorKind::UniqueKey:
        text = QStringLiteral("Stai cercando di inserire un record già presente!!!");
        break;
    case db::ErrorKind::ForeignKey:
        text = QStringLiteral(
            "Questo record è utilizzato in altre tabelle e non può essere cancellato!!!");
        break;
    default:
        text = refusalText(error);
    }
    if (text.isEmpty())
        return false;
    controls::messageBox(text, controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
    return true;
}

namespace {
// "TABLE"."COLUMN" (quotes optional), as the engine names a column in its
// arguments: the two names.
QStringList tableAndColumn(const QString& name) {
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = p.trimmed().remove(QLatin1Char('"'));
    return parts.size() == 2 ? parts : QStringList();
}
} // namespace

QString RegistryWindow::refusalText(const db::Error& error) const {
    switch (error.kind()) {
    case db::ErrorKind::Validation: {
        // The arguments: the column's name and the value refused, led by
        // what was checked ("column") in the engine's longer form.
        QStringList args = error.arguments(db::kValidation);
        if (args.size() < 2) {
            args = error.arguments(db::kValidationFor);
            if (!args.isEmpty())
                args.removeFirst();
        }
        const QStringList names = !args.isEmpty() ? tableAndColumn(args[0]) : QStringList();
        const QString field =
            names.isEmpty() ? QString() : captionOfTableColumn(names[0], names[1]);
        const bool missing = args.size() >= 2 && args[1] == QLatin1String("*** null ***");
        if (field.isEmpty())
            return missing ? QStringLiteral("Un campo obbligatorio non è stato compilato.")
                           : QStringLiteral("Un valore inserito non è ammesso.");
        return missing ? QStringLiteral("Il campo %1 è obbligatorio.").arg(quoted(field))
                       : QStringLiteral("Il valore del campo %1 non è ammesso.").arg(quoted(field));
    }
    case db::ErrorKind::Check: {
        // The arguments: the constraint and its table. The schema names its
        // checks CK_<table>_<column>.
        const QStringList args = error.arguments(db::kCheck);
        QString field;
        if (args.size() >= 2) {
            const QString table = args[1].trimmed().remove(QLatin1Char('"'));
            const QString check = args[0].trimmed().remove(QLatin1Char('"'));
            const QString prefix = QStringLiteral("CK_") + table + QLatin1Char('_');
            if (check.startsWith(prefix, Qt::CaseInsensitive))
                field = captionOfTableColumn(table, check.mid(prefix.size()));
        }
        if (field.isEmpty())
            return QStringLiteral("Un valore inserito non è ammesso.");
        return QStringLiteral("Il valore del campo %1 non è ammesso.").arg(quoted(field));
    }
    case db::ErrorKind::Truncation:
        return oversizedValueText();
    default:
        return QString();
    }
}

QString RegistryWindow::captionOfTableColumn(const QString& table, const QString& column) const {
    const QString t = table.trimmed().toUpper();
    const QString c = column.trimmed().toUpper();
    for (const data::Dataset* ds : findChildren<data::Dataset*>()) {
        for (int i = 0; i < ds->columnCount(); ++i) {
            const db::Column& col = ds->column(i);
            if (col.relation.toUpper() == t && col.field.toUpper() == c)
                return fieldCaption(ds, col.name);
        }
    }
    return QString();
}

// The engine does not say which value overflowed: the row being saved does.
QString RegistryWindow::oversizedValueText() const {
    for (const data::Dataset* ds : findChildren<data::Dataset*>()) {
        if (!ds->isEditing())
            continue;
        for (int i = 0; i < ds->columnCount(); ++i) {
            if (!ds->isWritable(i))
                continue;
            const db::Column& col = ds->column(i);
            const QVariant v = ds->value(col.name);
            if (!v.isValid())
                continue;
            if (col.type == db::ColumnType::Text && col.length > 0 &&
                v.toString().size() > col.length)
                return QStringLiteral("Il campo %1 può contenere al massimo %2 caratteri.")
                    .arg(quoted(fieldCaption(ds, col.name)))
                    .arg(col.length);
            if (col.type == db::ColumnType::Integer && col.byteLength > 0 && col.byteLength < 8) {
                const qint64 limit = (qint64(1) << (8 * col.byteLength - 1)) - 1;
                const qint64 n = v.toLongLong();
                if (n > limit || n < -limit - 1)
                    return QStringLiteral("Il valore del campo %1 è troppo grande.")
                        .arg(quoted(fieldCaption(ds, col.name)));
            }
        }
    }
    return QStringLiteral("Un valore inserito è troppo lungo o troppo grande per il suo campo.");
}

bool RegistryWindow::DatasetDeleteError(const db::Error& error) {
    Q_UNUSED(error);
    controls::messageBox(
        QStringLiteral("Stai cercando di cancellare una registrazione utilizzata !!!"),
        controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
    return true;
}

void RegistryWindow::DsStateChanged(State state) {
    if (!m_design.full)
        return;
    if (state == State::Search || state == State::Edit || state == State::Insert ||
        state == State::Delete) {
        if (PageControl1->currentWidget() != tsDettagli)
            PageControl1->setCurrentWidget(tsDettagli);
        if (state == State::Insert && IB_Edit1) {
            IB_Edit1->setFocus(Qt::OtherFocusReason);
        } else {
            // The list that had the keys went with its page: the details
            // take them, or F5 and F6 would find no one to answer.
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !focus->isVisible() || !isAncestorOf(focus)) {
                if (IB_Edit1 && IB_Edit1->isVisible())
                    IB_Edit1->setFocus(Qt::OtherFocusReason);
                else
                    tsDettagli->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    updateFiltro();
    btnStampa->setEnabled(state == State::Browse);
}

void RegistryWindow::rileggiSeInConsultazione() {
    if (m_main && m_main->isOpen() && m_main->state() == State::Browse)
        Ds->execute(controls::DataSource::Command::Refresh);
}

void RegistryWindow::updateFiltro() {
    if (lblFiltro && m_main)
        lblFiltro->setVisible(m_main->hasCriteria());
}

void RegistryWindow::IB_Memo1Exit(controls::DbMemo* memo) {
    // Only the user moving on to another control of this window counts. A
    // message box or another window taking the focus, a click on a page's
    // tab (the focus goes to the frame), a page going away with the notes on
    // it, or the window placing the focus on a new row is not the user
    // leaving the notes: saving then would store a row the user has not
    // finished, or not even begun.
    if (m_programFocus > 0 || m_memoExitReason == Qt::ActiveWindowFocusReason ||
        m_memoExitReason == Qt::PopupFocusReason || !memo->isVisible())
        return;
    QWidget* next = QApplication::focusWidget();
    if (!next || next == memo || !isAncestorOf(next))
        return;
    data::Dataset* ds = memo->link()->dataset();
    if (ds && ds->isEditing() && ds->isModified())
        ds->post();
}

void RegistryWindow::GrigliaDblClick() {
    ProgramFocus moving(this);
    if (PageControl1)
        PageControl1->setCurrentWidget(tsDettagli);
}

void RegistryWindow::btnStampaClick(PrintShape shape) {
    const printing::ListDefinition* listing = listDefinition();
    if (!listing || !m_main)
        return;
    // The listing reads the same archive as the window, on a connection of
    // its own with the same settings.
    const db::ConnectParams database = work()->Conn.isOpen()
                                           ? work()->Conn.params()
                                           : workspace::ArchiveSession::ConnBeforeConnect();
    printing::stampaAnagrafica(*m_main, lblFiltro && !lblFiltro->isHidden(), *listing,
                               shape == PrintShape::Dettagli, database, qryStampa);
}

} // namespace registries

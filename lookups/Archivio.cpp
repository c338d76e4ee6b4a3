#include "Archivio.h"

#include "controls/DataSource.h"
#include "controls/DbGrid.h"
#include "controls/FormSlider.h"
#include "controls/IncSearch.h"
#include "controls/MessageBox.h"
#include "controls/ScanInput.h"
#include "data/Dataset.h"
#include "data/Gs1.h"
#include "db/Database.h"
#include "lists/Lists.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookups {

namespace {

QFont arial(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

// What a kind shows and how it adds an entry.
struct Kind {
    QString caption;
    QStringList columns; // the grid's designed columns
    QString stretch;
    QString name;     // the column that names an entry, kept in sight
    QString question; // the input dialog's caption
    QString prompt;
    QString insert; // :RISPOSTA the answer, :C_AZIENDA the working company
};

const Kind* kindOf(const QString& kind) {
    static const Kind clienti{
        QStringLiteral(" Clienti"),
        {QStringLiteral("SIGLA=WIDTH=60"), QStringLiteral("NOMINATIVO=WIDTH=150"),
         QStringLiteral("COMUNE=WIDTH=100"), QStringLiteral("NOTEBREVI=WIDTH=100")},
        QString(),
        lists::clienti().name,
        QStringLiteral("Inserimento nuovo cliente"),
        QStringLiteral("Nominativo"),
        QStringLiteral("INSERT INTO CLIENTI (C_AZIENDA, ATTIVO, NOMINATIVO) VALUES (:C_AZIENDA, "
                       "'S', :RISPOSTA)\nRETURNING CODICE")};
    static const Kind descrizioni{
        QStringLiteral(" Descrizioni Partite"),
        {QStringLiteral("DESCRIZIONE=WIDTH=100")},
        QStringLiteral("DESCRIZIONE"),
        QString(),
        QStringLiteral("Inserimento nuova descrizione"),
        QStringLiteral("Descrizione"),
        QStringLiteral(
            "INSERT INTO DESCRIZIONI (DESCRIZIONE) VALUES (:RISPOSTA)\nRETURNING CODICE")};
    static const Kind fornitori{
        QStringLiteral(" Fornitori"),
        {QStringLiteral("SIGLA=WIDTH=60"), QStringLiteral("RAGIONESOCIALE=WIDTH=150"),
         QStringLiteral("COMUNE=WIDTH=100"), QStringLiteral("NOTEBREVI=WIDTH=100")},
        QString(),
        lists::fornitori().name,
        QStringLiteral("Inserimento nuovo fornitore"),
        QStringLiteral("Ragione Sociale"),
        QStringLiteral("INSERT INTO FORNITORI (C_AZIENDA, ATTIVO, RAGIONESOCIALE) VALUES "
                       "(:C_AZIENDA, 'S', :RISPOSTA)\nRETURNING CODICE")};
    static const Kind posizioni{
        QStringLiteral(" Posizioni Partite"),
        {QStringLiteral("DESCRIZIONE=WIDTH=100")},
        QStringLiteral("DESCRIZIONE"),
        QString(),
        QStringLiteral("Inserimento nuova posizione"),
        QStringLiteral("Posizione"),
        QStringLiteral("INSERT INTO POSIZIONI (DESCRIZIONE) VALUES (:RISPOSTA)\nRETURNING CODICE")};
    if (kind == QLatin1String("CLI"))
        return &clienti;
    if (kind == QLatin1String("DESCR"))
        return &descrizioni;
    if (kind == QLatin1String("FOR"))
        return &fornitori;
    if (kind == QLatin1String("POS"))
        return &posizioni;
    return nullptr;
}

constexpr int kAnswerWidth = 440;
constexpr int kNameMinimum = 80;

// Only the plain letters: an accented one stays as typed.
QString upperAscii(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

} // namespace

TfrmArchivio::TfrmArchivio(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmArchivio"));
    setFont(arial(13));
    resize(355, 293);
    buildLayout();
}

void TfrmArchivio::setWorkspace(workspace::Workspace& work) {
    if (m_work)
        return;
    m_work = &work;
    buildDatasets();
}

TfrmArchivio::~TfrmArchivio() {
    // The grid lets go of its list before the lists go.
    if (DsArchivio)
        DsArchivio->setDataset(nullptr);
}

void TfrmArchivio::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameShape(QFrame::NoFrame);
    pnlTop->setFixedHeight(57);
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(2, 2, 2, 4);
    top->setSpacing(3);

    btnNuovo = new QToolButton(pnlTop);
    btnNuovo->setObjectName(QStringLiteral("btnNuovo"));
    btnNuovo->setText(QStringLiteral("&Nuovo"));
    btnNuovo->setFont(arial(11));
    btnNuovo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    btnNuovo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnNuovo->setAutoRaise(true);
    btnNuovo->setFixedHeight(24);
    connect(btnNuovo, &QToolButton::clicked, this, &TfrmArchivio::btnNuovoClick);
    top->addWidget(btnNuovo, 0, Qt::AlignLeft);

    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    lblRicerca = new QLabel(QStringLiteral("Ricerca"), pnlTop);
    lblRicerca->setObjectName(QStringLiteral("lblRicerca"));
    lblRicerca->setFont(arial(11));
    search->addWidget(lblRicerca);
    DsArchivio = new controls::DataSource(this);
    DsArchivio->setObjectName(QStringLiteral("DsArchivio"));
    IncSrch = new controls::IncSearch(DsArchivio, pnlTop);
    IncSrch->setObjectName(QStringLiteral("IncSrch"));
    IncSrch->setFont(arial(11));
    QPalette white = IncSrch->palette();
    white.setColor(QPalette::Base, Qt::white);
    IncSrch->setPalette(white);
    search->addWidget(IncSrch, 1);
    controls::acceptScannerKeys(IncSrch);
    // After the search box's own seek, so that a scan has the last word.
    connect(IncSrch, &QLineEdit::textEdited, this, &TfrmArchivio::IncSrchScansione);
    top->addLayout(search);
    layout->addWidget(pnlTop);

    Griglia = new controls::DbGrid(DsArchivio, this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setFont(arial(11));
    Griglia->horizontalHeader()->setFont(arial(11));
    Griglia->setFrameShape(QFrame::NoFrame);
    Griglia->setHeadingColor(QColor(255, 255, 187));
    Griglia->verticalHeader()->setMinimumSectionSize(17);
    Griglia->verticalHeader()->setDefaultSectionSize(17);
    layout->addWidget(Griglia, 1);

    watchKeys();
}

void TfrmArchivio::watchKeys() {
    // Every key of the picker passes here first, as with a key preview. A
    // window the picker is docked in may watch the same keys (Enter moving
    // to the next field, say): the filter installed last runs first, so the
    // picker's go in again whenever it changes hands.
    for (QObject* o :
         {static_cast<QObject*>(btnNuovo), static_cast<QObject*>(IncSrch),
          static_cast<QObject*>(Griglia), static_cast<QObject*>(Griglia->viewport())}) {
        o->removeEventFilter(this);
        o->installEventFilter(this);
    }
}

bool TfrmArchivio::event(QEvent* event) {
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        watchKeys();
    return done;
}

void TfrmArchivio::buildDatasets() {
    workspace::Workspace* master = m_work;
    if (!master->Conn.isOpen())
        master->ApriArchivio();
    data::Dataset* years = master->DsAnni->dataset();
    auto make = [this, master](const QString& name, const QString& sql, const QStringList& items,
                               int itemNo) {
        auto* ds = new data::Dataset(master->Conn, this);
        ds->setObjectName(name);
        ds->setSql(sql);
        ds->setReadOnly(true);
        ds->setOrderingItems(items);
        ds->setOrderingItemNo(itemNo);
        ds->setSearchColumns(items);
        return ds;
    };

    // The working company's active ones, the company taken from the
    // working year.
    auto people = [&](const QString& name, const lists::Definition& list) {
        auto* ds = new data::Dataset(master->Conn, this);
        ds->setObjectName(name);
        ds->setSql(list.select(lists::Rows::Active));
        ds->setReadOnly(true);
        list.apply(*ds, lists::Place::Archivio);
        ds->setMaster(years);
        ds->setMasterLinks({QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA")});
        return ds;
    };
    Clienti = people(QStringLiteral("Clienti"), lists::clienti());
    Fornitori = people(QStringLiteral("Fornitori"), lists::fornitori());

    Descrizioni = make(QStringLiteral("Descrizioni"), QStringLiteral("SELECT *\nFROM DESCRIZIONI"),
                       {QStringLiteral("DESCRIZIONE")}, 1);
    Posizioni = make(QStringLiteral("Posizioni"), QStringLiteral("SELECT *\nFROM POSIZIONI"),
                     {QStringLiteral("DESCRIZIONE")}, 1);
    for (data::Dataset* ds : {Descrizioni, Posizioni})
        ds->setGridHeadings({QStringLiteral("DESCRIZIONE=Descrizione")});
}

data::Dataset* TfrmArchivio::list() const {
    return DsArchivio ? DsArchivio->dataset() : nullptr;
}

void TfrmArchivio::Imposta(QWidget* lotWindow, const QString& kind, const QStringList& mapping) {
    setWindowTitle(QString());
    m_window = lotWindow;
    m_mapping = mapping;
    m_kind = kind;

    const Kind* k = kindOf(kind);
    data::Dataset* ds = Descrizioni;
    if (kind == QLatin1String("CLI"))
        ds = Clienti;
    else if (kind == QLatin1String("FOR"))
        ds = Fornitori;
    else if (kind == QLatin1String("POS"))
        ds = Posizioni;
    if (k)
        setWindowTitle(k->caption);
    DsArchivio->setDataset(ds);
    const Kind* shown = k ? k : kindOf(QStringLiteral("DESCR"));
    Griglia->setDesignedColumns(shown->columns);
    Griglia->setStretchColumn(shown->stretch);
    m_name = shown->name;
    fitNameColumn();
    // A picker folded shut reads its list when it is first opened: the lot
    // window then opens with none of the four lists to read.
    if (ds && !ds->isOpen() && isVisible())
        ds->open();

    if (controls::FormSlider* slider = controls::FormSlider::of(this))
        slider->updateCaption(this);
}

void TfrmArchivio::fitNameColumn() {
    // The panel is narrow: a name running past its edge would be cut with
    // nothing to say so. The name ends where the panel does, long ones end
    // in "…" and show whole as the cell's tooltip; the town and the notes
    // are a scroll away.
    const int section = m_name.isEmpty() ? -1 : Griglia->sectionOf(m_name);
    if (section < 0)
        return;
    QHeaderView* header = Griglia->horizontalHeader();
    const int room = Griglia->viewport()->width() - header->sectionPosition(section);
    header->resizeSection(section, std::max(kNameMinimum, room));
}

void TfrmArchivio::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (data::Dataset* ds = list(); ds && !ds->isOpen())
        ds->open();
}

void TfrmArchivio::GrigliaDblClick() {
    if (!m_window)
        return;
    auto* target = m_window->findChild<controls::DataSource*>(QStringLiteral("Ds"),
                                                              Qt::FindDirectChildrenOnly);
    data::Dataset* lot = target ? target->dataset() : nullptr;
    data::Dataset* ds = list();
    if (!lot || !lot->isEditing() || !ds || !ds->hasCurrentRow())
        return;
    QList<QPair<QString, QVariant>> values;
    for (const QString& line : m_mapping) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString src = line.mid(eq + 1);
        values.append({line.left(eq), ds->columnIndex(src) >= 0 ? ds->text(src) : QString()});
    }
    // All together: a lot never holds a customer's code without its name.
    lot->setValues(values, false);
}

void TfrmArchivio::btnNuovoClick() {
    const Kind* k = kindOf(m_kind);
    data::Dataset* ds = list();
    if (!k || !m_work) {
        if (ds)
            ds->refresh();
        return;
    }
    QInputDialog question(this);
    question.setObjectName(QStringLiteral("InputQuery"));
    question.setInputMode(QInputDialog::TextInput);
    question.setWindowTitle(k->question);
    question.setLabelText(k->prompt);
    question.setTextValue(QString());
    // Wide enough to read a long name while it is typed (the dialog takes
    // its size from its field).
    if (auto* field = question.findChild<QLineEdit*>())
        field->setMinimumWidth(kAnswerWidth);
    const bool answered = question.exec() == QDialog::Accepted;

    QVariant code;
    if (answered) {
        const QString answer = upperAscii(question.textValue());
        try {
            db::Transaction t(m_work->Conn);
            db::Statement insert(t, k->insert);
            insert.bind(QStringLiteral("RISPOSTA"), answer);
            if (insert.hasParam(QStringLiteral("C_AZIENDA"))) {
                data::Dataset* years = m_work->Anni;
                insert.bind(QStringLiteral("C_AZIENDA"),
                            years && years->hasCurrentRow()
                                ? years->value(QStringLiteral("C_AZIENDA"))
                                : QVariant());
            }
            insert.execute();
            code = insert.value(QStringLiteral("CODICE"));
            t.commit();
        } catch (const db::Error&) {
            code = QVariant();
            controls::messageBox(QStringLiteral("Errore nell'inserimento"),
                                 controls::MessageIcon::Error, controls::MessageButtons::Ok, this);
        }
    }
    if (!ds)
        return;
    if (ds->isOpen())
        ds->refresh();
    else
        ds->open();
    if (code.isValid())
        ds->locate(QStringLiteral("CODICE"), {code});
}

void TfrmArchivio::IncSrchScansione(const QString& text) {
    m_scanFound = false;
    data::Dataset* ds = list();
    if (m_kind != QLatin1String("DESCR") || !ds || !ds->isOpen() ||
        ds->columnIndex(QStringLiteral("GTIN")) < 0)
        return;
    QString gtin;
    if (const auto elements = data::gs1::parse(text)) {
        for (const data::gs1::Element& e : *elements)
            if (e.ai == u"01")
                gtin = e.value;
    } else if (!IncSrch->findsCurrentRow()) {
        // The product's own barcode (an EAN-13, say), maybe after the
        // scanner's symbology identifier; a description that begins with
        // the digits is found first, as typed.
        static const QRegularExpression barcode(QStringLiteral(R"(^(?:\][A-Za-z]\d)?(\d+)$)"));
        const auto m = barcode.match(text.trimmed());
        if (m.hasMatch() && data::gs1::isValidGtin(m.captured(1)))
            gtin = m.captured(1);
    }
    if (gtin.isEmpty())
        return;
    // A GTIN is kept as typed, with 8, 12, 13 or 14 digits: the same number
    // padded with zeros to 14 in the label.
    const QString full = data::gs1::gtin14(gtin);
    for (int length : {14, 13, 12, 8}) {
        const QString padding = full.left(14 - length);
        if (padding.count(QLatin1Char('0')) != padding.size())
            continue;
        if (ds->locate(QStringLiteral("GTIN"), {full.right(length)})) {
            m_scanFound = true;
            return;
        }
    }
}

bool TfrmArchivio::GrigliaKeyPress(QObject* watched, QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // From the search box, only a row the text found is copied: when
        // nothing matched, the row the list stands on is not the one sought.
        if (watched == IncSrch && !IncSrch->findsCurrentRow() && !m_scanFound) {
            QApplication::beep();
            return true;
        }
        IncSrch->setFocus();
        GrigliaDblClick();
        return true;
    }
    if (watched != Griglia)
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == QLatin1Char('\b')))
        return false;
    // Letters typed on the list go on with the search.
    IncSrch->setFocus();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), text);
    QApplication::sendEvent(IncSrch, &copy);
    return true;
}

bool TfrmArchivio::FormKeyDown(QObject* watched, QKeyEvent* event) {
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return false;
    if (watched == Griglia)
        return false; // the grid moves its row itself
    Griglia->setFocus();
    const QModelIndex current = Griglia->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (Griglia->model() && Griglia->model()->rowCount() > 0)
        Griglia->setCurrentIndex(Griglia->model()->index(row, 0));
    return true;
}

bool TfrmArchivio::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(watched, key))
            return true;
        if ((watched == Griglia || watched == IncSrch) && GrigliaKeyPress(watched, key))
            return true;
    }
    if (watched == Griglia->viewport() && event->type() == QEvent::Resize)
        fitNameColumn();
    if (watched == Griglia->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        GrigliaDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lookups

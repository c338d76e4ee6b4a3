#include "Zoom.h"

#include "TrovaPartita.h"
#include "controls/DataSource.h"
#include "controls/DbGrid.h"
#include "controls/IncSearch.h"
#include "controls/ScanInput.h"
#include "data/Dataset.h"
#include "data/Format.h"
#include "data/Gs1.h"
#include "db/Conversion.h"
#include "lists/Lists.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace lookups {

QPointer<TfrmZoom> frmZoom;

namespace {

const QString kTrasform = QStringLiteral("TRASFORM");

// The name before the first "=" of a mapping line, and what follows it.
QString nameOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString valueOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

const QStringList kPartiteItems = {QStringLiteral("DATA"),
                                   QStringLiteral("LOTTO"),
                                   QStringLiteral("DESCRIZIONE"),
                                   QStringLiteral("POSIZIONE"),
                                   QStringLiteral("SCADENZA"),
                                   QStringLiteral("UNITAMISURA"),
                                   QStringLiteral("QUANTITARIMASTA"),
                                   QStringLiteral("AUTOPRODOTTO"),
                                   QStringLiteral("NOTEBREVI")};

const QStringList kPartiteTutteItems = {
    QStringLiteral("DATA"),         QStringLiteral("LOTTO"),
    QStringLiteral("DESCRIZIONE"),  QStringLiteral("QUANTITARIMASTA"),
    QStringLiteral("AUTOPRODOTTO"), QStringLiteral("NOTEBREVI")};

const QStringList kTextItems = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE")};

const QStringList kPartiteHeadings = {QStringLiteral("DATA=Data"),
                                      QStringLiteral("LOTTO=Lotto"),
                                      QStringLiteral("OPERAZIONE=Operazione"),
                                      QStringLiteral("CLIENTE_FORNITORE=Cliente/Fornitore"),
                                      QStringLiteral("DESCRIZIONE=Descrizione"),
                                      QStringLiteral("QUANTITA=Quantità"),
                                      QStringLiteral("QUANTITARIMASTA=Qtà Rimasta"),
                                      QStringLiteral("AUTOPRODOTTO=Auto?"),
                                      QStringLiteral("NOTEBREVI=Note"),
                                      QStringLiteral("POSIZIONE=Posizione"),
                                      QStringLiteral("SCADENZA=Scadenza"),
                                      QStringLiteral("UNITAMISURA=Un.Mis.")};

// The shown columns of each kind, each with a text as wide as the values it
// usually holds: a date, a thirteen-digit lot code, a quantity in the
// thousands, a telephone number. The column is made wide enough for that
// text and for its heading in the grid's own font; longer texts are cut.
struct Shown {
    QString column;
    QString sample;
};

QString sampleDate() {
    return data::formatDate(QDate(2025, 12, 28));
}

// A bottling lot, its sales and its scrap share the lot code and the
// description: the operation and the customer or supplier tell them apart,
// so they come right after the code, in sight without scrolling.
QList<Shown> partiteShown(bool withQuantity) {
    QList<Shown> shown = {
        {QStringLiteral("DATA"), sampleDate()},
        {QStringLiteral("LOTTO"), QStringLiteral("8051234000016")},
        {QStringLiteral("OPERAZIONE"), QStringLiteral("Trasformazione")},
        {QStringLiteral("CLIENTE_FORNITORE"), QStringLiteral("OLEOTECA FIORENTINA")},
        {QStringLiteral("DESCRIZIONE"), QStringLiteral("OLIVE DA OLIO CULTIVAR")}};
    if (withQuantity)
        shown.append({QStringLiteral("QUANTITA"), QStringLiteral("10000,00")});
    shown << Shown{QStringLiteral("QUANTITARIMASTA"), QStringLiteral("10000,00")}
          << Shown{QStringLiteral("AUTOPRODOTTO"), QString()}
          << Shown{QStringLiteral("NOTEBREVI"), QStringLiteral("PRIMA SCELTA DEL")}
          << Shown{QStringLiteral("POSIZIONE"), QStringLiteral("MAGAZZINO OLIVE")}
          << Shown{QStringLiteral("SCADENZA"), sampleDate()}
          << Shown{QStringLiteral("UNITAMISURA"), QStringLiteral("KG")};
    return shown;
}

const QList<Shown> kClientiShown = {
    {QStringLiteral("SIGLA"), QStringLiteral("ENOTECACORSO")},
    {QStringLiteral("NOMINATIVO"), QStringLiteral("RISTORANTE LA BOTTEGA DEL GUSTO")},
    {QStringLiteral("TELEFONO1"), QStringLiteral("+49 89 2907713")},
    {QStringLiteral("INDIRIZZO"), QStringLiteral("VIA PROVINCIALE 429 KM 3")},
    {QStringLiteral("COMUNE"), QStringLiteral("COLLE DI VAL D'ELSA")},
    {QStringLiteral("NOTEBREVI"), QStringLiteral("CONSEGNA IL MARTEDÌ MATTINA")}};

const QList<Shown> kFornitoriShown = {
    {QStringLiteral("SIGLA"), QStringLiteral("CONSAGRARIO")},
    {QStringLiteral("RAGIONESOCIALE"), QStringLiteral("TAPPI E CHIUSURE ITALIA S.P.A.")},
    {QStringLiteral("COMUNE"), QStringLiteral("COLLE DI VAL D'ELSA")},
    {QStringLiteral("TELEFONO1"), QStringLiteral("+49 89 2907713")},
    {QStringLiteral("NOTEBREVI"), QStringLiteral("CONSEGNA IL MARTEDÌ MATTINA")}};

// The operations as the lot window names them, by their stored codes.
const QStringList kOperationNames = {QStringLiteral("Acquisto"), QStringLiteral("Raccolta"),
                                     QStringLiteral("Trasformazione"), QStringLiteral("Vendita"),
                                     QStringLiteral("Scarto")};
const QStringList kOperationCodes = {QStringLiteral("01"), QStringLiteral("02"),
                                     QStringLiteral("03"), QStringLiteral("04"),
                                     QStringLiteral("05")};

// The lots' columns and who the goods came from or went to: the supplier of
// a purchase, the customer of a sale (code 0 stands for none).
QString lotsSelect() {
    return QStringLiteral("SELECT PARTITE.*,\n"
                          "CASE PARTITE.OPERAZIONE\n"
                          "  WHEN '01' THEN IIF(PARTITE.C_FORNITORE > 0, PARTITE.DES_FORNITORE, "
                          "NULL)\n"
                          "  WHEN '04' THEN IIF(PARTITE.C_CLIENTE > 0, PARTITE.DES_CLIENTE, NULL)\n"
                          "END AS CLIENTE_FORNITORE\n"
                          "FROM PARTITE");
}

QFont arial13() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}

} // namespace

TfrmZoom::TfrmZoom(workspace::Workspace& work, QWidget* parent) : QDialog(parent), m_work(&work) {
    setObjectName(QStringLiteral("frmZoom"));
    setWindowTitle(QStringLiteral("Selezione..."));
    setFont(arial13());
    setModal(true);
    buildLayout();
    buildDatasets();
    frmZoom = this;
}

TfrmZoom::~TfrmZoom() {
    // The grid lets go of its list before the lists go.
    if (Ds)
        Ds->setDataset(nullptr);
}

void TfrmZoom::buildLayout() {
    resize(508, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(33);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 4, 8, 4);
    top->setSpacing(8);
    lblRicerca = new QLabel(QStringLiteral("&Ricerca"), pnlTop);
    lblRicerca->setObjectName(QStringLiteral("lblRicerca"));
    top->addWidget(lblRicerca);

    Ds = new controls::DataSource(this);
    Ds->setObjectName(QStringLiteral("Ds"));
    IncSearch = new controls::IncSearch(Ds, pnlTop);
    IncSearch->setObjectName(QStringLiteral("IncSearch"));
    lblRicerca->setBuddy(IncSearch);
    top->addWidget(IncSearch, 1);
    layout->addWidget(pnlTop);

    Griglia = new controls::DbGrid(Ds, this);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setFrameShape(QFrame::NoFrame);
    // The lot lists show the operation's name, never its code.
    Griglia->setDisplayItems(QStringLiteral("OPERAZIONE"), kOperationNames, kOperationCodes);
    layout->addWidget(Griglia, 1);

    // The search box comes first, the grid after it.
    setTabOrder(IncSearch, Griglia);
    IncSearch->setFocus();

    Griglia->installEventFilter(this);
    Griglia->viewport()->installEventFilter(this);
    IncSearch->installEventFilter(this);
    // A scanned GS1 label names a lot by its lot code (AI 10) and, when two
    // products share that code, by its GTIN: in a list of lots the search
    // goes to the lot of the label's product, whatever orders the list.
    controls::acceptScannerKeys(IncSearch);
    connect(IncSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_scanFound = false;
        const auto scan = data::gs1::scannedLot(text);
        data::Dataset* ds = Ds->dataset();
        if (!scan || !ds || !ds->isOpen() || ds->columnIndex(QStringLiteral("LOTTO")) < 0)
            return;
        if (m_work && ds->columnIndex(QStringLiteral("CODICE")) >= 0)
            for (const QVariant& code : partiteScansionate(*m_work, text))
                if (ds->locate(QStringLiteral("CODICE"), {code})) {
                    m_scanFound = true;
                    return;
                }
        m_scanFound = ds->locate(QStringLiteral("LOTTO"), {scan->lot});
    });
}

void TfrmZoom::buildDatasets() {
    workspace::Workspace& work = *m_work;
    if (!work.Conn.isOpen())
        work.ApriArchivio();
    data::Dataset* years = work.DsAnni->dataset();
    auto make = [this, &work](const QString& name, const QString& sql) {
        auto* ds = new data::Dataset(work.Conn, this);
        ds->setObjectName(name);
        ds->setSql(sql);
        ds->setReadOnly(true);
        return ds;
    };

    // Each picker reads the working company's active entries, the company
    // taken from the working year.
    auto people = [&](const QString& name, const lists::Definition& list) {
        data::Dataset* ds = make(name, list.select(lists::Rows::Active, lists::Company::Parameter));
        list.apply(*ds, lists::Place::Zoom);
        ds->setMaster(years);
        ds->setMasterParamLinks({QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA")});
        return ds;
    };
    Clienti = people(QStringLiteral("Clienti"), lists::clienti());
    Fornitori = people(QStringLiteral("Fornitori"), lists::fornitori());

    auto lots = [&](const QString& name, const QString& sql, const QStringList& items) {
        data::Dataset* ds = make(name, sql);
        ds->setColumnAttributes({QStringLiteral("AUTOPRODOTTO=BOOLEAN=S,N")});
        ds->setGridHeadings(kPartiteHeadings);
        ds->setOrderingItems(items);
        ds->setOrderingItemNo(1); // DATA ascending
        return ds;
    };
    Partite = lots(QStringLiteral("Partite"),
                   lotsSelect() + QStringLiteral("\nWHERE C_AZIENDA = :C_AZIENDA AND "
                                                 "ANNO = :ANNO AND\n(DATA <= CURRENT_DATE) AND "
                                                 "(QUANTITARIMASTA > 0) AND (BLOCCATA = 'N')"),
                   kPartiteItems);
    Partite->setParamValue(QStringLiteral("C_AZIENDA"), 0);
    Partite->setParamValue(QStringLiteral("ANNO"), 0);

    PartiteTutte = lots(QStringLiteral("PartiteTutte"), lotsSelect(), kPartiteTutteItems);
    PartiteTutte->setMaster(years);
    PartiteTutte->setMasterLinks(
        {QStringLiteral("C_AZIENDA=ANNI.C_AZIENDA"), QStringLiteral("ANNO=ANNI.ANNO")});

    // Neither the transformation itself nor any lot made from it, however
    // indirectly: the archive refuses a link that would close a cycle.
    PartiteTrasf = lots(
        QStringLiteral("PartiteTrasf"),
        lotsSelect() +
            QStringLiteral("\nWHERE C_AZIENDA = :C_AZIENDA AND "
                           "ANNO = :ANNO AND\n(CODICE <> :TRASFORM) AND (DATA <= CURRENT_DATE) "
                           "AND (QUANTITARIMASTA > 0) AND (BLOCCATA = 'N')\nAND CODICE NOT IN "
                           "(SELECT CODICE_OUT FROM "
                           "DISCENDENTI_PARTITA(:C_AZIENDA, :ANNO, :TRASFORM))"),
        kPartiteTutteItems + QStringList{QStringLiteral("POSIZIONE")});
    for (const char* p : {"C_AZIENDA", "ANNO", "TRASFORM"})
        PartiteTrasf->setParamValue(QString::fromLatin1(p), 0);

    Descrizioni = make(QStringLiteral("Descrizioni"), QStringLiteral("SELECT *\nFROM DESCRIZIONI"));
    Descrizioni->setGridHeadings({QStringLiteral("DESCRIZIONE=Descrizione Partita")});
    Posizioni = make(QStringLiteral("Posizioni"), QStringLiteral("SELECT *\nFROM POSIZIONI"));
    Posizioni->setGridHeadings({QStringLiteral("DESCRIZIONE=Posizione Partita")});
    for (data::Dataset* ds : {Descrizioni, Posizioni}) {
        ds->setOrderingItems(kTextItems);
        ds->setOrderingItemNo(2); // DESCRIZIONE ascending
    }
}

data::Dataset* TfrmZoom::datasetOf(const QString& kind) const {
    if (kind == QLatin1String("C"))
        return Clienti;
    if (kind == QLatin1String("F"))
        return Fornitori;
    if (kind == QLatin1String("PT"))
        return PartiteTutte;
    if (kind == QLatin1String("PC"))
        return PartiteTrasf;
    if (kind == QLatin1String("DESCR"))
        return Descrizioni;
    if (kind == QLatin1String("POS"))
        return Posizioni;
    return Partite;
}

QStringList TfrmZoom::columnsOf(const QString& kind) const {
    QList<Shown> shown;
    if (kind == QLatin1String("C"))
        shown = kClientiShown;
    else if (kind == QLatin1String("F"))
        shown = kFornitoriShown;
    else if (kind == QLatin1String("DESCR") || kind == QLatin1String("POS"))
        return {QStringLiteral("DESCRIZIONE=WIDTH=200")};
    else
        shown = partiteShown(kind == QLatin1String("PT"));
    const data::Dataset* ds = datasetOf(kind);
    const QFontMetrics text(Griglia->font());
    const QFontMetrics heading(Griglia->horizontalHeader()->font());
    QStringList lines;
    for (const Shown& s : shown) {
        // The cell's margins, and the heading's room for its ordering mark.
        const int width =
            std::max(text.horizontalAdvance(s.sample) + 12,
                     heading.horizontalAdvance(ds ? ds->gridHeading(s.column) : s.column) + 20);
        lines << QStringLiteral("%1=WIDTH=%2").arg(s.column).arg(width);
    }
    return lines;
}

void TfrmZoom::Seleziona(const QString& kind, QStringList& mapping) {
    data::Dataset* ds = datasetOf(kind);
    if (kind == QLatin1String("P") || kind == QLatin1String("PC")) {
        QVariant company = 0;
        QVariant year = 0;
        if (m_work->Anni->isOpen() && m_work->Anni->hasCurrentRow()) {
            company = m_work->company();
            year = m_work->year();
        }
        if (kind == QLatin1String("PC")) {
            qsizetype line = -1;
            for (qsizetype i = 0; i < mapping.size() && line < 0; ++i)
                if (nameOf(mapping[i]) == kTrasform)
                    line = i;
            const QString text = line >= 0 ? valueOf(mapping[line]) : QString();
            bool ok = false;
            const int trasform = text.toInt(&ok);
            if (!ok)
                throw db::ConversionError(
                    QStringLiteral("'%1' non è un numero intero valido").arg(text).toStdString());
            if (ds)
                ds->setParamValue(QStringLiteral("TRASFORM"), trasform);
            mapping.removeAt(line);
        }
        if (ds) {
            ds->setParamValue(QStringLiteral("C_AZIENDA"), company);
            ds->setParamValue(QStringLiteral("ANNO"), year);
        }
    }
    if (!ds) {
        fillMapping(mapping, false);
        return;
    }
    Ds->setDataset(ds);
    Griglia->setDesignedColumns(columnsOf(kind));
    // A list of one text fills the grid; the wider ones scroll.
    const bool oneText = kind == QLatin1String("DESCR") || kind == QLatin1String("POS");
    Griglia->setStretchColumn(oneText ? QStringLiteral("DESCRIZIONE") : QString());
    if (!ds->isOpen())
        ds->open();

    move(screen()->availableGeometry().center() - rect().center());
    const bool chosen = exec() == QDialog::Accepted;
    fillMapping(mapping, chosen);
}

void TfrmZoom::fillMapping(QStringList& mapping, bool chosen) const {
    const data::Dataset* ds = Ds->dataset();
    const bool hasRow = chosen && ds && ds->isOpen() && ds->hasCurrentRow();
    for (QString& line : mapping) {
        QString value;
        if (hasRow) {
            const QString src = valueOf(line);
            value = ds->columnIndex(src) >= 0 ? ds->text(src) : QString();
        }
        line = nameOf(line) + QLatin1Char('=') + (value.isEmpty() ? kEmptyMarker : value);
    }
}

void TfrmZoom::GrigliaDblClick() {
    accept();
}

void TfrmZoom::keyPressEvent(QKeyEvent* event) {
    // Closing without a choice clears the caller's field (a lot's supplier or
    // customer): only the title bar's button does that, never a key pressed
    // to back out.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Griglia && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            GrigliaDblClick();
            return true;
        }
    }
    // Typed into the search box: Enter chooses the row found, as Enter in
    // the list does (nothing when the text found no row: the row the list
    // was left on is not the one sought), and the arrows go on in the list.
    if (watched == IncSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (IncSearch->findsCurrentRow() || m_scanFound)
                GrigliaDblClick();
            else
                QApplication::beep();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            Griglia->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // On the rows or on the empty space under them: an empty list chosen
    // gives the empty marker everywhere, as a row chosen gives its values.
    if (watched == Griglia->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            GrigliaDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lookups

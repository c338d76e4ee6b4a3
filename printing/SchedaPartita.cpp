#include "SchedaPartita.h"

#include "SchedaComune.h"
#include "Stampa.h"
#include "db/Database.h"
#include "report/Preview.h"

#include <QDebug>

namespace printing {

namespace {

const QString kVersion = QStringLiteral(QUARZOLA_VERSION);
// Where the lot's barcode begins: its nominal width (about 141 units) ends
// it 3 units inside the band's right edge.
constexpr int kBarcodeLeft = 574;

} // namespace

struct TQRPartita::Private {
    report::Report report;
    SheetHeading heading;
    report::Control* QRNote = nullptr;
    report::Band* componentRows = nullptr;
    report::Band* useRows = nullptr;

    Private() {
        using namespace report;
        report.marginMm = 10;
        report.font = reportFont(QStringLiteral("Courier New"), 8);
        report.title = QStringLiteral("Quarzola - Scheda Informazioni Partita");

        Band& title = report.addBand(BandKind::Title, 99, true);
        heading = addSheetHeading(report, title, QStringLiteral("Scheda Informazioni Partita"));

        // The barcode is printed at its nominal size, quiet zones included,
        // in the band's top right corner (kBarcodeLeft to the band's edge);
        // the texts stop short of it, and the supplier, which would run into
        // it, has a line of its own under the expiry.
        Band& lot = report.addBand(BandKind::Detail, 108, true);
        const QList<QPair<QString, int>> captions = {
            {QStringLiteral("Data"), 8},         {QStringLiteral("Lotto"), 24},
            {QStringLiteral("Descrizione"), 40}, {QStringLiteral("Posizione"), 56},
            {QStringLiteral("Scadenza"), 72},    {QStringLiteral("Fornitore"), 88}};
        for (const auto& [caption, y] : captions)
            lot.add(report.label(caption, QPoint(8, y)));
        lot.add(report.label(QStringLiteral("Un.Mis."), QPoint(208, 8)));
        lot.add(report.label(QStringLiteral("Quantità iniziale"), QPoint(280, 8)));
        lot.add(report.label(QStringLiteral("Usata"), QPoint(440, 8)));
        lot.add(report.label(QStringLiteral("Rimasta"), QPoint(520, 8)));

        // Each value stops where the next thing on its line begins.
        auto value = [&](const QString& column, QPoint at, int width) {
            Control c = boldField(report, column, at, width);
            cutToWidth(c);
            lot.add(c);
        };
        const int beforeBarcode = kBarcodeLeft - 4 - 104;
        value(QStringLiteral("DATA"), {104, 8}, 100);
        value(QStringLiteral("LOTTO"), {104, 24}, 100);
        value(QStringLiteral("DESCRIZIONE"), {104, 40}, beforeBarcode);
        value(QStringLiteral("POSIZIONE"), {104, 56}, beforeBarcode);
        value(QStringLiteral("SCADENZA"), {104, 72}, 200);
        value(QStringLiteral("DES_FORNITORE"), {104, 88}, beforeBarcode);

        // The unit prints as stored: "6" is a unit's name, not a quantity.
        lot.add(boldField(report, QStringLiteral("UNITAMISURA"), {207, 24}, 57, Qt::AlignHCenter));
        const QList<QPair<QString, int>> quantities = {{QStringLiteral("QUANTITA"), 343},
                                                       {QStringLiteral("QUANTITAUSATA"), 417},
                                                       {QStringLiteral("QUANTITARIMASTA"), 513}};
        for (const auto& [column, x] : quantities) {
            Control q = boldField(report, column, {x, 24}, 57, Qt::AlignRight);
            q.onPrint = QRDBTextPrint;
            lot.add(q);
        }
        lot.add(lotBarcode(QStringLiteral("LOTTO"), QPoint(kBarcodeLeft, 5)));

        Band& componentsHead = report.addBand(BandKind::SubHeader, 48, true);
        componentsHead.add(report.label(QStringLiteral("Componenti"), QPoint(323, 0)));
        addListHeadings(componentsHead);
        Control own = report.label(QStringLiteral("Auto prodotto"), QPoint(415, 16));
        own.autoSize = false;
        own.wordWrap = true;
        own.rect.setSize(QSize(60, 30));
        own.alignment = Qt::AlignHCenter | Qt::AlignTop;
        componentsHead.add(own);
        componentsHead.add(report.label(QStringLiteral("Fornitore"), QPoint(480, 24)));

        componentRows = &report.addBand(BandKind::SubDetail, 32, true);
        addListRow(*componentRows);
        componentRows->add(
            boldField(report, QStringLiteral("AUTOPRODOTTO_OUT"), {429, 8}, 33, Qt::AlignHCenter));
        Control supplier = boldField(report, QStringLiteral("FORNITORE_OUT"), {477, 8}, 233);
        growDownwards(supplier);
        componentRows->add(supplier);

        Band& usesHead = report.addBand(BandKind::SubHeader, 48, true);
        usesHead.add(report.label(QStringLiteral("Utilizzi"), QPoint(330, 0)));
        addListHeadings(usesHead);
        Control scrap = report.label(QStringLiteral("Scarto"), QPoint(421, 24));
        scrap.autoSize = false;
        scrap.rect.setWidth(46);
        scrap.alignment = Qt::AlignHCenter;
        usesHead.add(scrap);
        usesHead.add(report.label(QStringLiteral("Cliente"), QPoint(480, 24)));

        useRows = &report.addBand(BandKind::SubDetail, 32, true);
        addListRow(*useRows);
        useRows->add(
            boldField(report, QStringLiteral("SCARTO_OUT"), {421, 8}, 41, Qt::AlignHCenter));
        Control customer = boldField(report, QStringLiteral("CLIENTE_OUT"), {477, 8}, 233);
        growDownwards(customer);
        useRows->add(customer);

        Band& footer = report.addBand(BandKind::PageFooter, 32);
        QRNote = addSheetFooter(report, footer);
    }

    void addListHeadings(report::Band& band) {
        const QList<QPair<QString, int>> headings = {{QStringLiteral("Data"), 8},
                                                     {QStringLiteral("Lotto"), 88},
                                                     {QStringLiteral("Descrizione"), 192},
                                                     {QStringLiteral("Quantità"), 352}};
        for (const auto& [caption, x] : headings)
            band.add(report.label(caption, QPoint(x, 24)));
    }

    // The columns the components and the uses have in common.
    void addListRow(report::Band& band) {
        band.add(boldField(report, QStringLiteral("DATA_OUT"), {5, 8}));
        report::Control lotCode = boldField(report, QStringLiteral("LOTTO_OUT"), {85, 8}, 100);
        growDownwards(lotCode);
        band.add(lotCode);
        report::Control text = boldField(report, QStringLiteral("DESCRIZIONE_OUT"), {189, 8}, 161);
        growDownwards(text);
        band.add(text);
        report::Control q =
            boldField(report, QStringLiteral("QUANTITA_OUT"), {353, 8}, 57, Qt::AlignRight);
        q.onPrint = QRDBTextPrint;
        band.add(q);
    }
};

TQRPartita::TQRPartita() : d(std::make_unique<Private>()) {}
TQRPartita::~TQRPartita() = default;

void TQRPartita::StampaSchedaPartita(db::Connection& connection, const QStringList& request) {
    d->QRNote->text = QStringLiteral("Quarzola ") + kVersion;
    const LotSheetKey key = readLotSheetRequest(request);
    std::unique_ptr<report::TableCursor> lot, components, uses;
    try {
        LotSheetData data = readLotSheet(connection, key, true);
        d->heading.lblRagSociale->text = data.company.name;
        d->heading.MemoDati->text = data.company.lines;
        lot = std::move(data.lot);
        components = std::move(data.components);
        uses = std::move(data.uses);
        d->report.cursor = lot.get();
        d->componentRows->cursor = components.get();
        d->useRows->cursor = uses.get();
        QString error;
        report::previewModal(d->report, &error);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Scheda informativa non riuscita:" << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "Scheda informativa non riuscita.";
    }
    d->report.cursor = nullptr;
    d->componentRows->cursor = nullptr;
    d->useRows->cursor = nullptr;
}

TQRPartita& QRPartita() {
    static TQRPartita form;
    return form;
}

} // namespace printing

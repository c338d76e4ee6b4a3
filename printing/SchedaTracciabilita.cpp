#include "SchedaTracciabilita.h"

#include "SchedaComune.h"
#include "db/Database.h"
#include "report/Preview.h"

#include <QDebug>

namespace printing {

namespace {

const QString kVersion = QStringLiteral(QUARZOLA_VERSION);
// Where the lot's barcode begins: at its nominal size it ends 3 units inside
// the band's right edge, and above the headings of the components.
constexpr int kBarcodeLeft = 574;

} // namespace

struct TQRTracciabilita::Private {
    report::Report report;
    SheetHeading heading;
    report::Control* QRNote = nullptr;
    report::Band* componentRows = nullptr;

    Private() {
        using namespace report;
        report.marginMm = 10;
        report.font = reportFont(QStringLiteral("Courier New"), 8);
        report.title = QStringLiteral("Quarzola - Scheda Tracciabilità Partita");

        Band& title = report.addBand(BandKind::Title, 99);
        heading = addSheetHeading(report, title, QStringLiteral("Scheda Tracciabilità Partita"));

        Band& lot = report.addBand(BandKind::Detail, 120);
        const QList<QPair<QString, QString>> lines = {
            {QStringLiteral("Data"), QStringLiteral("DATA")},
            {QStringLiteral("Lotto"), QStringLiteral("LOTTO")},
            {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZIONE")},
            {QStringLiteral("Data Scadenza"), QStringLiteral("SCADENZA")}};
        int y = 8;
        for (const auto& [caption, column] : lines) {
            lot.add(report.label(caption, QPoint(8, y)));
            // Up to the barcode's box, which holds its quiet zones.
            Control value = boldField(report, column, {112, y}, kBarcodeLeft - 4 - 112);
            cutToWidth(value);
            lot.add(value);
            y += 16;
        }
        lot.add(lotBarcode(QStringLiteral("LOTTO"), QPoint(kBarcodeLeft, 4)));
        lot.add(report.label(QStringLiteral("Componenti utilizzati"), QPoint(285, 72)));
        const QList<QPair<QString, int>> headings = {{QStringLiteral("Data"), 8},
                                                     {QStringLiteral("Lotto"), 88},
                                                     {QStringLiteral("Descrizione"), 192},
                                                     {QStringLiteral("Fornitore"), 472}};
        for (const auto& [caption, x] : headings)
            lot.add(report.label(caption, QPoint(x, 96)));
        Control own = report.label(QStringLiteral("Auto prodotto"), QPoint(399, 88));
        own.autoSize = false;
        own.wordWrap = true;
        own.rect.setSize(QSize(60, 30));
        own.alignment = Qt::AlignHCenter | Qt::AlignTop;
        lot.add(own);

        componentRows = &report.addBand(BandKind::SubDetail, 32);
        componentRows->add(boldField(report, QStringLiteral("DATA_OUT"), {5, 8}));
        const QList<QPair<QString, QPair<int, int>>> growing = {
            {QStringLiteral("LOTTO_OUT"), {85, 100}},
            {QStringLiteral("DESCRIZIONE_OUT"), {189, 204}},
            {QStringLiteral("FORNITORE_OUT"), {469, 241}}};
        for (const auto& [column, place] : growing) {
            Control c = boldField(report, column, {place.first, 8}, place.second);
            growDownwards(c);
            componentRows->add(c);
        }
        componentRows->add(
            boldField(report, QStringLiteral("AUTOPRODOTTO_OUT"), {397, 8}, 60, Qt::AlignHCenter));

        Band& footer = report.addBand(BandKind::PageFooter, 32);
        QRNote = addSheetFooter(report, footer);
    }
};

TQRTracciabilita::TQRTracciabilita() : d(std::make_unique<Private>()) {}
TQRTracciabilita::~TQRTracciabilita() = default;

void TQRTracciabilita::StampaSchedaTracciabilita(db::Connection& connection,
                                                 const QStringList& request) {
    d->QRNote->text = QStringLiteral("Quarzola ") + kVersion;
    const LotSheetKey key = readLotSheetRequest(request);
    std::unique_ptr<report::TableCursor> lot, components;
    try {
        LotSheetData data = readLotSheet(connection, key, false);
        d->heading.lblRagSociale->text = data.company.name;
        d->heading.MemoDati->text = data.company.lines;
        lot = std::move(data.lot);
        components = std::move(data.components);
        d->report.cursor = lot.get();
        d->componentRows->cursor = components.get();
        QString error;
        report::previewModal(d->report, &error);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Scheda tracciabilità non riuscita:" << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "Scheda tracciabilità non riuscita.";
    }
    d->report.cursor = nullptr;
    d->componentRows->cursor = nullptr;
}

TQRTracciabilita& QRTracciabilita() {
    static TQRTracciabilita form;
    return form;
}

} // namespace printing

#pragma once

// A listing as the program prints them: title, framed column headings, one
// framed line per row with a description that may wrap, the count and the total
// resting on the footer, and a footer with a note and the page number.

#include "report/Cursor.h"
#include "report/Report.h"

#include <QDate>
#include <memory>

inline void twoDecimals(QString& text) {
    bool ok = false;
    const double v = report::parseNumber(text, &ok);
    if (ok)
        text = QString::number(v, 'f', 2).replace(u'.', u',');
}

struct SampleListing {
    report::Report report;
    std::unique_ptr<report::TableCursor> rows;

    // Every wrapEvery-th row (0: none) holds a description of three lines.
    explicit SampleListing(int rowCount, int wrapEvery = 20) {
        using namespace report;
        QList<QVariantList> data;
        for (int i = 1; i <= rowCount; ++i) {
            const QString description =
                wrapEvery > 0 && i % wrapEvery == 0
                    ? QStringLiteral("Olio extravergine di oliva da olive raccolte a mano nel "
                                     "podere %1, frangitura a freddo entro 24 ore")
                          .arg(i)
                    : QStringLiteral("Farina di grano tenero tipo 0, sacco %1").arg(i);
            data.append({QStringLiteral("L%1").arg(i, 5, 10, QChar(u'0')),
                         QDate(2026, 1, 1).addDays(i), description, 2.5 * i});
        }
        rows = std::make_unique<TableCursor>(
            QStringList{"CODICE", "DATA", "DESCRIZIONE", "QUANTITA"}, data);
        report.cursor = rows.get();
        report.title = QStringLiteral("Elenco");

        Band& title = report.addBand(BandKind::Title, 105);
        Control heading = report.label(QStringLiteral("Elenco Partite\nAnno 2026"), {8, 32});
        heading.font = reportFont(QStringLiteral("Courier New"), 10, true);
        title.add(heading);
        Control when;
        when.kind = ControlKind::DateTime;
        when.rect = QRect(528, 32, 0, 0);
        when.autoSize = true;
        when.font = report.font;
        title.add(when);

        Band& header = report.addBand(BandKind::ColumnHeader, 32, true);
        header.add(report.label(QStringLiteral("Codice"), {5, 8}));
        header.add(report.label(QStringLiteral("Data"), {105, 8}));
        header.add(report.label(QStringLiteral("Descrizione"), {275, 8}));
        Control qty = report.label(QStringLiteral("Quantità"), {600, 8});
        qty.autoSize = false;
        qty.rect = QRect(600, 8, 100, 0);
        qty.alignment = Qt::AlignRight;
        header.add(qty);

        Band& detail = report.addBand(BandKind::Detail, 20, true);
        QFont bold = report.font;
        bold.setBold(true);
        auto field = [&](const QString& column, QRect rect) -> Control& {
            Control c = report.field(column, rect);
            c.font = bold;
            return detail.add(c);
        };
        field(QStringLiteral("CODICE"), {5, 4, 80, 0});
        field(QStringLiteral("DATA"), {105, 4, 150, 0});
        field(QStringLiteral("DESCRIZIONE"), {275, 4, 300, 0}).wordWrap = true;
        Control& q = field(QStringLiteral("QUANTITA"), {600, 4, 100, 0});
        q.alignment = Qt::AlignRight;
        q.onPrint = twoDecimals;

        Band& summary = report.addBand(BandKind::Summary, 40);
        summary.add(report.label(QStringLiteral("Righe"), {5, 12}));
        Control count;
        count.kind = ControlKind::Expression;
        count.text = QStringLiteral("COUNT");
        count.rect = QRect(60, 12, 60, 0);
        count.font = bold;
        summary.add(count);
        summary.add(report.label(QStringLiteral("Totale"), {500, 12}));
        Control total = count;
        total.text = QStringLiteral("SUM(QUANTITA)");
        total.rect = QRect(600, 12, 100, 0);
        total.alignment = Qt::AlignRight;
        total.onPrint = twoDecimals;
        summary.add(total);

        Band& footer = report.addBand(BandKind::PageFooter, 32);
        footer.add(report.label(QStringLiteral("Quarzola 0.10"), {4, 0}));
        Control page;
        page.kind = ControlKind::PageNumber;
        page.rect = QRect(359 - 38, 16, 0, 0);
        page.autoSize = true;
        page.font = report.font;
        footer.add(page);
    }
};

#pragma once

// What the lot sheet and the traceability sheet share: the request that
// names the lot, the rows read into memory in one short read-only
// transaction, the company heading and the page footer.
//
// Units: positions are 1/96 inch from the band's top-left corner.
// Thread: user-interface thread; the cursors made here are then read by the
// thread that produces the pages.

#include "report/Cursor.h"
#include "report/Report.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {
class Connection;
class Transaction;
} // namespace db

namespace printing {

// The key of the lot a sheet is asked for.
struct LotSheetKey {
    qint64 company = 0;
    qint64 year = 0;
    qint64 code = 0;
};

// Reads "C_AZIENDA=…", "ANNO=…" and "CODICE=…" by name (in any order, a
// trailing carriage return ignored). Throws db::ConversionError, naming the
// value, when one is missing, empty or not a whole number in decimal.
LotSheetKey readLotSheetRequest(const QStringList& request);

// Every row of a statement, kept in memory so that the transaction can end
// before the pages are made. Exact decimals come as text with the decimal
// comma, as they print.
std::unique_ptr<report::TableCursor> readRows(db::Transaction& transaction, const QString& sql,
                                              const QList<QPair<QString, QVariant>>& params);

// The company's name and its three lines (address; postcode, town and
// province; telephone), empty when the company is not found.
struct CompanyHeading {
    QString name;
    QString lines;
};
CompanyHeading readCompanyHeading(db::Transaction& transaction, qint64 company);

// What a sheet prints of a lot: its company's heading, its own row, its
// components and (when asked for) its uses, read in one short read-only
// transaction committed before returning. Throws db::Error.
struct LotSheetData {
    CompanyHeading company;
    std::unique_ptr<report::TableCursor> lot;
    std::unique_ptr<report::TableCursor> components;
    std::unique_ptr<report::TableCursor> uses; // null unless asked for
};
LotSheetData readLotSheet(db::Connection& connection, const LotSheetKey& key, bool withUses);

// The controls of a sheet's heading, made by addSheetHeading.
struct SheetHeading {
    report::Control* lblRagSociale = nullptr;
    report::Control* MemoDati = nullptr;
};
// The company's name, its three lines, the date and time of printing and
// the sheet's heading, on a title band 718 wide.
SheetHeading addSheetHeading(report::Report& report, report::Band& title, const QString& heading);
// The product note and the page number on a footer band.
report::Control* addSheetFooter(report::Report& report, report::Band& footer);

// A data field in the report's bold font; width 0 = as wide as its text.
report::Control boldField(const report::Report& report, const QString& column, QPoint at,
                          int width = 0, Qt::Alignment alignment = Qt::AlignLeft);
// Cuts the value of a one-line field that does not fit its width, ending it
// with an ellipsis, so it does not run into its neighbour.
void cutToWidth(report::Control& field);
// A text of several lines that grows downwards to be read in full.
void growDownwards(report::Control& field);

// The barcode of the lot's code, drawn only for a valid EAN-13 code, at the
// symbology's nominal size (report::ean13Size(1)) with its quiet zones, its
// top-left corner at `at`: nothing else may be printed in that box.
report::Control lotBarcode(const QString& column, QPoint at);

} // namespace printing

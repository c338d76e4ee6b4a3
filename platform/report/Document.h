#pragma once

// A finished document: its pages with their paper size and orientation. It is
// what the preview shows, what prints, and what our saved-document format
// (extension QRP) holds.
//
// The QRP file: the 8 bytes "QRPQUARZ", a big-endian 32-bit format version,
// then through a QDataStream (version Qt 6.4): the paper size (QPageSize id
// and its size in millimetres), the orientation, the page count, and each page
// as a block holding the QPicture streamed on its own, with the block's
// checksum. Pages are recorded in 1/96 inch from the paper's top-left corner.

#include "PageList.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPicture>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace report {

// Its pages wait in a temporary file (PageList), so a long document costs
// disk, not memory; each is read back as it is shown, printed or saved.
struct Document {
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    PageList pages;
    QString title; // the report's, as a saved PDF's title
};

inline constexpr quint32 kDocumentVersion = 1;

// Writes the document atomically; on failure returns false with a message for
// the user in *error and leaves any earlier file as it was.
bool saveDocument(const Document& document, const QString& path, QString* error);
// Reads a document; on failure (not ours, truncated, damaged, of a later
// version) returns false with a message for the user and leaves *document
// untouched.
bool loadDocument(const QString& path, Document* document, QString* error);

// Paints pages fromPage..toPage (1-based, inclusive; 0 for all) onto a printer
// already set up (or a PDF writer), each page scaled from 1/96 inch to the
// device, starting at the paper's corner.
bool paintDocument(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0);
// The same pages as a PDF file.
bool writePdf(const Document& document, const QString& path, QString* error);

} // namespace report

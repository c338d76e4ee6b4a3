#pragma once

// "Etichette GS1": labels of one lot on a sheet of A4 labels or one label per
// page for a label printer, laid out to the GS1 rules for the symbol chosen,
// and shown in the program's print preview.
//
// Sizes. GS1-128: quiet zones of 10 modules on both sides; the module
// (X-dimension) is 0.495 mm, the target of GS1 symbols scanned in general
// distribution, or the largest that fits the label's width, never below
// 0.250 mm; the bars take the height the label leaves, at most 31.75 mm (the
// general-distribution height) and never less than 15% of the symbol's
// length or 6.35 mm. GS1 DataMatrix: square, a quiet zone of two modules
// (GS1 asks one), module 0.743 mm (general distribution) or the largest
// that fits, never below 0.396 mm; on a label tall enough to give it a place
// of its own under the text, as large as the label allows up to 1.5 mm, the
// largest module general distribution admits. A symbol that cannot reach its
// minimum on the chosen label is refused before printing.
//
// Office printers leave a few millimetres of the paper unprinted: on a sheet
// whose labels run to the paper's edge the labels' content keeps 4 mm from
// it.

#include "EtichettaGs1.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace printing {

struct Gs1Sheet {
    QString key;    // as remembered in Opzioni.INI
    QString name;   // as the dialog shows it
    QSizeF paperMm; // the page
    QSizeF labelMm; // one label
    int columns = 1;
    int rows = 1;
    double leftMm = 0, topMm = 0;      // the first label's corner
    double pitchXMm = 0, pitchYMm = 0; // from one label's corner to the next
    bool turned = false;               // the label is read with the page turned (100×150)
    int perPage() const { return columns * rows; }
};

const QList<Gs1Sheet>& gs1Sheets();
const Gs1Sheet* gs1Sheet(const QString& key);

// Where things go on one label, in millimetres from its corner as read.
struct Gs1Plan {
    Gs1Label label;
    Gs1Symbol symbol = Gs1Symbol::Gs1_128;
    QString zintInput;
    QSizeF readMm;     // the label as read (turned or not)
    double module = 0; // X-dimension
    double barHeight = 0;
    QSize modules;            // the symbol, quiet zones left out
    QMarginsF margins;        // the content's distance from the label's edges
    bool matrixBelow = false; // the DataMatrix under the text, not beside it
};

// The human-readable interpretation in lines no wider than `widthMm` at the
// label's text size for it, broken only between elements.
QStringList gs1HumanReadableLines(const Gs1Label& label, double widthMm, double textMm);

// The layout, or why the symbol cannot be printed on that label (Italian).
std::optional<Gs1Plan> planGs1Label(const Gs1Label& label, Gs1Symbol symbol, const Gs1Sheet& sheet,
                                    QString* refusal);

// Paints one label with its top-left corner at the painter's origin, in
// millimetres (the painter already scaled to them).
void paintGs1Label(QPainter& painter, const Gs1Plan& plan, const Gs1Sheet& sheet);

// Makes the pages of `count` labels and shows them in the preview (modal).
// Returns the number of pages made.
int stampaEtichetteGs1(const Gs1Plan& plan, const Gs1Sheet& sheet, int count,
                       QString* error = nullptr);

} // namespace printing

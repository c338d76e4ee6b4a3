#pragma once

// A band report: a page, bands of controls placed at run time, and the cursors
// that feed them. The report only describes; Renderer turns it into pages.
//
// Units: positions and sizes are 1/96 inch; control positions are relative to
// the top-left corner of their band, band widths are the page's body width.
// Threads: while pages are produced (Renderer, PageProducer) the report, its
// cursors and its print handlers are used by the producing thread only.

#include "Cursor.h"
#include "PageLayout.h"

#include <QFont>
#include <QList>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>

class QPainter;

namespace report {

enum class ControlKind {
    Label,      // fixed text; several lines when it holds line breaks (a memo)
    Field,      // the current row's value of a column
    Expression, // a summary over the printed rows: SUM(c), COUNT, AVG(c), MIN(c), MAX(c)
    DateTime,   // the moment production started
    PageNumber, // the bare number of the page
    Barcode,    // an EAN-13 code (from a column or the text), or a painter of one's own
};

// Draws a barcode for a code into a box; false when the code cannot be drawn.
using BarcodePainter = std::function<bool(QPainter&, const QRectF&, const QString&)>;

struct Control {
    ControlKind kind = ControlKind::Label;
    QRect rect;     // height 0 = one line per line of text; width ignored with autoSize
    QString text;   // Label text, Expression formula, or a Barcode's fixed code
    QString column; // Field and Barcode: the column of the band's cursor
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool autoSize = false; // as wide as its longest line
    // Wraps within its width and grows downwards, the band with it; the
    // controls below its line move down as much.
    bool wordWrap = false;
    // What cannot be wrapped (a line; a word when the control wraps) and is
    // wider than the control is printed in a smaller size until it fits,
    // instead of running out of its box.
    bool shrinkToFit = false;
    bool frame = false;
    // Called on the producing thread just before the control prints; may
    // change its text.
    std::function<void(QString&)> onPrint;
    BarcodePainter barcodePainter; // empty = the built-in EAN-13 painter
};

enum class BandKind {
    Title,        // once, at the top of the first page
    Child,        // once, right after the title
    ColumnHeader, // at the top of every page (after the title on the first)
    Detail,       // once per row of the report's cursor
    SubHeader,    // once per detail row, before the sub-detail that follows it
    SubDetail,    // once per row of its own cursor, for every detail row
    Summary,      // once, resting on the footer of the last page
    PageFooter,   // at the bottom of every page
};

struct Band {
    BandKind kind = BandKind::Detail;
    int height = 20;
    bool frame = false; // all four sides
    bool enabled = true;
    Cursor* cursor = nullptr;     // SubDetail only; not owned
    std::deque<Control> controls; // references stay valid as controls are added

    Control& add(const Control& c) {
        controls.push_back(c);
        return controls.back();
    }
};

class Report {
public:
    Report();

    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The paper: A4 unless a report (labels) asks for another size.
    QPageSize pageSize{QPageSize::A4};
    double marginMm = 10.0;
    QFont font;               // the default font of controls made with label() and field()
    QString title;            // the print job's name
    Cursor* cursor = nullptr; // the detail rows; not owned; none = one empty row

    PageFrame frame() const { return PageFrame::sized(pageSize, orientation, marginMm); }

    Band& addBand(BandKind kind, int height, bool frame = false);
    // References to bands stay valid as more are added.
    std::deque<Band>& bands() { return m_bands; }
    const std::deque<Band>& bands() const { return m_bands; }
    Band* band(BandKind kind);
    // Removes every control of the bands of these kinds, keeping the bands.
    void clearControls(std::initializer_list<BandKind> kinds);

    // Controls in the report's font, ready to be placed with Band::add().
    Control label(const QString& text, QPoint at) const;
    Control field(const QString& column, QRect rect) const;

private:
    std::deque<Band> m_bands;
};

// A font by the name the report designs use ("Arial", "Courier New"); the
// metric twins from fonts-liberation stand in for them, so widths in report
// units hold.
QFont reportFont(const QString& family, double pointSize, bool bold = false);

} // namespace report

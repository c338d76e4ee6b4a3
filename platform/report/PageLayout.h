#pragma once

// The arithmetic of a band report, free of painters and printers: the page in
// report units, where each band falls, when a page breaks, how far a band
// grows to hold its text, and where a centred item starts.
//
// Units: every position and size here is in report units of 1/96 inch, measured
// from the top-left corner of the paper (pages) or of the band (controls).

#include <QList>
#include <QPageLayout>
#include <QPageSize>

namespace report {

// Millimetres to report units, rounded to the nearest unit (10 mm = 38).
int mmToUnits(double mm);

struct PageFrame {
    int width = 794;   // A4 portrait, 210 mm
    int height = 1123; // 297 mm
    int left = 38;
    int top = 38;
    int right = 38;
    int bottom = 38;

    int bodyWidth() const { return width - left - right; }
    int bodyBottom() const { return height - bottom; }

    // An A4 sheet in the given orientation with the same margin on every side.
    static PageFrame a4(QPageLayout::Orientation orientation, double marginMm);
    // Any paper, the same way.
    static PageFrame sized(const QPageSize& paper, QPageLayout::Orientation orientation,
                           double marginMm);
};

// Where a band goes: its page (0-based) and the top of the band on that page.
// When the band opened a new page, headerY tells where the repeated column
// heading goes on it (-1 when the page has none or the band did not break).
struct Placement {
    int page = 0;
    int y = 0;
    bool newPage = false;
    int headerY = -1;

    bool operator==(const Placement&) const = default;
};

// Fills pages from top to bottom. The page footer is kept free at the bottom of
// every page; a band that does not fit above it moves to a new page, which
// first receives the repeated heading. A band taller than an empty page is
// placed anyway (and cut by the page) so that production always ends.
class PageFlow {
public:
    PageFlow(const PageFrame& frame, int footerHeight);

    // The heading repeated at the top of every page started from now on; 0 for none.
    void setRepeatedHeader(int height) { m_header = height; }

    Placement place(int height);
    // A band that sits on the footer of the last page (the summary): on the
    // current page when the bands printed so far leave room for it, else on a
    // new one.
    Placement placeAtBottom(int height);

    int page() const { return m_page; }
    int y() const { return m_y; }
    int footerTop() const { return m_frame.bodyBottom() - m_footer; }
    int pageCount() const { return m_page + 1; }

private:
    Placement breakPage();
    bool pageIsEmpty() const { return m_y <= m_frame.top + m_headerOnPage; }

    PageFrame m_frame;
    int m_footer;
    int m_header = 0;
    int m_headerOnPage = 0;
    int m_page = 0;
    int m_y;
};

// A control that may grow downwards: its top in the band, its designed height,
// and the height its text needs.
struct GrowingBox {
    int top = 0;
    int designHeight = 0;
    int neededHeight = 0;
};

// The height of a band whose controls grow: every control keeps the space the
// design left below it, and the band never shrinks below its designed height.
int grownBandHeight(int designHeight, const QList<GrowingBox>& boxes);

// Left edge of an item of width own centred in a container of width outer,
// truncated toward zero.
int centredLeft(int outer, int own);

} // namespace report

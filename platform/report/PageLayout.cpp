#include "PageLayout.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace report {

int mmToUnits(double mm) {
    return int(std::lround(mm * 96.0 / 25.4));
}

PageFrame PageFrame::a4(QPageLayout::Orientation orientation, double marginMm) {
    PageFrame f;
    const int m = mmToUnits(marginMm);
    f.left = f.top = f.right = f.bottom = m;
    if (orientation == QPageLayout::Landscape)
        std::swap(f.width, f.height);
    return f;
}

PageFrame PageFrame::sized(const QPageSize& paper, QPageLayout::Orientation orientation,
                           double marginMm) {
    PageFrame f = a4(QPageLayout::Portrait, marginMm);
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    f.width = mmToUnits(mm.width());
    f.height = mmToUnits(mm.height());
    if (orientation == QPageLayout::Landscape)
        std::swap(f.width, f.height);
    return f;
}

PageFlow::PageFlow(const PageFrame& frame, int footerHeight)
    : m_frame(frame), m_footer(footerHeight), m_y(frame.top) {}

Placement PageFlow::breakPage() {
    ++m_page;
    m_y = m_frame.top;
    m_headerOnPage = 0;
    Placement p{m_page, m_y, true, -1};
    if (m_header > 0) {
        p.headerY = m_y;
        m_y += m_header;
        m_headerOnPage = m_header;
    }
    return p;
}

Placement PageFlow::place(int height) {
    Placement p{m_page, m_y, false, -1};
    if (m_y + height > footerTop() && !pageIsEmpty())
        p = breakPage();
    p.y = m_y;
    m_y += height;
    return p;
}

Placement PageFlow::placeAtBottom(int height) {
    Placement p{m_page, m_y, false, -1};
    if (m_y + height > footerTop() && !pageIsEmpty())
        p = breakPage();
    p.y = std::max(m_y, footerTop() - height);
    m_y = p.y + height;
    return p;
}

int grownBandHeight(int designHeight, const QList<GrowingBox>& boxes) {
    int h = designHeight;
    for (const GrowingBox& b : boxes) {
        const int below = std::max(0, designHeight - (b.top + b.designHeight));
        h = std::max(h, b.top + std::max(b.neededHeight, b.designHeight) + below);
    }
    return h;
}

int centredLeft(int outer, int own) {
    return (outer - own) / 2;
}

} // namespace report

#include "CardList.h"

#include "DataSource.h"
#include "data/Format.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace controls {

namespace {
constexpr int kMargin = 3;     // left and right of every line
constexpr int kCaptionGap = 3; // between a caption and its value
constexpr int kCellGap = 5;    // between two cells of a line
constexpr int kSeparator = 1;  // the line under each card

QFont captionFont(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    f.setPixelSize(qMax(8, (base.pixelSize() > 0 ? base.pixelSize() : 13) - 3));
    return f;
}
} // namespace

CardList::CardList(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(p);
}

CardList::CardList(DataSource* source, QWidget* parent) : CardList(parent) {
    setDataSource(source);
}

CardList::~CardList() {
    for (const auto& c : m_connections)
        disconnect(c);
}

void CardList::setDataSource(DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::datasetChanged, this, &CardList::bindDataset);
    bindDataset();
}

void CardList::bindDataset() {
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (ds) {
        using D = data::Dataset;
        m_connections << connect(ds, &D::rowsReset, this, &CardList::rowsChanged)
                      << connect(ds, &D::rowsInserted, this, &CardList::rowsInserted)
                      << connect(ds, &D::rowsRemoved, this, &CardList::rowsRemoved)
                      << connect(ds, &D::afterOpen, this, &CardList::rowsChanged)
                      << connect(ds, &D::afterClose, this, &CardList::rowsChanged)
                      << connect(ds, &D::rowChanged, viewport(), qOverload<>(&QWidget::update))
                      << connect(ds, &D::fieldChanged, viewport(), qOverload<>(&QWidget::update))
                      << connect(ds, &D::afterScroll, this, &CardList::currentChanged);
    }
    rowsChanged();
    currentChanged();
}

void CardList::setLines(const QList<CardLine>& lines) {
    m_lines = lines;
    updateScrollBar();
    viewport()->update();
}

void CardList::setLineHeight(int pixels) {
    m_lineHeight = qMax(1, pixels);
    updateScrollBar();
    viewport()->update();
}

int CardList::cardHeight() const {
    return int(qMax<qsizetype>(1, m_lines.size())) * m_lineHeight + kSeparator;
}

void CardList::setCardColor(const QColor& color) {
    m_cardColor = color;
    viewport()->update();
}

int CardList::rowCount() const {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->isOpen())
        return 0;
    // The cards are the one run of rows held: the head, or, when only rows
    // far down are held (the gap before them), those.
    return ds->gapAt() > 0 ? ds->gapAt() : ds->fetchedCount();
}

// Whether rows after the last card can still be read.
static bool moreAfter(const data::Dataset& ds) {
    return ds.gapAt() > 0 || !ds.endReached();
}

// Whether rows before the first card are still unread.
static bool moreBefore(const data::Dataset& ds) {
    return ds.gapAt() == 0;
}

int CardList::visibleCards() const {
    return qMax(1, viewport()->height() / cardHeight());
}

void CardList::fetchTo(int row) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->isOpen())
        return;
    while (row >= rowCount() && moreAfter(*ds)) {
        if (ds->fetchMore(qMax(visibleCards() * 2, row - rowCount() + 1)) <= 0)
            break;
    }
}

void CardList::updateScrollBar() {
    m_adjusting = true;
    QScrollBar* bar = verticalScrollBar();
    const int shown = visibleCards();
    bar->setPageStep(shown);
    bar->setRange(0, qMax(0, rowCount() - shown));
    m_adjusting = false;
}

void CardList::rowsChanged() {
    // A screenful at least, so that the scroll bar tells whether there is more.
    fetchTo(verticalScrollBar()->value() + visibleCards());
    updateScrollBar();
    viewport()->update();
}

// Row numbers count from the first row held: rows read in above the cards
// in view move their numbers down, and the view moves with them, so the
// same cards stay where they were.
void CardList::rowsInserted(int first, int last) {
    const int top = topRow();
    updateScrollBar();
    if (first <= top && rowCount() > 0)
        verticalScrollBar()->setValue(top + last - first + 1);
    rowsChanged();
}

void CardList::rowsRemoved(int first, int last) {
    const int top = topRow();
    updateScrollBar();
    if (first < top)
        verticalScrollBar()->setValue(top - (qMin(last, top - 1) - first + 1));
    rowsChanged();
}

// The first card held is in view and rows before it are unread: they are
// read after the list has painted, so the list can scroll up into them.
void CardList::readBehind() {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (m_behindPending || !ds || !ds->isOpen() || !moreBefore(*ds) || topRow() > 0)
        return;
    m_behindPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_behindPending = false;
            data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
            if (ds && ds->isOpen() && moreBefore(*ds) && topRow() == 0 &&
                ds->state() == data::Dataset::State::Browse)
                ds->fetchBackward(qMax(visibleCards() * 2, data::Dataset::defaultPageSize()));
        },
        Qt::QueuedConnection);
}

void CardList::currentChanged() {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (ds && ds->isOpen() && ds->hasCurrentRow())
        ensureVisible(ds->currentRow());
    viewport()->update();
}

void CardList::ensureVisible(int row) {
    fetchTo(row + 1);
    updateScrollBar();
    QScrollBar* bar = verticalScrollBar();
    const int shown = visibleCards();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + shown)
        bar->setValue(row - shown + 1);
}

bool CardList::moveTo(int row) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->isOpen())
        return false;
    fetchTo(row);
    // Above the first card held: the rows before it are read first (their
    // reading moves the row numbers down).
    while (row < 0 && moreBefore(*ds) && ds->state() == data::Dataset::State::Browse) {
        const int added =
            ds->fetchBackward(qMax(-row, qMax(visibleCards(), data::Dataset::defaultPageSize())));
        if (added <= 0)
            break;
        row += added;
    }
    const int count = rowCount();
    if (count == 0)
        return false;
    row = qBound(0, row, count - 1);
    if (row == ds->currentRow())
        return true;
    return ds->moveTo(row);
}

int CardList::rowAt(const QPoint& point) const {
    if (point.y() < 0)
        return -1;
    const int row = topRow() + point.y() / cardHeight();
    return row < rowCount() ? row : -1;
}

QRect CardList::cardRect(int row) const {
    const int offset = row - topRow();
    if (row < 0 || row >= rowCount() || offset < 0)
        return {};
    const QRect r(0, offset * cardHeight(), viewport()->width(), cardHeight() - kSeparator);
    return r.top() < viewport()->height() ? r : QRect();
}

QRect CardList::cellRect(const QRect& card, int line, int cell, int row) const {
    if (line < 0 || line >= m_lines.size() || cell < 0 || cell >= m_lines[line].size())
        return {};
    const CardLine& cells = m_lines[line];
    const int gaps = kCellGap * int(cells.size() - 1);
    // What each cell needs to show its caption and value whole (nothing
    // when no row is named).
    QList<int> need(cells.size(), 0);
    if (row >= 0) {
        const QFontMetrics values(font());
        const QFontMetrics captions(captionFont(font()));
        for (int i = 0; i < cells.size(); ++i)
            need[i] = captions.horizontalAdvance(cells[i].caption) + kCaptionGap +
                      values.horizontalAdvance(cellText(row, line, i)) + 1;
    }
    // A fixed cell keeps its width unless its value would be cut (a
    // quantity cut short reads as another number): then it takes what it
    // needs from the variable cells.
    const int room = qMax(0, card.width() - 2 * kMargin - gaps);
    QList<int> width(cells.size(), -1);
    int fixed = 0;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].fixed) {
            width[i] = qMax(0, cells[i].width);
            fixed += width[i];
        }
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].fixed && need[i] > width[i]) {
            const int grown = qMin(need[i], width[i] + qMax(0, room - fixed));
            fixed += grown - width[i];
            width[i] = grown;
        }
    int free = qMax(0, room - fixed);
    // A cell that needs less than its share takes only what it needs, and
    // the others share the rest; then every width is final.
    bool settled = false;
    while (!settled) {
        settled = true;
        int shares = 0;
        for (int i = 0; i < cells.size(); ++i)
            if (!cells[i].fixed && width[i] < 0)
                shares += qMax(1, cells[i].width);
        for (int i = 0; i < cells.size() && shares > 0; ++i) {
            if (cells[i].fixed || width[i] >= 0)
                continue;
            if (row >= 0 && need[i] <= free * qMax(1, cells[i].width) / shares) {
                width[i] = need[i];
                free -= need[i];
                settled = false;
                break;
            }
        }
    }
    // What is left goes to the cells not settled, or, when all fit, to
    // every variable cell, in proportion to their nominal widths.
    QList<int> open;
    for (int i = 0; i < cells.size(); ++i)
        if (!cells[i].fixed && width[i] < 0)
            open << i;
    if (open.isEmpty()) {
        for (int i = 0; i < cells.size(); ++i)
            if (!cells[i].fixed)
                open << i;
    }
    int shares = 0;
    for (int i : open)
        shares += qMax(1, cells[i].width);
    int shareBefore = 0;
    for (int i : open) {
        // Cumulative rounding, so that the shares fill the line exactly.
        const int start = shares ? free * shareBefore / shares : 0;
        shareBefore += qMax(1, cells[i].width);
        const int end = shares ? free * shareBefore / shares : 0;
        width[i] = qMax(0, width[i]) + end - start;
    }

    int x = card.left() + kMargin;
    for (int i = 0; i < cells.size(); ++i) {
        const int w = width[i];
        if (i == cell)
            return QRect(x, card.top() + line * m_lineHeight, w, m_lineHeight);
        x += w + kCellGap;
    }
    return {};
}

QString CardList::cellText(int row, int line, int cell) const {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || row < 0 || row >= rowCount() || line < 0 || line >= m_lines.size() || cell < 0 ||
        cell >= m_lines[line].size())
        return {};
    const int column = ds->columnIndex(m_lines[line][cell].column);
    if (column < 0)
        return {};
    return data::formatValue(ds->value(row, column));
}

QString CardList::cardToolTip(int row) const {
    QStringList parts;
    for (int l = 0; l < m_lines.size(); ++l)
        for (int c = 0; c < m_lines[l].size(); ++c)
            parts << QStringLiteral("%1: %2").arg(m_lines[l][c].caption, cellText(row, l, c));
    return parts.join(QLatin1Char('\n'));
}

void CardList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QFont valueFont = font();
    const QFont capFont = captionFont(valueFont);
    const QFontMetrics valueMetrics(valueFont);
    const QFontMetrics capMetrics(capFont);
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const int current = ds && ds->isOpen() ? ds->currentRow() : -1;
    const bool focused = hasFocus();
    const int count = rowCount();
    const int shown = visibleCards() + 1;
    if (count > 0)
        readBehind();
    for (int row = topRow(); row < count && row < topRow() + shown; ++row) {
        const QRect card = cardRect(row);
        if (card.isEmpty())
            break;
        const bool isCurrent = row == current;
        QColor back = m_cardColor;
        QColor ink = palette().color(QPalette::Text);
        QColor capInk = m_cardColor.darker(250);
        if (isCurrent && focused) {
            back = palette().color(QPalette::Highlight);
            ink = palette().color(QPalette::HighlightedText);
            capInk = ink;
        } else if (isCurrent) {
            // Still marked while the user looks elsewhere, without
            // competing with the list that has the focus.
            back = m_cardColor.darker(118);
        }
        p.fillRect(card, back);
        p.setPen(m_cardColor.darker(140));
        p.drawLine(card.left(), card.bottom() + 1, card.right(), card.bottom() + 1);
        for (int l = 0; l < m_lines.size(); ++l) {
            for (int c = 0; c < m_lines[l].size(); ++c) {
                const CardCell& cell = m_lines[l][c];
                QRect r = cellRect(card, l, c, row);
                if (r.width() <= 0)
                    continue;
                // The caption first, in small bold type, then the value in
                // what is left of the cell.
                const int capWidth = qMin(r.width(), capMetrics.horizontalAdvance(cell.caption));
                p.setFont(capFont);
                p.setPen(capInk);
                p.drawText(QRect(r.left(), r.top(), capWidth, r.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, cell.caption);
                r.setLeft(r.left() + capWidth + kCaptionGap);
                if (r.width() <= 0)
                    continue;
                p.setFont(valueFont);
                p.setPen(ink);
                const QString text =
                    valueMetrics.elidedText(cellText(row, l, c), Qt::ElideRight, r.width());
                p.drawText(r, int(cell.alignment | Qt::AlignVCenter), text);
            }
        }
        if (isCurrent && focused) {
            p.setPen(QPen(ink, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(card.adjusted(0, 0, -1, -1));
        }
    }
}

void CardList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    rowsChanged();
    currentChanged();
}

void CardList::keyPressEvent(QKeyEvent* event) {
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const int current = ds && ds->hasCurrentRow() ? ds->currentRow() : -1;
    switch (event->key()) {
    case Qt::Key_Up:
        moveTo(current - 1);
        break;
    case Qt::Key_Down:
        moveTo(current + 1);
        break;
    case Qt::Key_PageUp:
        moveTo(current - visibleCards());
        break;
    case Qt::Key_PageDown:
        moveTo(current + visibleCards());
        break;
    case Qt::Key_Home:
        // The list's first and last rows, read from their end of the list.
        if (ds && ds->isOpen())
            ds->first();
        break;
    case Qt::Key_End:
        if (ds && ds->isOpen())
            ds->last();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CardList::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0)
            moveTo(row);
    }
    event->accept();
}

void CardList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint());
    if (row < 0 || !moveTo(row))
        return;
    emit doubleClicked();
}

void CardList::scrollContentsBy(int, int) {
    if (!m_adjusting) {
        // Scrolled towards the end: read the next cards before they show.
        const int before = rowCount();
        fetchTo(topRow() + visibleCards());
        if (rowCount() != before)
            updateScrollBar();
    }
    viewport()->update();
}

bool CardList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        if (row >= 0)
            QToolTip::showText(help->globalPos(), cardToolTip(row), viewport(), cardRect(row));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CardList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CardList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace controls

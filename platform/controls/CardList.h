#pragma once

// A list that shows each row of a dataset as a card: a few lines of
// captioned cells, one under the other, every card the same height. The
// caller gives the lines and their cells (column, caption, width fixed or
// shared), the line height and the card colour; the list knows nothing else
// of what it shows.
//
// Widths: a fixed cell takes its width in pixels (more when its value
// would be cut, taken from the variable cells); the variable cells of a
// line share what is left in proportion to their nominal widths, except that
// a cell whose text needs less than its share lends the rest to the others. A value
// that does not fit is cut with an ellipsis; the whole card is the tooltip.
//
// The current card is the dataset's current row, both ways: a click or a key
// (arrows, page keys, Home, End) moves the dataset, and a move of the dataset
// brings its card into view. The vertical scroll bar is always shown and
// counts cards. A double-click makes the card under the mouse current and
// then emits doubleClicked().
//
// The rows are read from the dataset as the list scrolls to them, after the
// last card and, when the list holds only rows far down (a row found by a
// search, the last rows), before the first. Owner and
// thread: a widget of the user-interface thread; the data source must
// outlive it or be cleared first.

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QString>

namespace controls {

class DataSource;

struct CardCell {
    QString column;
    QString caption;
    int width = 100;    // pixels when fixed, else a share of the free width
    bool fixed = false; // fixed width
    Qt::Alignment alignment = Qt::AlignLeft;
};

using CardLine = QList<CardCell>;

class CardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CardList(QWidget* parent = nullptr);
    CardList(DataSource* source, QWidget* parent = nullptr);
    ~CardList() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }

    void setLines(const QList<CardLine>& lines);
    const QList<CardLine>& lines() const { return m_lines; }
    void setLineHeight(int pixels);
    int lineHeight() const { return m_lineHeight; }
    int cardHeight() const;
    void setCardColor(const QColor& color);
    QColor cardColor() const { return m_cardColor; }

    // The card of the first row in view.
    int topRow() const { return verticalScrollBar()->value(); }
    // The row of the card at a point of the viewport; -1 when none.
    int rowAt(const QPoint& point) const;
    // Where a row's card is drawn in the viewport (empty when out of view).
    QRect cardRect(int row) const;
    // The rectangle of a cell within its card's rectangle: for a row, a
    // variable cell whose caption and value need less than its share takes
    // only that, leaving the rest to the others; without a row (-1), by the
    // nominal widths alone. And the text drawn there (caption excluded).
    QRect cellRect(const QRect& card, int line, int cell, int row = -1) const;
    QString cellText(int row, int line, int cell) const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void bindDataset();
    void rowsChanged();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void readBehind();
    void currentChanged();
    int rowCount() const;
    int visibleCards() const;
    // Reads rows from the dataset until `row` is held or the list ends.
    void fetchTo(int row);
    void updateScrollBar();
    void ensureVisible(int row);
    bool moveTo(int row);
    QString cardToolTip(int row) const;

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<CardLine> m_lines;
    int m_lineHeight = 15;
    QColor m_cardColor = QColor(208, 248, 208);
    bool m_adjusting = false;
    bool m_behindPending = false;
};

} // namespace controls

#include "ScrollingText.h"

#include <QFontMetrics>
#include <QPainter>

namespace controls {

namespace {
constexpr int kTickMs = 20;
}

ScrollingText::ScrollingText(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(kTickMs); });
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScrollingText::setText(const QString& text) {
    m_text = text;
    update();
}

void ScrollingText::setSpeed(int pixelsPerSecond) {
    m_speed = qMax(0, pixelsPerSecond);
}

void ScrollingText::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void ScrollingText::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void ScrollingText::start() {
    if (!m_placed) {
        m_offset = width();
        m_placed = true;
    }
    m_timer.start();
}

void ScrollingText::stop() {
    m_timer.stop();
}

int ScrollingText::textWidth() const {
    return QFontMetrics(font()).horizontalAdvance(m_text);
}

void ScrollingText::advance(int milliseconds) {
    if (!m_placed) {
        m_offset = width();
        m_placed = true;
    }
    m_offset -= double(m_speed) * milliseconds / 1000.0;
    // Gone past the left edge: come back in from the right.
    if (m_offset < -textWidth())
        m_offset = width();
    update();
}

void ScrollingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background.isValid() ? m_background : palette().color(backgroundRole()));
    p.setPen(m_textColor);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int baseline = (height() + fm.ascent() - fm.descent()) / 2;
    p.drawText(QPointF(m_offset, baseline), m_text);
}

void ScrollingText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_placed)
        m_offset = width();
}

} // namespace controls

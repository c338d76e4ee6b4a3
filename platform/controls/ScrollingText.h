#pragma once

// A one-line banner text that moves from right to left inside its own
// rectangle: it enters at the right edge, leaves at the left one and starts
// again. It paints on its own background colour.

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace controls {

class ScrollingText : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // Speed in pixels per second.
    void setSpeed(int pixelsPerSecond);
    int speed() const { return m_speed; }
    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Where the text's left edge is now, relative to the widget (starts at
    // the right edge, width()).
    int textOffset() const { return int(m_offset); }
    int textWidth() const;
    // Moves the text as if `milliseconds` had passed; the timer calls this.
    void advance(int milliseconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    int m_speed = 100;
    double m_offset = 0;
    bool m_placed = false;
    QColor m_textColor = Qt::black;
    QColor m_background;
    QTimer m_timer;
};

} // namespace controls

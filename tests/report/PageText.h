#pragma once

// Plays a page back onto a paint device that keeps what was drawn: every text
// with where it starts (its baseline, in report units) and every filled
// rectangle, so tests read a page instead of looking at it.

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <algorithm>

struct DrawnText {
    QString text;
    QPointF at;
};

struct PageText {
    QList<DrawnText> texts;
    int filledRects = 0;
    QRectF filledBounds; // around every filled rectangle, in report units

    QStringList strings() const {
        QStringList out;
        for (const DrawnText& t : texts)
            out << t.text;
        return out;
    }
    const DrawnText* find(const QString& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    bool contains(const QString& text) const { return find(text) != nullptr; }
};

class PageTextEngine : public QPaintEngine {
public:
    explicit PageTextEngine(PageText& out) : QPaintEngine(AllFeatures), m_out(out) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrush)
            m_brush = state.brush().style() != Qt::NoBrush;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        m_out.texts.append({item.text(), m_transform.map(p)});
    }
    void drawRects(const QRectF* rects, int count) override {
        if (!m_brush)
            return;
        m_out.filledRects += count;
        for (int i = 0; i < count; ++i)
            m_out.filledBounds |= m_transform.mapRect(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override {
        if (!m_brush)
            return;
        m_out.filledRects += count;
        for (int i = 0; i < count; ++i)
            m_out.filledBounds |= m_transform.mapRect(QRectF(rects[i]));
    }
    void drawPath(const QPainterPath& path) override {
        if (!m_brush)
            return;
        ++m_out.filledRects;
        m_out.filledBounds |= m_transform.map(path).boundingRect();
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        if (!m_brush)
            return;
        ++m_out.filledRects;
        m_out.filledBounds |=
            m_transform.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect();
    }
    Type type() const override { return User; }

private:
    PageText& m_out;
    QTransform m_transform;
    bool m_brush = false;
};

class PageTextDevice : public QPaintDevice {
public:
    explicit PageTextDevice(PageText& out) : m_engine(out) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 1123;
        case PdmHeight:
            return 1123;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * devicePixelRatioFScale();
        case PdmDepth:
            return 32;
        default:
            return 1000;
        }
    }

private:
    mutable PageTextEngine m_engine;
};

inline PageText readPage(const QPicture& page) {
    PageText out;
    PageTextDevice device(out);
    QPainter p(&device);
    p.drawPicture(0, 0, page);
    p.end();
    return out;
}

/*
 * Draws the program's icons in code rather than loading image files. Each paintX function draws on
 * a 32×32 grid of logical units. render() scales that grid onto a transparent square pixmap of the
 * asked size, and icon() gathers the 32- and 64-pixel versions into a QIcon. Coordinates ending in
 * .5 under 1-unit pens put each stroke on whole pixels at 32 pixels. paintLens and paintRecall
 * reuse paintChain and paintCrate, shifted, as their backgrounds.
 */
#include "Icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace workspace::icons {

namespace {

using Painter = std::function<void(QPainter&)>;

QPixmap render(const Painter& paint, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For size 16 the scale is 0.5, so a point at (32, 32) lands on the pixmap's corner.
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return pm;
}

QIcon icon(const Painter& paint) {
    QIcon i;
    i.addPixmap(render(paint, 32));
    i.addPixmap(render(paint, 64));
    return i;
}

const QColor kOutline(60, 60, 60);

void paintCrystal(QPainter& p) {
    // Three hexagonal points of different heights standing on a base.
    auto point = [&p](double cx, double top, double w, double bottom, QColor c) {
        QPainterPath path;
        path.moveTo(cx, top);
        path.lineTo(cx + w / 2, top + w * 0.6);
        path.lineTo(cx + w / 2, bottom);
        path.lineTo(cx - w / 2, bottom);
        path.lineTo(cx - w / 2, top + w * 0.6);
        path.closeSubpath();
        QLinearGradient g(cx - w / 2, 0, cx + w / 2, 0);
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(0.5, c);
        g.setColorAt(1, c.darker(130));
        p.setBrush(g);
        p.setPen(QPen(c.darker(180), 0.8));
        p.drawPath(path);
        p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
    };
    point(9, 10, 8, 29, QColor(200, 160, 220));
    point(23, 8, 8, 29, QColor(190, 150, 215));
    // The tallest point is drawn last so that it overlaps the two side points.
    point(16, 2, 10, 29, QColor(225, 190, 235));
    p.setPen(QPen(QColor(120, 90, 70), 1));
    p.setBrush(QColor(170, 130, 100));
    // The base runs from y 27 to 30.5, so it covers the points' bottom edges at 29.
    p.drawRoundedRect(QRectF(3, 27, 26, 3.5), 1, 1);
}

void paintBarcode(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 5.5, 27, 21));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Even entries are bars and odd entries are gaps; each step moves on by its width plus 0.6.
    const int widths[] = {1, 1, 2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1};
    double x = 5;
    // x reaches 27.6 after entry 10, whose bar spans 25 to 27, so entries 11 to 15 are never used
    // and every bar ends inside the frame's inner edge at 29.
    for (int i = 0; i < 16 && x < 27; ++i) {
        if (i % 2 == 0)
            p.drawRect(QRectF(x, 8, widths[i], 14));
        x += widths[i] + 0.6;
    }
}

void paintChain(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 90, 100), 3.2));
    p.drawRoundedRect(QRectF(3, 10, 15, 9), 4.5, 4.5);
    p.drawRoundedRect(QRectF(14, 13, 15, 9), 4.5, 4.5);
    // The same links are stroked again with a thin light pen over the thick dark one, which gives
    // each link a dark rim and a light core.
    p.setPen(QPen(QColor(190, 190, 205), 1.2));
    p.drawRoundedRect(QRectF(3, 10, 15, 9), 4.5, 4.5);
    p.drawRoundedRect(QRectF(14, 13, 15, 9), 4.5, 4.5);
}

void paintCrate(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 30), 1));
    p.setBrush(QColor(205, 150, 85));
    p.drawRect(QRectF(4.5, 9.5, 23, 18));
    p.setBrush(QColor(225, 175, 105));
    p.drawRect(QRectF(3.5, 6.5, 25, 4));
    p.drawLine(QPointF(4.5, 15.5), QPointF(27.5, 15.5));
    p.drawLine(QPointF(4.5, 21.5), QPointF(27.5, 21.5));
    p.setBrush(QColor(90, 160, 60));
    p.setPen(QPen(QColor(50, 110, 30), 0.8));
    p.drawEllipse(QRectF(9, 2, 6, 6));
    p.drawEllipse(QRectF(15, 1.5, 6, 6));
}

void paintBuilding(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(200, 90, 70));
    QPolygonF roof;
    roof << QPointF(3, 13) << QPointF(16, 3) << QPointF(29, 13);
    p.drawPolygon(roof);
    p.setBrush(QColor(235, 225, 200));
    p.drawRect(QRectF(5.5, 13.5, 21, 15));
    p.setBrush(QColor(120, 170, 220));
    // Three windows at x 8, 14.5 and 21, above the door at 14 to 18.
    for (int c = 0; c < 3; ++c)
        p.drawRect(QRectF(8 + c * 6.5, 16, 3.5, 4));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(14, 22.5, 4, 6));
}

void paintPerson(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(60, 120, 200));
    QPainterPath body;
    body.moveTo(5, 30);
    // The curve from one bottom corner to the other is closed straight along y 30, which gives
    // rounded shoulders with a flat base.
    body.cubicTo(5, 18, 27, 18, 27, 30);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(245, 210, 170));
    p.drawEllipse(QRectF(10, 3, 12, 13));
}

void paintSheet(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    QPolygonF sheet;
    // The top-right corner is cut from (21, 2.5) to (26.5, 8) to show a folded page.
    sheet << QPointF(6.5, 2.5) << QPointF(21, 2.5) << QPointF(26.5, 8) << QPointF(26.5, 29.5)
          << QPointF(6.5, 29.5);
    p.drawPolygon(sheet);
    p.setPen(QPen(QColor(80, 110, 170), 1.4));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(10, 11 + i * 3.8), QPointF(i == 4 ? 18 : 23, 11 + i * 3.8));
}

void paintLorry(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(230, 180, 40));
    p.drawRect(QRectF(2.5, 8.5, 17, 14));
    p.setBrush(QColor(200, 60, 50));
    QPolygonF cab;
    cab << QPointF(19.5, 12.5) << QPointF(26, 12.5) << QPointF(29.5, 17) << QPointF(29.5, 22.5)
        << QPointF(19.5, 22.5);
    p.drawPolygon(cab);
    p.setBrush(QColor(150, 200, 235));
    p.drawRect(QRectF(21.5, 14, 4, 3.5));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(5, 20, 6, 6));
    p.drawEllipse(QRectF(21, 20, 6, 6));
}

void paintShelves(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(4, 3), QPointF(4, 30));
    p.drawLine(QPointF(28, 3), QPointF(28, 30));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(4, 11 + i * 9), QPointF(28, 11 + i * 9));
    p.setPen(QPen(QColor(110, 70, 30), 0.8));
    const QColor boxes[] = {QColor(205, 150, 85), QColor(90, 160, 60), QColor(60, 120, 200)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(boxes[i]);
        // Each box's bottom is at 10 + 9·i, on the top edge of the 2-unit shelf line at 11 + 9·i.
        // The left box moves right and the right box moves left by 2 per shelf.
        p.drawRect(QRectF(6.5 + i * 2, 4.5 + i * 9, 7, 5.5));
        p.drawRect(QRectF(16.5 - i * 2, 4.5 + i * 9, 6, 5.5));
    }
}

void paintLens(QPainter& p) {
    // save/restore keeps the shift on the chain only, so the lens is drawn in the unshifted grid.
    p.save();
    p.translate(-2, 2);
    paintChain(p);
    p.restore();
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    // An alpha of 140 leaves the chain visible through the glass.
    p.setBrush(QColor(220, 235, 255, 140));
    p.drawEllipse(QRectF(11, 3, 15, 15));
    p.setPen(QPen(QColor(110, 70, 30), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23.5, 16.5), QPointF(29, 22));
}

// A lot of goods under a warning sign: the lot called back.
void paintRecall(QPainter& p) {
    p.save();
    p.translate(-3, 3);
    paintCrate(p);
    p.restore();
    QPainterPath sign;
    sign.moveTo(22, 2.5);
    sign.lineTo(30.5, 17.5);
    sign.lineTo(13.5, 17.5);
    sign.closeSubpath();
    p.setPen(QPen(QColor(150, 20, 20), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(235, 60, 40));
    p.drawPath(sign);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The exclamation mark: a stroke and a round-capped dot, white on the red sign.
    p.drawLine(QPointF(22, 7.5), QPointF(22, 12));
    p.drawPoint(QPointF(22, 15));
}

void paintCalendar(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 5.5, 25, 24));
    p.setBrush(QColor(200, 60, 50));
    p.drawRect(QRectF(3.5, 5.5, 25, 6));
    p.setPen(QPen(kOutline, 1.8));
    p.drawLine(QPointF(9, 3), QPointF(9, 8));
    p.drawLine(QPointF(23, 3), QPointF(23, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(6.5 + c * 5.5, 14 + r * 5, 3, 3));
    p.setBrush(QColor(60, 120, 200));
    // Column 2 of row 1 is drawn again in blue over its grey square, marking one day.
    p.drawRect(QRectF(6.5 + 2 * 5.5, 14 + 5, 3, 3));
}

} // namespace

// Plain pixmaps at the caller's size, for use outside icons.
QPixmap crystal(int size) {
    return render(paintCrystal, size);
}
QPixmap barcode(int size) {
    return render(paintBarcode, size);
}
QPixmap chain(int size) {
    return render(paintChain, size);
}
QPixmap crate(int size) {
    return render(paintCrate, size);
}

// Each icon holds the 32- and 64-pixel renderings of one painter; Qt picks or scales between them.
QIcon aziende() {
    return icon(paintBuilding);
}
QIcon clienti() {
    return icon(paintPerson);
}
QIcon descrizioni() {
    return icon(paintSheet);
}
QIcon fornitori() {
    return icon(paintLorry);
}
QIcon partite() {
    return icon(paintCrate);
}
QIcon posizioni() {
    return icon(paintShelves);
}
QIcon tracciabilita() {
    return icon(paintLens);
}
QIcon richiamo() {
    return icon(paintRecall);
}
QIcon aziendaAnno() {
    return icon(paintCalendar);
}
QIcon application() {
    // The same drawing as crystal().
    return icon(paintCrystal);
}

} // namespace workspace::icons

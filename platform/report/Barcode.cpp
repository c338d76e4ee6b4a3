#include "Barcode.h"

#include "db/Conversion.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <zint.h>

namespace report {

QString CalcolaCheckDigit(const QString& digits) {
    const int n = int(digits.size());
    int sum = 0;
    for (int i = 1; i <= n; ++i) {
        const QChar c = digits[i - 1];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw db::ConversionError(
                QStringLiteral("\"%1\" non è un numero intero valido").arg(digits).toStdString());
        const int weight = (n - i + 1) % 2 == 1 ? 3 : 1;
        sum += weight * (c.unicode() - '0');
    }
    const int r = sum % 10;
    const int check = r == 0 ? 0 : 10 - r;
    return digits + QChar(QLatin1Char(char('0' + check)));
}

bool ControllaEAN13(const QString& code) {
    // A thirteen-digit text always fits a 64-bit integer, so the integer test
    // comes down to "digits only", which CalcolaCheckDigit enforces.
    if (code.size() != 13)
        return false;
    try {
        return CalcolaCheckDigit(code.left(12)) == code;
    } catch (const db::ConversionError&) {
        return false;
    }
}

bool isEan13Input(const QString& code) {
    if (code.size() != 12 && code.size() != 13)
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    if (code.size() == 12)
        return true;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code.at(12).unicode() - '0';
}

namespace {

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// The code as zint's vector drawing (rectangles and texts), its bars
// `height` modules high; none when it cannot be drawn.
Symbol encode(const QString& code, float height) {
    Symbol symbol(nullptr, ZBarcode_Delete);
    if (!isEan13Input(code))
        return symbol;
    symbol.reset(ZBarcode_Create());
    if (!symbol)
        return symbol;
    symbol->symbology = BARCODE_EANX;
    symbol->height = height;
    symbol->scale = 1;
    symbol->show_hrt = 1;
    const QByteArray data = code.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 ||
        symbol->vector->height <= 0)
        symbol.reset();
    return symbol;
}

// The nominal height of the bars, in modules.
constexpr float kNominalHeight = float(22.85 / 0.33);

// Vector units per module: the bars of an EAN-13 symbol span 95 modules.
double moduleOf(const zint_vector& v) {
    double left = 1e9, right = -1e9;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        left = std::min(left, double(r->x));
        right = std::max(right, double(r->x + r->width));
    }
    return right > left ? (right - left) / 95 : 1;
}

// Paints the vector drawing, its units already mapped onto the page.
void drawVector(QPainter& painter, const zint_vector& v) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            painter.drawRect(QRectF(r->x, r->y, r->width, r->height));
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v.strings; s; s = s->next) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(std::max(1, int(s->fsize)));
        painter.setFont(f);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // y is the baseline; halign 0 centres the text on x, 1 starts it there, 2 ends it there.
        const qreal w = painter.fontMetrics().horizontalAdvance(text);
        qreal x = s->x;
        if (s->halign == 0)
            x -= w / 2;
        else if (s->halign == 2)
            x -= w;
        painter.drawText(QPointF(x, s->y), text);
    }
}

} // namespace

bool paintEan13(QPainter& painter, const QRectF& box, const QString& code) {
    const Symbol symbol = encode(code, 50);
    if (!symbol)
        return false;
    const zint_vector& v = *symbol->vector;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / v.width, box.height() / v.height);
    drawVector(painter, v);
    painter.restore();
    return true;
}

QSizeF ean13Size(double magnification) {
    // zint's drawing includes both quiet zones and the digits below.
    static const QSizeF nominal = [] {
        const Symbol symbol = encode(QStringLiteral("000000000000"), kNominalHeight);
        if (!symbol)
            return QSizeF(113 * kEan13ModuleUnits, 77.44 * kEan13ModuleUnits);
        const zint_vector& v = *symbol->vector;
        const double scale = kEan13ModuleUnits / moduleOf(v);
        return QSizeF(v.width * scale, v.height * scale);
    }();
    return nominal * magnification;
}

bool paintEan13(QPainter& painter, const QPointF& at, double magnification, const QString& code) {
    const Symbol symbol = encode(code, kNominalHeight);
    if (!symbol)
        return false;
    const zint_vector& v = *symbol->vector;
    const double scale = kEan13ModuleUnits * magnification / moduleOf(v);
    painter.save();
    painter.translate(at);
    painter.scale(scale, scale);
    drawVector(painter, v);
    painter.restore();
    return true;
}

} // namespace report

#include "Gs1Symbol.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <zint.h>

namespace report {

namespace {

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

Symbol encode(Gs1Kind kind, const QString& input, QString* error) {
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return symbol;
    symbol->symbology = kind == Gs1Kind::Linear128 ? BARCODE_GS1_128 : BARCODE_DATAMATRIX;
    symbol->input_mode = GS1_MODE;
    symbol->show_hrt = 0;
    symbol->scale = 1;
    if (kind == Gs1Kind::DataMatrix)
        symbol->option_3 = DM_SQUARE;
    else
        symbol->height = 50;
    const QByteArray data = input.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    if (rc >= ZINT_ERROR || !symbol->vector || !symbol->vector->rectangles) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        symbol.reset();
    }
    return symbol;
}

struct Extent {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

Extent extentOf(const zint_vector& v) {
    Extent e;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        e.left = std::min(e.left, double(r->x));
        e.top = std::min(e.top, double(r->y));
        e.right = std::max(e.right, double(r->x + r->width));
        e.bottom = std::max(e.bottom, double(r->y + r->height));
    }
    return e;
}

} // namespace

std::optional<QSize> gs1Modules(Gs1Kind kind, const QString& zintInput, QString* error) {
    const Symbol symbol = encode(kind, zintInput, error);
    if (!symbol)
        return std::nullopt;
    return QSize(symbol->width, kind == Gs1Kind::DataMatrix ? symbol->rows : 1);
}

bool paintGs1(QPainter& painter, Gs1Kind kind, const QString& zintInput, const QPointF& at,
              double module, double barHeight) {
    const Symbol symbol = encode(kind, zintInput, nullptr);
    if (!symbol)
        return false;
    const zint_vector& v = *symbol->vector;
    const Extent e = extentOf(v);
    // Vector units per module, from the drawing's own span: the first and
    // the last module of both symbols are dark.
    const double unit = (e.right - e.left) / std::max(1, symbol->width);
    const double sx = module / unit;
    const double sy = kind == Gs1Kind::DataMatrix ? sx : barHeight / (e.bottom - e.top);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            painter.drawRect(QRectF(at.x() + (r->x - e.left) * sx, at.y() + (r->y - e.top) * sy,
                                    r->width * sx, r->height * sy));
    painter.restore();
    return true;
}

} // namespace report

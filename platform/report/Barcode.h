#pragma once

// EAN-13 barcodes drawn from zint's vector output with QPainter, so they stay
// sharp at any zoom and on any printer.

#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// True for exactly 12 digits (the check digit is added) or 13 digits whose
// check digit is right. zint pads or changes symbology for other lengths, so
// nothing else is drawn.
bool isEan13Input(const QString& code);

// Draws the code stretched to the box, bars and human-readable digits; false
// (and nothing drawn) when the code is not a valid EAN-13 input.
bool paintEan13(QPainter& painter, const QRectF& box, const QString& code);

} // namespace report

#pragma once

// EAN-13 barcodes drawn from zint's vector output with QPainter, so they stay
// sharp at any zoom and on any printer.

#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// The digits followed by their EAN-13 (GS1 modulo 10) check digit: weights 3
// and 1 alternate from the rightmost digit leftwards. Throws
// db::ConversionError on any character that is not a decimal digit.
QString CalcolaCheckDigit(const QString& digits);

// True only for exactly thirteen decimal digits whose last one is the check
// digit of the first twelve.
bool ControllaEAN13(const QString& code);

// True for exactly 12 digits (the check digit is added) or 13 digits whose
// check digit is right. zint pads or changes symbology for other lengths, so
// nothing else is drawn.
bool isEan13Input(const QString& code);

// Draws the code stretched to the box, bars and human-readable digits; false
// (and nothing drawn) when the code is not a valid EAN-13 input.
bool paintEan13(QPainter& painter, const QRectF& box, const QString& code);

} // namespace report

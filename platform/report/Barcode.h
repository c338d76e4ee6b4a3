#pragma once

// EAN-13 barcodes drawn from zint's vector output with QPainter, so they stay
// sharp at any zoom and on any printer.

#include <QRectF>
#include <QSizeF>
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

// The symbol at its true size. Magnification 1.0 is the symbology's nominal
// size: a module of 0.33 mm, bars 22.85 mm high, 37.29 mm wide with the
// quiet zones (11 modules left of the bars, 7 right), which scanners need
// free of any mark. Below 0.8 a scanner may not read it. Sizes and
// positions in report units (1/96 inch).
constexpr double kEan13ModuleUnits = 0.33 * 96 / 25.4;
// The whole symbol (quiet zones and digits included) at a magnification.
QSizeF ean13Size(double magnification);
// Draws it with the top-left corner of its left quiet zone at `at`; false,
// and nothing drawn, for a code that is not a valid EAN-13 input.
bool paintEan13(QPainter& painter, const QPointF& at, double magnification, const QString& code);

} // namespace report

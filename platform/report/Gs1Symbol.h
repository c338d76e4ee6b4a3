#pragma once

// GS1-128 and GS1 DataMatrix symbols drawn from zint's vector output with
// QPainter, at a module size the caller chooses, so that a label can be
// laid out to the X-dimension and quiet zones the GS1 rules ask for.

#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>

class QPainter;

namespace report {

enum class Gs1Kind { Linear128, DataMatrix };

// The symbol's size in modules, quiet zones left out (a GS1-128 has no
// height in modules: its height is 1). `zintInput` is the element string
// with the AIs in square brackets ("[01]…[10]…"). Nothing, with zint's
// reason in *error, when it cannot be encoded.
std::optional<QSize> gs1Modules(Gs1Kind kind, const QString& zintInput, QString* error = nullptr);

// Paints the symbol with the top-left corner of its first module at `at`,
// each module `module` painter units wide (and high, for DataMatrix); the
// bars of a GS1-128 are `barHeight` high. No human-readable text: the label
// prints it itself. False, and nothing painted, when it cannot be encoded.
bool paintGs1(QPainter& painter, Gs1Kind kind, const QString& zintInput, const QPointF& at,
              double module, double barHeight = 0);

} // namespace report

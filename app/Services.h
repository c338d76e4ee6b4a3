#pragma once

// Small services of the main window used by the lot window and the reports.

#include <QString>
#include <stdexcept>

class QWidget;

namespace controls {
class DataSource;
class DbEdit;
} // namespace controls

namespace app {

// A text that should hold only decimal digits did not.
class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The digits followed by their EAN-13 (GS1 modulo 10) check digit: weights 3
// and 1 alternate from the rightmost digit leftwards. Throws ConversionError
// on any character that is not a decimal digit.
QString CalcolaCheckDigit(const QString& digits);

// True only for exactly thirteen decimal digits whose last one is the check
// digit of the first twelve.
bool ControllaEAN13(const QString& code);

// The first data-bound edit of the window bound to the column (compared
// without regard to case), walking the window's widgets depth first in the
// order they were added; nullptr when there is none. With a data source,
// only the edits bound to it count (a window with several lists).
controls::DbEdit* CercaEditCampo(QWidget* window, const QString& column,
                                 const controls::DataSource* source = nullptr);

} // namespace app

#pragma once

// GS1 element strings: the data of a GS1-128 or GS1 DataMatrix symbol, as
// application identifiers (AIs) each followed by its value. Built for the
// labels, and read back from what a scanner types.
//
// A scanner in keyboard mode types the data as keys: the symbology
// identifier first when it is set to send one ("]C1" GS1-128, "]d2" GS1
// DataMatrix, "]Q3" GS1 QR Code, "]e0" GS1 DataBar), the group separator
// (GS, 0x1D) after a variable-length value that is not the last, and no
// parentheses; a person may type or paste the human-readable form, with the
// AIs in parentheses. Both are read here. Pure functions, no state.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace data::gs1 {

// The group separator, and the visible sign a text box shows in its place
// (a box drops control characters typed into it).
inline constexpr char16_t kGroupSeparator = 0x1D;
inline constexpr char16_t kGroupSeparatorSign = 0x241D;

struct Element {
    QString ai;
    QString value;
    bool operator==(const Element&) const = default;
};

// True for 8, 12, 13 or 14 digits whose last is the GS1 modulo-10 check
// digit of the others.
bool isValidGtin(const QString& gtin);
// The GS1 modulo-10 check digit of `digits` (decimal digits only).
QChar gtinCheckDigit(const QString& digits);
// The GTIN as the 14 digits AI 01 carries (zeros in front).
QString gtin14(const QString& gtin);

// True when every character belongs to the set GS1 allows in alphanumeric
// values such as a lot (AI 10): digits, letters A-Z a-z and
// ! " % & ' ( ) * + , - . / : ; < = > ? _
bool isAllowedText(const QString& value);

// A date as the six digits YYMMDD of AIs 15 and 17; years 2000-2099 only
// (nothing otherwise).
std::optional<QString> yymmdd(const QDate& date);

// The human-readable interpretation: "(01)08051234100020(10)L1".
QString humanReadable(const QList<Element>& elements);
// The data as a symbol carries it, without the leading FNC1: the values one
// after the other, a GS after each variable-length value but the last.
QString encoded(const QList<Element>& elements);
// The form zint takes in GS1 mode: "[01]08051234100020[10]L1".
QString zintInput(const QList<Element>& elements);

// Reads a scanned or typed element string: with or without a symbology
// identifier, with the AIs in parentheses or not, GS written as 0x1D or as
// its visible sign. Nothing when the text is not one (an unknown AI, a value
// of the wrong length or characters, a text without any AI). A text with no
// symbology identifier, parentheses or GS is taken for an element string only
// when it starts with a valid GTIN under AI 01, so that a plain lot code or
// an EAN-13 is never mistaken for one.
std::optional<QList<Element>> parse(const QString& text);

// What a scan names a lot by: its lot (AI 10) and, when present, its GTIN
// (AI 01). Nothing when the text is no element string or has no AI 10.
struct ScannedLot {
    QString lot;
    QString gtin;
};
std::optional<ScannedLot> scannedLot(const QString& text);

} // namespace data::gs1

#pragma once

// What a GS1 label of a lot says, and whether it can be printed: the element
// string built from the lot (GTIN, lot, date, quantity) and the texts beside
// the symbol. Pure: no database, no painting.

#include "data/Gs1.h"
#include "db/Decimal.h"

#include <QDate>
#include <QString>
#include <optional>

namespace printing {

enum class Gs1Symbol { Gs1_128, DataMatrix };
// Which date goes on the label: none, use-by (AI 17) or best-before (AI 15).
enum class Gs1Date { None, UseBy, BestBefore };

struct Gs1Choices {
    Gs1Symbol symbol = Gs1Symbol::Gs1_128;
    Gs1Date date = Gs1Date::BestBefore;
    bool quantity = false;
};

// The lot as a label needs it.
struct Gs1Lot {
    QString company;                      // RAGIONESOCIALE of the working company
    QString description;                  // DESCRIZIONE
    QString gtin;                         // the description's GTIN; empty when it has none
    QString lot;                          // LOTTO
    QDate expiry;                         // SCADENZA; null when the lot has none
    std::optional<db::Decimal> quantity;  // QUANTITA, what the lot started with
    std::optional<db::Decimal> remaining; // QUANTITARIMASTA
    QString unit;                         // UNITAMISURA
};

struct Gs1Label {
    QList<data::gs1::Element> elements;
    QString company, description, lot;
    QString dateLine;     // "Da consumarsi entro il 30 aprile 2027 (30/04/2027)"; may be empty
    QString quantityLine; // "560,000 kg"; empty without quantity
    QString humanReadable;
};

// The label, or the reason in Italian why it cannot be printed (in *refusal).
// `perLabel`: the quantity each label carries, the lot's own when not given.
std::optional<Gs1Label> buildGs1Label(const Gs1Lot& lot, const Gs1Choices& choices,
                                      QString* refusal,
                                      const std::optional<db::Decimal>& perLabel = std::nullopt);

// The measure AI and value for a quantity in a unit: "3103"/"3102".. for kg,
// "3153".. for litres (six digits, as many decimals as fit), "30" for pieces
// (a whole number of up to eight digits). Nothing, with the reason, when the
// unit has no AI or the quantity does not fit one.
std::optional<data::gs1::Element> quantityElement(const db::Decimal& quantity, const QString& unit,
                                                  QString* refusal);

} // namespace printing

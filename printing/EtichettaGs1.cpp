#include "EtichettaGs1.h"

#include "data/Dates.h"

#include <QLocale>

namespace printing {

namespace {

enum class UnitKind { Weight, Volume, Pieces, Other };

UnitKind unitKind(const QString& unit) {
    const QString u = unit.trimmed().toUpper().remove(u'.');
    if (u == u"KG" || u == u"KGS" || u == u"CHILOGRAMMI" || u == u"KILOGRAMMI")
        return UnitKind::Weight;
    if (u == u"L" || u == u"LT" || u == u"LITRI" || u == u"LITRO")
        return UnitKind::Volume;
    if (u == u"PZ" || u == u"PEZZI" || u == u"N" || u == u"NR" || u == u"NUM" || u == u"CONF")
        return UnitKind::Pieces;
    return UnitKind::Other;
}

QString italianNumber(const db::Decimal& d) {
    return d.toString(QLatin1Char(','));
}

} // namespace

std::optional<data::gs1::Element> quantityElement(const db::Decimal& quantity, const QString& unit,
                                                  QString* refusal) {
    const UnitKind kind = unitKind(unit);
    if (quantity.units() <= 0) {
        *refusal = QStringLiteral("La quantità %1 non si può stampare: deve essere maggiore "
                                  "di zero.")
                       .arg(italianNumber(quantity));
        return std::nullopt;
    }
    if (kind == UnitKind::Pieces) {
        const auto whole = quantity.rescaled(0);
        if (!whole || *whole != quantity || whole->units() > 99999999) {
            *refusal = QStringLiteral("La quantità %1 %2 non si può stampare come numero di "
                                      "pezzi (AI 30): deve essere un numero intero di al più otto "
                                      "cifre.")
                           .arg(italianNumber(quantity), unit.trimmed());
            return std::nullopt;
        }
        return data::gs1::Element{QStringLiteral("30"), QString::number(whole->units())};
    }
    if (kind == UnitKind::Other) {
        *refusal = QStringLiteral("La quantità si stampa solo per le partite in KG (peso netto), "
                                  "in litri o in pezzi: l'unità di misura della partita è \"%1\".")
                       .arg(unit.trimmed());
        return std::nullopt;
    }
    // Six digits: three decimals when they fit, fewer for a larger quantity,
    // never dropping a decimal the quantity has.
    const QString base = kind == UnitKind::Weight ? QStringLiteral("310") : QStringLiteral("315");
    for (int decimals = 3; decimals >= 0; --decimals) {
        const auto scaled = quantity.rescaled(decimals);
        if (!scaled || *scaled != quantity)
            break;
        if (scaled->units() <= 999999)
            return data::gs1::Element{base + QString::number(decimals),
                                      QString::number(scaled->units()).rightJustified(6, u'0')};
    }
    *refusal = QStringLiteral("La quantità %1 %2 non entra nelle sei cifre dell'AI %3n: "
                              "indicare una quantità per etichetta più piccola, o togliere la "
                              "spunta a \"Stampa la quantità netta\".")
                   .arg(italianNumber(quantity), unit.trimmed(), base);
    return std::nullopt;
}

std::optional<Gs1Label> buildGs1Label(const Gs1Lot& lot, const Gs1Choices& choices,
                                      QString* refusal,
                                      const std::optional<db::Decimal>& perLabel) {
    using data::gs1::Element;
    const QString gtin = lot.gtin.trimmed();
    if (gtin.isEmpty()) {
        *refusal = QStringLiteral("La descrizione \"%1\" non ha un GTIN: inseriscilo "
                                  "nell'archivio Descrizioni prima di stampare le etichette.")
                       .arg(lot.description.trimmed());
        return std::nullopt;
    }
    if (!data::gs1::isValidGtin(gtin)) {
        *refusal = QStringLiteral("Il GTIN \"%1\" della descrizione \"%2\" non è valido.")
                       .arg(gtin, lot.description.trimmed());
        return std::nullopt;
    }
    const QString code = lot.lot.trimmed();
    if (code.isEmpty()) {
        *refusal = QStringLiteral("La partita non ha un lotto: l'etichetta GS1 deve riportarlo.");
        return std::nullopt;
    }
    if (code.size() > 20) {
        *refusal = QStringLiteral("Il lotto \"%1\" è lungo %2 caratteri: nelle etichette GS1 "
                                  "(AI 10) ne sono ammessi al più 20.")
                       .arg(code)
                       .arg(code.size());
        return std::nullopt;
    }
    if (!data::gs1::isAllowedText(code)) {
        // Each refused character named, a space by its name: in quotes it
        // would not be seen.
        QStringList bad;
        for (QChar c : code) {
            const QString name =
                c.isSpace() ? QStringLiteral("spazio") : QStringLiteral("\"%1\"").arg(c);
            if (!data::gs1::isAllowedText(QString(c)) && !bad.contains(name))
                bad << name;
        }
        *refusal = QStringLiteral("Il lotto \"%1\" contiene caratteri non ammessi nelle "
                                  "etichette GS1 (AI 10): %2. Sono ammessi lettere senza "
                                  "accenti, cifre e ! \" % & ' ( ) * + , - . / : ; < = > ? _")
                       .arg(code, bad.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    Gs1Label label;
    label.company = lot.company.trimmed();
    label.description = lot.description.trimmed();
    label.lot = code;
    label.elements.append(Element{QStringLiteral("01"), data::gs1::gtin14(gtin)});
    if (choices.date != Gs1Date::None) {
        const bool useBy = choices.date == Gs1Date::UseBy;
        const QString words = useBy ? QStringLiteral("Da consumarsi entro")
                                    : QStringLiteral("Da consumarsi preferibilmente entro");
        if (lot.expiry.isNull()) {
            *refusal = QStringLiteral("La partita non ha una scadenza: per stampare \"%1\" "
                                      "inseriscila nella partita, o scegli di non stampare la "
                                      "data.")
                           .arg(words);
            return std::nullopt;
        }
        const auto digits = data::gs1::yymmdd(lot.expiry);
        if (!digits) {
            *refusal = QStringLiteral("La scadenza %1 non si può scrivere nelle etichette GS1.")
                           .arg(data::formatDate(lot.expiry));
            return std::nullopt;
        }
        label.elements.append(
            Element{useBy ? QStringLiteral("17") : QStringLiteral("15"), *digits});
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        label.dateLine =
            QStringLiteral("%1 il %2 (%3)")
                .arg(words, italian.toString(lot.expiry, QStringLiteral("d MMMM yyyy")),
                     data::formatDate(lot.expiry));
    }
    std::optional<Element> measure;
    if (choices.quantity) {
        const auto quantity = perLabel ? perLabel : lot.quantity;
        if (!quantity) {
            *refusal = QStringLiteral("La partita non ha una quantità da stampare.");
            return std::nullopt;
        }
        if (perLabel && lot.quantity && *perLabel > *lot.quantity) {
            *refusal = QStringLiteral("La quantità per etichetta (%1 %3) è maggiore di quella "
                                      "dell'intera partita (%2 %3).")
                           .arg(italianNumber(*perLabel), italianNumber(*lot.quantity),
                                lot.unit.trimmed());
            return std::nullopt;
        }
        measure = quantityElement(*quantity, lot.unit, refusal);
        if (!measure)
            return std::nullopt;
        label.quantityLine =
            QStringLiteral("%1 %2").arg(italianNumber(*quantity), lot.unit.trimmed());
        // Six-digit measures have a fixed length and go before the lot; a
        // count does not, and is followed by a GS.
        if (measure->ai.size() == 4)
            label.elements.append(*measure);
    }
    if (measure && measure->ai == u"30")
        label.elements.append(*measure);
    label.elements.append(Element{QStringLiteral("10"), code});
    label.humanReadable = data::gs1::humanReadable(label.elements);
    return label;
}

} // namespace printing

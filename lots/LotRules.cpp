#include "LotRules.h"

namespace lots {

const QStringList& operationNames() {
    static const QStringList names = {QStringLiteral("Acquisto"), QStringLiteral("Raccolta"),
                                      QStringLiteral("Trasformazione"), QStringLiteral("Vendita"),
                                      QStringLiteral("Scarto")};
    return names;
}

const QStringList& operationCodes() {
    static const QStringList codes = {QStringLiteral("01"), QStringLiteral("02"),
                                      QStringLiteral("03"), QStringLiteral("04"),
                                      QStringLiteral("05")};
    return codes;
}

QList<QPair<QString, QVariant>> clearedOnOperation(const QString& operation, bool hasSource) {
    const QString none = QStringLiteral("NESSUNO");
    const bool outgoing =
        operation == operationCodes().at(Vendita) || operation == operationCodes().at(Scarto);
    QList<QPair<QString, QVariant>> cleared;
    if (operation != operationCodes().at(Acquisto))
        cleared += {{QStringLiteral("C_FORNITORE"), 0}, {QStringLiteral("DES_FORNITORE"), none}};
    if (operation != operationCodes().at(Vendita))
        cleared += {{QStringLiteral("C_CLIENTE"), 0}, {QStringLiteral("DES_CLIENTE"), none}};
    // A sale or scrap takes its lot code from its source lot only: one
    // typed for another operation would name a lot it is not.
    if (outgoing && !hasSource)
        cleared += {{QStringLiteral("LOTTO"), QVariant()}};
    if (!outgoing) {
        cleared += {{QStringLiteral("C_PADRE"), QVariant()}};
        // What the source lot's picker copied is the source's identity:
        // kept, it would give the new lot another lot's code.
        if (hasSource)
            cleared += {{QStringLiteral("LOTTO"), QVariant()},
                        {QStringLiteral("DESCRIZIONE"), QVariant()},
                        {QStringLiteral("POSIZIONE"), QVariant()},
                        {QStringLiteral("SCADENZA"), QVariant()},
                        {QStringLiteral("UNITAMISURA"), QVariant()},
                        {QStringLiteral("QUANTITA"), 0}};
    }
    return cleared;
}

QVariant autoprodottoFor(const QString& operation) {
    const int op = int(operationCodes().indexOf(operation));
    if (op == Acquisto)
        return QStringLiteral("N");
    if (op == Raccolta || op == Trasformazione)
        return QStringLiteral("S");
    return QVariant();
}

} // namespace lots

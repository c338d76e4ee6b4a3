#include "LegamiOccupati.h"

namespace lots {

QString testoLegamiOccupati(const db::Error& error) {
    if (!error.isLockConflict())
        return QString();
    // The engine names where the statement failed, innermost first: in the
    // link's own check, the one statement that can wait is the hold on the
    // year.
    const qsizetype at = error.text().indexOf(QLatin1String("At trigger '"));
    if (at < 0 || !error.text().mid(at).startsWith(QLatin1String("At trigger 'PARTITE_FIGLI_BIU'")))
        return QString();
    return QStringLiteral("Il legame non è stato salvato: un'altra postazione sta registrando "
                          "legami di questo anno. Riprovare fra qualche istante.");
}

} // namespace lots

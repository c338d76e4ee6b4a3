#pragma once

// The rules a new lot follows in the window, apart from any window: the
// operations, what changing a new lot's operation clears, and the
// "Autoprodotto" flag each operation gives. Pure functions of plain values,
// tested with tables.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lots {

// The operations, in the order the list shows them and of the panels.
enum Operation { Acquisto, Raccolta, Trasformazione, Vendita, Scarto };
// Their names and stored codes, in that order.
const QStringList& operationNames();
const QStringList& operationCodes();

// The columns a new lot's values are set to when its operation becomes
// `operation` (a stored code): the supplier only a purchase keeps, the
// customer only a sale; the source lot only a sale or scrap keeps, and what
// its picker copied goes with it; a sale or scrap with no source yet has no
// lot code of its own. `hasSource`: the lot names a source lot now.
QList<QPair<QString, QVariant>> clearedOnOperation(const QString& operation, bool hasSource);

// The "Autoprodotto" flag a new lot of the operation is saved with: "N"
// bought, "S" harvested or made here; invalid for a sale or scrap, which
// keeps its source lot's.
QVariant autoprodottoFor(const QString& operation);

} // namespace lots

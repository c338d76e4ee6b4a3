#pragma once

// The company's counter of lot codes, apart from any window. A code is
// offered (the counter's next twelve digits and the EAN-13 check digit)
// without consuming anything, so a user may ask and then cancel; it is
// taken only inside the transaction that saves the lot carrying it. Two
// users offered the same code: the first to save takes it, the second's save
// is refused and asks for a new one, so codes stay unique per company.
//
// Owner and thread: stateless functions of the user-interface thread.

#include "db/Database.h"

#include <QString>
#include <QVariant>

namespace lots {

// The next code of `company`, in a read-only transaction of its own. Throws
// db::Error when the archive cannot say.
QString offerBarcode(db::Connection& conn, const QVariant& company);

// Takes `code`, the one offered earlier, from the counter of `company`
// inside `tr` (the lot's save), holding the company's row so a second save
// of the same code waits and then finds the counter past it. Throws db::Error
// with the user's message when the counter has moved on since the offer.
void takeBarcode(db::Transaction& tr, const QVariant& company, const QString& code);

} // namespace lots

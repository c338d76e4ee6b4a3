#pragma once

// The links of a year are saved one station at a time: the archive holds
// the year while a link is checked for cycles (PARTITE_FIGLI_BIU), whatever
// lots the link joins. A link save that gave up waiting for that hold is
// told so, rather than that its own record is in use.

#include "db/Database.h"

#include <QString>

namespace lots {

// The message for a link save refused because another station is saving a
// link of the same year; empty for any other wait.
QString testoLegamiOccupati(const db::Error& error);

} // namespace lots

#pragma once

// One save in a read-write transaction of its own, committed at once, that
// waits for what other users hold a few seconds in all, however many rows
// and locks the save meets on its way (its triggers may touch several rows,
// each of which another user may hold). The engine's lock timeout counts
// each wait apart; here every attempt gives up at once on a held row or
// lock and runs again from the start, in a new transaction, until the time
// allowed is spent. A row or lock freed meanwhile lets the save through
// without waiting for the time to end. The wait cursor shows while the save
// lasts, on a program with windows.
//
// Thread: the caller's; the connection must be free for it meanwhile.

#include "db/Database.h"

#include <functional>

namespace data {

// Runs `work` and commits. A db::Error thrown by the work is rethrown at
// once, unless another user holds what it needs (Error::isLockConflict),
// which is rethrown only once `seconds` have gone by since the first attempt.
// The transaction of a failed attempt is rolled back; the work must be able
// to run again (what it keeps of an attempt, it sets again).
void runBoundedSave(db::Connection& connection, int seconds,
                    const std::function<void(db::Transaction&)>& work);

} // namespace data

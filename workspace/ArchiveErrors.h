#pragma once

// Telling the user that the archive itself is damaged. A file cut short or
// spoiled gives the engine's I/O and corruption errors: shown raw, in English,
// and followed by an empty list, they read as "no data". These functions say
// in Italian that the archive could not be read, give the server's reason
// under it, and point to the way out: restoring a backup.

#include <QString>

namespace db {
class Error;
}

namespace workspace {

// Whether the error says the archive file is damaged or unreadable (its
// status codes: I/O error, not a valid database, corrupt pages or tables).
bool isDamagedArchive(const db::Error& error);
// The same judgement made on the server's text alone, for the places that
// only get the text (a dataset's error display).
bool looksLikeDamagedArchive(const QString& serverText);

// The advice that closes both messages below.
QString restoreAdvice();

// The message of a failed connection: the program's sentence, then the
// server's reason when there is one, then the advice when the file is damaged.
QString connectFailureText(const QString& reason, bool damaged);
// The message of a read that failed on a damaged archive.
QString damagedReadText(const QString& reason);

// For Dataset::setErrorHandler: shows damagedReadText() and takes the error
// over when the archive is damaged; leaves any other error to the dataset.
bool reportDamagedRead(const db::Error& error);
// For Dataset::setErrorDisplay: damagedReadText() when the text says the
// archive is damaged, else the standard error box with the server's text.
void showDatabaseError(const QString& text);

} // namespace workspace

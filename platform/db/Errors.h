#pragma once

// The engine's errors as the program tells them apart: every status code
// the program knows is here, and one classification of an error that every
// window uses, from the codes and their arguments (never from the server's
// English text).

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {

// Status codes the program tells apart.
constexpr qint64 kUniqueIndex = 335544349;   // duplicate value in a unique index
constexpr qint64 kUniqueKey = 335544665;     // primary or unique key violation
constexpr qint64 kForeignKey = 335544466;    // foreign key violation
constexpr qint64 kUserException = 335544517; // a named exception of the schema
// A row held by another transaction: refused at once without waiting, or
// after the lock timeout, or found changed by a transaction that committed.
// An update of a held row fails with deadlock, update conflict and the
// holder's number, both with no wait and after a lock timeout.
constexpr qint64 kLockConflict = 335544345;          // lock conflict on no wait transaction
constexpr qint64 kDeadlock = 335544336;              // deadlock
constexpr qint64 kUpdateConflict = 335544451;        // update conflicts with concurrent update
constexpr qint64 kConcurrentTransaction = 335544878; // concurrent transaction number is ...
constexpr qint64 kLockTimeout = 335544510;           // lock time-out on wait transaction
// A value the engine refuses.
constexpr qint64 kArithmetic = 335544321;    // numeric overflow or string truncation
constexpr qint64 kCheck = 335544558;         // CHECK constraint @1 on view or table @2
constexpr qint64 kValidation = 335544347;    // NOT NULL, or a domain's CHECK
constexpr qint64 kValidationFor = 335544879; // validation error for @1 @2, value "@3"
// A statement stopped at the user's request (Connection::cancelOperation).
constexpr qint64 kCancelled = 335544794; // operation was cancelled
// A file the engine cannot read as a database.
constexpr qint64 kDamageCodes[] = {
    335544323, // file is not a valid database
    335544333, // internal consistency check
    335544335, // database file appears corrupt
    335544344, // I/O error during an operation on the file
    335544346, // corrupt system table
    335544405, // page of wrong type
    335544649, // checksum error on a page
    335544650, // invalid page type
    335544736, // error while reading from the file
};

enum class ErrorKind {
    Other,
    UserException, // a named exception of the schema, with its own message
    Lock,          // another transaction holds the row, or changed it meanwhile
    UniqueKey,     // the value is there already
    ForeignKey,    // other rows use the row, or the row names a missing one
    Check,         // a CHECK constraint of a table
    Validation,    // a value a column or its domain refuses (a missing one too)
    Truncation,    // a value too long or too large for its column
    Damage,        // the file is not a readable database
    Cancelled,     // stopped because the user asked: not a failure
};

// A database error with every isc_arg_gds code of the status vector, in
// order, each with the arguments that follow it, and the server's formatted
// text (one line per status entry).
class Error : public std::runtime_error {
public:
    struct Entry {
        qint64 code = 0;
        QStringList arguments;
    };
    Error(QList<Entry> entries, const QString& text);
    Error(const QList<qint64>& codes, const QString& text);
    explicit Error(const QString& text) : Error(QList<qint64>{}, text) {}
    const QList<qint64>& codes() const { return m_codes; }
    bool hasCode(qint64 code) const { return m_codes.contains(code); }
    qint64 firstCode() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    // The arguments that follow the first entry with the code.
    QStringList arguments(qint64 code) const;
    const QString& text() const { return m_text; }
    ErrorKind kind() const;
    // Whether the error is a named exception raised by the schema's own code.
    bool isUserException() const { return kind() == ErrorKind::UserException; }
    // Whether another transaction holds the row (or changed it meanwhile):
    // worth telling the user to try again rather than showing engine text.
    bool isLockConflict() const { return kind() == ErrorKind::Lock; }
    // Whether the statement was stopped on request rather than failing.
    bool isCancelled() const { return kind() == ErrorKind::Cancelled; }
    // When the server raised a named exception, its own message (the text
    // given in the exception, without the engine's surrounding lines).
    QString exceptionMessage() const;

private:
    QList<Entry> m_entries;
    QList<qint64> m_codes;
    QString m_text;
};

} // namespace db

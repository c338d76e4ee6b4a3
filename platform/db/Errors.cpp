#include "Errors.h"

namespace db {

Error::Error(QList<Entry> entries, const QString& text)
    : std::runtime_error(text.toStdString()), m_entries(std::move(entries)), m_text(text) {
    for (const Entry& e : m_entries)
        m_codes.append(e.code);
}

Error::Error(const QList<qint64>& codes, const QString& text)
    : std::runtime_error(text.toStdString()), m_codes(codes), m_text(text) {
    for (qint64 c : codes)
        m_entries.append(Entry{c, {}});
}

QStringList Error::arguments(qint64 code) const {
    for (const Entry& e : m_entries)
        if (e.code == code)
            return e.arguments;
    return {};
}

ErrorKind Error::kind() const {
    // The order matters: a named exception may carry other codes after its
    // own, and a key violation comes with the constraint's codes.
    if (hasCode(kCancelled))
        return ErrorKind::Cancelled;
    if (hasCode(kUserException))
        return ErrorKind::UserException;
    if (hasCode(kUniqueIndex) || hasCode(kUniqueKey))
        return ErrorKind::UniqueKey;
    if (hasCode(kForeignKey))
        return ErrorKind::ForeignKey;
    for (const qint64 code :
         {kLockConflict, kDeadlock, kUpdateConflict, kConcurrentTransaction, kLockTimeout})
        if (hasCode(code))
            return ErrorKind::Lock;
    if (hasCode(kCheck))
        return ErrorKind::Check;
    if (hasCode(kValidation) || hasCode(kValidationFor))
        return ErrorKind::Validation;
    if (hasCode(kArithmetic))
        return ErrorKind::Truncation;
    for (const qint64 code : kDamageCodes)
        if (hasCode(code))
            return ErrorKind::Damage;
    return ErrorKind::Other;
}

QString Error::exceptionMessage() const {
    // The engine formats a user exception as "exception N", its name, its
    // message, then where it was raised ("At trigger ..."), each line after the
    // first led by "-".
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("exception ")) && i + 2 < lines.size()) {
            QString msg = lines[i + 2];
            if (msg.startsWith(QLatin1Char('-')))
                msg.remove(0, 1);
            return msg.trimmed();
        }
    }
    return m_text;
}

} // namespace db

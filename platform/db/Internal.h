#pragma once

// What the files of the client layer share and nobody else sees: the
// engine's master interface, a status holder that turns a failed call into
// db::Error, handles that live inside one function, and the engine's date and
// time encodings.

#include "Database.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QTime>
#include <QVariant>
#include <cstring>

namespace db::detail {

Firebird::IMaster* master();

// A status holder that turns a failed call into db::Error.
class Status {
public:
    Status();
    ~Status();
    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    void check() {
        if (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS)
            throw toError();
    }
    Error toError();

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Handles that only live inside one function.
struct EndLocal {
    void operator()(Firebird::IBlob* p) const noexcept;
    void operator()(Firebird::IXpbBuilder* p) const noexcept { p->dispose(); }
    void operator()(Firebird::IProvider* p) const noexcept { p->release(); }
};
template <typename T> using LocalHandle = std::unique_ptr<T, EndLocal>;

inline QByteArray latin(const QString& s) {
    return s.toUtf8();
}

constexpr int kDateOffset = 2400001; // Julian day of 1858-11-17, the engine's day 0

inline ISC_DATE encodeDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kDateOffset);
}
inline QDate decodeDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kDateOffset);
}
inline ISC_TIME encodeTime(const QTime& t) {
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
inline QTime decodeTime(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Rows as the engine lays them out.
template <typename T> T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// A row's null offset that says "no null indicator".
constexpr quint32 kNullOffset = 0xFFFFFFFFu;
qint64 readInteger(const Column& c, const char* p);
// p points at the column's own bytes: the engine's layout for fixed types and
// VARCHAR (length then text); for blobs, a 32-bit length then the content.
QVariant convert(const Column& c, const char* p);

} // namespace db::detail

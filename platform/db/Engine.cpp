#include "Internal.h"

#include <QFile>
#include <QFileInfo>

using namespace Firebird;

namespace db {

namespace detail {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() {
    m_status->dispose();
}

Error Status::toError() {
    QList<Error::Entry> entries;
    const intptr_t* v = m_wrapper.getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t type = v[0];
        if (type == isc_arg_gds)
            entries.append(Error::Entry{qint64(v[1]), {}});
        else if (type == isc_arg_string && !entries.isEmpty())
            entries.last().arguments << QString::fromUtf8(reinterpret_cast<const char*>(v[1]));
        else if (type == isc_arg_cstring && !entries.isEmpty())
            entries.last().arguments
                << QString::fromUtf8(reinterpret_cast<const char*>(v[2]), int(v[1]));
        else if (type == isc_arg_number && !entries.isEmpty())
            entries.last().arguments << QString::number(qint64(v[1]));
        v += (type == isc_arg_cstring) ? 3 : 2;
    }
    char buffer[4096];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, &m_wrapper);
    return Error(entries, QString::fromUtf8(buffer).trimmed());
}

void EndLocal::operator()(IBlob* p) const noexcept {
    // Cancelling a blob being written discards it; one being read is
    // simply closed.
    CheckStatusWrapper st(master()->getStatus());
    p->cancel(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        p->release();
    st.dispose();
}

namespace {
// Runs the call that ends a handle; when it fails the handle is still ours
// and is released instead, so nothing is left behind either way.
template <typename T, typename End> void endOrRelease(T* p, End end) noexcept {
    if (!p)
        return;
    CheckStatusWrapper st(master()->getStatus());
    end(p, &st);
    if (st.getState() & IStatus::STATE_ERRORS)
        p->release();
    st.dispose();
}
} // namespace

void EndHandle::operator()(IAttachment* p) const noexcept {
    endOrRelease(p, [](IAttachment* a, CheckStatusWrapper* st) { a->detach(st); });
}
void EndHandle::operator()(ITransaction* p) const noexcept {
    endOrRelease(p, [](ITransaction* t, CheckStatusWrapper* st) { t->rollback(st); });
}
void EndHandle::operator()(IStatement* p) const noexcept {
    endOrRelease(p, [](IStatement* s, CheckStatusWrapper* st) { s->free(st); });
}
void EndHandle::operator()(IResultSet* p) const noexcept {
    endOrRelease(p, [](IResultSet* r, CheckStatusWrapper* st) { r->close(st); });
}
void EndHandle::operator()(IMessageMetadata* p) const noexcept {
    if (p)
        p->release();
}

} // namespace detail

void configureEngine(const QString& folder) {
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    qputenv("FIREBIRD", QFile::encodeName(folder));
}

QString executableFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe"))
        .canonicalFilePath()
        .section(QLatin1Char('/'), 0, -2);
}

} // namespace db

#include "Internal.h"

#include <QFile>

using namespace Firebird;

namespace db {

using namespace detail;

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

namespace {
QByteArray buildDpb(const ConnectParams& p, bool forCreate) {
    Status st;
    LocalHandle<IXpbBuilder> dpb(
        master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    st.check();
    dpb->insertString(&st, isc_dpb_user_name, latin(p.user).constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, latin(p.password).constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, latin(p.role).constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    }
    st.check();
    const unsigned length = dpb->getBufferLength(&st);
    const auto* buffer = reinterpret_cast<const char*>(dpb->getBuffer(&st));
    st.check();
    return QByteArray(buffer, int(length));
}
} // namespace

void Connection::open(const ConnectParams& params) {
    if (m_attachment)
        return;
    const QByteArray dpb = buildDpb(params, false);
    Status st;
    LocalHandle<IProvider> prov(master()->getDispatcher());
    detail::Handle<IAttachment> att(prov->attachDatabase(
        &st, QFile::encodeName(params.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    st.check();
    m_attachment = std::move(att);
    m_params = params;
}

void Connection::create(const ConnectParams& params) {
    close();
    const QByteArray dpb = buildDpb(params, true);
    Status st;
    LocalHandle<IProvider> prov(master()->getDispatcher());
    detail::Handle<IAttachment> att(prov->createDatabase(
        &st, QFile::encodeName(params.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char*>(dpb.constData())));
    st.check();
    m_attachment = std::move(att);
    m_params = params;
    // The default collation of the character set cannot be given in the DPB.
    Transaction tr(*this);
    exec(tr, QStringLiteral("ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UNICODE_CI"));
    tr.commit();
}

void Connection::cancelOperation() noexcept {
    IAttachment* att = m_attachment.get();
    if (!att)
        return;
    // Cancelling is allowed on every attachment until it is disabled, which
    // nothing here does. With no call in progress the engine answers
    // "nothing to cancel": there is then nothing to do either.
    Status st;
    att->cancelOperation(st.get(), fb_cancel_raise);
}

void Connection::dropPendingCancel() noexcept {
    IAttachment* att = m_attachment.get();
    if (!att)
        return;
    Status st;
    att->ping(st.get());
}

void Connection::close() {
    m_attachment.reset();
}

} // namespace db

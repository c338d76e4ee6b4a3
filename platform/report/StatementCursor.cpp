#include "StatementCursor.h"

#include "db/Database.h"

namespace report {

void StatementCursor::open() {
    m_statement.execute();
    m_hasRow = m_statement.fetch();
    m_position = 0;
}

void StatementCursor::first() {
    if (m_position != 0)
        open();
}

void StatementCursor::next() {
    if (!m_hasRow)
        return;
    m_hasRow = m_statement.fetch();
    ++m_position;
}

QVariant StatementCursor::value(const QString& column) const {
    if (!m_hasRow || m_statement.columnIndex(column) < 0)
        return {};
    const QVariant v = m_statement.value(column);
    if (v.typeId() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toString(QLatin1Char(','));
    return v;
}

} // namespace report

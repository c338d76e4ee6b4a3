#include "RowStore.h"

#include <algorithm>
#include <iterator>

namespace data {

void RowStore::clear() {
    m_rows.clear();
    m_gapAt = -1;
    m_complete = false;
    m_tailToEnd = true;
}

void RowStore::appendHead(std::vector<Record> rows) {
    const int at = headSize();
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    if (hasGap())
        m_gapAt += int(rows.size());
}

void RowStore::prependTail(std::vector<Record> rows) {
    if (rows.empty())
        return;
    if (!hasGap())
        m_gapAt = size();
    if (tailSize() == 0)
        m_tailToEnd = true;
    std::reverse(rows.begin(), rows.end());
    m_rows.insert(m_rows.begin() + m_gapAt, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
}

void RowStore::appendTail(std::vector<Record> rows) {
    if (rows.empty())
        return;
    if (!hasGap())
        m_gapAt = size();
    if (tailSize() == 0)
        m_tailToEnd = false;
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
}

void RowStore::dropTail() {
    if (!hasGap())
        return;
    m_rows.erase(m_rows.begin() + m_gapAt, m_rows.end());
    m_gapAt = -1;
    m_tailToEnd = true;
}

void RowStore::dropHead() {
    m_rows.erase(m_rows.begin(), m_rows.begin() + headSize());
    m_gapAt = 0;
    m_complete = false;
}

void RowStore::insert(int row, Record record) {
    m_rows.insert(m_rows.begin() + row, std::move(record));
    if (hasGap() && row <= m_gapAt)
        ++m_gapAt;
}

void RowStore::erase(int row) {
    m_rows.erase(m_rows.begin() + row);
    if (hasGap() && row < m_gapAt)
        --m_gapAt;
}

} // namespace data

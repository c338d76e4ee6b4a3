#pragma once

// The rows a dataset has fetched, in the list's order: a head read forwards
// from the first row and, once the user jumps to the end or to a row far
// down, a tail: read backwards from the last row, or forwards from the row
// sought (then it need not reach the end yet). The rows not read yet between
// them are the gap. Row numbers are positions in head + tail; rows read into
// the gap are inserted at its place, so the numbers of the tail's rows grow.
// When the two readings meet, the gap closes.
//
// Owner and thread: a plain value of its dataset.

#include "db/Database.h"

#include <QVariant>
#include <vector>

namespace data {

struct Record {
    db::Row row;
    std::vector<QVariant> values; // set once the dataset wrote the row
    bool memosRead = true;        // false while its memo columns wait to be read
    QVariant at(int i) const { return values.empty() ? row.value(i) : values[size_t(i)]; }
};

class RowStore {
public:
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const Record& at(int row) const { return m_rows[size_t(row)]; }
    Record& at(int row) { return m_rows[size_t(row)]; }

    // Whether every row of the statement is here (no gap, the end reached).
    bool complete() const { return m_complete; }
    void setComplete() {
        m_complete = true;
        m_gapAt = -1;
    }
    // Whether the last row held is the statement's last.
    bool endReached() const { return m_complete || (hasGap() && m_tailToEnd); }
    bool tailToEnd() const { return m_tailToEnd; }
    void setTailToEnd() { m_tailToEnd = true; }
    bool hasGap() const { return m_gapAt >= 0; }
    // The position of the gap (rows before it are the head), or -1.
    int gapAt() const { return m_gapAt; }
    int headSize() const { return hasGap() ? m_gapAt : size(); }
    int tailSize() const { return hasGap() ? size() - m_gapAt : 0; }

    void clear();
    // Rows read forwards, at the end of the head.
    void appendHead(std::vector<Record> rows);
    // Rows read backwards (nearest the gap last), at the start of the tail;
    // the first ones read open the gap after the head (a tail reaching the
    // end).
    void prependTail(std::vector<Record> rows);
    // Rows read forwards at the end of the tail; the first ones open the gap
    // after the head (a tail sought, not known to reach the end).
    void appendTail(std::vector<Record> rows);
    // The readings met: one run of rows, whole when the tail reached the end.
    void closeGap() {
        if (!hasGap())
            return;
        if (m_tailToEnd)
            setComplete();
        else
            m_gapAt = -1;
    }
    // Forgets the tail's rows.
    void dropTail();
    // Forgets the head's rows: the rows held (the tail, if any) then follow
    // a gap. Without a tail nothing is held, and the next tail read takes
    // the place of the head.
    void dropHead();
    // A row made here (a new row being typed) at a position; one that lands
    // at the gap belongs to the head.
    void insert(int row, Record record);
    void erase(int row);

private:
    std::vector<Record> m_rows;
    int m_gapAt = -1;
    bool m_complete = false;
    bool m_tailToEnd = true;
};

} // namespace data

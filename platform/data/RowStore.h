#pragma once

// The rows a dataset has fetched, in the list's order: a head read forwards
// from the first row and, once the user jumps to the end, a tail read
// backwards from the last row, with the rows not read yet (the gap) between
// them. Row numbers are positions in head + tail; rows read into the gap are
// inserted at its place, so the numbers of the tail's rows grow. When the two
// readings meet, the gap closes.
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
    bool hasGap() const { return m_gapAt >= 0; }
    // The position of the gap (rows before it are the head), or -1.
    int gapAt() const { return m_gapAt; }
    int headSize() const { return hasGap() ? m_gapAt : size(); }
    int tailSize() const { return hasGap() ? size() - m_gapAt : 0; }

    void clear();
    // Rows read forwards, at the end of the head.
    void appendHead(std::vector<Record> rows);
    // Rows read backwards (nearest the gap last), at the start of the tail;
    // the first ones read open the gap after the head.
    void prependTail(std::vector<Record> rows);
    void closeGap() {
        if (hasGap())
            setComplete();
    }
    // A row made here (a new row being typed) at a position; one that lands
    // at the gap belongs to the head.
    void insert(int row, Record record);
    void erase(int row);

private:
    std::vector<Record> m_rows;
    int m_gapAt = -1;
    bool m_complete = false;
};

} // namespace data

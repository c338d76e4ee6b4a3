#pragma once

// A report cursor over a statement of the Firebird client layer, so a report
// can print the rows of a query as they are fetched (the first page does not
// wait for the last row).
//
// The rows are read ahead on a thread of the cursor's own, a few hundred at a
// time, while the pages of the rows before them are drawn: a long listing
// then takes about as long as the longer of the two, not both together. What
// is read ahead is bounded.
//
// Ownership and threads: the statement (and its transaction and connection)
// stay the caller's and must outlive the cursor; from open() until the cursor
// is destroyed (or reaches its end) they are used by the cursor's reading
// thread only. The cursor itself is used by one thread at a time.

#include "Cursor.h"

#include "db/Database.h"

#include <QHash>
#include <memory>
#include <vector>

namespace report {

class StatementCursor : public Cursor {
public:
    explicit StatementCursor(db::Statement& statement);
    ~StatementCursor() override;

    // Runs the statement with the bindings it has, and reads the first row.
    void open() override;
    // Back to the first row: runs the statement again when rows were read.
    void first() override;
    // Errors of the statement while reading come out of next() and open().
    void next() override;
    bool eof() const override { return !m_hasRow; }
    // Exact decimals come as text with the decimal comma, as they print.
    QVariant value(const QString& column) const override;
    int count() const override { return -1; }

private:
    void takeBatch();

    struct Reader;
    db::Statement& m_statement;
    std::unique_ptr<Reader> m_reader;
    std::vector<db::Row> m_batch;
    size_t m_inBatch = 0;
    bool m_hasRow = false;
    int m_position = -1;
    mutable QHash<QString, int> m_columns; // by the name asked for
};

} // namespace report

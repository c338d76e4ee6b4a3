#pragma once

// A report cursor over a statement of the Firebird client layer, so a report
// can print the rows of a query as they are fetched (the first page does not
// wait for the last row).
//
// Ownership and threads: the statement (and its transaction and connection)
// stay the caller's and must outlive the cursor; while pages are produced they
// are used by the producing thread only.

#include "Cursor.h"

namespace db {
class Statement;
}

namespace report {

class StatementCursor : public Cursor {
public:
    explicit StatementCursor(db::Statement& statement) : m_statement(statement) {}

    // Runs the statement with the bindings it has, and reads the first row.
    void open() override;
    // Back to the first row: runs the statement again when rows were read.
    void first() override;
    void next() override;
    bool eof() const override { return !m_hasRow; }
    // Exact decimals come as text with the decimal comma, as they print.
    QVariant value(const QString& column) const override;
    int count() const override { return -1; }

private:
    db::Statement& m_statement;
    bool m_hasRow = false;
    int m_position = -1;
};

} // namespace report

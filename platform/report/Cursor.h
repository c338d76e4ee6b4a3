#pragma once

// The rows a report prints, seen through a small cursor so that the report
// layer knows nothing of where they come from (a query, a list in memory).
//
// Threads: a cursor is opened and read by the thread that produces the pages;
// the owner must not touch it while production runs.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class Cursor {
public:
    virtual ~Cursor() = default;

    virtual void open() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value of a column, named without regard to case; a
    // null value for a column the rows do not have.
    virtual QVariant value(const QString& column) const = 0;
    // Rows in all; -1 when the cursor cannot tell without reading them.
    virtual int count() const = 0;
};

// Rows held in memory: for reports built from lists, and for tests.
class TableCursor : public Cursor {
public:
    TableCursor(QStringList columns, QList<QVariantList> rows);

    void open() override { m_row = 0; }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    QVariant value(const QString& column) const override;
    int count() const override { return int(m_rows.size()); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
};

// A value as a report prints it: empty for null, numbers with the decimal
// comma and no grouping, dates as dd/mm/yyyy (data/Dates.h).
QString displayText(const QVariant& value);

// A printed number read back: the decimal comma, points grouping thousands.
// Sets ok to false for a blank or a word.
double parseNumber(const QString& text, bool* ok);

} // namespace report

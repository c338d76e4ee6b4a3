#pragma once

// The company's lists of people, each written once: the customers (CLIENTI)
// and the suppliers (FORNITORI). The registry window that keeps a list, the
// Zoom picker and the lot window's quick picker all read it; each builds its
// dataset from the list's definition and adds only what is its own (the
// registry's locking and code generator, its grid's widths, the quick
// picker's new entry).
//
// The three windows show the same columns under the same headings, but for
// a few that they have always titled their own way: the Zoom picker titles
// the first telephone "Tel.1" where the others write "Tel1", and shows the
// address under its column name; the registry gives the town no heading.

#include <QList>
#include <QString>
#include <QStringList>

namespace data {
class Dataset;
}

namespace lists {

// The rows a window reads of the working company's list. Code 0 is what a
// lot holds for "no customer" or "no supplier": it is never a row.
enum class Rows {
    All,    // every one, active or not: the registry
    Active, // the ones still in use: the pickers
};

// How the working company reaches the statement: through the dataset's
// master link (which adds the condition itself) or written into it as the
// parameter :C_AZIENDA.
enum class Company { Linked, Parameter };

// The windows that show a list, where a heading may differ.
enum class Place { Registry, Zoom, Archivio };

struct Column {
    enum Flag {
        Upper = 1,       // typed in upper case
        BlankIsNull = 2, // a blank entry is stored as no value
        YesNo = 4,       // a flag stored as "S" or "N"
        Orderable = 8,   // the list can be ordered and searched by it
        Labelled = 16,   // its heading also names it in messages
    };
    QString name;
    QString heading; // empty: none
    int flags = 0;
};

// A heading one window gives a column instead of the list's own (empty:
// no heading there).
struct Heading {
    Place place;
    QString column;
    QString heading;
};

struct Definition {
    QString table;
    QString generator;     // gives a new entry its code
    QString name;          // the column that names an entry: the starting order
    QList<Column> columns; // in the table's own order
    QList<Heading> headingsOf;
    QStringList defaults; // a new entry's values, "ATTIVO=S"

    QStringList keyColumns() const;
    QStringList orderingItems() const;
    int nameItem() const; // the ordering item of the name, ascending
    QStringList headings(Place place) const;
    QStringList labels() const;
    QStringList upperCase() const;
    QStringList attributes() const;
    QString select(Rows rows, Company company = Company::Linked) const;

    // Gives the dataset everything above but its statement and its link to
    // the working company.
    void apply(data::Dataset& dataset, Place place) const;
};

const Definition& clienti();
const Definition& fornitori();

} // namespace lists

/*
 * Turns each list's one column table into the strings a dataset takes: key columns, ordering
 * items, headings for a given window, labels, upper-case names, attribute lines and the select
 * statement. The order of the columns in a definition fixes the order of its ordering items, and
 * so the number of the starting order. apply hands a dataset all of these but the statement, and
 * the caller sets the statement and the company link. The customer and supplier definitions are
 * built once, as function statics, on the first call.
 */
#include "Lists.h"

#include "data/Dataset.h"

namespace lists {

namespace {

// Ordinary text columns are typed in upper case and can be ordered and searched by.
constexpr int kText = Column::Upper | Column::Orderable;

} // namespace

QStringList Definition::keyColumns() const {
    // Both key columns carry the table's name, as in "CLIENTI.C_AZIENDA" and "CLIENTI.CODICE".
    return {table + QStringLiteral(".C_AZIENDA"), table + QStringLiteral(".CODICE")};
}

QStringList Definition::orderingItems() const {
    // The items follow the column order. For the customers NOTE is the only column left out, so
    // the items run C_AZIENDA, CODICE, ATTIVO, SIGLA, NOMINATIVO and on.
    QStringList items;
    for (const Column& c : columns)
        if (c.flags & Column::Orderable)
            items << c.name;
    return items;
}

int Definition::nameItem() const {
    // Ordering items are numbered from 1, so NOMINATIVO at index 4 gives 5. A name that is not
    // orderable gives an index of -1, and so 0.
    return int(orderingItems().indexOf(name)) + 1;
}

QStringList Definition::headings(Place place) const {
    QStringList lines;
    for (const Column& c : columns) {
        QString heading = c.heading;
        // When one window has several entries for the same column, the last one wins. An empty
        // entry, like the registry's COMUNE, drops the column's line altogether.
        for (const Heading& h : headingsOf)
            if (h.place == place && h.column == c.name)
                heading = h.heading;
        if (!heading.isEmpty())
            lines << c.name + QLatin1Char('=') + heading;
    }
    return lines;
}

// Labels always use the list's own heading, never a window's replacement.
QStringList Definition::labels() const {
    QStringList lines;
    for (const Column& c : columns)
        if (c.flags & Column::Labelled)
            lines << c.name + QLatin1Char('=') + c.heading;
    return lines;
}

QStringList Definition::upperCase() const {
    QStringList names;
    for (const Column& c : columns)
        if (c.flags & Column::Upper)
            names << c.name;
    return names;
}

QStringList Definition::attributes() const {
    QStringList lines;
    for (const Column& c : columns) {
        QStringList parts;
        // ATTIVO, for example, gives "ATTIVO=BLANKISNULL;BOOLEAN=S,N". A column with neither flag
        // gives no line.
        if (c.flags & Column::BlankIsNull)
            parts << QStringLiteral("BLANKISNULL");
        if (c.flags & Column::YesNo)
            parts << QStringLiteral("BOOLEAN=S,N");
        if (!parts.isEmpty())
            lines << c.name + QLatin1Char('=') + parts.join(QLatin1Char(';'));
    }
    return lines;
}

QString Definition::select(Rows rows, Company company) const {
    // Code 0 is never a row, so every statement starts by leaving it out.
    QStringList conditions{QStringLiteral("CODICE > 0")};
    if (rows == Rows::Active)
        conditions << QStringLiteral("ATTIVO = 'S'");
    // Each condition is put in brackets only when there are two or more. Rows::Active gives
    // "(CODICE > 0) AND (ATTIVO = 'S')", while Rows::All leaves "CODICE > 0" bare.
    if (conditions.size() > 1)
        for (QString& c : conditions)
            c = QLatin1Char('(') + c + QLatin1Char(')');
    // The company's equality stays bare: the dataset then knows the list
    // holds one company and reads it in the order of the table's indexes,
    // which all begin with the company.
    QString where = conditions.join(QStringLiteral(" AND "));
    // With Company::Linked no company condition is written here at all.
    if (company == Company::Parameter)
        where = QStringLiteral("C_AZIENDA = :C_AZIENDA AND ") + where;
    return QStringLiteral("SELECT *\nFROM %1\nWHERE %2").arg(table, where);
}

void Definition::apply(data::Dataset& dataset, Place place) const {
    // The ordering items also serve as the search columns, and the name's item is the order the
    // list opens in.
    dataset.setKeyColumns(keyColumns());
    dataset.setColumnAttributes(attributes());
    dataset.setUpperCaseColumns(upperCase());
    dataset.setDefaultValues(defaults);
    dataset.setGridHeadings(headings(place));
    dataset.setDisplayLabels(labels());
    dataset.setOrderingItems(orderingItems());
    dataset.setOrderingItemNo(nameItem());
    dataset.setSearchColumns(orderingItems());
}

const Definition& clienti() {
    // The fields follow Definition's order: table, generator, name column, columns, window
    // headings and defaults. Zoom replaces two headings, and the registry drops the town's
    // heading.
    static const Definition list{
        QStringLiteral("CLIENTI"),
        QStringLiteral("GEN_CLIENTI"),
        QStringLiteral("NOMINATIVO"),
        {
            {QStringLiteral("C_AZIENDA"), {}, Column::Orderable},
            {QStringLiteral("CODICE"), {}, Column::Orderable},
            {QStringLiteral("ATTIVO"), QStringLiteral("Attivo"),
             Column::BlankIsNull | Column::YesNo | Column::Orderable | Column::Labelled},
            {QStringLiteral("SIGLA"), QStringLiteral("Sigla"),
             kText | Column::BlankIsNull | Column::Labelled},
            {QStringLiteral("NOMINATIVO"), QStringLiteral("Nominativo"),
             kText | Column::BlankIsNull | Column::Labelled},
            {QStringLiteral("TELEFONO1"), QStringLiteral("Tel1"),
             kText | Column::BlankIsNull | Column::Labelled},
            {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo"), kText | Column::Labelled},
            {QStringLiteral("COMUNE"), QStringLiteral("Comune"), kText},
            {QStringLiteral("CAP"), {}, kText},
            {QStringLiteral("SIGLAPROVINCIA"), {}, kText},
            {QStringLiteral("TELEFONO2"), {}, kText},
            {QStringLiteral("TELEFONO3"), {}, kText},
            {QStringLiteral("FAX"), {}, kText},
            {QStringLiteral("EMAIL"), {}, kText},
            {QStringLiteral("CODFISCPIVA"), {}, kText},
            {QStringLiteral("NOTE"), {}, 0}, // a memo: kept as typed, never an order
            {QStringLiteral("NOTEBREVI"), QStringLiteral("Note"), kText},
            {QStringLiteral("RIFERIMENTO"), {}, Column::Orderable}, // kept as typed
        },
        {
            {Place::Registry, QStringLiteral("COMUNE"), {}},
            {Place::Zoom, QStringLiteral("TELEFONO1"), QStringLiteral("Tel.1")},
            {Place::Zoom, QStringLiteral("INDIRIZZO"), QStringLiteral("INDIRIZZO")},
        },
        {QStringLiteral("ATTIVO=S")}};
    return list;
}

const Definition& fornitori() {
    // This has the same shape as the customers' list. RAGIONESOCIALE names an entry, and Zoom
    // replaces only the first telephone's heading.
    static const Definition list{
        QStringLiteral("FORNITORI"),
        QStringLiteral("GEN_FORNITORI"),
        QStringLiteral("RAGIONESOCIALE"),
        {
            {QStringLiteral("C_AZIENDA"), {}, Column::Orderable},
            {QStringLiteral("CODICE"), {}, Column::Orderable},
            {QStringLiteral("ATTIVO"), QStringLiteral("Attivo"),
             Column::BlankIsNull | Column::YesNo | Column::Orderable | Column::Labelled},
            {QStringLiteral("SIGLA"), QStringLiteral("Sigla"), kText | Column::Labelled},
            {QStringLiteral("RAGIONESOCIALE"), QStringLiteral("Ragione Sociale"),
             kText | Column::Labelled},
            {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo"), kText | Column::Labelled},
            {QStringLiteral("CAP"), {}, kText},
            {QStringLiteral("COMUNE"), QStringLiteral("Comune"), kText},
            {QStringLiteral("SIGLAPROVINCIA"), {}, kText},
            {QStringLiteral("TELEFONO1"), QStringLiteral("Tel1"), kText | Column::Labelled},
            {QStringLiteral("TELEFONO2"), {}, kText},
            {QStringLiteral("TELEFONO3"), {}, kText},
            {QStringLiteral("FAX"), {}, kText},
            {QStringLiteral("EMAIL"), {}, kText},
            {QStringLiteral("CODFISCPIVA"), {}, kText},
            {QStringLiteral("NOTEBREVI"), QStringLiteral("Note"), kText},
            {QStringLiteral("NOTE"), {}, 0}, // a memo: kept as typed, never an order
            {QStringLiteral("RIFERIMENTO"), {}, Column::Orderable}, // kept as typed
        },
        {
            {Place::Registry, QStringLiteral("COMUNE"), {}},
            {Place::Zoom, QStringLiteral("TELEFONO1"), QStringLiteral("Tel.1")},
        },
        {QStringLiteral("ATTIVO=S")}};
    return list;
}

} // namespace lists

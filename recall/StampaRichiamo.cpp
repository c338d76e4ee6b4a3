/*
 * Builds the printed recall record from a RecallResult and the texts the window and the customers'
 * CSV share with it. A one-row cursor carries the chosen lot's facts, its mass balance, the
 * verdict, the response time and the shares, and feeds the lot band. Four lists (upstream,
 * downstream, customers to contact, stock) each get a heading band and a rows band fed by their
 * own cursor. RecordReport adds the title and lot bands when built; addList is called once per
 * list, in print order, before show, which adds the summary and footer bands, attaches the lot
 * cursor and blocks in a modal preview. Every cursor is owned by stampaRichiamo and stays alive
 * until show returns.
 */
#include "StampaRichiamo.h"

#include "data/Format.h"
#include "db/Database.h"
#include "printing/SchedaComune.h"
#include "report/Cursor.h"
#include "report/Preview.h"
#include "report/Report.h"

#include <memory>

namespace recall {

namespace {

QString quantita(const db::Decimal& d) {
    return data::formatQuantity(d);
}

// A figure with its unit beside it, where the unit is known.
QString quantita(const db::Decimal& d, const QString& unit) {
    // With no unit known the bare figure is returned, so a row without a unit prints "12" and not
    // "12 " with a trailing space.
    return unit.isEmpty() ? quantita(d) : quantita(d) + u' ' + unit;
}

// Quotes a field only when it holds the separator ";", a quote or a line break. For example
// `Rossi; Bianchi` becomes `"Rossi; Bianchi"`, while plain text goes out exactly as given.
QString csvField(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Quotes inside are doubled before the field is wrapped: `say "hi"` becomes `"say ""hi"""`.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvDate(const QDate& d) {
    return data::formatDate(d);
}

// Joins a document's number and date. Both present gives "<number> del <date>", only one gives
// that one alone, and neither gives an empty string, which callers test to drop the "Documento"
// caption and any line break before it.
QString documento(const QString& number, const QDate& date) {
    if (number.isEmpty() && !date.isValid())
        return {};
    if (!date.isValid())
        return number;
    if (number.isEmpty())
        return data::formatDate(date);
    return QStringLiteral("%1 del %2").arg(number, data::formatDate(date));
}

// The lot code indented by its depth, so the printed rows read as a tree.
QString indented(const RecallNode& n) {
    // Two spaces per level: a row at level 3 starts with six spaces. A row with no lot code prints
    // "-" so that its indent still shows.
    return QString(n.level * 2, u' ') + (n.lot.isEmpty() ? QStringLiteral("-") : n.lot);
}

// Column layout of one printed list: caption, column, x, width, right-aligned.
struct Column {
    QString caption;
    const char* name;
    int x;
    int width;
    // When set, both the heading label and the field are right-aligned, and the label takes the
    // column's width so the two end on the same edge.
    bool right = false;
};

// Holds the report being built and the heading controls to fill in later. Bands print in the order
// they are added: title, lot, then the lists, and last the summary and page footer added by show.
class RecordReport {
public:
    RecordReport() {
        using namespace report;
        m_report.marginMm = 10;
        m_report.font = reportFont(QStringLiteral("Courier New"), 8);
        m_report.title = QStringLiteral("Quarzola - Richiamo partita");
        Band& title = m_report.addBand(BandKind::Title, 99, true);
        // m_heading keeps the heading's controls so that show can write the company's name and
        // lines, which are read only after the report is built.
        m_heading = printing::addSheetHeading(m_report, title, QStringLiteral("Richiamo partita"));
        m_lot = &m_report.addBand(BandKind::Detail, 172, true);
        buildLot(*m_lot);
    }

    // A list: its heading band and its rows band, fed by `rows`.
    void addList(const QString& caption, const QList<Column>& columns, report::TableCursor* rows) {
        using namespace report;
        Band& head = m_report.addBand(BandKind::SubHeader, 40, false);
        Control title = m_report.label(caption, QPoint(2, 6));
        title.font = reportFont(QStringLiteral("Arial"), 10, true);
        head.add(title);
        for (const Column& c : columns) {
            Control l = m_report.label(c.caption, QPoint(c.x, 24));
            // A right-aligned caption stops sizing itself to its text and takes the column's
            // width, so it ends where the right-aligned figures below it end.
            if (c.right) {
                l.autoSize = false;
                l.rect.setWidth(c.width);
                l.alignment = Qt::AlignRight;
            }
            head.add(l);
        }
        Band& body = m_report.addBand(BandKind::SubDetail, 14, false);
        for (const Column& c : columns) {
            // Fields start with height 0. Left-aligned text grows downwards so a long value wraps
            // onto more lines, while right-aligned figures stay on one line.
            Control f = m_report.field(QString::fromLatin1(c.name), QRect(c.x, 1, c.width, 0));
            if (c.right)
                f.alignment = Qt::AlignRight;
            else
                printing::growDownwards(f);
            body.add(f);
        }
        // The band stores only the pointer; the cursor stays with the caller and must outlive
        // show.
        body.cursor = rows;
    }

    void show(const printing::CompanyHeading& company, report::TableCursor* lot) {
        m_heading.lblRagSociale->text = company.name;
        m_heading.MemoDati->text = company.lines;
        using namespace report;
        // The summary band prints once after every list and holds the allocation rule, wrapped to
        // 712 wide in a 7-point font.
        Band& rule = m_report.addBand(BandKind::Summary, 44);
        Control text = m_report.label(regolaRipartizione(), QPoint(2, 8));
        text.autoSize = false;
        text.wordWrap = true;
        text.rect.setSize(QSize(712, 0));
        text.font = reportFont(QStringLiteral("Arial"), 7);
        rule.add(text);
        Band& footer = m_report.addBand(BandKind::PageFooter, 32);
        printing::addSheetFooter(m_report, footer)->text =
            QStringLiteral("Quarzola - Richiamo partita");
        // The lot cursor is attached only for the preview and cleared as soon as it closes, so the
        // report never keeps a pointer to the caller's cursor past this call.
        m_report.cursor = lot;
        QString error;
        report::previewModal(m_report, &error);
        m_report.cursor = nullptr;
    }

private:
    void buildLot(report::Band& band) {
        using namespace report;
        auto caption = [&](const QString& text, int x, int y) {
            band.add(m_report.label(text, QPoint(x, y)));
        };
        // Bold value fields. Left-aligned ones are cut to their width so that a long value cannot
        // run into the next caption; right-aligned figures are not cut.
        auto value = [&](const char* column, int x, int y, int width, bool right = false) {
            Control c = printing::boldField(m_report, QString::fromLatin1(column), QPoint(x, y),
                                            width, right ? Qt::AlignRight : Qt::AlignLeft);
            if (!right)
                printing::cutToWidth(c);
            band.add(c);
        };
        caption(QStringLiteral("Partita"), 8, 6);
        value("LOTTO", 104, 6, 200);
        caption(QStringLiteral("Data"), 320, 6);
        value("DATA", 368, 6, 90);
        caption(QStringLiteral("Operazione"), 470, 6);
        value("OPERAZIONE", 548, 6, 160);
        caption(QStringLiteral("Descrizione"), 8, 22);
        value("DESCRIZIONE", 104, 22, 400);
        caption(QStringLiteral("Stato"), 520, 22);
        value("STATO", 568, 22, 140);
        // Where the lot came from, for a purchase or a harvest: the captions
        // are data too, so a lot with no supplier prints no empty heading.
        auto plain = [&](const char* column, int x, int y, int width) {
            Control c = m_report.field(QString::fromLatin1(column), QRect(x, y, width, 0));
            printing::cutToWidth(c);
            band.add(c);
        };
        plain("CAP_FORNITORE", 8, 38, 90);
        value("FORNITORE", 104, 38, 604);
        // A line of its own: a document's number runs to 30 characters
        // before its date.
        plain("CAP_DOCUMENTO", 8, 54, 90);
        value("DOCUMENTO", 104, 54, 604);

        const int y = 32; // below the supplier's and the document's lines
        // The mass-balance block sits 32 lower than its base positions: its heading at 76, labels
        // at 94 and figures at 110.
        Control head = m_report.label(QStringLiteral("Bilancio di massa"), QPoint(8, 44 + y));
        head.font = reportFont(QStringLiteral("Arial"), 10, true);
        band.add(head);
        const QList<QPair<QString, const char*>> figures = {
            {QStringLiteral("Iniziale"), "INIZIALE"},
            {QStringLiteral("Trasformata"), "TRASFORMATA"},
            {QStringLiteral("Venduta"), "VENDUTA"},
            {QStringLiteral("Scartata"), "SCARTATA"},
            {QStringLiteral("Rimasta"), "RIMASTA"},
            {QStringLiteral("Differenza"), "DIFFERENZA"}};
        // Six figures 118 apart, each 100 wide and right-aligned: x runs 8, 126, 244, 362, 480,
        // 598, so the last one ends at 698.
        int x = 8;
        for (const auto& [text, column] : figures) {
            Control l = m_report.label(text, QPoint(x, 62 + y));
            l.autoSize = false;
            l.rect.setWidth(100);
            l.alignment = Qt::AlignRight;
            band.add(l);
            value(column, x, 78 + y, 100, true);
            x += 118;
        }
        caption(QStringLiteral("Unità di misura"), 8, 100 + y);
        // Unit, verdict and response time share one line at 132; the shares text gets its own line
        // at 148, 700 wide.
        value("UNITA", 120, 100 + y, 60);
        value("ESITO", 190, 100 + y, 300);
        value("RISPOSTA", 508, 100 + y, 200, true);
        value("QUOTE", 8, 116 + y, 700);
    }

    report::Report m_report;
    printing::SheetHeading m_heading;
    report::Band* m_lot = nullptr;
};

// Rows of a list, with one row saying "nothing" when there are none, so an
// empty list is not taken for a list that was left out.
std::unique_ptr<report::TableCursor> cursorOf(const QStringList& columns, QList<QVariantList> rows,
                                              const QString& none) {
    // The placeholder row is as wide as the column list, with only the first cell set (for example
    // "Nessuna" under LOTTO) and the rest left null. The column list must not be empty, because
    // cell 0 is written.
    if (rows.isEmpty()) {
        QVariantList only(columns.size());
        only[0] = none;
        rows << only;
    }
    // The cursor takes its own copy of the rows; the returned unique_ptr makes the caller its
    // owner.
    return std::make_unique<report::TableCursor>(columns, rows);
}

} // namespace

QString regolaRipartizione() {
    return QStringLiteral(
        "Quota = quantità della partita richiamata contenuta in ogni riga, nell'unità di misura "
        "della partita. Una trasformazione che ha usato u della partita ed è partita con una "
        "quantità iniziale Q ne trasferisce u/Q per ogni unità che cede; lungo una catena le "
        "frazioni si moltiplicano, e da più strade si sommano. I totali sono calcolati esatti e "
        "arrotondati a due decimali solo per mostrarli.");
}

// Codes "01" to "05" get their names; any other code is returned as it stands, so "07" prints
// "07".
QString nomeOperazione(const QString& code) {
    if (code == QLatin1String("01"))
        return QStringLiteral("Acquisto");
    if (code == QLatin1String("02"))
        return QStringLiteral("Raccolta");
    if (code == QLatin1String("03"))
        return QStringLiteral("Trasformazione");
    if (code == QLatin1String("04"))
        return QStringLiteral("Vendita");
    if (code == QLatin1String("05"))
        return QStringLiteral("Scarto");
    return code;
}

QString controparte(const RecallNode& n) {
    // Goes by the code alone: a partyCode of 0 gives an empty string whatever the party text
    // holds.
    return n.partyCode == 0 ? QString() : n.party;
}

QString unitaPresa(const std::vector<RecallNode>& downstream, const RecallNode& n) {
    // A negative parent, or one past the end of the list, falls back to the row's own unit;
    // otherwise the unit is that of the row at the parent index.
    if (n.parent < 0 || size_t(n.parent) >= downstream.size())
        return n.unit;
    return downstream[size_t(n.parent)].unit;
}

QHash<qint64, QString> unitaConsegne(const RecallResult& result) {
    QHash<qint64, QString> units;
    // Only the first row met for each code counts, so a sale that appears more than once in the
    // downstream tree takes its unit from its first occurrence.
    for (const RecallNode& n : result.downstream)
        if (n.isSaleOrScrap() && !units.contains(n.code))
            units.insert(n.code, unitaPresa(result.downstream, n));
    return units;
}

QString testoQuote(const RecallResult& result) {
    // The unit is taken from the first downstream row, because shares are quantities of the chosen
    // lot. With no downstream rows the figures print without a unit.
    const QString unit = result.downstream.empty() ? QString() : result.downstream.front().unit;
    auto figure = [&](const Quota& q) {
        return unit.isEmpty() ? q.toString(2) : q.toString(2) + u' ' + unit;
    };
    return QStringLiteral("Quota della partita: ai clienti %1 · scartata %2 · in giacenza %3 · "
                          "totale %4")
        .arg(figure(result.delivered), figure(result.scrapped), figure(result.inStock),
             figure(result.delivered + result.scrapped + result.inStock));
}

QString telefoni(const Delivery& d) {
    QStringList out;
    // Blank numbers are skipped and kept ones trimmed, so a blank second phone gives "p1 - p3"
    // with no doubled separator.
    for (const QString& p : {d.phone1, d.phone2, d.phone3})
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out.join(QStringLiteral(" - "));
}

QString testoRisposta(qint64 elapsedMicroseconds) {
    // Rounds the microseconds to the nearest hundredth of a second, with 0,01 as the lowest value.
    // For example 37 000 µs gives (37 000 + 5 000) / 10 000 = 4, printed "0,04", while 3 000 µs
    // gives 0, raised to 1 and printed "0,01".
    const qint64 hundredths = qMax<qint64>(1, (elapsedMicroseconds + 5000) / 10000);
    return QStringLiteral("Risposta in %1 s")
        .arg(db::Decimal(hundredths, 2).toString(QLatin1Char(',')));
}

QString testoCsvClienti(const RecallResult& result) {
    // The recalled lot and its unit come from the first downstream row. An empty result leaves
    // both empty, but every line still gets its "Partita richiamata" column.
    const QString lot = result.downstream.empty() ? QString() : result.downstream.front().lot;
    const QString unit = result.downstream.empty() ? QString() : result.downstream.front().unit;
    // The carried quantity is of the recalled lot, whatever unit each sale
    // is in: its header says which.
    QString carried = QStringLiteral("Quantità della partita richiamata");
    if (!unit.isEmpty())
        carried += QStringLiteral(" (%1)").arg(unit);
    const QStringList header = {
        QStringLiteral("Partita richiamata"), QStringLiteral("Cliente"),
        QStringLiteral("Telefono 1"),         QStringLiteral("Telefono 2"),
        QStringLiteral("Telefono 3"),         QStringLiteral("E-mail"),
        QStringLiteral("Numero documento"),   QStringLiteral("Data documento"),
        QStringLiteral("Lotto venduto"),      QStringLiteral("Descrizione"),
        QStringLiteral("Data vendita"),       QStringLiteral("Quantità venduta"),
        QStringLiteral("Unità di misura"),    carried};
    // Exactly one header line. Header captions are not passed through csvField, unlike the data
    // fields below.
    QString out = header.join(u';') + QStringLiteral("\r\n");
    // Units by sale code are those of the row each sale drew from. A delivery whose code is not
    // among the downstream rows keeps its own unit.
    const QHash<qint64, QString> units = unitaConsegne(result);
    for (const Delivery& d : result.deliveries) {
        // Scraps are left out: only sales name a customer to contact.
        if (d.scrap)
            continue;
        // Field order must match the header's 14 captions one for one. The quantity is rescaled to
        // two decimals; where rescaled gives no value, the quantity is written unchanged.
        const QStringList fields = {lot,
                                    d.customer,
                                    d.phone1,
                                    d.phone2,
                                    d.phone3,
                                    d.email,
                                    d.documentNumber,
                                    csvDate(d.documentDate),
                                    d.lot,
                                    d.description,
                                    csvDate(d.date),
                                    d.quantity.rescaled(2).value_or(d.quantity).toString(u','),
                                    units.value(d.code, d.unit),
                                    d.carried.toString(2)};
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        out += quoted.join(u';') + QStringLiteral("\r\n");
    }
    return out;
}

QString nomeFileCsv(const QString& lotto) {
    QString name = lotto.trimmed();
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    return QStringLiteral("Richiamo_%1.csv").arg(name);
}

void stampaRichiamo(db::Connection& connection, qint64 company, const RecallResult& result) {
    printing::CompanyHeading heading;
    {
        // The block scope ends the transaction after commit, before any report is built, so the
        // modal preview later runs with no transaction held.
        db::Transaction transaction(connection, {.readOnly = true});
        heading = printing::readCompanyHeading(transaction, company);
        transaction.commit();
    }

    // An empty result gives a default node, so the lot row prints blanks instead of reading an
    // element that is not there.
    const RecallNode root = result.downstream.empty() ? RecallNode() : result.downstream.front();
    const MassBalance& b = result.balance;
    // An exact Decimal comparison with zero: any nonzero difference, however small, prints the
    // warning.
    const QString esito = b.difference == db::Decimal()
                              ? QStringLiteral("Il bilancio torna")
                              : QStringLiteral("ATTENZIONE: il bilancio non torna");
    // The downstream walk names customers only; the chosen lot's supplier
    // and its document come with the upstream one.
    const RecallNode origin = result.upstream.empty() ? root : result.upstream.front();
    // With no supplier the "Fornitore" caption cell is left empty too, and the same goes for the
    // document, so a lot with neither prints two blank lines.
    const QString supplier = controparte(origin);
    const QString document = documento(origin.documentNumber, origin.documentDate);
    // A single-row cursor. Its 19 column names must match the fields placed by buildLot, and the
    // values row must follow the same order.
    auto lot = std::make_unique<report::TableCursor>(
        QStringList{"LOTTO", "DATA", "OPERAZIONE", "DESCRIZIONE", "STATO", "CAP_FORNITORE",
                    "FORNITORE", "CAP_DOCUMENTO", "DOCUMENTO", "INIZIALE", "TRASFORMATA", "VENDUTA",
                    "SCARTATA", "RIMASTA", "DIFFERENZA", "UNITA", "ESITO", "RISPOSTA", "QUOTE"},
        QList<QVariantList>{
            {root.lot, root.date, nomeOperazione(root.operation), root.description,
             root.blocked ? QStringLiteral("BLOCCATA") : QStringLiteral("non bloccata"),
             supplier.isEmpty() ? QString() : QStringLiteral("Fornitore"), supplier,
             document.isEmpty() ? QString() : QStringLiteral("Documento"), document,
             quantita(b.initial), quantita(b.transformed), quantita(b.sold), quantita(b.scrapped),
             quantita(b.remaining), quantita(b.difference), root.unit, esito,
             testoRisposta(result.elapsedMicroseconds), testoQuote(result)}});

    // Building the report adds its title and lot bands. Lists then print in the order of the
    // addList calls below.
    RecordReport record;
    // The share is a quantity of the chosen lot, in its unit.
    const QString quota =
        root.unit.isEmpty() ? QStringLiteral("Quota") : QStringLiteral("Quota %1").arg(root.unit);

    QList<QVariantList> up;
    // The loop starts at 1 because element 0 is the chosen lot itself, already printed in the lot
    // band; the downstream loop does the same.
    for (size_t i = 1; i < result.upstream.size(); ++i) {
        const RecallNode& n = result.upstream[i];
        // Upstream quantities are in each row's own unit, so n.unit is used directly here, unlike
        // the downstream rows.
        up << QVariantList{indented(n),   n.date,         nomeOperazione(n.operation),
                           n.description, controparte(n), quantita(n.taken, n.unit)};
    }
    const QStringList upColumns = {"LOTTO",       "DATA",      "OPERAZIONE",
                                   "DESCRIZIONE", "FORNITORE", "PRESA"};
    auto upRows = cursorOf(upColumns, up, QStringLiteral("Nessuna"));
    record.addList(QStringLiteral("Da che cosa è fatta (a monte)"),
                   {{"Lotto", "LOTTO", 2, 130},
                    {"Data", "DATA", 136, 78},
                    {"Operazione", "OPERAZIONE", 218, 96},
                    {"Descrizione", "DESCRIZIONE", 316, 146},
                    {"Fornitore", "FORNITORE", 466, 160},
                    {"Quantità", "PRESA", 630, 84, true}},
                   upRows.get());

    QList<QVariantList> down;
    for (size_t i = 1; i < result.downstream.size(); ++i) {
        const RecallNode& n = result.downstream[i];
        QString party = controparte(n);
        const QString doc = documento(n.documentNumber, n.documentDate);
        // The document goes on a second line under the customer. The CLIENTE field is
        // left-aligned, so it grows downwards to hold both lines.
        if (!doc.isEmpty())
            party += (party.isEmpty() ? QString() : QStringLiteral("\n")) + doc;
        down << QVariantList{
            indented(n),          n.date, nomeOperazione(n.operation),
            n.description,        party,  quantita(n.taken, unitaPresa(result.downstream, n)),
            n.carried.toString(2)};
    }
    const QStringList downColumns = {"LOTTO",   "DATA",     "OPERAZIONE", "DESCRIZIONE",
                                     "CLIENTE", "QUANTITA", "QUOTA"};
    auto downRows = cursorOf(downColumns, down, QStringLiteral("Nessuna"));
    record.addList(QStringLiteral("Dove è andata (a valle)"),
                   {{"Lotto", "LOTTO", 2, 130},
                    {"Data", "DATA", 136, 78},
                    {"Operazione", "OPERAZIONE", 218, 96},
                    {"Descrizione", "DESCRIZIONE", 316, 112},
                    {"Cliente / documento", "CLIENTE", 432, 132},
                    {"Quantità", "QUANTITA", 568, 84, true},
                    {quota, "QUOTA", 656, 58, true}},
                   downRows.get());

    QList<QVariantList> customers;
    // Built the same way as in testoCsvClienti, so the printed customers and the CSV show the same
    // unit for each sale.
    const QHash<qint64, QString> units = unitaConsegne(result);
    for (const Delivery& d : result.deliveries) {
        if (d.scrap)
            continue;
        QString contact = telefoni(d);
        if (!d.email.isEmpty())
            contact += (contact.isEmpty() ? QString() : QStringLiteral("\n")) + d.email;
        customers << QVariantList{d.customer,
                                  contact,
                                  documento(d.documentNumber, d.documentDate),
                                  d.lot,
                                  quantita(d.quantity, units.value(d.code, d.unit)),
                                  d.carried.toString(2)};
    }
    auto customerRows = cursorOf({"CLIENTE", "CONTATTI", "DOCUMENTO", "LOTTO", "VENDUTA", "QUOTA"},
                                 customers, QStringLiteral("Nessuno"));
    record.addList(QStringLiteral("Clienti da contattare"),
                   // The contacts wide enough for a long e-mail address on a
                   // line of its own, which wraps only where there is no space.
                   {{"Cliente", "CLIENTE", 2, 128},
                    {"Telefoni / e-mail", "CONTATTI", 134, 218},
                    {"Documento", "DOCUMENTO", 356, 118},
                    {"Lotto", "LOTTO", 478, 90},
                    {"Venduta", "VENDUTA", 570, 82, true},
                    {quota, "QUOTA", 656, 58, true}},
                   customerRows.get());

    QList<QVariantList> stock;
    // Every stock item is listed, blocked or not; the "Bloccata" column tells which.
    for (const StockItem& s : result.stock)
        stock << QVariantList{s.lot,
                              s.description,
                              s.position,
                              s.expiry,
                              s.blocked ? QStringLiteral("Sì") : QStringLiteral("No"),
                              quantita(s.remaining),
                              s.carried.toString(2)};
    auto stockRows =
        cursorOf({"LOTTO", "DESCRIZIONE", "POSIZIONE", "SCADENZA", "BLOCCATA", "RIMASTA", "QUOTA"},
                 stock, QStringLiteral("Nessuna giacenza"));
    record.addList(QStringLiteral("Giacenze"),
                   {{"Lotto", "LOTTO", 2, 150},
                    {"Descrizione", "DESCRIZIONE", 156, 170},
                    {"Posizione", "POSIZIONE", 330, 120},
                    {"Scadenza", "SCADENZA", 454, 78},
                    {"Bloccata", "BLOCCATA", 536, 52},
                    {"Rimasta", "RIMASTA", 590, 56, true},
                    {quota, "QUOTA", 650, 64, true}},
                   stockRows.get());

    // show returns only when the preview is closed. The cursors declared above are still alive
    // until then, as the bands require.
    record.show(heading, lot.get());
}

} // namespace recall

#include "SchedaComune.h"

#include "Stampa.h"
#include "db/Conversion.h"
#include "db/Database.h"
#include "db/Decimal.h"
#include "report/Barcode.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <memory>

namespace printing {

namespace {

QString requestValue(const QStringList& request, const QString& name) {
    const QString prefix = name + u'=';
    for (const QString& line : request)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size()).remove(u'\r').remove(u'\n');
    return {};
}

qint64 requestNumber(const QStringList& request, const QString& name) {
    const QString text = requestValue(request, name);
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw db::ConversionError(
            QStringLiteral("Il valore di %1 (\"%2\") non è un numero intero valido")
                .arg(name, text)
                .toStdString());
    return value;
}

QString textOf(const db::Row& row, const QString& column) {
    return row.isValid() ? report::displayText(row.value(column)) : QString();
}

// Postcode, town and the province in brackets after the town. Without a
// town there is nothing for empty brackets to follow: a lone "()" would read
// as a mistake.
QString townLine(const db::Row& row) {
    const QString town = textOf(row, QStringLiteral("COMUNE")).trimmed();
    const QString province = textOf(row, QStringLiteral("SIGLAPROVINCIA")).trimmed();
    QStringList parts;
    for (const QString& part : {textOf(row, QStringLiteral("CAP")).trimmed(), town})
        if (!part.isEmpty())
            parts << part;
    if (!town.isEmpty() || !province.isEmpty())
        parts << QStringLiteral("(%1)").arg(province);
    return parts.join(u' ');
}

} // namespace

LotSheetKey readLotSheetRequest(const QStringList& request) {
    return {requestNumber(request, QStringLiteral("C_AZIENDA")),
            requestNumber(request, QStringLiteral("ANNO")),
            requestNumber(request, QStringLiteral("CODICE"))};
}

std::unique_ptr<report::TableCursor> readRows(db::Transaction& transaction, const QString& sql,
                                              const QList<QPair<QString, QVariant>>& params) {
    db::Statement statement(transaction, sql);
    for (const auto& [name, value] : params)
        statement.bind(name, value);
    statement.execute();
    QStringList columns;
    for (int i = 0; i < statement.columnCount(); ++i)
        columns << statement.column(i).name;
    QList<QVariantList> rows;
    while (statement.fetch()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i) {
            QVariant v = statement.value(i);
            if (v.typeId() == qMetaTypeId<db::Decimal>())
                v = v.value<db::Decimal>().toString(QLatin1Char(','));
            row << v;
        }
        rows << row;
    }
    return std::make_unique<report::TableCursor>(columns, rows);
}

CompanyHeading readCompanyHeading(db::Transaction& transaction, qint64 company) {
    const QList<db::Row> rows = db::queryAll(
        transaction,
        QStringLiteral("SELECT RAGIONESOCIALE, INDIRIZZO, CAP, COMUNE, SIGLAPROVINCIA, TELEFONO1 "
                       "FROM AZIENDE WHERE CODICE = :CODICE"),
        {{QStringLiteral("CODICE"), company}});
    const db::Row row = rows.isEmpty() ? db::Row() : rows.first();
    CompanyHeading heading;
    heading.name = textOf(row, QStringLiteral("RAGIONESOCIALE"));
    heading.lines = QStringList{textOf(row, QStringLiteral("INDIRIZZO")), townLine(row),
                                textOf(row, QStringLiteral("TELEFONO1"))}
                        .join(u'\n');
    return heading;
}

LotSheetData readLotSheet(db::Connection& connection, const LotSheetKey& key, bool withUses) {
    const QList<QPair<QString, QVariant>> params = {{QStringLiteral("C_AZIENDA"), key.company},
                                                    {QStringLiteral("ANNO"), key.year},
                                                    {QStringLiteral("CODICE"), key.code}};
    LotSheetData data;
    db::Transaction transaction(connection, {.readOnly = true});
    data.company = readCompanyHeading(transaction, key.company);
    data.lot = readRows(transaction,
                        QStringLiteral("SELECT * FROM PARTITE WHERE C_AZIENDA = :C_AZIENDA "
                                       "AND ANNO = :ANNO AND CODICE = :CODICE"),
                        params);
    data.components = readRows(
        transaction, QStringLiteral("SELECT * FROM VIS_COMPONENTI (:C_AZIENDA, :ANNO, :CODICE)"),
        params);
    if (withUses)
        data.uses = readRows(
            transaction,
            QStringLiteral("SELECT * FROM VIS_TRASFORMAZIONI (:C_AZIENDA, :ANNO, :CODICE)"),
            params);
    transaction.commit();
    return data;
}

SheetHeading addSheetHeading(report::Report& report, report::Band& title, const QString& heading) {
    using namespace report;
    SheetHeading h;
    Control name = report.label(QString(), QPoint(6, 5));
    name.font = reportFont(QStringLiteral("Courier New"), 12, true);
    h.lblRagSociale = &title.add(name);

    Control memo = report.label(QString(), QPoint(6, 26));
    memo.autoSize = false;
    memo.rect.setSize(QSize(379, 44));
    h.MemoDati = &title.add(memo);

    Control now;
    now.kind = ControlKind::DateTime;
    now.rect = QRect(568, 8, 0, 0);
    now.autoSize = true;
    now.font = reportFont(QStringLiteral("Arial"), 8);
    title.add(now);

    Control caption = report.label(heading, QPoint(245, 72));
    caption.font = reportFont(QStringLiteral("Arial"), 14);
    title.add(caption);
    return h;
}

report::Control* addSheetFooter(report::Report& report, report::Band& footer) {
    using namespace report;
    Control* note = &footer.add(report.label(QString(), QPoint(4, 0)));
    Control page = report.label(QString(), QPoint(3, 16));
    page.kind = ControlKind::PageNumber;
    footer.add(page);
    return note;
}

report::Control boldField(const report::Report& report, const QString& column, QPoint at, int width,
                          Qt::Alignment alignment) {
    report::Control c = report.field(column, QRect(at, QSize(width, 0)));
    c.font.setBold(true);
    c.autoSize = width == 0;
    c.alignment = alignment;
    return c;
}

void cutToWidth(report::Control& field) {
    QPicture device;
    const QFontMetricsF fm(field.font, &device);
    const qreal limit = field.rect.width() * device.logicalDpiX() / 96.0;
    field.autoSize = false;
    field.onPrint = [fm, limit, before = std::move(field.onPrint)](QString& text) {
        if (before)
            before(text);
        if (fm.horizontalAdvance(text) <= limit)
            return;
        // The ellipsis tells the reader the value goes on; a cut code
        // printed as if whole would be taken for another lot's.
        const QString more = QStringLiteral("…");
        qsizetype n = text.size();
        while (n > 0 && fm.horizontalAdvance(text.left(n) + more) > limit)
            --n;
        text = text.left(n) + more;
    };
}

namespace {

// The widths of the texts a field printed, as its values come again row
// after row; a bounded number of them.
class MeasuredTexts {
public:
    explicit MeasuredTexts(const QFontMetricsF& fm) : m_fm(fm) {}

    qreal advance(const QString& text) {
        if (const auto it = m_advances.constFind(text); it != m_advances.constEnd())
            return *it;
        if (m_advances.size() >= 20000)
            m_advances.clear();
        return *m_advances.insert(text, m_fm.horizontalAdvance(text));
    }

private:
    QFontMetricsF m_fm;
    QHash<QString, qreal> m_advances;
};

} // namespace

void growDownwards(report::Control& field) {
    field.autoSize = false;
    field.wordWrap = true;
    QPicture device;
    const QFontMetricsF fm(field.font, &device);
    const qreal limit = field.rect.width() * device.logicalDpiX() / 96.0;
    // Word wrapping breaks only between words: a lot code with no blank
    // would run over the next column, so it is broken where it stops fitting.
    field.onPrint = [fm, limit, measured = std::make_shared<MeasuredTexts>(fm),
                     before = std::move(field.onPrint)](QString& text) {
        if (before)
            before(text);
        // Most texts fit whole: measured once, they need no breaking (a
        // part of a text is never wider than the text).
        if (!text.contains(u'\n') && measured->advance(text) <= limit)
            return;
        QStringList words = text.split(u' ');
        for (QString& word : words) {
            if (!word.contains(u'\n') && measured->advance(word) <= limit)
                continue;
            QString out;
            QString line;
            for (QChar c : word) {
                if (c == u'\n') {
                    out += line + c;
                    line.clear();
                    continue;
                }
                if (!line.isEmpty() && fm.horizontalAdvance(line + c) > limit) {
                    out += line + u'\n';
                    line.clear();
                }
                line += c;
            }
            word = out + line;
        }
        text = words.join(u' ');
    };
}

report::Control lotBarcode(const QString& column, QPoint at) {
    report::Control c;
    c.kind = report::ControlKind::Barcode;
    c.column = column;
    const QSizeF nominal = report::ean13Size(1);
    c.rect = QRect(at, QSize(int(std::ceil(nominal.width())), int(std::ceil(nominal.height()))));
    // Only a code that is already a whole EAN-13 number: with twelve digits
    // the bars would carry a check digit that the lot's code does not have.
    // Printed smaller than nominal a scanner may fail it; never below 80 %.
    c.barcodePainter = [nominal](QPainter& painter, const QRectF& box, const QString& code) {
        const double fits =
            std::min(box.width() / nominal.width(), box.height() / nominal.height());
        return report::ControllaEAN13(code) &&
               report::paintEan13(painter, box.topLeft(), std::clamp(fits, 0.8, 1.0), code);
    };
    return c;
}

} // namespace printing

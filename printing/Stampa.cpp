#include "Stampa.h"

#include "SchedaComune.h"
#include "data/Dates.h"
#include "data/Format.h"
#include "report/Cursor.h"
#include "report/PageLayout.h"
#include "report/Preview.h"
#include "report/Report.h"
#include "report/StatementCursor.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPicture>
#include <QRegularExpression>
#include <QtDebug>
#include <cmath>

namespace printing {

namespace {

constexpr int kPageWidthPortrait = 794;
constexpr int kPageWidthLandscape = 1123;
constexpr int kStartX = 5;
constexpr int kGap = 20;      // between blocks or columns
constexpr int kLineStep = 20; // a wrapped line of blocks
constexpr int kCaptionGap = 10;
constexpr int kPageNumberWidth = 40;
const QString kVersion = QStringLiteral(QUARZOLA_VERSION);

// The width an automatically sized control takes, measured as the pages
// measure it (on a picture, in report units).
int autoWidth(const QFont& font, const QString& text) {
    QPicture device;
    const QFontMetricsF fm(font, &device);
    const qreal scale = device.logicalDpiX() / 96.0;
    return int(std::ceil(fm.horizontalAdvance(text) / scale)) + 1;
}

// Today, asked of the clock at most once a second: asked for every value
// printed, it read the time zone's file each time.
QDate today() {
    thread_local QElapsedTimer asked;
    thread_local QDate day;
    if (!asked.isValid() || asked.elapsed() >= 1000) {
        day = QDate::currentDate();
        asked.start();
    }
    return day;
}

// A printed figure or date: read whole or not at all.
bool isNumberOrDate(const QString& text) {
    return data::parseDecimal(text).has_value() || data::parseDate(text, today()).has_value();
}

Qt::Alignment alignmentOf(const QString& code) {
    if (code == QLatin1String("R"))
        return Qt::AlignRight;
    if (code == QLatin1String("C"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The text with quoted texts, quoted names and comments blanked out, same
// length, so that searches for words of the statement skip them.
QString codeOnly(const QString& sql) {
    QString out = sql;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            for (qsizetype k = i; k <= std::min(j, n - 1); ++k)
                out[k] = u' ';
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = i;
            while (j < n && sql[j] != u'\n')
                out[j++] = u' ';
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype last = end < 0 ? n - 1 : end + 1;
            for (qsizetype k = i; k <= last; ++k)
                out[k] = u' ';
            i = last;
        }
    }
    return out;
}

QList<ColumnSpec> parseAll(const QStringList& texts) {
    QList<ColumnSpec> specs;
    for (const QString& t : texts)
        specs.append(parseColumnSpec(t));
    return specs;
}

} // namespace

ColumnSpec parseColumnSpec(const QString& text) {
    const QStringList f = text.split(u'|');
    ColumnSpec s;
    s.caption = f.value(0);
    s.field = f.value(1);
    s.alignment = alignmentOf(f.value(2));
    s.width = f.value(3).toInt();
    s.money = f.size() > 4 && f[4] == QLatin1String("M");
    return s;
}

ColumnLayout layOutDetails(const QList<ColumnSpec>& specs, int bandWidth) {
    ColumnLayout layout;
    int x = kStartX;
    int y = 0;
    for (const ColumnSpec& s : specs) {
        if (x + s.width > bandWidth) {
            x = kStartX;
            y += kLineStep;
        }
        layout.columns.append({s, QPoint(x, y)});
        x += s.width + kGap;
    }
    layout.bandHeight = y + kLineStep;
    return layout;
}

ColumnLayout layOutTabular(const QList<ColumnSpec>& specs, int bandWidth) {
    ColumnLayout layout;
    int x = kStartX;
    for (const ColumnSpec& s : specs) {
        if (x + s.width > bandWidth)
            break;
        layout.columns.append({s, QPoint(x, 0)});
        x += s.width + kGap;
    }
    layout.bandHeight = kLineStep;
    return layout;
}

int titleHeight(int lines, int pointSize) {
    return lines * pointSize * 2;
}

int titleBandHeight(int lines, int pointSize) {
    return titleHeight(lines, pointSize) + 50;
}

int pageNumberLeft(bool landscape, int ownWidth) {
    return report::centredLeft(landscape ? kPageWidthLandscape : kPageWidthPortrait, ownWidth);
}

QString footerNote(bool landscape) {
    return QStringLiteral("Quarzola") +
           (landscape ? QStringLiteral(" - Gestione Tracciabilità") : QString()) + u' ' + kVersion;
}

void QRDBTextPrint(QString& text) {
    bool ok = false;
    const double value = report::parseNumber(text, &ok);
    if (!ok)
        return;
    text = QString::number(value, 'f', 2).replace(u'.', u',');
    if (text == QLatin1String("-0,00"))
        text = QStringLiteral("0,00");
}

QString removeForUpdate(const QString& sql) {
    static const QRegularExpression words(QStringLiteral("\\bFOR\\s+UPDATE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = words.match(codeOnly(sql));
    if (!m.hasMatch())
        return sql;
    QString out = sql;
    out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

struct TQRStampa::Private {
    report::Report report;
    report::Band* title = nullptr;
    report::Band* bigTitle = nullptr;
    report::Band* colHead = nullptr;
    report::Band* det = nullptr;
    report::Band* summ = nullptr;
    report::Band* footer = nullptr;
    report::Control* topLabel = nullptr;
    report::Control* QRTitolo = nullptr;
    report::Control* QRTitoloBIG = nullptr;
    report::Control* QRNote = nullptr;
    report::Control* QRExprPagina = nullptr;

    Private() {
        using namespace report;
        report.marginMm = 10;
        report.font = reportFont(QStringLiteral("Courier New"), 8);
        report.title = QStringLiteral("Quarzola - Elenco");

        title = &report.addBand(BandKind::Title, 105);
        Control top = report.label(QString(), QPoint(8, 8));
        top.font = reportFont(QStringLiteral("Courier New"), 10, true);
        topLabel = &title->add(top);
        Control t = report.label(QString(), QPoint(8, 32));
        t.font = reportFont(QStringLiteral("Courier New"), 8, true);
        t.wordWrap = true;
        QRTitolo = &title->add(t);
        Control now;
        now.kind = ControlKind::DateTime;
        now.rect = QRect(528, 32, 0, 0);
        now.autoSize = true;
        now.font = report.font;
        title->add(now);

        bigTitle = &report.addBand(BandKind::Child, 40);
        Control big = report.label(QString(), QPoint(0, 6));
        big.font = reportFont(QStringLiteral("Courier New"), 18, true);
        QRTitoloBIG = &bigTitle->add(big);

        colHead = &report.addBand(BandKind::ColumnHeader, 32, true);
        det = &report.addBand(BandKind::Detail, 20, true);
        summ = &report.addBand(BandKind::Summary, 40);

        footer = &report.addBand(BandKind::PageFooter, 32);
        Control note = report.label(QString(), QPoint(4, 0));
        QRNote = &footer->add(note);
        Control page;
        page.kind = ControlKind::PageNumber;
        page.rect = QRect(0, 16, kPageNumberWidth, 0);
        page.alignment = Qt::AlignHCenter;
        page.font = report.font;
        QRExprPagina = &footer->add(page);
    }

    report::Control makeValue(const PlacedColumn& c, QRect rect, const QFont& font) const {
        report::Control v = report.field(c.spec.field, rect);
        v.font = font;
        v.alignment = c.spec.alignment;
        if (c.spec.money)
            v.onPrint = QRDBTextPrint;
        return v;
    }

    // Nothing is printed cut. A value that reads as a number or a date keeps
    // its one line and is printed smaller when it does not fit its column;
    // any other text wraps within the column (a word longer than the column
    // breaks where it stops fitting) and the row grows to show it whole.
    static void fit(report::Control& value) {
        auto format = std::move(value.onPrint); // the "M" format, if any
        value.onPrint = nullptr;
        growDownwards(value);
        value.shrinkToFit = true;
        value.onPrint = [format = std::move(format),
                         wrap = std::move(value.onPrint)](QString& text) {
            if (format)
                format(text);
            if (!isNumberOrDate(text))
                wrap(text);
        };
    }

    // Caption at the block's origin, the value 10 units after it, the two
    // together as wide as the column asks (its width covers caption and value).
    void placeBlock(report::Band& band, const PlacedColumn& c, report::Control value) {
        report::Control caption = report.label(c.spec.caption, c.at);
        const int captionWidth = autoWidth(caption.font, c.spec.caption);
        band.add(caption);
        const int left = c.at.x() + captionWidth + kCaptionGap;
        value.rect =
            QRect(left, c.at.y(), std::max(0, c.spec.width - captionWidth - kCaptionGap), 0);
        fit(value);
        band.add(value);
    }

    void layOut(bool landscape, const QString& shape, const QString& titleText,
                const QStringList& columns, const QStringList& summary, int fontSize,
                const QString& big) {
        using namespace report;
        QRNote->text = footerNote(landscape);
        report.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        QRExprPagina->rect.moveLeft(pageNumberLeft(landscape, QRExprPagina->rect.width()));

        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = titleText.split(lineBreak);
        QRTitolo->text = lines.join(u'\n');
        QRTitolo->rect.setHeight(titleHeight(int(lines.size()), 8));
        title->height = titleBandHeight(int(lines.size()), 8);

        bigTitle->enabled = !big.isEmpty();
        QRTitoloBIG->text = big;
        QRTitoloBIG->rect.moveLeft(pageNumberLeft(landscape, autoWidth(QRTitoloBIG->font, big)));

        const int bandWidth = report.frame().bodyWidth();
        colHead->enabled = true;
        QFont bold = report.font;
        bold.setBold(true);
        QFont sized = bold;
        sized.setPointSize(fontSize);
        det->height = kLineStep;
        if (shape == QLatin1String("G")) {
            colHead->enabled = false;
            const ColumnLayout layout = layOutDetails(parseAll(columns), bandWidth);
            for (const PlacedColumn& c : layout.columns)
                placeBlock(*det, c, makeValue(c, {}, bold));
            det->height = layout.bandHeight;
        } else if (shape == QLatin1String("T")) {
            const ColumnLayout layout = layOutTabular(parseAll(columns), bandWidth);
            for (const PlacedColumn& c : layout.columns) {
                colHead->add(report.label(c.spec.caption, c.at));
                Control value = makeValue(c, QRect(c.at, QSize(c.spec.width, 0)), sized);
                fit(value);
                det->add(value);
            }
            det->height = layout.bandHeight;
        }

        for (const PlacedColumn& c : layOutTabular(parseAll(summary), bandWidth).columns) {
            Control e = makeValue(c, {}, sized);
            e.kind = ControlKind::Expression;
            e.text = c.spec.field;
            e.column.clear();
            placeBlock(*summ, c, e);
        }
    }

    void clear() {
        report.cursor = nullptr;
        report.clearControls(
            {report::BandKind::ColumnHeader, report::BandKind::Detail, report::BandKind::Summary});
    }
};

TQRStampa::TQRStampa() : d(std::make_unique<Private>()) {}
TQRStampa::~TQRStampa() = default;

void TQRStampa::StampaElenco(const PrintQuery& query, bool landscape, const QString& shape,
                             const QString& title, const QStringList& columns,
                             const QStringList& summary, int fontSize, const QString& bigTitle) {
    // Whatever happens below, the next listing starts from the bare form.
    struct CleanUp {
        Private* d;
        ~CleanUp() { d->clear(); }
    } cleanUp{d.get()};
    d->clear();
    d->layOut(landscape, shape, title, columns, summary, fontSize, bigTitle);
    const QString sql = removeForUpdate(query.sql);

    try {
        // Declared in this order so they close in the reverse one: the
        // statement, the transaction (nothing was written), the connection.
        db::Connection conn;
        conn.open(query.database);
        db::TransactionOptions options;
        options.readOnly = true;
        db::Transaction tran(conn, options);
        db::Statement statement(tran, sql);
        for (const auto& [name, value] : query.bindings)
            if (statement.hasParam(name))
                statement.bind(name, value);
        report::StatementCursor rows(statement);
        d->report.cursor = &rows;
        d->topLabel->text.clear();
        // A failure while the rows are read is logged by the report layer.
        report::previewModal(d->report);
        d->report.cursor = nullptr;
    } catch (const std::exception& e) {
        qWarning().noquote() << "Stampa elenco non riuscita:" << QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << "Stampa elenco non riuscita.";
    }
}

TQRStampa& QRStampa() {
    // Never destroyed: it lives until the program ends, and its fonts must not
    // outlive the application object in a destructor run at exit.
    static TQRStampa* form = new TQRStampa;
    return *form;
}

} // namespace printing

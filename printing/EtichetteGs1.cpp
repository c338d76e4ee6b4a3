#include "EtichetteGs1.h"

#include "report/Cursor.h"
#include "report/Gs1Symbol.h"
#include "report/PageLayout.h"
#include "report/Preview.h"
#include "report/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace printing {

namespace {

constexpr double kEdge = 1.0;      // kept free at the label's edge (die-cut tolerance)
constexpr double kPrintable = 4.0; // from the paper's edge, where office printers print

// GS1-128
constexpr double kLinearTarget = 0.495, kLinearMinimum = 0.250, kLinearQuiet = 10;
constexpr double kLinearTallest = 31.75, kLinearLowest = 6.35;
// GS1 DataMatrix
constexpr double kMatrixTarget = 0.743, kMatrixMinimum = 0.396, kMatrixQuiet = 2;
constexpr double kMatrixLargest = 1.5;

struct Metrics {
    double pad, text, line, hri;
};

Metrics metricsFor(const QSizeF& read) {
    const double h = read.height();
    Metrics m;
    m.pad = h <= 40 ? 2.0 : 3.5;
    m.text = h <= 40 ? 2.5 : (h <= 60 ? 3.2 : 4.2);
    m.line = m.text * 1.2;
    m.hri = m.text * 0.9;
    return m;
}

QFont labelFont(double heightMm, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(bold);
    font.setPixelSize(std::max(8, int(std::lround(heightMm * 10))));
    return font;
}

// The lines beside the symbol, for a text column `widthMm` wide.
QStringList textLines(const Gs1Label& label, double widthMm, const Metrics& m) {
    QStringList lines{label.company, label.description, QStringLiteral("Lotto: %1").arg(label.lot)};
    if (!label.dateLine.isEmpty()) {
        // Shrunk to one line on a narrow label the date would be too small
        // to read: the words on one line, the date itself on the next.
        const int at = label.dateLine.indexOf(QStringLiteral(" il "));
        const QFontMetricsF fm(labelFont(m.text, false));
        if (at > 0 && fm.horizontalAdvance(label.dateLine) > widthMm * 10)
            lines << label.dateLine.left(at) << label.dateLine.mid(at + 1);
        else
            lines << label.dateLine;
    }
    if (!label.quantityLine.isEmpty())
        lines << QStringLiteral("Quantità: %1").arg(label.quantityLine);
    return lines;
}

// "70", "99,1": as the sizes of labels are written on their boxes.
QString number(double v) {
    QString text = QString::number(v, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.replace(u'.', u',');
}

// Text in millimetres: the font is sized in tenths of a millimetre so that
// the whole sizes a font takes stay fine enough.
void drawText(QPainter& p, const QRectF& mm, const QString& text, double heightMm, bool bold,
              int flags = Qt::AlignLeft | Qt::AlignTop) {
    QFont font = labelFont(heightMm, bold);
    int px = font.pixelSize();
    const bool wrap = flags & Qt::TextWrapAnywhere;
    if (!wrap) {
        // One line: made smaller until it fits the width.
        for (int step = 0; step < 30; ++step) {
            const QFontMetricsF fm(font);
            if (fm.horizontalAdvance(text) <= mm.width() * 10 || px <= 8)
                break;
            px = std::max(8, int(px * 0.92));
            font.setPixelSize(px);
        }
    }
    p.save();
    p.scale(0.1, 0.1);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(mm.x() * 10, mm.y() * 10, mm.width() * 10, mm.height() * 10), flags, text);
    p.restore();
}

} // namespace

const QList<Gs1Sheet>& gs1Sheets() {
    static const QList<Gs1Sheet> sheets = [] {
        QList<Gs1Sheet> s;
        const QSizeF a4(210, 297);
        s.append({QStringLiteral("A4-3x8-70x37"),
                  QStringLiteral("Foglio A4, 3 × 8 etichette da 70 × 37 mm"), a4, QSizeF(70, 37), 3,
                  8, 0, 0.5, 70, 37, false});
        s.append({QStringLiteral("A4-2x7-99x38"),
                  QStringLiteral("Foglio A4, 2 × 7 etichette da 99,1 × 38,1 mm"), a4,
                  QSizeF(99.1, 38.1), 2, 7, 4.65, 15.15, 101.6, 38.1, false});
        s.append({QStringLiteral("100x50"), QStringLiteral("Stampante di etichette, 100 × 50 mm"),
                  QSizeF(100, 50), QSizeF(100, 50), 1, 1, 0, 0, 100, 50, false});
        s.append({QStringLiteral("100x150"), QStringLiteral("Stampante di etichette, 100 × 150 mm"),
                  QSizeF(100, 150), QSizeF(100, 150), 1, 1, 0, 0, 100, 150, true});
        return s;
    }();
    return sheets;
}

const Gs1Sheet* gs1Sheet(const QString& key) {
    for (const Gs1Sheet& s : gs1Sheets())
        if (s.key == key)
            return &s;
    return nullptr;
}

QStringList gs1HumanReadableLines(const Gs1Label& label, double widthMm, double textMm) {
    const QFontMetricsF fm(labelFont(textMm, false));
    QStringList lines;
    for (const data::gs1::Element& e : label.elements) {
        const QString part = QStringLiteral("(%1)%2").arg(e.ai, e.value);
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + part) <= widthMm * 10)
            lines.last() += part;
        else
            lines << part;
    }
    return lines;
}

namespace {

// Room kept free of print on each side of a label: its own padding, and on a
// sheet whose labels come near the paper's edge what office printers cannot
// reach. Label printers print to the edge of their labels.
QMarginsF contentMargins(const Gs1Sheet& sheet, double pad) {
    if (sheet.paperMm == sheet.labelMm)
        return QMarginsF(pad, pad, pad, pad);
    const double right = sheet.paperMm.width() - sheet.leftMm -
                         (sheet.columns - 1) * sheet.pitchXMm - sheet.labelMm.width();
    const double bottom = sheet.paperMm.height() - sheet.topMm - (sheet.rows - 1) * sheet.pitchYMm -
                          sheet.labelMm.height();
    const double x = std::max(pad, kPrintable - std::min(sheet.leftMm, right));
    const double y = std::max(pad, kPrintable - std::min(sheet.topMm, bottom));
    return QMarginsF(x, y, x, y);
}

} // namespace

std::optional<Gs1Plan> planGs1Label(const Gs1Label& label, Gs1Symbol symbol, const Gs1Sheet& sheet,
                                    QString* refusal) {
    Gs1Plan plan;
    plan.label = label;
    plan.symbol = symbol;
    plan.zintInput = data::gs1::zintInput(label.elements);
    plan.readMm = sheet.turned ? sheet.labelMm.transposed() : sheet.labelMm;
    const auto kind =
        symbol == Gs1Symbol::Gs1_128 ? report::Gs1Kind::Linear128 : report::Gs1Kind::DataMatrix;
    QString why;
    const auto modules = report::gs1Modules(kind, plan.zintInput, &why);
    if (!modules) {
        *refusal = QStringLiteral("Il simbolo non si può comporre con questi dati: %1").arg(why);
        return std::nullopt;
    }
    plan.modules = *modules;
    const Metrics m = metricsFor(plan.readMm);
    plan.margins = contentMargins(sheet, m.pad);
    const QMarginsF& in = plan.margins;
    const double w = plan.readMm.width(), h = plan.readMm.height();
    const double innerW = w - in.left() - in.right();
    const QString size = QStringLiteral("%1 × %2 mm")
                             .arg(number(sheet.labelMm.width()), number(sheet.labelMm.height()));
    if (symbol == Gs1Symbol::Gs1_128) {
        // The quiet zones may reach into the margins, the bars may not.
        const double fit = std::min((w - 2 * kEdge) / (modules->width() + 2 * kLinearQuiet),
                                    innerW / modules->width());
        plan.module = std::min(kLinearTarget, fit);
        if (plan.module < kLinearMinimum) {
            *refusal = QStringLiteral("Il simbolo GS1-128 con questi dati non entra "
                                      "nell'etichetta da %1: le sue barre sarebbero più sottili "
                                      "di 0,25 mm e i lettori non lo leggerebbero. Scegliere GS1 "
                                      "DataMatrix o un'etichetta più larga, oppure stampare meno "
                                      "dati (senza data o senza quantità).")
                           .arg(size);
            return std::nullopt;
        }
        const double top = in.top() + textLines(label, innerW, m).size() * m.line + 1.0;
        const double bottom = h - in.bottom() - m.hri * 1.3;
        const double length = modules->width() * plan.module;
        plan.barHeight = std::min(kLinearTallest, bottom - top);
        if (plan.barHeight < std::max(kLinearLowest, 0.15 * length)) {
            *refusal = QStringLiteral("Nell'etichetta da %1 non resta abbastanza altezza per "
                                      "le barre del simbolo GS1-128. Scegliere GS1 DataMatrix "
                                      "o un'etichetta più alta.")
                           .arg(size);
            return std::nullopt;
        }
    } else {
        const double side = modules->width() + 2 * kMatrixQuiet;
        plan.matrixBelow = h > 60;
        if (plan.matrixBelow) {
            // Under the text and above its human-readable lines, centred.
            const double top = in.top() + textLines(label, innerW, m).size() * m.line + 1.0;
            const double hri = gs1HumanReadableLines(label, innerW, m.hri).size() * m.hri * 1.3;
            const double room = h - in.bottom() - hri - top;
            plan.module = std::min({kMatrixLargest, room / side, innerW / side});
        } else {
            const double fit =
                std::min({(h - 2 * kEdge) / side, (h - in.top() - in.bottom()) / modules->width(),
                          (w * 0.45) / side});
            plan.module = std::min(kMatrixTarget, fit);
        }
        if (plan.module < kMatrixMinimum) {
            *refusal = QStringLiteral("Il simbolo GS1 DataMatrix con questi dati non entra "
                                      "nell'etichetta da %1: i suoi moduli sarebbero più piccoli "
                                      "di 0,396 mm. Scegliere un'etichetta più grande, oppure "
                                      "stampare meno dati (senza data o senza quantità).")
                           .arg(size);
            return std::nullopt;
        }
    }
    return plan;
}

void paintGs1Label(QPainter& p, const Gs1Plan& plan, const Gs1Sheet& sheet) {
    Q_UNUSED(sheet);
    const Metrics m = metricsFor(plan.readMm);
    const QMarginsF& in = plan.margins;
    const double w = plan.readMm.width(), h = plan.readMm.height();
    double textRight = w - in.right();
    const bool beside = plan.symbol == Gs1Symbol::DataMatrix && !plan.matrixBelow;
    const double side = plan.modules.width() * plan.module;
    if (beside) {
        const double symbolLeft =
            w - std::max(kEdge + kMatrixQuiet * plan.module, in.right()) - side;
        textRight = symbolLeft - kMatrixQuiet * plan.module - 1.0;
        report::paintGs1(p, report::Gs1Kind::DataMatrix, plan.zintInput,
                         QPointF(symbolLeft, (h - side) / 2), plan.module);
    }
    const double textW = textRight - in.left();
    const QStringList lines = textLines(plan.label, textW, m);
    double y = in.top();
    for (int i = 0; i < lines.size(); ++i) {
        drawText(p, QRectF(in.left(), y, textW, m.line), lines[i], m.text, i < 2);
        y += m.line;
    }
    const double top = y + 1.0;
    if (plan.symbol == Gs1Symbol::Gs1_128) {
        const double length = plan.modules.width() * plan.module;
        const double left = (w - length) / 2;
        report::paintGs1(p, report::Gs1Kind::Linear128, plan.zintInput, QPointF(left, top),
                         plan.module, plan.barHeight);
        drawText(p, QRectF(in.left(), top + plan.barHeight + 0.3, textW, m.hri * 1.3),
                 plan.label.humanReadable, m.hri, false, Qt::AlignHCenter | Qt::AlignTop);
        return;
    }
    double hriTop = y + 0.5;
    if (plan.matrixBelow) {
        report::paintGs1(p, report::Gs1Kind::DataMatrix, plan.zintInput,
                         QPointF((w - side) / 2, top + kMatrixQuiet * plan.module), plan.module);
        hriTop = top + side + 2 * kMatrixQuiet * plan.module;
    }
    const int align =
        plan.matrixBelow ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
    for (const QString& line : gs1HumanReadableLines(plan.label, textW, m.hri)) {
        drawText(p, QRectF(in.left(), hriTop, textW, m.hri * 1.3), line, m.hri, false, align);
        hriTop += m.hri * 1.3;
    }
}

int stampaEtichetteGs1(const Gs1Plan& plan, const Gs1Sheet& sheet, int count, QString* error) {
    count = std::max(1, count);
    const int perPage = sheet.perPage();
    const int pages = (count + perPage - 1) / perPage;
    QStringList columns;
    for (int i = 0; i < perPage; ++i)
        columns << QStringLiteral("S%1").arg(i);
    QList<QVariantList> rows;
    for (int page = 0; page < pages; ++page) {
        QVariantList row;
        for (int i = 0; i < perPage; ++i)
            row << (page * perPage + i < count ? QStringLiteral("1") : QString());
        rows << row;
    }
    report::TableCursor cursor(columns, rows);

    report::Report r;
    r.title = QStringLiteral("Etichette GS1 – lotto %1").arg(plan.label.lot);
    r.marginMm = 0;
    r.pageSize = QPageSize(sheet.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    r.cursor = &cursor;
    report::Band& band = r.addBand(report::BandKind::Detail, r.frame().height);
    const auto shared = std::make_shared<const Gs1Plan>(plan);
    const Gs1Sheet at = sheet;
    for (int i = 0; i < perPage; ++i) {
        const int col = i % sheet.columns, row = i / sheet.columns;
        report::Control c;
        c.kind = report::ControlKind::Barcode;
        c.column = columns[i];
        c.rect = QRect(report::mmToUnits(sheet.leftMm + col * sheet.pitchXMm),
                       report::mmToUnits(sheet.topMm + row * sheet.pitchYMm),
                       report::mmToUnits(sheet.labelMm.width()),
                       report::mmToUnits(sheet.labelMm.height()));
        c.barcodePainter = [shared, at](QPainter& p, const QRectF& box, const QString& text) {
            if (text.isEmpty())
                return false;
            p.save();
            p.translate(box.topLeft());
            p.scale(96 / 25.4, 96 / 25.4);
            if (at.turned) {
                // Read with the page turned: the label's top runs up its left side.
                p.translate(0, at.labelMm.height());
                p.rotate(-90);
            }
            paintGs1Label(p, *shared, at);
            p.restore();
            return true;
        };
        band.add(c);
    }
    return report::previewModal(r, error);
}

} // namespace printing

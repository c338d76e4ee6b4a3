#include "Renderer.h"

#include "Barcode.h"
#include "data/Dates.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <bitset>
#include <cmath>
#include <deque>
#include <map>
#include <optional>

namespace report {

namespace {

// A running summary over the printed detail rows.
struct Summary {
    enum Op { Sum, Count, Avg, Min, Max, Last } op = Last;
    QString column;
    double total = 0;
    int rows = 0; // rows that had a number (Count: every row)
    std::optional<double> low, high;
    QString last;

    explicit Summary(const QString& formula) {
        static const QRegularExpression re(
            QStringLiteral(R"(^\s*(SUM|COUNT|AVG|MIN|MAX)\s*(?:\(\s*([^)]*?)\s*\))?\s*$)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(formula);
        if (!m.hasMatch()) {
            column = formula.trimmed();
            return;
        }
        const QString name = m.captured(1).toUpper();
        op = name == u"SUM"     ? Sum
             : name == u"COUNT" ? Count
             : name == u"AVG"   ? Avg
             : name == u"MIN"   ? Min
                                : Max;
        column = m.captured(2) == u"*" ? QString() : m.captured(2);
    }

    void add(const Cursor& cursor) {
        if (op == Count) {
            ++rows;
            return;
        }
        const QString text = displayText(cursor.value(column));
        last = text;
        bool ok = false;
        const double v = parseNumber(text, &ok);
        if (!ok)
            return;
        ++rows;
        total += v;
        low = low ? std::min(*low, v) : v;
        high = high ? std::max(*high, v) : v;
    }

    static QString number(double v) {
        return QString::number(v, 'f', 10)
            .remove(QRegularExpression(QStringLiteral(R"(\.?0+$)")))
            .replace(u'.', u',');
    }

    QString text() const {
        switch (op) {
        case Sum:
            return number(total);
        case Count:
            return QString::number(rows);
        case Avg:
            return rows ? number(total / rows) : QString();
        case Min:
            return low ? number(*low) : QString();
        case Max:
            return high ? number(*high) : QString();
        case Last:
            return last;
        }
        return {};
    }
};

} // namespace

// Texts whose measure is kept for each font, so memory stays bounded.
constexpr qsizetype kMeasuredTexts = 20000;

struct Renderer::Private {
    Report& report;
    PageFrame frame;
    QDateTime started;
    std::map<const Control*, Summary> summaries;

    // The page being drawn.
    std::unique_ptr<QPicture> picture;
    std::unique_ptr<QPainter> painter;
    qreal scale = 1; // device pixels per report unit
    int pageNumber = 0;

    // What measuring needs of each font the report uses, made once: made
    // again for every value they took much of a long listing's time.
    struct FontInfo {
        QFont font;
        QFontMetricsF metrics;
        // Latin-1 characters the font draws itself: a line of them alone is
        // as high as the font's own lines (a character drawn by another font
        // may make its line higher).
        std::bitset<256> own;
        qreal inkPast = 0; // how far a glyph's ink may run past its advance
        // Texts measured: a listing repeats its dates, units and descriptions
        // row after row, and measures each text more than once.
        mutable QHash<QString, qreal> advances;
    };
    mutable std::deque<FontInfo> fonts;

    explicit Private(Report& r) : report(r) {}

    const FontInfo& infoOf(const QFont& font) const {
        for (const FontInfo& f : fonts)
            if (f.font == font)
                return f;
        FontInfo info{font, QFontMetricsF(font, picture.get()), {}, 0, {}};
        info.inkPast = std::max<qreal>(0, -info.metrics.minRightBearing());
        const QRawFont raw = QRawFont::fromFont(font);
        for (int ch = 32; ch < 256; ++ch)
            info.own[ch] = raw.isValid() && raw.supportsCharacter(QChar(ch));
        return fonts.emplace_back(std::move(info));
    }

    // Device units.
    qreal advanceOf(const FontInfo& f, const QString& text) const {
        auto& advances = f.advances;
        if (const auto it = advances.constFind(text); it != advances.constEnd())
            return *it;
        if (advances.size() >= kMeasuredTexts)
            advances.clear();
        return *advances.insert(text, f.metrics.horizontalAdvance(text));
    }

    // A text that wraps to a single line as high as the font's, known
    // without laying it out: one line of the font's own characters whose ink
    // stays within the width.
    bool fitsOneLine(const FontInfo& f, const QString& text, qreal width) const {
        if (text.isEmpty())
            return false;
        for (QChar ch : text)
            if (ch.unicode() >= 256 || !f.own[ch.unicode()])
                return false;
        return advanceOf(f, text) + f.inkPast <= width;
    }

    void startPage() {
        picture = std::make_unique<QPicture>();
        painter = std::make_unique<QPainter>(picture.get());
        scale = picture->logicalDpiX() / 96.0;
        painter->scale(scale, scale);
        painter->setRenderHint(QPainter::TextAntialiasing);
        ++pageNumber;
    }

    void finishPage(const PageSink& sink) {
        if (Band* footer = report.band(BandKind::PageFooter); footer && footer->enabled)
            drawBand(*footer, frame.bodyBottom() - footer->height, footer->height, nullptr);
        painter->end();
        painter.reset();
        picture->setBoundingRect(
            QRect(0, 0, int(std::ceil(frame.width * scale)), int(std::ceil(frame.height * scale))));
        sink(std::move(*picture));
        picture.reset();
    }

    QString textOf(const Control& c, const Cursor* cursor) {
        QString text;
        switch (c.kind) {
        case ControlKind::Label:
            text = c.text;
            break;
        case ControlKind::Field:
            text = cursor ? displayText(cursor->value(c.column)) : QString();
            break;
        case ControlKind::Expression: {
            const auto it = summaries.find(&c);
            text = it != summaries.end() ? it->second.text() : QString();
            break;
        }
        case ControlKind::DateTime:
            text = data::formatDateTime(started);
            break;
        case ControlKind::PageNumber:
            text = QString::number(pageNumber);
            break;
        case ControlKind::Barcode:
            text = c.column.isEmpty() ? c.text
                                      : (cursor ? displayText(cursor->value(c.column)) : QString());
            break;
        }
        if (c.onPrint)
            c.onPrint(text);
        return text;
    }

    // A control's height with no text, as designed.
    int designHeight(const Control& c) const {
        if (c.rect.height() > 0)
            return c.rect.height();
        return int(std::ceil(infoOf(c.font).metrics.height() / scale));
    }

    // A control's box in report units once its text is known.
    QRectF boxOf(const Control& c, const QString& text) const {
        const FontInfo& f = infoOf(c.font);
        const QFontMetricsF& fm = f.metrics;
        const bool oneLine = !text.contains(u'\n');
        const QStringList lines = oneLine ? QStringList{text} : text.split(u'\n');
        qreal w = c.rect.width();
        if (c.autoSize) {
            w = 0;
            for (const QString& line : lines)
                w = std::max(w, advanceOf(f, line) / scale);
            w = std::ceil(w) + 1;
        }
        qreal h = c.rect.height();
        if (h <= 0)
            h = std::ceil(lines.size() * fm.height() / scale);
        if (c.wordWrap && c.kind != ControlKind::Barcode) {
            if (oneLine && fitsOneLine(f, text, w * scale)) {
                h = std::max(h, std::ceil(fm.height() / scale));
            } else {
                const QRectF need = fm.boundingRect(QRectF(0, 0, w * scale, 1e6),
                                                    int(c.alignment) | Qt::TextWordWrap, text);
                h = std::max(h, std::ceil(need.height() / scale));
            }
        }
        return QRectF(c.rect.x(), c.rect.y(), w, h);
    }

    // The control's font, made smaller when what cannot be wrapped (a line,
    // or a word when the control wraps) would run out of its box.
    QFont fontFor(const Control& c, const QString& text, qreal width, bool* shrunk) const {
        QFont font = c.font;
        *shrunk = false;
        if (!c.shrinkToFit || width <= 0)
            return font;
        // A line that fits whole has no piece that does not.
        if (!text.contains(u'\n') && advanceOf(infoOf(font), text) / scale <= width)
            return font;
        static const QRegularExpression blanks(QStringLiteral("[ \n]"));
        const QStringList pieces =
            c.wordWrap ? text.split(blanks, Qt::SkipEmptyParts) : text.split(u'\n');
        for (int step = 0; step < 40; ++step) {
            const QFontMetricsF fm(font, picture.get());
            qreal need = 0;
            for (const QString& piece : pieces)
                need = std::max(need, fm.horizontalAdvance(piece) / scale);
            if (need <= width)
                break;
            font.setPointSizeF(font.pointSizeF() * std::max(0.5, width / need * 0.98));
            *shrunk = true;
        }
        return font;
    }

    // boxes: those already measured for the texts (a null box: not measured).
    void drawBand(const Band& band, int y, int height, const Cursor* cursor,
                  const QStringList* texts = nullptr, const QList<int>* shifts = nullptr,
                  const QList<QRectF>* boxes = nullptr) {
        const int x = frame.left;
        QPainter& p = *painter;
        p.save();
        p.translate(x, y);
        std::optional<QFont> fontSet; // by this band, until it restores the painter
        int i = 0;
        for (const Control& c : band.controls) {
            const QString text = texts ? texts->at(i) : textOf(c, cursor);
            const QRectF measured = boxes ? boxes->at(i) : QRectF();
            const QRectF box = (measured.isNull() ? boxOf(c, text) : measured)
                                   .translated(0, shifts ? shifts->at(i) : 0);
            ++i;
            if (c.kind == ControlKind::Barcode) {
                if (c.barcodePainter)
                    c.barcodePainter(p, box, text);
                else
                    paintEan13(p, box, text);
                fontSet.reset(); // the bars' painter may set its own
            } else if (!text.isEmpty()) {
                bool shrunk = false;
                const QFont font = fontFor(c, text, box.width(), &shrunk);
                // A text printed smaller keeps the baseline of its line.
                const qreal lower = shrunk ? (infoOf(c.font).metrics.ascent() -
                                              QFontMetricsF(font, picture.get()).ascent()) /
                                                 scale
                                           : 0;
                // Each font set is kept in the page: set again for every value
                // in the same font, it took much of each page.
                if (!fontSet || *fontSet != font) {
                    p.setFont(font);
                    fontSet = font;
                }
                p.setPen(Qt::black);
                p.drawText(box.translated(0, lower),
                           int(c.alignment) | (c.wordWrap ? Qt::TextWordWrap : 0), text);
            }
            if (c.frame) {
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
            }
        }
        if (band.frame) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::NoBrush);
            // On the band's edges, so the frames of bands that touch share one line.
            p.drawRect(QRectF(0, 0, frame.bodyWidth(), height));
        }
        p.restore();
    }

    // Prints a band where the flow puts it, growing it to hold its wrapped
    // text: a line of controls moves down by what the lines above it grew.
    void printBand(const Band& band, PageFlow& flow, const Cursor* cursor, const PageSink& sink,
                   bool atBottom = false) {
        if (!band.enabled)
            return;
        QStringList texts;
        QList<GrowingBox> boxes;
        QList<QRectF> measured;          // kept for drawing
        std::map<int, int> growthOfLine; // by the top of the line's controls
        for (const Control& c : band.controls) {
            texts << textOf(c, cursor);
            measured << QRectF();
            if (c.wordWrap) {
                // A field without a height of its own was designed one line high.
                const int design = designHeight(c);
                const QRectF box = boxOf(c, texts.last());
                if (c.kind != ControlKind::PageNumber) // its text may change below
                    measured.last() = box;
                boxes.append({c.rect.y(), design, int(std::ceil(box.height()))});
                int& growth = growthOfLine[c.rect.y()];
                growth = std::max(growth, boxes.last().neededHeight - design);
            }
        }
        QList<int> shifts;
        int grown = 0;
        for (const Control& c : band.controls) {
            int shift = 0;
            for (const auto& [top, growth] : growthOfLine)
                if (top < c.rect.y())
                    shift += growth;
            shifts << shift;
        }
        for (const auto& [top, growth] : growthOfLine)
            grown += growth;
        const int height = std::max(grownBandHeight(band.height, boxes), band.height + grown);
        const Placement at = atBottom ? flow.placeAtBottom(height) : flow.place(height);
        if (at.newPage) {
            finishPage(sink);
            startPage();
            // Texts were taken for the page before; page numbers must follow the break.
            for (int i = 0; i < int(band.controls.size()); ++i)
                if (band.controls[i].kind == ControlKind::PageNumber)
                    texts[i] = QString::number(pageNumber);
            if (at.headerY >= 0)
                if (Band* header = report.band(BandKind::ColumnHeader))
                    drawBand(*header, at.headerY, header->height, nullptr);
        }
        drawBand(band, at.y, height, cursor, &texts, &shifts, &measured);
    }

    void addToSummaries(const Cursor& cursor) {
        for (Band& b : report.bands())
            for (const Control& c : b.controls)
                if (c.kind == ControlKind::Expression)
                    summaries.try_emplace(&c, c.text).first->second.add(cursor);
    }
};

Renderer::Renderer(Report& report) : d(std::make_unique<Private>(report)) {}
Renderer::~Renderer() = default;

bool Renderer::run(const PageSink& sink, const std::function<bool()>& stopRequested) {
    Report& r = d->report;
    d->frame = r.frame();
    d->started = QDateTime::currentDateTime();
    d->summaries.clear();
    d->pageNumber = 0;
    for (Band& b : r.bands())
        for (const Control& c : b.controls)
            if (c.kind == ControlKind::Expression)
                d->summaries.try_emplace(&c, c.text);

    const Band* footer = r.band(BandKind::PageFooter);
    PageFlow flow(d->frame, footer && footer->enabled ? footer->height : 0);
    if (r.cursor) {
        r.cursor->open();
        r.cursor->first();
    }
    d->startPage();
    for (const Band& b : r.bands())
        if (b.kind == BandKind::Title || b.kind == BandKind::Child)
            d->printBand(b, flow, r.cursor, sink);
    if (const Band* header = r.band(BandKind::ColumnHeader); header && header->enabled) {
        d->printBand(*header, flow, nullptr, sink);
        flow.setRepeatedHeader(header->height);
    }

    auto printRow = [&] {
        for (const Band& b : r.bands()) {
            if (b.kind == BandKind::Detail || b.kind == BandKind::SubHeader) {
                d->printBand(b, flow, r.cursor, sink);
            } else if (b.kind == BandKind::SubDetail && b.enabled && b.cursor) {
                b.cursor->open();
                for (b.cursor->first(); !b.cursor->eof(); b.cursor->next()) {
                    if (stopRequested && stopRequested())
                        return false;
                    d->printBand(b, flow, b.cursor, sink);
                }
            }
        }
        return true;
    };
    if (r.cursor) {
        for (; !r.cursor->eof(); r.cursor->next()) {
            if (stopRequested && stopRequested())
                return false;
            d->addToSummaries(*r.cursor);
            if (!printRow())
                return false;
        }
    } else if (!printRow()) {
        return false;
    }

    for (const Band& b : r.bands())
        if (b.kind == BandKind::Summary)
            d->printBand(b, flow, r.cursor, sink, true);
    d->finishPage(sink);
    return true;
}

} // namespace report

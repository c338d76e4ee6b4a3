#include "Report.h"

#include <mutex>

namespace report {

static void registerSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // fontconfig usually maps these by itself; saying so keeps layouts
        // stable where its aliases are missing.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                  QStringLiteral("Liberation Serif"));
    });
}

QFont reportFont(const QString& family, double pointSize, bool bold) {
    registerSubstitutes();
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setKerning(false);
    return f;
}

Report::Report() : font(reportFont(QStringLiteral("Courier New"), 8)) {}

Band& Report::addBand(BandKind kind, int height, bool frame) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.frame = frame;
    m_bands.push_back(b);
    return m_bands.back();
}

Band* Report::band(BandKind kind) {
    for (Band& b : m_bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

void Report::clearControls(std::initializer_list<BandKind> kinds) {
    for (Band& b : m_bands)
        for (BandKind k : kinds)
            if (b.kind == k)
                b.controls.clear();
}

Control Report::label(const QString& text, QPoint at) const {
    Control c;
    c.kind = ControlKind::Label;
    c.text = text;
    c.rect = QRect(at, QSize(0, 0));
    c.autoSize = true;
    c.font = font;
    return c;
}

Control Report::field(const QString& column, QRect rect) const {
    Control c;
    c.kind = ControlKind::Field;
    c.column = column;
    c.rect = rect;
    c.font = font;
    return c;
}

} // namespace report

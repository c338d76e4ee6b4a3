#include "Gs1.h"

#include <QRegularExpression>
#include <array>

namespace data::gs1 {

namespace {

// The AIs read back: the ones the labels print and the common ones a
// supplier's label may carry beside them. `length` > 0 is a fixed length,
// otherwise `max` bounds a variable one.
struct AiRule {
    const char* ai;
    int length;
    int max;
    bool numeric;
};

constexpr std::array kRules = {
    AiRule{"00", 18, 18, true},  AiRule{"01", 14, 14, true},  AiRule{"02", 14, 14, true},
    AiRule{"10", 0, 20, false},  AiRule{"11", 6, 6, true},    AiRule{"12", 6, 6, true},
    AiRule{"13", 6, 6, true},    AiRule{"15", 6, 6, true},    AiRule{"16", 6, 6, true},
    AiRule{"17", 6, 6, true},    AiRule{"20", 2, 2, true},    AiRule{"21", 0, 20, false},
    AiRule{"22", 0, 20, false},  AiRule{"30", 0, 8, true},    AiRule{"37", 0, 8, true},
    AiRule{"240", 0, 30, false}, AiRule{"241", 0, 30, false}, AiRule{"250", 0, 30, false},
    AiRule{"251", 0, 30, false}, AiRule{"400", 0, 30, false}, AiRule{"401", 0, 30, false},
    AiRule{"402", 17, 17, true}, AiRule{"403", 0, 30, false}, AiRule{"410", 13, 13, true},
    AiRule{"411", 13, 13, true}, AiRule{"412", 13, 13, true}, AiRule{"413", 13, 13, true},
    AiRule{"414", 13, 13, true}, AiRule{"415", 13, 13, true}, AiRule{"420", 0, 20, false},
    AiRule{"421", 0, 12, false}, AiRule{"422", 3, 3, true},
};

// Measures, 310n to 369n: four-digit AIs with six digits.
bool isMeasure(const QString& ai) {
    return ai.size() == 4 && ai[0] == u'3' && ai[1] >= u'1' && ai[1] <= u'6' && ai[2].isDigit() &&
           ai[3] >= u'0' && ai[3] <= u'9';
}

std::optional<AiRule> ruleOf(const QString& ai) {
    if (isMeasure(ai))
        return AiRule{nullptr, 6, 6, true};
    for (const AiRule& r : kRules)
        if (ai == QLatin1String(r.ai))
            return r;
    return std::nullopt;
}

// The AI at the start of the data: the shortest known one it begins with.
std::optional<QString> aiAt(const QString& data, int pos) {
    for (int n = 2; n <= 4; ++n) {
        const QString ai = data.mid(pos, n);
        if (ai.size() < n)
            return std::nullopt;
        for (QChar c : ai)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        if (ruleOf(ai))
            return ai;
    }
    return std::nullopt;
}

// Whether the data after an AI of this kind needs a GS to end it: the AIs
// whose length GS1 fixed once for all (00-04, 11-20, 31-36, 41) never do.
bool predefinedLength(const QString& ai) {
    const int two = ai.left(2).toInt();
    return two <= 4 || (two >= 11 && two <= 20) || (two >= 31 && two <= 36) || two == 41;
}

bool valueFits(const AiRule& rule, const QString& value) {
    if (value.isEmpty() || value.size() > rule.max || (rule.length && value.size() != rule.length))
        return false;
    if (rule.numeric) {
        for (QChar c : value)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    }
    return isAllowedText(value);
}

bool isGs(QChar c) {
    return c == QChar(kGroupSeparator) || c == QChar(kGroupSeparatorSign);
}

std::optional<QList<Element>> parseBracketed(const QString& text) {
    static const QRegularExpression ai(QStringLiteral(R"(\((\d{2,4})\))"));
    QList<Element> out;
    int pos = 0;
    auto it = ai.globalMatch(text);
    QList<QRegularExpressionMatch> marks;
    while (it.hasNext()) {
        const auto m = it.next();
        if (ruleOf(m.captured(1)))
            marks << m;
    }
    if (marks.isEmpty() || marks.first().capturedStart() != 0)
        return std::nullopt;
    for (int i = 0; i < marks.size(); ++i) {
        const int end = i + 1 < marks.size() ? int(marks[i + 1].capturedStart()) : int(text.size());
        pos = int(marks[i].capturedEnd());
        QString value = text.mid(pos, end - pos);
        while (!value.isEmpty() && isGs(value.back()))
            value.chop(1);
        const QString code = marks[i].captured(1);
        if (!valueFits(*ruleOf(code), value))
            return std::nullopt;
        out.append({code, value});
    }
    return out;
}

std::optional<QList<Element>> parsePlain(const QString& data) {
    QList<Element> out;
    int pos = 0;
    while (pos < data.size()) {
        if (isGs(data[pos])) {
            ++pos;
            continue;
        }
        const auto ai = aiAt(data, pos);
        if (!ai)
            return std::nullopt;
        const AiRule rule = *ruleOf(*ai);
        pos += int(ai->size());
        int end = pos;
        if (rule.length > 0) {
            end = pos + rule.length;
        } else {
            while (end < data.size() && !isGs(data[end]))
                ++end;
        }
        const QString value = data.mid(pos, end - pos);
        if (!valueFits(rule, value))
            return std::nullopt;
        out.append({*ai, value});
        pos = end;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

QChar gtinCheckDigit(const QString& digits) {
    const int n = int(digits.size());
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (digits[i].unicode() - '0') * ((n - i) % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

bool isValidGtin(const QString& gtin) {
    const int n = int(gtin.size());
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return false;
    for (QChar c : gtin)
        if (c < u'0' || c > u'9')
            return false;
    return gtinCheckDigit(gtin.left(n - 1)) == gtin[n - 1];
}

QString gtin14(const QString& gtin) {
    return gtin.rightJustified(14, u'0');
}

bool isAllowedText(const QString& value) {
    static const QString punctuation = QStringLiteral("!\"%&'()*+,-./:;<=>?_");
    for (QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                        (u >= 'a' && u <= 'z') || punctuation.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QString> yymmdd(const QDate& date) {
    if (!date.isValid() || date.year() < 2000 || date.year() > 2099)
        return std::nullopt;
    return date.toString(QStringLiteral("yyMMdd"));
}

QString humanReadable(const QList<Element>& elements) {
    QString out;
    for (const Element& e : elements)
        out += u'(' + e.ai + u')' + e.value;
    return out;
}

QString encoded(const QList<Element>& elements) {
    QString out;
    for (int i = 0; i < elements.size(); ++i) {
        out += elements[i].ai + elements[i].value;
        if (i + 1 < elements.size() && !predefinedLength(elements[i].ai))
            out += QChar(kGroupSeparator);
    }
    return out;
}

QString zintInput(const QList<Element>& elements) {
    QString out;
    for (const Element& e : elements)
        out += u'[' + e.ai + u']' + e.value;
    return out;
}

std::optional<QList<Element>> parse(const QString& typed) {
    QString text = typed.trimmed();
    static const QRegularExpression identifier(QStringLiteral(R"(^\][A-Za-z][0-9])"));
    const bool marked = identifier.match(text).hasMatch();
    if (marked)
        text.remove(0, 3);
    while (!text.isEmpty() && isGs(text.front())) // an FNC1 sent as GS
        text.remove(0, 1);
    if (text.startsWith(u'('))
        return parseBracketed(text);
    auto elements = parsePlain(text);
    if (!elements)
        return std::nullopt;
    const bool hasGs =
        text.contains(QChar(kGroupSeparator)) || text.contains(QChar(kGroupSeparatorSign));
    if (!marked && !hasGs &&
        (elements->first().ai != u"01" || !isValidGtin(elements->first().value)))
        return std::nullopt;
    return elements;
}

std::optional<ScannedLot> scannedLot(const QString& text) {
    const auto elements = parse(text);
    if (!elements)
        return std::nullopt;
    ScannedLot found;
    bool hasLot = false;
    for (const Element& e : *elements) {
        if (e.ai == u"10") {
            found.lot = e.value;
            hasLot = true;
        } else if (e.ai == u"01" || e.ai == u"02") {
            found.gtin = e.value;
        }
    }
    if (!hasLot)
        return std::nullopt;
    return found;
}

} // namespace data::gs1

#include "Services.h"

#include "controls/DbEdit.h"

#include <QWidget>

namespace app {

QString CalcolaCheckDigit(const QString& digits) {
    const int n = int(digits.size());
    int sum = 0;
    for (int i = 1; i <= n; ++i) {
        const QChar c = digits[i - 1];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ConversionError(
                QStringLiteral("\"%1\" non è un numero intero valido").arg(digits).toStdString());
        const int weight = (n - i + 1) % 2 == 1 ? 3 : 1;
        sum += weight * (c.unicode() - '0');
    }
    const int r = sum % 10;
    const int check = r == 0 ? 0 : 10 - r;
    return digits + QChar(QLatin1Char(char('0' + check)));
}

bool ControllaEAN13(const QString& code) {
    // A thirteen-digit text always fits a 64-bit integer, so the integer test
    // comes down to "digits only", which CalcolaCheckDigit enforces.
    if (code.size() != 13)
        return false;
    try {
        return CalcolaCheckDigit(code.left(12)) == code;
    } catch (const ConversionError&) {
        return false;
    }
}

controls::DbEdit* CercaEditCampo(QWidget* window, const QString& column,
                                 const controls::DataSource* source) {
    if (!window)
        return nullptr;
    const QString wanted = column.trimmed();
    for (controls::DbEdit* edit : window->findChildren<controls::DbEdit*>())
        if (edit->column().compare(wanted, Qt::CaseInsensitive) == 0 &&
            (!source || edit->dataSource() == source))
            return edit;
    return nullptr;
}

} // namespace app

#include "Cursor.h"

#include "data/Dates.h"

#include <QDate>
#include <QDateTime>

namespace report {

TableCursor::TableCursor(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

QVariant TableCursor::value(const QString& column) const {
    if (eof())
        return {};
    const QVariantList& row = m_rows.at(m_row);
    for (qsizetype i = 0; i < m_columns.size() && i < row.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return row.at(i);
    return {};
}

QString displayText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    case QMetaType::QDate:
        return data::formatDate(value.toDate());
    case QMetaType::QDateTime:
        return data::formatDateTime(value.toDateTime());
    default:
        return value.toString();
    }
}

double parseNumber(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    bool good = false;
    const double v = t.isEmpty() ? 0.0 : t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace report

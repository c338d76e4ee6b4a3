#include "IncSearch.h"

namespace controls {

IncSearch::IncSearch(QWidget* parent) : QLineEdit(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    connect(this, &QLineEdit::textEdited, this, &IncSearch::onTextEdited);
}

IncSearch::IncSearch(DataSource* source, QWidget* parent) : IncSearch(parent) {
    setDataSource(source);
}

void IncSearch::onTextEdited(const QString& typed) {
    QString text = typed;
    if (m_upper && text != text.toUpper()) {
        const int pos = cursorPosition();
        text = text.toUpper();
        setText(text);
        setCursorPosition(pos);
    }
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || text.isEmpty())
        return;
    const QString column = ds->orderingColumn();
    if (!column.isEmpty())
        ds->seekPrefix(column, text);
}

bool IncSearch::findsCurrentRow() const {
    const QString typed = text();
    if (typed.isEmpty())
        return true;
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->isOpen() || !ds->hasCurrentRow())
        return false;
    const QString column = ds->orderingColumn();
    return !column.isEmpty() && ds->text(column).startsWith(typed, Qt::CaseInsensitive);
}

} // namespace controls

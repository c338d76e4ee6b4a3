#include "IncSearch.h"

namespace controls {

IncSearch::IncSearch(QWidget* parent) : QLineEdit(parent) {
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    connect(this, &QLineEdit::textEdited, this, &IncSearch::onTextEdited);
    // Emptied by the window as well as by the user: nothing typed finds.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            showFound(true);
    });
}

IncSearch::IncSearch(DataSource* source, QWidget* parent) : IncSearch(parent) {
    setDataSource(source);
}

void IncSearch::setDataSource(DataSource* source) {
    m_source = source;
    disconnect(m_ordering);
    // A heading clicked with a text in the box: the text is sought again in
    // the new order, once the list has been read in it.
    if (data::Dataset* ds = source ? source->dataset() : nullptr)
        m_ordering = connect(ds, &data::Dataset::orderingChanged, this, [this] {
            if (!text().isEmpty())
                QMetaObject::invokeMethod(this, &IncSearch::seek, Qt::QueuedConnection);
        });
}

void IncSearch::onTextEdited(const QString& typed) {
    QString text = typed;
    if (m_upper && text != text.toUpper()) {
        const int pos = cursorPosition();
        text = text.toUpper();
        setText(text);
        setCursorPosition(pos);
    }
    seek();
}

void IncSearch::seek() {
    const QString text = this->text();
    data::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || text.isEmpty()) {
        showFound(true);
        return;
    }
    const QString column = ds->orderingColumn();
    if (!column.isEmpty())
        ds->seekPrefix(column, text);
    showFound(findsCurrentRow());
}

// A text that finds nothing leaves the list where it was: the red text
// says that the row shown is not one it begins.
void IncSearch::showFound(bool found) {
    QPalette p = palette();
    p.setColor(QPalette::Text, found ? Qt::black : Qt::red);
    setPalette(p);
    setToolTip(found ? QString() : QStringLiteral("Nessuna riga inizia con \"%1\"").arg(text()));
}

bool IncSearch::isShowingNotFound() const {
    return palette().color(QPalette::Text) == Qt::red;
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

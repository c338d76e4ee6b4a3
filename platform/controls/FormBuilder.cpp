/*
 * Lays out data-aware controls in grids. The constructor picks a target layout from the container,
 * addBand swaps the current grid for a new band's, and addLine, addStacked and addWide each append
 * at the row that nextRow reports. The control factories bind a new control to the builder's
 * source or to the one given, name it after its column and fix its width when asked. caption and
 * checkBox pass their text to noteCaption, which finds the control's FieldLink and records the
 * text as the column's caption on that link's source.
 */
#include "FormBuilder.h"

#include "DbCheckBox.h"
#include "DbComboBox.h"
#include "DbEdit.h"
#include "DbMemo.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace controls {

namespace {

// A band's grid: captions in the first column, the lines taking the width.
QGridLayout* bandGrid(QWidget* band) {
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    // Only column 1 stretches, so the captions' column stays as wide as its widest label and the
    // fields take the rest.
    grid->setColumnStretch(1, 1);
    return grid;
}

void fixWidth(QWidget* w, int width) {
    // A width of zero or less, such as the -1 default, leaves the control's own sizing alone.
    if (width > 0)
        w->setFixedWidth(width);
}

} // namespace

FormBuilder::FormBuilder(QWidget* container, DataSource* source) : m_source(source) {
    // A box layout is checked first and wins. An existing grid is reused. With no layout, the
    // container gets a band grid of its own. Any other kind of layout leaves both m_page and
    // m_grid null.
    if (auto* box = qobject_cast<QBoxLayout*>(container->layout()))
        m_page = box;
    else if (auto* grid = qobject_cast<QGridLayout*>(container->layout()))
        m_grid = grid;
    else if (!container->layout())
        m_grid = bandGrid(container);
}

FormBuilder::FormBuilder(QGridLayout* grid, DataSource* source) : m_source(source), m_grid(grid) {}

QFrame* FormBuilder::addBand(int height) {
    Q_ASSERT(m_page);
    auto* band = new QFrame;
    band->setFrameStyle(QFrame::Panel | QFrame::Raised);
    if (height > 0)
        band->setFixedHeight(height);
    // A fixed-height band gets stretch 0; with height 0 it gets stretch 1 and takes the page's
    // remaining height.
    m_page->addWidget(band, height > 0 ? 0 : 1);
    m_band = band;
    // This replaces m_grid, so lines added earlier stay in the previous band and later ones go
    // into this one.
    m_grid = bandGrid(band);
    return band;
}

int FormBuilder::nextRow() const {
    // An empty grid still answers one row.
    return m_grid->count() == 0 ? 0 : m_grid->rowCount();
}

void FormBuilder::addLine(const QList<Cell>& cells, bool ownColumn) {
    Q_ASSERT(m_grid);
    const int row = nextRow();
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    // Records whether any cell already takes spare width, either a gap or a field with a stretch
    // above 0. If none does, a trailing stretch is added.
    bool stretched = false;
    for (int i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        if (!c.field) {
            line->addStretch(1);
            stretched = true;
            continue;
        }
        if (!c.caption.isEmpty()) {
            QLabel* label = caption(c.caption, c.field);
            // For cells {"Codice", e1} and {"Nome", e2}, "Codice" goes in column 0, and e1, "Nome"
            // and e2 follow each other in column 1. With ownColumn, all four sit in one layout
            // spanning both columns.
            if (i == 0 && !ownColumn)
                m_grid->addWidget(label, row, 0);
            else
                line->addWidget(label);
        }
        line->addWidget(c.field, c.stretch);
        stretched = stretched || c.stretch > 0;
    }
    // Fields of fixed width stay at the left.
    if (!stretched)
        line->addStretch(1);
    if (ownColumn)
        m_grid->addLayout(line, row, 0, 1, 2);
    else
        m_grid->addLayout(line, row, 1);
}

void FormBuilder::addStacked(const QString& text, QWidget* field, int stretch) {
    Q_ASSERT(m_grid);
    const int row = nextRow();
    // This takes two rows, row and row + 1. The stretch is set on the field's row so the field
    // grows and the caption does not.
    m_grid->addWidget(caption(text, field), row, 0, 1, 2);
    m_grid->addWidget(field, row + 1, 0, 1, 2);
    if (stretch > 0)
        m_grid->setRowStretch(row + 1, stretch);
}

void FormBuilder::addWide(QWidget* widget) {
    Q_ASSERT(m_grid);
    m_grid->addWidget(widget, nextRow(), 0, 1, 2);
}

DbEdit* FormBuilder::edit(const QString& column, int width, DataSource* source) const {
    auto* e = new DbEdit(sourceOr(source), column);
    // A column named CODICE gives the object name "eCODICE".
    e->setObjectName(QStringLiteral("e") + column);
    fixWidth(e, width);
    return e;
}

DbEdit* FormBuilder::lookupEdit(const QString& column, int width, DataSource* source) const {
    DbEdit* e = edit(column, width, source);
    // This builds on edit, so the naming, width and source choice are the same.
    e->setButtonVisible(true);
    return e;
}

DbDateEdit* FormBuilder::dateEdit(const QString& column, int width, DataSource* source) const {
    auto* e = new DbDateEdit(sourceOr(source), column);
    e->setObjectName(QStringLiteral("e") + column);
    fixWidth(e, width);
    return e;
}

DbCheckBox* FormBuilder::checkBox(const QString& text, const QString& column,
                                  DataSource* source) const {
    auto* box = new DbCheckBox(text, sourceOr(source), column);
    box->setObjectName(QStringLiteral("chk") + column);
    // There is no separate label, so the box's own text is recorded as the column's caption.
    noteCaption(box, text);
    return box;
}

DbMemo* FormBuilder::memo(const QString& column, DataSource* source) const {
    auto* m = new DbMemo(sourceOr(source), column);
    m->setObjectName(QStringLiteral("mem") + column);
    return m;
}

DbComboBox* FormBuilder::comboBox(const QString& column, const QStringList& items,
                                  const QStringList& values, int width, DataSource* source) const {
    auto* box = new DbComboBox(sourceOr(source), column);
    box->setObjectName(QStringLiteral("cmb") + column);
    // items and values are passed as pairs.
    box->setItems(items, values);
    fixWidth(box, width);
    return box;
}

QLabel* FormBuilder::caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    if (buddy) {
        label->setBuddy(buddy);
        noteCaption(buddy, text);
    }
    return label;
}

QFrame* FormBuilder::hLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* FormBuilder::heading(const QString& text, const QColor& color) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // The Window colour shows only with autoFillBackground on, because a label does not paint its
    // background otherwise.
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, color);
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
    return label;
}

void FormBuilder::noteCaption(QWidget* field, const QString& caption) {
    FieldLink* link = nullptr;
    // Each data-aware control type is tried in turn. Any other widget, a control with no source,
    // or an empty column records nothing.
    if (auto* e = qobject_cast<DbEdit*>(field))
        link = e->link();
    else if (auto* m = qobject_cast<DbMemo*>(field))
        link = m->link();
    else if (auto* c = qobject_cast<DbCheckBox*>(field))
        link = c->link();
    else if (auto* b = qobject_cast<DbComboBox*>(field))
        link = b->link();
    if (link && link->source() && !link->column().isEmpty())
        link->source()->setFieldCaption(link->column(), caption);
}

} // namespace controls

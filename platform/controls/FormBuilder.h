#pragma once

// Builds a form bound to a data source: captions, data-aware controls,
// lines and headings, laid out the way the program's data windows lay them
// out, and the caption of every captioned control recorded on its data
// source (DataSource::fieldCaption), so that messages name a field as the
// user sees it.
//
// The shape. A page stacks bands top to bottom: raised panels of a fixed
// height, or one that takes the rest. A band (or any panel handed over
// as a grid) holds lines in a grid of two columns: the first caption of a
// line in the captions' column, the line's fields side by side in the other,
// each after its own caption. A line too wide for the column starts at the
// band's left edge instead. Wide rows (a caption over a memo, a rule, a
// heading) span both columns.
//
// The builder owns nothing: every widget it makes belongs to the page or
// panel it is placed in (a made but unplaced control is the caller's). It is
// used on the user-interface thread, while the form is built.

#include "DataSource.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace controls {

class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbMemo;

class FormBuilder {
public:
    // One place of a line: a field with its caption (none: no label), or,
    // without a field, a gap that takes the spare width.
    struct Cell {
        QString caption;
        QWidget* field = nullptr;
        int stretch = 0;
    };

    // Builds on `container`: with a box layout, bands stack on it; with a
    // grid layout, lines go into that grid; with none, the container becomes
    // a band of its own (a grid with a band's spacing).
    FormBuilder(QWidget* container, DataSource* source);
    // Lines go straight into `grid`.
    FormBuilder(QGridLayout* grid, DataSource* source);

    DataSource* source() const { return m_source; }

    // A raised band under the previous ones, `height` pixels high (0: it
    // takes the rest of the page); the lines that follow go into it. Needs a
    // page with a box layout.
    QFrame* addBand(int height);
    QFrame* band() const { return m_band; }
    QGridLayout* grid() const { return m_grid; }
    // The lines that follow go into `grid` (a panel laid out by the caller).
    void setGrid(QGridLayout* grid) { m_grid = grid; }

    void addLine(const QList<Cell>& cells, bool ownColumn = false);
    // A caption over a field, both across the whole width; a stretch makes
    // the field take the spare height (the long notes).
    void addStacked(const QString& caption, QWidget* field, int stretch = 0);
    // A widget across the whole width (a rule, a heading).
    void addWide(QWidget* widget);

    // Controls bound to a column of the builder's source, or of `source`
    // when given. A width fixes the control's width. Edits are named
    // "e<COLUMN>", check boxes "chk<COLUMN>", memos "mem<COLUMN>", combo
    // boxes "cmb<COLUMN>".
    DbEdit* edit(const QString& column, int width = -1, DataSource* source = nullptr) const;
    // An edit with the "..." button, for a lookup.
    DbEdit* lookupEdit(const QString& column, int width = -1, DataSource* source = nullptr) const;
    DbDateEdit* dateEdit(const QString& column, int width = -1, DataSource* source = nullptr) const;
    // A check box is its own caption: the text is recorded for its column.
    DbCheckBox* checkBox(const QString& text, const QString& column,
                         DataSource* source = nullptr) const;
    DbMemo* memo(const QString& column, DataSource* source = nullptr) const;
    // items[i] is shown for values[i].
    DbComboBox* comboBox(const QString& column, const QStringList& items, const QStringList& values,
                         int width = -1, DataSource* source = nullptr) const;

    // A label; with a bound control as its buddy, its text names the
    // control's column.
    static QLabel* caption(const QString& text, QWidget* buddy = nullptr);
    // A horizontal sunken rule.
    static QFrame* hLine();
    // A bold, centred title over a group; with a colour, a band of it.
    static QLabel* heading(const QString& text, const QColor& color = QColor());
    // Records `caption` for the column `field` is bound to, if it is a bound
    // data-aware control.
    static void noteCaption(QWidget* field, const QString& caption);

private:
    DataSource* sourceOr(DataSource* source) const { return source ? source : m_source; }
    int nextRow() const;

    DataSource* m_source;
    QBoxLayout* m_page = nullptr;
    QFrame* m_band = nullptr;
    QGridLayout* m_grid = nullptr;
};

} // namespace controls

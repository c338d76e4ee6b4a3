#pragma once

// The listing report `QRStampa`: one report whose columns are laid out at run
// time from a list of column specifications, in two shapes (a tabular list
// under repeated headings, or framed blocks of caption-and-value pairs), run
// on a connection of its own to the archive and shown in the preview.
//
// Column specification: "Caption|FIELD|L|150" (caption, column of the result
// matched without regard to case, alignment L/R/C, width in report units),
// with an optional fifth field "M" printing the value with two decimals.
//
// Units: positions and widths are 1/96 inch, relative to the band.
// Owner and thread: the form is made once, on first use, and lives until the
// program ends; StampaElenco runs on the user-interface thread and returns
// when the preview is closed.

#include "db/Database.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace printing {

struct ColumnSpec {
    QString caption;
    QString field;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0;
    bool money = false; // "M": two decimals
};

// Splits a specification; the caller guarantees four fields and an integer
// width.
ColumnSpec parseColumnSpec(const QString& text);

// Where one column goes: the caption (details, summary) or the heading and
// the value (tabular) start at `at`.
struct PlacedColumn {
    ColumnSpec spec;
    QPoint at;
};

struct ColumnLayout {
    QList<PlacedColumn> columns;
    int bandHeight = 20; // the detail band: 20 per line of blocks
};

// Blocks that flow across the band and wrap onto a new line 20 units lower.
ColumnLayout layOutDetails(const QList<ColumnSpec>& specs, int bandWidth);
// One line; a column that would end past the band is dropped with every
// column after it. Summary items are placed the same way.
ColumnLayout layOutTabular(const QList<ColumnSpec>& specs, int bandWidth);

// The title's height for its number of lines at a font size in points, and
// the title band's height around it.
int titleHeight(int lines, int pointSize);
int titleBandHeight(int lines, int pointSize);
// The page number's left edge in the footer band: centred on the page width.
int pageNumberLeft(bool landscape, int ownWidth);
// The product note of the footer.
QString footerNote(bool landscape);

// The "M" format: a number (decimal comma) written with exactly two
// decimals and no grouping; any other text is left as it is.
void QRDBTextPrint(QString& text);

// The statement without its first FOR UPDATE (any case, any blanks between
// the two words). Quoted texts and comments are skipped, so a search for
// the words themselves keeps its value.
QString removeForUpdate(const QString& sql);

// What the listing runs: the statement, the values of its parameters, and
// the archive it reads (on a connection of its own).
struct PrintQuery {
    db::ConnectParams database;
    QString sql;
    QList<QPair<QString, QVariant>> bindings;
};

class TQRStampa {
public:
    TQRStampa();
    ~TQRStampa();
    TQRStampa(const TQRStampa&) = delete;
    TQRStampa& operator=(const TQRStampa&) = delete;

    // Lays the columns out, opens a connection of its own, runs the
    // statement and previews the rows; returns when the preview is closed.
    // shape: "G" details (blocks), "T" tabular; anything else lays out no
    // column. A failure is written to the log (stderr) and otherwise
    // swallowed; the connection is closed and the run-time controls removed
    // whatever happened, so the next listing starts clean.
    void StampaElenco(const PrintQuery& query, bool landscape, const QString& shape,
                      const QString& title, const QStringList& columns, const QStringList& summary,
                      int fontSize, const QString& bigTitle);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The program's one listing form.
TQRStampa& QRStampa();

} // namespace printing

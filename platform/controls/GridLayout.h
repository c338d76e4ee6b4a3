#pragma once

// The grid layout file: a plain text list of a grid's columns, one per line
// in display order, each the column name optionally followed by "=" and its
// settings as KEY=VALUE pairs separated by ";" ("NOMINATIVO=WIDTH=236"). A
// bare name keeps the grid's own width. The same lines describe a grid's
// designed columns in code.
//
// Reading is all or nothing: a line that is not a column name with readable
// settings, a repeated name, an empty list or an unreadable file gives no list
// at all, and the caller keeps its designed columns.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace controls {

struct GridColumn {
    QString name;   // upper case
    int width = -1; // pixels; -1 for the grid's own width
    bool operator==(const GridColumn&) const = default;
};

std::optional<QList<GridColumn>> parseGridColumns(const QStringList& lines);
QStringList formatGridColumns(const QList<GridColumn>& columns);

std::optional<QList<GridColumn>> readGridLayout(const QString& path);
// Replaces the file; false when it could not be written.
bool writeGridLayout(const QString& path, const QList<GridColumn>& columns);

} // namespace controls

#pragma once

// The lots of the working company and year that a text typed, pasted or
// scanned into a lot field names: a GS1 label (data/Gs1.h) by its lot (AI 10),
// those of the label's GTIN first when several lots share the code; anything
// else as a lot code, the EAN-13 printed on the lot sheet included (a scanner
// may send it after its symbology identifier "]E0").

#include <QString>
#include <QVariantList>

namespace workspace {
class Workspace;
}

namespace lookups {

// The codes of those lots, earliest first after the GTIN's own; empty when
// there is none or the archive cannot be read (a lookup says nothing).
QVariantList partiteScansionate(workspace::Workspace& work, const QString& text);

// The lot code the text names: AI 10 of a GS1 label, or the text itself
// without a scanner's EAN-13 identifier and surrounding blanks.
QString lottoScansionato(const QString& text);

} // namespace lookups

#pragma once

// Lets a text box take what a barcode scanner types: a scanner in keyboard
// mode sends the GS1 group separator as the control character 0x1D (Ctrl+]),
// which a text box would drop; here it becomes the visible sign "␝", which
// the GS1 reading (data/Gs1.h) takes for the separator.

#include <functional>

class QLineEdit;
class QString;

namespace controls {

void acceptScannerKeys(QLineEdit* edit);

// Lets a read-only field that shows a value be typed, scanned or pasted into
// to look for another: the first key that would change the text replaces what
// the field shows, Enter hands the text to `find`, and the field is read-only
// again. Escape, leaving the field, or a `find` that answers false hand the
// field back to `restore`, which shows again what it showed. The scanner's
// group separator is taken as acceptScannerKeys takes it.
void acceptTypedSearch(QLineEdit* edit, std::function<bool(const QString&)> find,
                       std::function<void()> restore);

} // namespace controls

#pragma once

// Lets a text box take what a barcode scanner types: a scanner in keyboard
// mode sends the GS1 group separator as the control character 0x1D (Ctrl+]),
// which a text box would drop; here it becomes the visible sign "␝", which
// the GS1 reading (data/Gs1.h) takes for the separator.

class QLineEdit;

namespace controls {

void acceptScannerKeys(QLineEdit* edit);

} // namespace controls

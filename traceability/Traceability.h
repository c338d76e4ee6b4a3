#pragma once

namespace traceability {

// Plugs the traceability window into the main window's navigation.
void registerWindows();

} // namespace traceability

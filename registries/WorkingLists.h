#pragma once

// Reading the main window's working company and year lists again after the
// companies registry saved a change, without disturbing the windows that
// follow them.

namespace app {
class TfrmMaster;
}

namespace registries {

// Refreshes the main window's Aziende and then Anni and returns each to the
// row it was on; when that row is gone, the query stays where the refresh
// left it. Datasets that follow them run again only when the linked company
// or year really changed.
void refreshWorkingLists(app::TfrmMaster* master);

} // namespace registries

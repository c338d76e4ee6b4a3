#pragma once

namespace lots {

// Plugs the lot window in under the navigation item "Partite".
void registerWindows();

} // namespace lots

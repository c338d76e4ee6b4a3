#pragma once

// Plugs the registry windows into the main window's navigation: "Aziende",
// "Clienti", "Fornitori", "Descrizioni" and "Posizioni" each open one window
// of their kind. Call once at start, before the main window is used.

namespace registries {

void registerWindows();

} // namespace registries

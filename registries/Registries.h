#pragma once

// Registers the registry windows "Aziende", "Clienti", "Descrizioni",
// "Fornitori" and "Posizioni" (group "Archivi"). The program does so at its
// start; tests that link the library call it themselves.

namespace registries {

void registerWindows();

} // namespace registries

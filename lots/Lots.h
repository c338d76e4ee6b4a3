#pragma once

namespace lots {

// Registers the lot window "Partite" (group "Archivi"); the program does so
// at its start, tests that link the library call it themselves.
void registerWindows();

} // namespace lots

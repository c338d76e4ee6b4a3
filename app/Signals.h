#pragma once

// Ending the program from outside: SIGTERM (the session ending, `kill`) and
// SIGINT (Ctrl+C in the terminal that started it) end the program as the main
// window's own close, which no child window can refuse (TfrmMaster::endBySignal).
//
// The embedded database client puts handlers of its own on both signals at
// its first attach: they stop the engine and leave the process running with
// dead connections. So the program's handler is put back after every connect
// attempt; installing it again is cheap and changes nothing when it is there.
//
// The handler itself only writes a byte to a pipe; the user-interface thread
// reads it through a socket notifier and does the rest.

namespace app {

void installTerminationHandler();

} // namespace app

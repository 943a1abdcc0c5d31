#pragma once
// --replay FILE: reads and checks the recording, restores its saved state into a scratch
// data folder (never the player's own), and plays it back headless or in a window.
#include "app/Options.h"

namespace app {

/// The exit code: 0 when the replay agrees with the recording to its end, 1 at the first
/// difference (one line names the frame and the state part), 2 for a file it cannot use.
int RunReplay(const Options& options);

}  // namespace app

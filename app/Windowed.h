#pragma once
#include "app/Options.h"

namespace app {

/// Plays in a window (or renders offscreen for --screenshot) until the window closes or
/// --frames runs out. Returns the process exit code.
int RunWindowed(const Options& options);

}  // namespace app

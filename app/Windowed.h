#pragma once
#include "app/Options.h"

namespace app {

struct Recording;

/// Plays in a window (or renders offscreen for --screenshot) until the window closes or
/// --frames runs out; with `replay`, shows that recording instead of taking the window's
/// input. Returns the process exit code.
int RunWindowed(const Options& options, const Recording* replay = nullptr);

}  // namespace app

#pragma once
// SDL2 is opened when the first window opens, not linked: its video, sound-server and
// input libraries would cost every start, headless runs and tests included.
#include <string>

namespace engine::detail {

/// Makes SDL's functions callable; false (with `why`) when the library cannot be opened.
/// A build that links SDL (the browser's, cross builds) always has them.
bool OpenSdl(std::string& why);

}  // namespace engine::detail

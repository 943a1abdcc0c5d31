#pragma once
// The browser's side of the platform (the emscripten build only; the desktop has none of
// this). The page itself (app/web/shell.html) mounts the data folder on IndexedDB and loads
// it before the game starts.
#include <functional>

namespace engine {

/// Sets up the page once, before the game opens its window: every committed write of the
/// saved state is copied to IndexedDB, and sound starts on the first touch that ends
/// (browsers grant audio there, not on touchstart). Links open in a new tab (OpenInBrowser).
void StartWebPage();

/// Calls `frame` once per display frame (the browser's own callback, not a blocking loop)
/// until it returns false. Never returns: the page goes on calling.
[[noreturn]] void RunEveryFrame(std::function<bool()> frame);

}  // namespace engine

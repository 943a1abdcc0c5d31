#pragma once
// Opening links outside the game (store pages, the rating page, the privacy policy). Only web
// links ever leave the game: a file:, javascript: or option-looking argument could make the
// opener run or show something else entirely.
#include <functional>
#include <string>

namespace engine {

using UrlHandler = std::function<bool(const std::string& url)>;

/// An http or https link with a host and no spaces or control characters.
bool IsWebUrl(const std::string& url);
/// Starts the system browser on a web link (xdg-open, run directly, never through a shell).
/// False, with a log line, for anything else or when the browser cannot be started.
bool OpenInBrowser(const std::string& url);
/// Opens a link the way the game does: web links only (else false and a log line), through
/// the handler, which is the browser unless replaced.
bool OpenUrl(const std::string& url);
/// Replaces what OpenUrl does with a web link: tests record it, runs without a player log it.
/// An empty handler puts the browser back.
void SetUrlHandler(UrlHandler handler);

}  // namespace engine

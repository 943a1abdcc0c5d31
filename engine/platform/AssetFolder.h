#pragma once
// Where the game's shipped files (editor data, links) are: found from the executable, never
// from the source checkout, so a build or an installed copy runs from any folder.
//   <exe dir>/assets           a build tree (the build copies assets/ beside the binary)
//   <exe dir>/../share/ringbrawl  an installed tree (cmake --install: bin/ + share/ringbrawl/)
#include <filesystem>
#include <string>

namespace engine {

/// The first of the folders above that exists; when none does, the first (so a message
/// about a missing file names a place that makes sense) and one log line.
const std::filesystem::path& AssetFolder();

/// `relative` inside AssetFolder(), e.g. "config/game.json".
std::string AssetPath(const std::string& relative);

}  // namespace engine

#pragma once
// Where saved state lives: the --data-dir option, else $RINGBRAWL_DATA, else
// $XDG_DATA_HOME/ringbrawl, else ~/.local/share/ringbrawl.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Resolves the folder from the command-line value (empty = not given) and the environment.
/// Returns nullopt, with the reason in `error`, when no rule applies (no home folder).
std::optional<std::filesystem::path> ResolveDataFolder(const std::string& commandLineDir,
                                                       std::string* error = nullptr);
/// Creates the folder when missing and proves it writable (a probe file is written and
/// removed). On failure returns false with the reason in `error`.
bool PrepareDataFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace engine

#pragma once
// Where saved state lives: the --data-dir option, else $RINGBRAWL_DATA, else
// $XDG_DATA_HOME/ringbrawl, else ~/.local/share/ringbrawl. And how its files are touched: never
// through a link, replaced through a fresh temporary, damaged ones moved aside.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Resolves the folder from the command-line value (empty = not given) and the environment.
/// Returns nullopt, with the reason in `error`, when no rule applies (no home folder).
std::optional<std::filesystem::path> ResolveDataFolder(const std::string& commandLineDir,
                                                       std::string* error = nullptr);
/// Creates the folder when missing and proves it writable (a probe file is written and
/// removed). On failure returns false with the reason in `error`.
bool PrepareDataFolder(const std::filesystem::path& folder, std::string* error = nullptr);

/// One game per folder: takes an advisory lock on `folder`/ringbrawl.lock, held until the
/// process ends. Returns false, with the reason in `error`, when another process holds it.
bool LockDataFolder(const std::filesystem::path& folder, std::string* error = nullptr);

/// "20261224T200000Z": the time stamp of moved-aside copies.
std::string UtcStamp();

/// Whether something other than a regular file sits at `file` (a link, even a dangling one;
/// a folder; a device). False when nothing is there.
bool IsForeignEntry(const std::filesystem::path& file);

/// Renames `file` to `file`.corrupt-<UTC>[-n] (the link itself when it is one). Returns the
/// new name, or an empty path with the reason in `error`.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error = nullptr);

/// Reads the whole of `file` into `out` when it is a regular file of at most `maxBytes`.
/// With `followLinks` false a link is refused as well (files of the data folder).
bool ReadFileCapped(const std::filesystem::path& file, size_t maxBytes, bool followLinks,
                    std::string& out, std::string& error);

/// Replaces `file` with `bytes`: written to `file`.tmp (created afresh, never through a link),
/// flushed to disk and renamed over `file`, so a crash leaves the old contents or the new.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                 std::string* error = nullptr);

/// Called after each complete write of the saved state (a committed transaction, a replaced
/// file). The browser copies the folder to lasting storage there; the desktop sets none.
void SetCommittedWriteHook(std::function<void()> hook);
void CommittedWrite();

}  // namespace engine

#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

}  // namespace

std::optional<std::filesystem::path> ResolveDataFolder(const std::string& commandLineDir,
                                                       std::string* error) {
    if (!commandLineDir.empty())
        return std::filesystem::path(commandLineDir);
    if (std::string d = Env("RINGBRAWL_DATA"); !d.empty())
        return std::filesystem::path(d);
    // The base directory convention ignores relative values.
    if (std::string x = Env("XDG_DATA_HOME"); !x.empty() && x.front() == '/')
        return std::filesystem::path(x) / "ringbrawl";
    if (std::string home = HomeFolder(); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "ringbrawl";
    if (error)
        *error = "no data folder: HOME is not set (use --data-dir or RINGBRAWL_DATA)";
    return std::nullopt;
}

bool PrepareDataFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error)
            *error = "not a directory";
        return false;
    }
    // Permission bits do not tell the whole story (read-only mounts, root): try it.
    const std::filesystem::path probe =
        folder / (".write-probe-" + std::to_string(static_cast<long>(getpid())));
    errno = 0;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out || !(out << "ok") || !out.flush()) {
            if (error)
                *error = errno ? std::strerror(errno) : "cannot write";
            std::filesystem::remove(probe, ec);
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

}  // namespace engine

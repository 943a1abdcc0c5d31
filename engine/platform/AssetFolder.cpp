/*
 * Finds the folder of shipped files once and joins relative names to it. ExecutableFolder gives
 * the starting point, Find tests two places relative to it, and AssetFolder keeps the answer in a
 * static, so a folder created after the first call is not noticed.
 */
#include "engine/platform/AssetFolder.h"

#include "engine/core/Log.h"

#include <system_error>
#include <vector>

namespace engine {
namespace {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
#if defined(__EMSCRIPTEN__)
    // A page (or node, whose own executable /proc/self/exe names) starts in the game's folder.
    return std::filesystem::current_path(ec);
#endif
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

std::filesystem::path Find() {
    const std::filesystem::path exe = ExecutableFolder();
    // lexically_normal folds the ".." as text: /opt/bin becomes /opt/share/ringbrawl, which also
    // reads better in the log.
    const std::vector<std::filesystem::path> candidates = {
        exe / "assets", (exe / ".." / "share" / "ringbrawl").lexically_normal()};
    std::error_code ec;
    for (const auto& c : candidates)
        if (std::filesystem::is_directory(c, ec))
            return c;
    RB_LOG_ERROR("assets: neither {} nor {} exists", candidates[0].string(),
                 candidates[1].string());
    return candidates[0];
}

}  // namespace

const std::filesystem::path& AssetFolder() {
    static const std::filesystem::path folder = Find();
    return folder;
}

std::string AssetPath(const std::string& relative) {
    return (AssetFolder() / relative).string();
}

}  // namespace engine

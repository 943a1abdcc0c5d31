// The installed game (cmake --install) runs from any folder: it finds its data beside the
// executable, never in the source checkout or the build.
#include "common/ProgramRun.h"
#include "common/SceneFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Install, TheInstalledGamePlaysFromAnotherFolder) {
    testing_support::TempDir root;
    const fs::path prefix = root.path() / "prefix";
    const std::string install = "cmake --install '" + std::string(RB_BINARY_DIR) + "' --prefix '" +
                                prefix.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0);
    ASSERT_TRUE(fs::exists(prefix / "bin" / "ringbrawl"));
    ASSERT_TRUE(fs::exists(prefix / "share" / "ringbrawl" / "config" / "game.json"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "ringbrawl" / "fonts" / "icons.ttf"));

    // Moved once more after installing, and started from an unrelated folder.
    const fs::path moved = root.path() / "elsewhere";
    fs::rename(prefix, moved);
    fs::create_directories(root.path() / "cwd");
    const testing_support::ProgramRun run = testing_support::Shell(
        "cd '" + (root.path() / "cwd").string() + "' && env -u RINGBRAWL_DATA '" +
        (moved / "bin" / "ringbrawl").string() +
        "' --headless --autoplay --levels 1 --seed 2 --data-dir '" +
        (root.path() / "data").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"level\":1"), std::string::npos) << run.out;
}

}  // namespace

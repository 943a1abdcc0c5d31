// `ringbrawl --screenshot`, run as a developer would: the menu and a fight frame come out
// as real pictures, not a blank or single-colour image.
#include "common/ProgramRun.h"

#include <gtest/gtest.h>
#include <stb_image.h>  // the decoder lives in Debian's libstb, linked with the engine

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using testing_support::ProgramRun;
using testing_support::RingBrawl;

}  // namespace

TEST(ScreenshotCommand, MenuAndFightFramesAreRealPictures) {
    // One folder per process: parallel runs of the suite must not share saved state.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ringbrawl-screenshot-test-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    struct Case {
        const char* scene;
        int frames;
    };
    // The fight is entered 1.25 s in, as the menu's play button would.
    for (const Case& c : {Case{"menu", 20}, Case{"fight", 100}}) {
        SCOPED_TRACE(c.scene);
        const auto png = dir / (std::string(c.scene) + ".png");
        const ProgramRun run =
            RingBrawl("--screenshot " + png.string() + " --size 320x180 --frames " +
                      std::to_string(c.frames) + " --scene " + c.scene + " --data-dir " +
                      (dir / "data").string());
        if (run.exitCode != 0 && run.out.find("no window or OpenGL context") != std::string::npos)
            GTEST_SKIP() << "no GL context can be made here";
        ASSERT_EQ(run.exitCode, 0) << run.out;
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        ASSERT_NE(px, nullptr) << stbi_failure_reason();
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 180);
        std::set<int> colours;
        for (int i = 0; i < w * h; i += 7)
            colours.insert(px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2]);
        stbi_image_free(px);
        EXPECT_GT(colours.size(), 50u) << "a flat picture";
    }
    std::filesystem::remove_all(dir, ec);
}

TEST(ScreenshotCommand, APictureThatCannotBeWrittenExitsTwoWithAMessage) {
    // One folder per process: a data folder is locked by the game that uses it.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ringbrawl-screenshot-bad-" + std::to_string(getpid()));
    // A folder that does not exist, and a device that is always full.
    for (const std::string target : {"/nonexistent-dir/x.png", "/dev/full"}) {
        SCOPED_TRACE(target);
        const ProgramRun run = RingBrawl("--screenshot " + target +
                                         " --size 64x64 --frames 1 --data-dir " + dir.string());
        if (run.exitCode != 0 && run.out.find("no window or OpenGL context") != std::string::npos)
            GTEST_SKIP() << "no GL context can be made here";
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.out.find("could not write " + target), std::string::npos) << run.out;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ScreenshotCommand, AutoplayAnswersTheAdScreensAndPlays) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ringbrawl-screenshot-autoplay-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto png = dir / "fight.png";
    const ProgramRun run =
        RingBrawl("--screenshot " + png.string() +
                  " --size 320x180 --frames 120 --autoplay --data-dir " + (dir / "data").string());
    if (run.exitCode != 0 && run.out.find("no window or OpenGL context") != std::string::npos)
        GTEST_SKIP() << "no GL context can be made here";
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(png));
    // Only a tap on the privacy dialog's accept button stores this answer.
    std::ifstream consent(dir / "data" / "nuvra-consent");
    std::string answer;
    consent >> answer;
    EXPECT_EQ(answer, "accepted") << run.out;
    std::filesystem::remove_all(dir, ec);
}

// --record and --replay as a developer or CI runs them.
#include "common/ProgramRun.h"
#include "common/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testing_support::RingBrawl;
using testing_support::TempDir;

namespace {

/// The lines of `out` that are not the engine log's.
std::string Unlogged(const std::string& out) {
    std::string kept;
    size_t pos = 0;
    while (pos < out.size()) {
        const size_t eol = std::min(out.find('\n', pos), out.size());
        const std::string line = out.substr(pos, eol - pos);
        if (line.rfind("[", 0) != 0)
            kept += line + "\n";
        pos = eol + 1;
    }
    return kept;
}

/// Sets an environment variable for the scope of one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Replay, ABotLevelRecordedByTheCommandReplaysToTheSameLine) {
    TempDir plain, recorded, home;
    const std::string file = (home.path() / "level.jsonl").string();
    const auto a = RingBrawl("--headless --autoplay --seed 6 --data-dir " + plain.path().string());
    const auto b = RingBrawl("--headless --autoplay --seed 6 --data-dir " +
                             recorded.path().string() + " --record " + file);
    ASSERT_EQ(a.exitCode, 0) << a.out;
    ASSERT_EQ(b.exitCode, 0) << b.out;
    const std::string line = Unlogged(a.out);
    ASSERT_NE(line.find("\"outcome\""), std::string::npos) << a.out;
    EXPECT_EQ(Unlogged(b.out), line);  // recording changes nothing in the run

    // The replay plays in a scratch folder: the player's own stays as it was.
    const fs::path own = home.path() / "own";
    ScopedEnv data("RINGBRAWL_DATA", own.string());
    const auto r = RingBrawl("--headless --replay " + file);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Unlogged(r.out), line);
    EXPECT_FALSE(fs::exists(own));
}

// A drawn run (the renderer in the loop, the window's fixed step) is the same fight headless.
// (Named for the picture it takes: GL runs go with the screenshot tests under the sanitizers.)
TEST(Replay, AScreenshotRunReplaysHeadless) {
    TempDir dir;
    const std::string file = (dir.path() / "drawn.jsonl").string();
    const auto shot = RingBrawl("--screenshot " + (dir.path() / "f.png").string() +
                                " --frames 400 --autoplay --seed 3 --size 640x360 --data-dir " +
                                (dir.path() / "data").string() + " --record " + file);
    ASSERT_EQ(shot.exitCode, 0) << shot.out;
    const auto r = RingBrawl("--headless --replay " + file);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The level's line (won, or still in play after 400 frames), as the recording noted it:
    // the replay compares the two.
    EXPECT_NE(r.out.find("{\"level\":1,\"outcome\":"), std::string::npos) << r.out;
}

TEST(Replay, AFileItCannotUseIsRefusedInOneLineWithExitTwo) {
    TempDir dir;
    const std::string file = (dir.path() / "notes.txt").string();
    std::ofstream(file) << "shopping: eggs, flour\n";
    const auto r = RingBrawl("--headless --replay " + file);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "ringbrawl: " + file + " is not a Ringbrawl recording\n");
    const auto clash = RingBrawl("--headless --replay " + file + " --autoplay");
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.out.find("drop --autoplay"), std::string::npos) << clash.out;
}

// The fight of the committed recordings must not change unnoticed. When it changes on
// purpose, scripts/rerecord makes them again from the game as it now is.
TEST(Replay, CommittedRecordingsStillReplay) {
    const fs::path dir = fs::path(RB_SOURCE_DIR) / "tests" / "data" / "recordings";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".jsonl")
            files.push_back(e.path());
    if (files.empty())
        GTEST_SKIP() << "no recordings in " << dir;
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const auto r = RingBrawl("--headless --replay " + f.string());
        EXPECT_EQ(r.exitCode, 0)
            << f.filename().string() << " no longer replays:\n"
            << Unlogged(r.out)
            << "If the fight was meant to change, make the recordings again with "
               "scripts/rerecord and commit them (see tests/data/recordings/README.md).";
    }
}

}  // namespace

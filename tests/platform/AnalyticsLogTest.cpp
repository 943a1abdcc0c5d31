/*
 * Checks that reports are appended to a file as one JSON object per line, echoed to the engine log
 * when asked, and that a symbolic link is not accepted as that file. The log is one shared
 * instance, so each test has to leave it closed.
 */
#include "engine/platform/AnalyticsLog.h"

#include "common/SceneFixture.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::AnalyticsLog;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct AnalyticsLogTest : ::testing::Test {
    void TearDown() override {
        // The capture points at a vector local to a test, so it must be cleared before anything
        // else is logged.
        AnalyticsLog::Get().Close();
        engine::log::SetCapture(nullptr);
    }
};

TEST_F(AnalyticsLogTest, AppendsOneLinePerReportAndEchoesToTheLog) {
    testing_support::TempDir dir;
    {
        std::ofstream earlier(dir.path() / AnalyticsLog::kFileName);
        earlier << "{\"event\":\"earlier\",\"level\":1}\n";
    }
    std::vector<std::string> logged;
    engine::log::SetCapture(&logged);
    AnalyticsLog& log = AnalyticsLog::Get();
    EXPECT_FALSE(log.enabled());
    log.Report("dropped", "", 1);  // nowhere to go yet
    ASSERT_TRUE(log.OpenFile(dir.path()));
    log.SetLogLines(true);
    log.Report("video_ads_watch", "levelup_reward", 4);
    log.Report("Tutorial", "", 1);
    log.Report("odd \"name\"\n", "", 2);
    EXPECT_EQ(Slurp(dir.path() / AnalyticsLog::kFileName),
              "{\"event\":\"earlier\",\"level\":1}\n"
              "{\"event\":\"video_ads_watch\",\"argument\":\"levelup_reward\",\"level\":4}\n"
              "{\"event\":\"Tutorial\",\"level\":1}\n"
              "{\"event\":\"odd \\\"name\\\"\\n\",\"level\":2}\n");
    // Three, not four: the report made before the file was opened is not echoed later either.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[1], "analytics: {\"event\":\"Tutorial\",\"level\":1}");
}

TEST_F(AnalyticsLogTest, RefusesALinkInTheFilesPlace) {
    testing_support::TempDir dir;
    const fs::path target = dir.path() / "elsewhere";
    // The target does not exist, so its appearance would show that something had written through
    // the link.
    fs::create_symlink(target, dir.path() / AnalyticsLog::kFileName);
    std::string error;
    EXPECT_FALSE(AnalyticsLog::Get().OpenFile(dir.path(), &error));
    EXPECT_NE(error.find(AnalyticsLog::kFileName), std::string::npos) << error;
    AnalyticsLog::Get().Report("Tutorial", "", 1);
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace

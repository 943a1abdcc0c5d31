// The headless run killed in the middle of its levels: what it had saved survives, and a
// restart plays on from there.
#include "common/SceneFixture.h"
#include "engine/platform/Preferences.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

int Field(const std::string& line, const std::string& name) {
    const size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 3));
}

/// Starts the game headless and returns the first `lines` lines it prints; with `kill` it is
/// killed (SIGKILL) the moment the last of them has arrived.
std::vector<std::string> RunGame(const std::string& dataDir, int levels, int lines, bool kill) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::freopen("/dev/null", "w", stderr);
        const std::string n = std::to_string(levels);
        execl(RB_BINARY_DIR "/ringbrawl", "ringbrawl", "--headless", "--autoplay", "--levels",
              n.c_str(), "--seed", "9", "--data-dir", dataDir.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    std::vector<std::string> got;
    char buf[1024];
    while (static_cast<int>(got.size()) < lines && std::fgets(buf, sizeof buf, in))
        got.emplace_back(buf);
    if (kill)
        ::kill(pid, SIGKILL);
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return got;
}

TEST(AutoplayLevelsKill, KilledRunLosesNothingItSavedAndRestartsThere) {
    testing_support::TempDir data;
    const auto before = RunGame(data.path().string(), 6, 2, /*kill=*/true);
    ASSERT_EQ(before.size(), 2u);
    const int levelAfter = Field(before.back(), "levelAfter");
    const int coinsAfter = Field(before.back(), "coinsAfter");
    ASSERT_GT(levelAfter, 1);

    auto& prefs = engine::Preferences::Get();
    ASSERT_TRUE(prefs.Open(data.path()));
    const int savedLevel = prefs.GetInt("Level");
    const float savedMoney = prefs.GetFloat("Money");
    prefs.OpenInMemory();
    // Killed after the line was printed, maybe after the next claim too, never before.
    EXPECT_TRUE(savedLevel == levelAfter || savedLevel == levelAfter + 1) << savedLevel;
    EXPECT_GE(savedMoney, static_cast<float>(coinsAfter));
    if (savedLevel == levelAfter) {
        EXPECT_EQ(savedMoney, static_cast<float>(coinsAfter));
    }

    const auto after = RunGame(data.path().string(), 1, 1, /*kill=*/false);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(Field(after[0], "level"), savedLevel);
}

}  // namespace

// The --check-roster command line, run as a player or designer would run it.
#include "common/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::ProgramRun;
using testing_support::RingBrawl;

// Exit code 0 means a clean roster, 1 a roster with problems, and 2 a config that was refused
// before the check.
TEST(CheckRoster, ShippedCampaignPasses) {
    const ProgramRun run = RingBrawl("--check-roster");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "roster: ok\n");
}

// Entries pair up by position and levels count from 1. Level 1 gives no line because 12 matches a
// spawn entry of 3, while 123 counts as 4 and fails on level 3. The bad second entry does not stop
// the later levels from being checked.
TEST(CheckRoster, PrintsEveryProblemAndFails) {
    const auto path = std::filesystem::temp_directory_path() / "ringbrawl-bad-roster.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(path) << R"({"LevelData": {"NPC_Spawn": "3,x,3,5", "NPC_Type": "12,1,123"}})";
    const ProgramRun run = RingBrawl("--check-roster --config " + path.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "roster: level 2: spawn entry \"x\" is not an integer\n"
              "roster: level 3: type entry \"123\" gives 4 enemies for a spawn entry of 3\n"
              "roster: level 4: no type entry for spawn entry 5\n");
}

// A wrong type stops the run while the config loads, so no roster line is printed.
TEST(CheckRoster, BadConfigFileNamesTheField) {
    const auto path = std::filesystem::temp_directory_path() / "ringbrawl-bad-field.json";
    std::ofstream(path) << R"({"EnemyManager": {"EnemyWaitTime": true}})";
    const ProgramRun run = RingBrawl("--check-roster --config " + path.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ringbrawl: config: " + path.string() +
                           ": field \"EnemyManager.EnemyWaitTime\" must be a number\n");
}

TEST(CheckRoster, ALevelTooBigToPlayIsRefusedNotPassed) {
    const auto path = std::filesystem::temp_directory_path() / "ringbrawl-huge-roster.json";
    // 2147483647 is the largest 32-bit int, so it still parses as a number; the limit of 256 is
    // what refuses it.
    std::ofstream(path) << R"({"LevelData": {"NPC_Spawn": "3,2147483647", "NPC_Type": "1,1"}})";
    const ProgramRun run = RingBrawl("--check-roster --config " + path.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ringbrawl: config: " + path.string() +
                           ": field \"LevelData.NPC_Spawn\": level 2: spawn entry 2147483647 is "
                           "above 256\n");
}

}  // namespace

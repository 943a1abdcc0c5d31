#include "game/scenes/GameConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace game {
namespace {

class GameConfigFile : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        const auto dir = std::filesystem::temp_directory_path() / "ringbrawl-config-test";
        std::filesystem::create_directories(dir);
        const std::string path =
            (dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".json"))
                .string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(GameConfigFile, ShippedFileHoldsEveryFieldAndTheDefaultRoster) {
    GameConfig config;
    config.EnemyWaitTime = -1.0f;
    std::string error;
    ASSERT_TRUE(GameConfig::Read(GameConfig::ShippedPath(), true, config, error)) << error;
    EXPECT_EQ(config.NPC_Spawn, "3,5,4,6");
    EXPECT_EQ(config.NPC_Type, "12,13,23,123");
    EXPECT_FLOAT_EQ(config.EnemyWaitTime, 5.0f);
    EXPECT_EQ(config.ArenaChangeRate, 1);
}

TEST_F(GameConfigFile, OverrideKeepsAbsentFields) {
    const std::string path = Write(R"({"LevelData": {"NPC_Spawn": "8"}, "EnemyManager": {}})");
    GameConfig config;
    std::string error;
    ASSERT_TRUE(GameConfig::Load(path, config, error)) << error;
    EXPECT_EQ(config.NPC_Spawn, "8");
    EXPECT_EQ(config.NPC_Type, "12,13,23,123");
    EXPECT_FLOAT_EQ(config.EnemyWaitTime, 5.0f);
}

TEST_F(GameConfigFile, EveryNumberOutsideItsRangeIsRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* expected;  // after "config: <path>: "
    };
    const Case cases[] = {
        {R"({"LevelData": {"NPC_Spawn": "2147483647", "NPC_Type": "1"}})",
         "field \"LevelData.NPC_Spawn\": level 1: spawn entry 2147483647 is above 256"},
        {R"({"LevelData": {"NPC_Spawn": "3,1000000", "NPC_Type": "1,1"}})",
         "field \"LevelData.NPC_Spawn\": level 2: spawn entry 1000000 is above 256"},
        {R"({"LevelData": {"NPC_Spawn": "361", "NPC_Type": "12"}})",
         "field \"LevelData.NPC_Spawn\": level 1: spawn entry 361 is above 256"},
        {R"({"CreateFloors": {"NoOfFloors": 2147483647}})",
         "field \"CreateFloors.NoOfFloors\" must be a whole number from 1 to 100"},
        {R"({"CreateFloors": {"NoOfFloors": 18446744073709551615}})",
         "field \"CreateFloors.NoOfFloors\" must be a whole number from 1 to 100"},
        {R"({"CreateFloors": {"Difference": 0}})",
         "field \"CreateFloors.Difference\" must be a number from 0.1 to 20"},
        {R"({"CombatScript": {"attackCooldown": 0.3}})",
         "field \"CombatScript.attackCooldown\" must be a number from 0.4 to 5"},
        {R"({"CombatScript": {"attackCooldown": -1}})",
         "field \"CombatScript.attackCooldown\" must be a number from 0.4 to 5"},
        {R"({"EnemyManager": {"EnemyWaitTime": 61}})",
         "field \"EnemyManager.EnemyWaitTime\" must be a number from 0 to 60"},
        {R"({"EnemyManager": {"ArenaChangeRate": 100000}})",
         "field \"EnemyManager.ArenaChangeRate\" must be a whole number from 1 to 1000"},
        {R"({"MovementInput": {"movementSpeed": 1e300}})",
         "field \"MovementInput.movementSpeed\" must be a number from 0.1 to 50"},
        {R"({"HitManager": {"HitsToFill": 0}})",
         "field \"HitManager.HitsToFill\" must be a number from 1 to 1000"},
        {R"({"EnemyHealthUI": {"PosOffset": [0, 1e9, 0]}})",
         "field \"EnemyHealthUI.PosOffset\" must be an array of three numbers, each from -10 to "
         "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write(c.text);
        GameConfig config;
        std::string error;
        EXPECT_FALSE(GameConfig::Read(path, false, config, error));
        EXPECT_EQ(error, "config: " + path + ": " + c.expected);
    }
    // The edges are in range, and the bench's biggest roster loads.
    for (const char* text : {R"({"LevelData": {"NPC_Spawn": "256", "NPC_Type": "12345678"},
              "CreateFloors": {"NoOfFloors": 100}, "CombatScript": {"attackCooldown": 0.4}})"}) {
        GameConfig config;
        std::string error;
        EXPECT_TRUE(GameConfig::Read(Write(text), false, config, error)) << error;
    }
    GameConfig config;
    std::string error;
    EXPECT_TRUE(GameConfig::Load(std::string(RB_SOURCE_DIR) + "/bench/rosters/fight128.json",
                                 config, error))
        << error;
}

TEST_F(GameConfigFile, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
    const std::string big =
        Write("{\"LevelData\": {\"NPC_Type\": \"" + std::string(1 << 20, '1') + "\"}}");
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},
        {"/tmp", "is not a regular file"},
        {big, "is larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameConfig config;
        std::string error;
        EXPECT_FALSE(GameConfig::Read(c.path, false, config, error));
        EXPECT_EQ(error, "config: " + c.path + ": " + c.expected);
    }
}

TEST_F(GameConfigFile, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        bool requireAll;
        const char* expected;  // after "config: <path>: "
    };
    const Case cases[] = {
        {"{", false, "not valid JSON"},
        {"[1]", false, "the top level must be an object"},
        {R"({"EnemyManager": {"EnemyWaitTime": "5"}})", false,
         "field \"EnemyManager.EnemyWaitTime\" must be a number"},
        {R"({"EnemyManager": {"ArenaChangeRate": 1.5}})", false,
         "field \"EnemyManager.ArenaChangeRate\" must be a whole number"},
        {R"({"EnemyManager": {"ArenaChangeRate": 0}})", false,
         "field \"EnemyManager.ArenaChangeRate\" must be a whole number from 1 to 1000"},
        {R"({"EnemyHealthUI": {"PosOffset": [0, 1]}})", false,
         "field \"EnemyHealthUI.PosOffset\" must be an array of three numbers"},
        {R"({"LevelData": 3})", false, "field \"LevelData\" must be an object"},
        {R"({"LevelData": {"NPC_Spawn": "3"}})", true, "field \"LevelData.NPC_Type\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write(c.text);
        GameConfig config;
        std::string error;
        EXPECT_FALSE(GameConfig::Read(path, c.requireAll, config, error));
        EXPECT_EQ(error, "config: " + path + ": " + c.expected);
        EXPECT_EQ(config.NPC_Spawn, "3,5,4,6");  // a bad file changes nothing
    }
    GameConfig config;
    std::string error;
    EXPECT_FALSE(GameConfig::Load("/nonexistent/game.json", config, error));
    EXPECT_EQ(error, "config: /nonexistent/game.json: cannot be opened");
}

}  // namespace
}  // namespace game

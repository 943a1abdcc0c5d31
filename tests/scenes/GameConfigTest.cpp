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
         "field \"EnemyManager.ArenaChangeRate\" must be a whole number of at least 1"},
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

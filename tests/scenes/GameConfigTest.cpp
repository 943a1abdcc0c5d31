/*
 * Checks how game settings are read from JSON files: what is refused, with which exact message,
 * and how a partial file is combined with the shipped one. Read() takes one file, and its boolean
 * says whether each field has to be present; Load() also brings in the shipped values for what the
 * override leaves out. Most tests write their text to a temporary file, read it into a fresh
 * GameConfig and compare the error and the values. The first test instead walks through the
 * shipped campaign level by level.
 */
#include "game/scenes/GameConfig.h"

#include "game/arena/LevelData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace game {
namespace {

class GameConfigFile : public ::testing::Test {
protected:
    // The file is named after the running test, so a second call in the same test overwrites the
    // first and gives back the same path; read one file before writing the next. The unnamed
    // stream is closed when its statement ends, so the text is on disk on return.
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
    /// `text` as an override file is refused with `expected` after "config: <path>: ", and
    /// changes no value.
    void ExpectRefused(const std::string& text, const std::string& expected) {
        SCOPED_TRACE(text);
        const std::string path = Write(text);
        GameConfig config;
        std::string error;
        EXPECT_FALSE(GameConfig::Read(path, false, config, error));
        EXPECT_EQ(error, "config: " + path + ": " + expected);
        // Comparing the whole canonical form with that of a default config also catches a value
        // taken over before the bad one was met.
        EXPECT_EQ(config.Canonical(), GameConfig{}.Canonical());
    }
};

TEST_F(GameConfigFile, ShippedCampaignIsSoundAndShowsEveryKindAndArena) {
    GameConfig config;
    std::string error;
    ASSERT_TRUE(GameConfig::Read(GameConfig::ShippedPath(), true, config, error)) << error;
    EXPECT_EQ(RosterProblems(config), std::vector<std::string>{});
    LevelData roster;
    roster.NPC_Spawn = config.NPC_Spawn;
    roster.NPC_Type = config.NPC_Type;
    // The result is dropped; the call comes first so that enemyData is filled from the two strings
    // before its size is taken.
    roster.getLevelData(1);
    const int levels = static_cast<int>(roster.enemyData.size());
    EXPECT_GE(levels, 40);

    // Kinds come in one or two at a time: no level brings more than two new ones.
    std::set<int> seen;
    for (int level = 1; level <= levels; ++level) {
        const EnemyData d = roster.getLevelData(level);
        // The position in this array is the kind's number, so the order must stay that of the
        // kinds, and the array needs at least kEnemyKindCount entries for the loop below.
        const int32_t counts[] = {d.PunchEnemies, d.ClubEnemies, d.HeaveyEnemies, d.Axe,
                                  d.Hammer,       d.Spear,       d.Staff,         d.Sword};
        int fresh = 0;
        // A kind is new when insert() reports that it was not yet in the set. The count is tested
        // first, so a kind with no enemies on this level is not marked as seen.
        for (int k = 0; k < kEnemyKindCount; ++k)
            if (counts[k] > 0 && seen.insert(k).second)
                ++fresh;
        EXPECT_LE(fresh, 2) << "level " << level;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kEnemyKindCount));

    // The director's arena for each level: every variant is shown, level 1 shows the dojo,
    // and each stretch lasts a few levels.
    const auto arenaOf = [&](int level) {
        // Whole-number division: with a change rate of 5, levels 1 to 4 give index 0 and levels 5
        // to 9 give 1. Levels past the end of the order keep its last arena. The order must not be
        // empty, or size() - 1 would wrap round.
        const size_t a = std::min(static_cast<size_t>(level / config.ArenaChangeRate),
                                  config.ArenaOrder.size() - 1);
        return config.ArenaOrder[a];
    };
    EXPECT_EQ(arenaOf(1), 0);
    std::set<int> arenas;
    // Starts at 1 to stand for level 0, which the division would put in the first stretch: with a
    // rate of 3 just levels 1 and 2 come before the change, and the run still counts 3. The last
    // stretch is not measured, as no change follows it.
    int run = 1;
    for (int level = 1; level <= levels; ++level) {
        arenas.insert(arenaOf(level));
        if (level > 1 && arenaOf(level) != arenaOf(level - 1)) {
            EXPECT_GE(run, 3) << "the arena before level " << level;
            run = 0;
        }
        ++run;
    }
    EXPECT_EQ(arenas.size(), static_cast<size_t>(kArenaVariantCount));
}

TEST_F(GameConfigFile, KindDataAndArenaOrderAreCheckedNamingKindAndField) {
    struct Case {
        const char* text;
        const char* expected;  // after "config: <path>: "
    };
    // Messages are compared in full, so a change to a limit, to the list of kinds or to the
    // wording has to be made here too. For a kind's field, a value of the wrong type gets the
    // message without a range, and a number outside the limits gets the one with it.
    const Case cases[] = {
        {R"({"EnemyKinds": {"Spear": {"strikeReach": 9}}})",
         "field \"EnemyKinds.Spear.strikeReach\" must be a number from 1 to 3.5"},
        {R"({"EnemyKinds": {"Heavy": {"healthFactor": "big"}}})",
         "field \"EnemyKinds.Heavy.healthFactor\" must be a number"},
        {R"({"EnemyKinds": {"Sword": {"chargeSpeed": 0}}})",
         "field \"EnemyKinds.Sword.chargeSpeed\" must be a number from 2.5 to 15"},
        {R"({"EnemyKinds": {"Staff": {"windUpTime": -0.1}}})",
         "field \"EnemyKinds.Staff.windUpTime\" must be a number from 0 to 2"},
        {R"({"EnemyKinds": {"Club": {"damageFactor": 0}}})",
         "field \"EnemyKinds.Club.damageFactor\" must be a number from 0.1 to 10"},
        {R"({"EnemyKinds": {"Spaer": {}}})",
         "field \"EnemyKinds.Spaer\" is not a kind of enemy (Punch, Club, Heavy, Axe, Hammer, "
         "Spear, Staff, Sword)"},
        {R"({"EnemyKinds": {"Axe": {"reach": 2}}})",
         "field \"EnemyKinds.Axe.reach\" is not a field of a kind (healthFactor, damageFactor, "
         "windUpTime, strikeReach, chargeSpeed)"},
        {R"({"EnemyKinds": {"Axe": 2}})", "field \"EnemyKinds.Axe\" must be an object"},
        {R"({"EnemyKinds": []})", "field \"EnemyKinds\" must be an object"},
        {R"({"EnemyManager": {"ArenaOrder": [0, 4]}})",
         "field \"EnemyManager.ArenaOrder\" must be an array of 1 to 1000 arena numbers, each "
         "from 0 to 3"},
        {R"({"EnemyManager": {"ArenaOrder": []}})",
         "field \"EnemyManager.ArenaOrder\" must be an array of 1 to 1000 arena numbers, each "
         "from 0 to 3"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.expected);
    // The shipped file must name every field of every kind.
    GameConfig config;
    std::string error;
    const std::string partial = Write(R"({"EnemyKinds": {"Punch": {"healthFactor": 2}}})");
    ASSERT_TRUE(GameConfig::Read(partial, false, config, error)) << error;
    EXPECT_FLOAT_EQ(config.EnemyKinds[0].healthFactor, 2.0f);
    EXPECT_FLOAT_EQ(config.EnemyKinds[0].strikeReach, 2.0f);
    EXPECT_FALSE(GameConfig::Read(partial, true, config, error));
}

TEST_F(GameConfigFile, OverrideKeepsAbsentFields) {
    const std::string path = Write(R"({"LevelData": {"NPC_Spawn": "8"}, "EnemyManager": {}})");
    GameConfig config;
    std::string error;
    ASSERT_TRUE(GameConfig::Load(path, config, error)) << error;
    EXPECT_EQ(config.NPC_Spawn, "8");
    GameConfig shipped;
    // The absent fields are compared with the shipped file, not with the defaults of GameConfig,
    // because that is what Load() falls back on.
    ASSERT_TRUE(GameConfig::Read(GameConfig::ShippedPath(), true, shipped, error)) << error;
    EXPECT_EQ(config.NPC_Type, shipped.NPC_Type);
    EXPECT_FLOAT_EQ(config.EnemyWaitTime, shipped.EnemyWaitTime);
    EXPECT_EQ(config.EnemyKinds, shipped.EnemyKinds);
}

TEST_F(GameConfigFile, EveryNumberOutsideItsRangeIsRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* expected;  // after "config: <path>: "
    };
    // The extremes test the conversion as well as the limits: 18446744073709551615 does not fit a
    // signed 64-bit integer and 1e300 does not fit a float, so both must be refused before being
    // narrowed. In a spawn list the level is the entry's place, so the second entry of "3,1000000"
    // is reported as level 2.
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
    for (const Case& c : cases)
        ExpectRefused(c.text, c.expected);
    // The edges are in range, and the bench's biggest roster loads.
    for (const char* text : {R"({"LevelData": {"NPC_Spawn": "256", "NPC_Type": "12345678"},
              "CreateFloors": {"NoOfFloors": 100}, "CombatScript": {"attackCooldown": 0.4}})"}) {
        GameConfig config;
        std::string error;
        // 256 spawns, 100 floors and a cooldown of 0.4 are each the last value allowed, so these
        // limits are inclusive.
        EXPECT_TRUE(GameConfig::Read(Write(text), false, config, error)) << error;
    }
    GameConfig config;
    std::string error;
    EXPECT_TRUE(GameConfig::Load(std::string(RB_SOURCE_DIR) + "/bench/rosters/fight128.json",
                                 config, error))
        << error;
}

TEST_F(GameConfigFile, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
    // 1 << 20 is 1048576 digits, exactly 1 MB, so it is the 31 bytes of JSON around them that take
    // the file over the limit.
    const std::string big =
        Write("{\"LevelData\": {\"NPC_Type\": \"" + std::string(1 << 20, '1') + "\"}}");
    struct Case {
        std::string path;
        std::string expected;
    };
    // /dev/zero never ends, so it has to be turned away by its kind before its content is read.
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
    // Only the last case sets requireAll; without it a field left out is no error.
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
        // This is the built-in value. It matters most in the last case, whose file holds a good
        // NPC_Spawn of "3" that must not get through when another field is missing.
        EXPECT_EQ(config.NPC_Spawn, "3,5,4,6");  // a bad file changes nothing
    }
    GameConfig config;
    std::string error;
    // An override path that cannot be opened is an error; Load() does not carry on with the
    // shipped values alone.
    EXPECT_FALSE(GameConfig::Load("/nonexistent/game.json", config, error));
    EXPECT_EQ(error, "config: /nonexistent/game.json: cannot be opened");
}

}  // namespace
}  // namespace game

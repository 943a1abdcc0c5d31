/*
 * Checks how a level number is turned into enemy counts from two comma-separated strings, one with
 * totals and one with digits naming the kinds. Entry n of both strings belongs to level n. Lookups
 * return a record even for bad entries, while Problems reports those entries as text, so the tests
 * cover the two separately.
 */
#include "game/arena/LevelData.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// The total is passed on its own because it can differ from the sum of the counts.
EnemyData Counts(int punch, int club, int heavy, int total) {
    EnemyData d;
    d.PunchEnemies = punch;
    d.ClubEnemies = club;
    d.HeaveyEnemies = heavy;
    d.Total = total;
    return d;
}

// Levels 5 and 50 lie past the four entries of the table and get the counts of level 4.
TEST(LevelData, DefaultRosterByLevel) {
    struct Case {
        int level;
        EnemyData expected;
    };
    const Case cases[] = {
        {1, Counts(2, 1, 0, 3)}, {2, Counts(3, 0, 2, 5)}, {3, Counts(0, 2, 2, 4)},
        {4, Counts(2, 2, 2, 6)}, {5, Counts(2, 2, 2, 6)}, {50, Counts(2, 2, 2, 6)},
    };
    LevelData roster;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(roster.getLevelData(c.level), c.expected);
    }
    EXPECT_TRUE(roster.Problems().empty());
}

// Each character's kind gets the total divided by the number of characters, rounded down. An odd
// total with several characters gives the first one an extra enemy: 5 with "13" is 2 each plus
// one, so 3 and 2. With "123", 3 gives 2, 1, 1, and 8 gives 2, 2, 2.
TEST(LevelData, DivisionRule) {
    struct Case {
        const char* spawn;
        const char* type;
        EnemyData expected;
    };
    EnemyData hammer4;
    hammer4.Hammer = 4;
    hammer4.Total = 4;
    EnemyData club5;
    club5.ClubEnemies = 5;
    club5.Total = 5;
    EnemyData noKinds;
    noKinds.Total = 7;
    const Case cases[] = {
        {"4", "5", hammer4},
        {"5", "13", Counts(3, 0, 2, 5)},
        {"5", "31", Counts(2, 0, 3, 5)},
        {"5", "2", club5},  // odd total, one kind: no extra one
        {"7", "123", Counts(3, 2, 2, 7)},
        {"3", "123", Counts(2, 1, 1, 3)},  // counts exceed the total
        {"8", "123", Counts(2, 2, 2, 8)},  // counts fall short
        {"3", "11", Counts(1, 0, 0, 3)},   // repeated digit: the last one wins
        {"4", " 13", Counts(1, 0, 1, 4)},  // the space counts as a character
        {"7", "09x", noKinds},
        {" +3 ", "12", Counts(2, 1, 0, 3)},  // white space and a sign are accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spawn) + " / " + c.type);
        LevelData roster;
        roster.NPC_Spawn = c.spawn;
        roster.NPC_Type = c.type;
        EXPECT_EQ(roster.getLevelData(1), c.expected);
    }
}

TEST(LevelData, LookupRebuildsTheTableEveryTime) {
    LevelData roster;
    const EnemyData first = roster.getLevelData(2);
    // Index 1 holds level 2. The size check below shows that a rebuild replaces the old entries
    // instead of adding to them.
    roster.enemyData[1].PunchEnemies = 99;
    EXPECT_EQ(roster.getLevelData(2), first);
    EXPECT_EQ(roster.enemyData.size(), 4u);
}

// Empty entries keep their place, so later levels stay matched with their types, and a trailing
// comma adds one more level. A number too large for an int is reported as not an integer.
TEST(LevelData, ProblemsNameTheLevelAndTheEntry) {
    struct Case {
        const char* spawn;
        const char* type;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"3,5", "12,13", {}},
        {"3,,5", "12,13,13", {"roster: level 2: spawn entry \"\" is not an integer"}},
        {"3,x", "12,13", {"roster: level 2: spawn entry \"x\" is not an integer"}},
        {"3,5,", "12,13,1", {"roster: level 3: spawn entry \"\" is not an integer"}},
        {"99999999999", "1", {"roster: level 1: spawn entry \"99999999999\" is not an integer"}},
        {"0,-2",
         "1,1",
         {"roster: level 1: spawn entry 0 is below 1",
          "roster: level 2: spawn entry -2 is below 1"}},
        {"3,5", "12", {"roster: level 2: no type entry for spawn entry 5"}},
        {"3",
         "123",
         {"roster: level 1: type entry \"123\" gives 4 enemies for a spawn entry of 3"}},
        {"3", "11", {"roster: level 1: type entry \"11\" gives 1 enemies for a spawn entry of 3"}},
        {"2", "9", {"roster: level 1: type entry \"9\" gives 0 enemies for a spawn entry of 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spawn) + " / " + c.type);
        LevelData roster;
        roster.NPC_Spawn = c.spawn;
        roster.NPC_Type = c.type;
        EXPECT_EQ(roster.Problems(), c.problems);
    }
}

// A bad entry doesn't disturb its neighbours: level 1 still gets its 3 enemies. Level 3 has a
// total but no type entry, so only the total is filled in.
TEST(LevelData, BrokenEntriesGiveEmptyRecords) {
    LevelData roster;
    roster.NPC_Spawn = "3,x,4";
    roster.NPC_Type = "12,13";
    EXPECT_EQ(roster.getLevelData(2).SpawnCount(), 0);
    EXPECT_EQ(roster.getLevelData(3), EnemyData{.Total = 4});
    EXPECT_EQ(roster.getLevelData(1).SpawnCount(), 3);
}

}  // namespace
}  // namespace game

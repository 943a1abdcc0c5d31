/*
 * Checks how the director spawns enemies, hands out attack turns, picks the arena and declares the
 * level won. Most tests build the small arena, call StartAI and then step frames, reading the
 * director's slots directly. Tests of the turn loop pass each frame to a TurnLog, which records a
 * turn and ends it at once, so that only the director's pacing and choice are measured. The last
 * test runs 128 enemies in the game scene and lets turns end by themselves.
 */
#include "game/arena/EnemyManager.h"

#include "arena/ArenaFixture.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/scenes/GameConfig.h"
#include "player/FightFixture.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace {

using testing_support::ArenaFixture;

// The spot at an angle on the spawn ring, radius 5 about the origin on the ground. 0 degrees lies
// on +x and the angle grows towards +z, so 90 gives (0, 0, 5) up to rounding.
glm::vec3 Ring(float degrees) {
    const float a = glm::radians(degrees);
    return {5.0f * std::cos(a), 0.0f, 5.0f * std::sin(a)};
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class EnemyManagerTest : public ArenaFixture {};

// Three enemies stand 360 / 3 = 120 degrees apart, in the order the roster names their kinds. The
// bar's full value is the number spawned.
TEST_F(EnemyManagerTest, DefaultLevelOneSpawnsARingOfThree) {
    Build(1);
    EXPECT_TRUE(director->stopAI);
    EXPECT_TRUE(director->allEnemies.empty());
    director->StartAI();
    EXPECT_FALSE(director->stopAI);
    ASSERT_EQ(director->allEnemies.size(), 3u);
    EXPECT_EQ(director->TotalEnemyOnstart, 3);
    const char* names[] = {"Punch", "Punch", "Club"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot(i)->gameObject().name, names[i]);
        EXPECT_TRUE(director->allEnemies[static_cast<size_t>(i)].enemyAvailability);
        ExpectNear(Slot(i)->transform().position(), Ring(120.0f * static_cast<float>(i)));
        EXPECT_EQ(Slot(i)->transform().parent(), &director->transform());
    }
    EXPECT_FLOAT_EQ(game::LevelProgress::Instance->progressor->toValue, 3.0f);
    EXPECT_EQ(director->AliveEnemyCount(), 3);
}

TEST_F(EnemyManagerTest, RingStepAndTableFollowTheEnemiesSpawned) {
    struct Case {
        const char* spawn;
        const char* type;
        int spawned;
        float step;
    };
    // The step is cut to whole degrees: 360 / 7 is 51.43, so seven enemies stand 51 apart and the
    // gap from the last back to the first is 54. The count that matters for the step and the bar
    // is what was spawned, not the total written in the roster.
    const Case cases[] = {
        {"7", "1", 7, 51.0f},
        {"3", "123", 4, 90.0f},  // the division rule gives 2+1+1 for a written total of 3
        {"8", "123", 6, 60.0f},  // and 2+2+2 for 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spawn) + "/" + c.type);
        roster.NPC_Spawn = c.spawn;
        roster.NPC_Type = c.type;
        Build(1);
        director->StartAI();
        ASSERT_EQ(director->allEnemies.size(), static_cast<size_t>(c.spawned));
        EXPECT_EQ(director->TotalEnemyOnstart, c.spawned);
        EXPECT_FLOAT_EQ(game::LevelProgress::Instance->progressor->toValue, c.spawned);
        for (int i = 0; i < c.spawned; ++i) {
            ASSERT_NE(Slot(i), nullptr);
            ExpectNear(Slot(i)->transform().position(), Ring(c.step * static_cast<float>(i)));
        }
    }
}

// The pause is 5 - 0.2 * level seconds with a floor of 0.01: level 10 gives 3.0, level 24 gives
// 0.2, and level 25 would reach 0 and so takes the floor.
TEST_F(EnemyManagerTest, AttackPauseShrinksWithTheLevel) {
    struct Case {
        int level;
        float wait;
    };
    for (const Case& c : {Case{1, 4.8f}, {10, 3.0f}, {24, 0.2f}, {25, 0.01f}, {60, 0.01f}}) {
        SCOPED_TRACE(c.level);
        Build(c.level);
        EXPECT_NEAR(director->EnemyWaitTime, c.wait, 1e-5f);
        // The turn loop waits on this object, so it has to agree with the plain number above.
        EXPECT_NEAR(director->EnemyWait.seconds, c.wait, 1e-5f);
    }
}

TEST_F(EnemyManagerTest, ArenaFollowsLevelAndChangeRate) {
    struct Case {
        int arenas, rate, level, shown;
    };
    // The index is level / rate in whole numbers, held at the last arena: with 4 arenas and rate
    // 5, level 4 gives 0, level 14 gives 2, and level 99 gives 19, held at 3. With rate 1, level 1
    // already shows arena 1.
    const Case cases[] = {
        {3, 1, 1, 1}, {3, 1, 2, 2},  {3, 1, 7, 2},  {4, 5, 1, 0},  {4, 5, 4, 0},  {4, 5, 5, 1},
        {4, 5, 9, 1}, {4, 5, 10, 2}, {4, 5, 14, 2}, {4, 5, 15, 3}, {4, 5, 99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.arenas << " arenas, rate " << c.rate << ", level " << c.level);
        arenaCount = c.arenas;
        arenaChangeRate = c.rate;
        Build(c.level);
        EXPECT_EQ(ShownArena(), c.shown);
    }
}

/// Plays the enemies' side of the turns: a turn ends with the strike as soon as it starts.
struct TurnLog {
    // Entry i here and entry i of starts describe the same turn.
    std::vector<game::EnemyScript*> attackers;
    std::vector<double> starts;
    // Call it once after every frame. HitEvent clears isPreparingAttack, so a turn is logged once;
    // without that call the same turn would be logged again on each frame it lasted.
    void Watch(game::EnemyManager& director) {
        for (const game::EnemyStruct& s : director.allEnemies)
            if (s.enemyScript->isPreparingAttack) {
                attackers.push_back(s.enemyScript);
                starts.push_back(engine::Time::time);
                s.enemyScript->HitEvent();
            }
    }
};

TEST_F(EnemyManagerTest, TurnsArePacedAndNeverTwiceInARowWhileAnotherIsFree) {
    roster.NPC_Spawn = "3";
    roster.NPC_Type = "1";
    Build(1);
    director->StartAI();
    TurnLog log;
    // 120 s at 60 frames a second. With gaps of at most 5.3 s that leaves room for 22 turns, so
    // asking for 20 keeps some slack.
    for (int f = 0; f < 60 * 120; ++f) {
        Frames(1);
        log.Watch(*director);
    }
    ASSERT_GE(log.attackers.size(), 20u);
    // The first turn comes after the bare pause; the random extra of up to 0.5 s shows only in the
    // gaps between turns.
    EXPECT_NEAR(log.starts[0], 4.8, 0.05);
    for (size_t i = 1; i < log.attackers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(log.attackers[i], log.attackers[i - 1]);
        const double gap = log.starts[i] - log.starts[i - 1];
        EXPECT_GE(gap, 4.8 - 0.02);
        EXPECT_LE(gap, 4.8 + 0.5 + 0.05);
    }
    // Both others get turns: the pick among the free ones is random, not a fixed order.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(std::count(log.attackers.begin(), log.attackers.end(), Slot(i)), 3);
}

// The rule against two turns in a row is lifted when one enemy is left alive. Enemies that are
// merely busy do not lift it, as the next test shows.
TEST_F(EnemyManagerTest, LastFreeEnemyGetsEveryTurn) {
    Build(1);
    director->StartAI();
    Frames(1);
    Slot(0)->Death();
    Slot(2)->Death();
    TurnLog log;
    // Turns come every 4.8 s plus up to 0.5: four of them take up to 21 s.
    for (int f = 0; f < 60 * 22; ++f) {
        Frames(1);
        log.Watch(*director);
    }
    ASSERT_GE(log.attackers.size(), 4u);
    for (game::EnemyScript* e : log.attackers)
        EXPECT_EQ(e, Slot(1));
}

TEST_F(EnemyManagerTest, BusyEnemiesAreSkippedUntilOneIsFree) {
    Build(1);
    director->StartAI();
    // The flags are set by hand, with no hit or lunge behind them, so no routine is running that
    // would clear them during the wait.
    Slot(0)->isLockedTarget = true;
    Slot(1)->isStunned = true;
    Slot(2)->isDummy = true;  // a dummy always counts as retreating
    TurnLog log;
    for (int f = 0; f < 60 * 20; ++f) {
        Frames(1);
        log.Watch(*director);
    }
    EXPECT_TRUE(log.attackers.empty());
    // Each cycle picks at random and waits again on a busy pick; after its turn the free one
    // is excluded, so with the others still busy no further turn comes.
    Slot(1)->isStunned = false;
    for (int f = 0; f < 60 * 60; ++f) {
        Frames(1);
        log.Watch(*director);
    }
    ASSERT_EQ(log.attackers.size(), 1u);
    EXPECT_EQ(log.attackers[0], Slot(1));
}

// Despite the name the choice is neither random nor by distance: it goes through the slots in
// order, skips unavailable ones and wraps round. With slot 1 out, the calls give 0, 2, 0, 2.
TEST_F(EnemyManagerTest, RandomEnemyDistanceWalksTheSlotsInTurn) {
    Build(1);
    director->StartAI();
    director->allEnemies[1].enemyAvailability = false;
    game::EnemyScript* expected[] = {Slot(0), Slot(2), Slot(0), Slot(2)};
    for (game::EnemyScript* e : expected)
        EXPECT_EQ(director->RandomEnemyDistance(nullptr), e);
    // With no slot available the walk has to stop and return null rather than go round for ever.
    for (auto& s : director->allEnemies)
        s.enemyAvailability = false;
    EXPECT_EQ(director->RandomEnemyDistance(nullptr), nullptr);
}

TEST_F(EnemyManagerTest, LastDeathFillsTheBarWinsOnceAndEndsTheLoop) {
    Build(1);
    int won = 0;
    director->OnLevelWon.AddListener([&] { ++won; });
    director->StartAI();
    Frames(1);
    // Only the death of the targeted enemy may clear the target: it survives the death of slot 0
    // and is null once slot 1 has died.
    detection->currentTarget = Slot(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(won, 0);
        EXPECT_EQ(detection->currentTarget, i <= 1 ? Slot(1) : nullptr);
        Slot(i)->Death();
        EXPECT_FALSE(director->allEnemies[static_cast<size_t>(i)].enemyAvailability);
        EXPECT_FALSE(Slot(i)->enabled());
        EXPECT_FLOAT_EQ(game::LevelProgress::Instance->progressor->targetValue(), i + 1.0f);
    }
    EXPECT_EQ(director->AliveEnemyCount(), 0);
    EXPECT_EQ(won, 1);
    // Longer than two pauses of 4.8 s, so a loop still running would have tried to start a turn.
    Seconds(10.0f);
    EXPECT_FALSE(director->AnEnemyIsPreparingAttack());
    EXPECT_EQ(won, 1);
}

TEST_F(EnemyManagerTest, LevelWithNothingToSpawnIsWonAtOnce) {
    // Not a number, so it counts as no enemies. The win is raised inside StartAI, which is why the
    // listener is added before that call.
    roster.NPC_Spawn = "x";
    Build(1);
    int won = 0;
    director->OnLevelWon.AddListener([&] { ++won; });
    director->StartAI();
    EXPECT_TRUE(director->allEnemies.empty());
    EXPECT_EQ(won, 1);
    // Runs past the first pause of 4.8 s, to show that nothing breaks later on an empty list.
    Seconds(6.0f);
}

}  // namespace

namespace {

// A crowd of 128 in the game scene: turns keep coming, and no charge holds one for long.
class EnemyCrowdTest : public testing_support::FightFixture {
protected:
    void TearDown() override {
        // The current config is shared by the whole process, so the default goes back in before
        // another test opens a scene.
        game::GameConfig::SetCurrent(game::GameConfig{});
        FightFixture::TearDown();
    }
};

TEST_F(EnemyCrowdTest, ACrowdMakesRoomAndAStuckChargeGivesItsTurnUp) {
    game::GameConfig config;
    std::string error;
    ASSERT_TRUE(game::GameConfig::Load(std::string(RB_SOURCE_DIR) + "/bench/rosters/fight128.json",
                                       config, error))
        << error;
    // The crowd alone: kinds alike, the shortest pause between turns.
    config.EnemyKinds = game::GameConfig{}.EnemyKinds;
    config.EnemyWaitTime = 0.0f;
    // Set before Open, so that the scene is built with this roster and pause.
    game::GameConfig::SetCurrent(config);
    Open(30);
    StartFight();
    ASSERT_EQ(director->allEnemies.size(), 128u);
    health->HitPoints = 1e9f;  // the fight goes on for the whole test
    int turns = 0;
    int longestCharge = 0;
    // For each enemy, the number of frames in a row it has been in its turn, 0 when it is not. A
    // turn is counted on the step from 0: flags of off, on, on, off, on make two turns with a
    // longest of 2.
    std::vector<int> charging(128, 0);
    for (int f = 0; f < 60 * 20; ++f) {
        // No HitEvent is sent from here: a turn has to end by a strike, a cancel or one of the
        // time limits.
        Frames(1);
        for (size_t i = 0; i < 128; ++i) {
            const game::EnemyScript* e = director->allEnemies[i].enemyScript;
            const bool now = e->isPreparingAttack;
            if (now && charging[i] == 0)
                ++turns;
            charging[i] = now ? charging[i] + 1 : 0;
            longestCharge = std::max(longestCharge, charging[i]);
        }
    }
    EXPECT_GE(turns, 6);
    // The wind-up, the charge limit and the strike's own limit, in frames.
    EXPECT_LE(longestCharge, static_cast<int>((0.2f + game::EnemyScript::kChargeLimitSeconds +
                                               game::EnemyScript::kStrikeLimitSeconds) *
                                              60.0f) +
                                 2);
}

}  // namespace

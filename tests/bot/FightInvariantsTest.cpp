#include "game/bot/FightInvariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A quiet fight: three enemies on the ring, one of them down, nobody attacking.
game::FightFrame Quiet(uint64_t frame) {
    game::FightFrame f;
    f.frame = frame;
    f.scene = 1;
    f.level = 4;
    f.levelSeconds = static_cast<double>(frame) / 60.0;
    f.coins = 120.0f;
    f.combo = 3;
    f.player = {1.0f, 0.0f, 0.0f};
    f.enemies = {{{5.0f, 0.0f, 0.0f}, true, false, 9.0f},
                 {{-5.0f, 0.0f, 0.0f}, false, false, -1.0f},
                 {{0.0f, 0.0f, 5.0f}, true, false, 12.0f}};
    return f;
}

TEST(FightInvariants, EachRuleBrokenOnceIsReportedOnceWithItsFrame) {
    struct Case {
        const char* invariant;
        std::function<void(game::FightFrame&)> spoil;
    };
    const Case cases[] = {
        {"one-attacker",
         [](game::FightFrame& f) { f.enemies[0].attacking = f.enemies[2].attacking = true; }},
        {"dead-enemy-damaged", [](game::FightFrame& f) { f.enemies[1].health = -3.0f; }},
        {"knocked-out-player-damaged",
         [](game::FightFrame& f) {
             f.playerKO = true;
             f.playerDamage = 4.0f;
             f.combo = 0;
         }},
        {"fighter-outside",
         [](game::FightFrame& f) {
             f.enemies[2].position = {0, 0, 8.6f};
         }},
        {"fighter-outside", [](game::FightFrame& f) { f.player.y = -0.5f; }},
        {"fighter-outside", [](game::FightFrame& f) { f.enemies[0].position.y = 12.0f; }},
        {"frozen-time", [](game::FightFrame& f) { f.timeScale = 0.0f; }},
        {"coins-negative", [](game::FightFrame& f) { f.coins = -5.0f; }},
        {"combo-after-hit", [](game::FightFrame& f) { f.playerDamage = 1.2f; }},
        {"level-too-long", [](game::FightFrame& f) { f.levelSeconds = 600.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invariant);
        game::FightInvariants check;
        for (uint64_t frame = 1; frame <= 30; ++frame) {
            game::FightFrame f = Quiet(frame);
            // The knocked-out case needs the knock-out a frame before the blow.
            if (std::string(c.invariant) == "knocked-out-player-damaged" && frame >= 19) {
                f.playerKO = true;
                f.combo = 0;
            }
            if (frame == 20)
                c.spoil(f);
            check.Check(f);
        }
        ASSERT_EQ(check.breaks().size(), 1u);
        EXPECT_EQ(check.breaks()[0].invariant, c.invariant);
        EXPECT_EQ(check.breaks()[0].frame, 20u);
        EXPECT_EQ(check.breaks()[0].level, 4);
        EXPECT_FALSE(check.breaks()[0].detail.empty());
    }
}

TEST(FightInvariants, WhatTheFightDoesByRightBreaksNothing) {
    game::FightInvariants check;
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        game::FightFrame f = Quiet(frame);
        if (frame >= 10) {  // one attacker, a hit taken that breaks the combo
            f.enemies[0].attacking = true;
            f.playerDamage = 1.2f;
            f.combo = 0;
        }
        // Frozen under the revive offer, an ad and the pause panel.
        f.timeScale = frame >= 20 ? 0.0f : 1.0f;
        f.offerOpen = frame >= 20 && frame < 25;
        f.adOpen = frame >= 25 && frame < 30;
        f.pauseShown = frame >= 30;
        // A launched body above the ring, long after its death.
        f.enemies[1].position.y = 30.0f;
        check.Check(f);
    }
    // A new level: its enemies start from full health, whatever the bodies of the last had.
    game::FightFrame next = Quiet(41);
    next.scene = 2;
    next.enemies[1] = {{-5.0f, 0.0f, 0.0f}, true, false, -20.0f};
    check.Check(next);
    for (const auto& b : check.breaks())
        ADD_FAILURE() << b.invariant << " at frame " << b.frame << ": " << b.detail;
}

TEST(FightInvariants, ATimedOutLevelIsABreakAndRulesAreReportedAgainNextLevel) {
    game::FightInvariants check;
    game::FightFrame f = Quiet(1);
    f.coins = -1.0f;
    check.Check(f);
    f.frame = 2;
    check.Check(f);  // the same level: reported once
    f.frame = 3;
    f.scene = 2;
    f.level = 5;
    check.Check(f);  // a new level: again
    check.LevelTimedOut(5, 4);
    ASSERT_EQ(check.breaks().size(), 3u);
    EXPECT_EQ(check.breaks()[1].level, 5);
    EXPECT_EQ(check.breaks()[2].invariant, "level-timeout");
    EXPECT_EQ(check.breaks()[2].frame, 4u);
}

}  // namespace

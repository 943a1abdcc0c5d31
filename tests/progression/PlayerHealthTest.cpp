/*
 * Checks how the player's health takes hits, how the row of hearts shows what is left, and what a
 * lethal hit leads to. A hit goes in through DamageEvent; if it is absorbed, the hit points drop
 * and the indicator and hearts follow with a short delay. A lethal hit knocks the player out at
 * once unless a rewarded ad is ready, in which case time stops and a revive is offered first.
 * Reviving keeps the fight going, while declining ends in a game over about two seconds later.
 */
#include "game/progression/PlayerHealth.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/UIContainer.h"
#include "game/foundation/SaveSystem.h"
#include "game/progression/LevelComplete.h"
#include "player/FightFixture.h"

namespace {

using game::hud::kDeclineButton;
using game::hud::kReviveButton;

TEST(PlayerHealth, HeartFillsFollowTheHealthProgress) {
    struct Case {
        float progress;
        int hearts;
        std::vector<float> fills;
    };
    // Progress times the number of hearts tells how many are filled, in list order: 0.5 * 3 = 1.5,
    // so one is full, one half full and one empty. No hearts must give an empty list.
    const Case cases[] = {
        {0.5f, 3, {1.0f, 0.5f, 0.0f}},
        {1.0f / 3.0f, 3, {1.0f, 0.0f, 0.0f}},  // exactly on a boundary: that heart is empty
        {0.0f, 3, {0.0f, 0.0f, 0.0f}},
        {1.0f, 2, {1.0f, 1.0f}},
        {0.5f, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.hearts);
        const std::vector<float> fills = game::PlayerHealth::HeartFills(c.progress, c.hearts);
        ASSERT_EQ(fills.size(), c.fills.size());
        for (size_t i = 0; i < fills.size(); ++i)
            EXPECT_NEAR(fills[i], c.fills[i], 1e-5f);
    }
}

class PlayerHealthTest : public testing_support::FightFixture {
protected:
    void Begin(int healthBoost = 1) {
        Open(1);
        // Set before StartFight, so that the only damage comes from the tests themselves.
        director->EnemyWait = engine::WaitForSeconds{1000.0f};  // no enemy turns
        health->HealthBoost = healthBoost;
        StartFight();
    }
    void AdReady() {
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
        Frames(1);
    }
    bool OfferShown() const { return health->SaveMeUI->visible(); }
};

TEST_F(PlayerHealthTest, HitsAreAbsorbedUntilOneIsLethal) {
    struct Case {
        int boost;
        float damage;
        int absorbed;
    };
    // At boost 1, hits of 1.0 take 3 to 2 to 1, and the third is lethal because 1.0 is not less
    // than 1. Hits of 1.2 leave 0.6, which the third exceeds. Boost 2 starts from 6 points and
    // absorbs six hits.
    for (const Case c : {Case{1, 1.0f, 2}, Case{2, 1.0f, 6}, Case{1, 1.2f, 2}}) {
        SCOPED_TRACE(testing::Message() << "boost " << c.boost << " damage " << c.damage);
        Begin(c.boost);
        EXPECT_FLOAT_EQ(health->MaxHitPoints, 3.0f * static_cast<float>(c.boost));
        for (int i = 0; i < c.absorbed; ++i) {
            combat->DamageEvent(c.damage);
            EXPECT_FALSE(combat->KO) << "hit " << i + 1;
        }
        // Read before the last hit, since a knockout sets the points to 0.
        const float before = health->HitPoints;
        Seconds(1.0f);
        combat->DamageEvent(c.damage);
        EXPECT_TRUE(combat->KO);
        EXPECT_FLOAT_EQ(health->HitPoints, 0.0f);
        EXPECT_GE(c.damage, before * static_cast<float>(c.boost));
        EXPECT_TRUE(director->stopAI);
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(health->HealtherProgress->progress(), 0.0f);
        for (engine::ui::Image* heart : health->HeartsFill)
            EXPECT_FLOAT_EQ(heart->fillAmount(), 0.0f);
    }
}

TEST_F(PlayerHealthTest, HeartsFollowTheHealthIndicator) {
    Begin();
    Seconds(0.6f);
    combat->DamageEvent(1.5f);  // 3 → 1.5: half the health
    Seconds(0.6f);
    EXPECT_NEAR(health->HealtherProgress->progress(), 0.5f, 1e-4f);
    EXPECT_NEAR(health->HeartsFill[0]->fillAmount(), 1.0f, 1e-4f);
    EXPECT_NEAR(health->HeartsFill[1]->fillAmount(), 0.5f, 1e-3f);
    EXPECT_NEAR(health->HeartsFill[2]->fillAmount(), 0.0f, 1e-4f);
}

TEST_F(PlayerHealthTest, OneHeartShowsPerHitPointOfTheLevel) {
    struct Case {
        float saved;  // the health track's hit points
        int boost;
        int hearts;
    };
    // Past a row's worth each heart stands for an equal share.
    const Case cases[] = {{3.0f, 1, 3}, {4.0f, 1, 4}, {4.0f, 2, 8}, {20.0f, 1, 8}};
    // Hit points times boost gives the number of hearts, as in 4 * 2 = 8. The row stops at 8, so
    // 20 points also show 8 hearts.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << " hit points, boost " << c.boost);
        game::SaveSystem::Save("PlayerHitPoints", c.saved);
        Begin(c.boost);
        Frames(1);
        ASSERT_EQ(health->HeartsFill.size(), static_cast<size_t>(c.hearts));
        int shown = 0;
        // AllHearts can hold hidden hearts as well, so the active ones are counted, and their
        // number must match HeartsFill.
        for (engine::SceneObject* heart : health->AllHearts)
            shown += heart->activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(shown, c.hearts);
        if (c.saved == 4.0f && c.boost == 1) {
            combat->DamageEvent(1.0f);  // one of four: the last heart empties, no other
            Seconds(0.6f);
            EXPECT_NEAR(health->HeartsFill[2]->fillAmount(), 1.0f, 1e-3f);
            EXPECT_NEAR(health->HeartsFill[3]->fillAmount(), 0.0f, 1e-3f);
        }
    }
}

TEST_F(PlayerHealthTest, LethalHitOffersAReviveThatKeepsThePreHitHealth) {
    Begin();
    AdReady();
    combat->DamageEvent(1.0f);
    combat->DamageEvent(1.0f);
    combat->DamageEvent(1.0f);  // lethal: 1 is not less than 1
    EXPECT_FALSE(combat->KO);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(OfferShown());
    EXPECT_FALSE(health->SaveMeCheck);
    // The lethal damage is not taken off while the offer is open, so a revive returns to 1 point
    // and the same blow is lethal again.
    EXPECT_FLOAT_EQ(health->HitPoints, 1.0f);

    Seconds(6.0f);  // the expiry waits for game time, which the offer stopped
    EXPECT_FALSE(combat->KO);
    Press(kReviveButton);
    EXPECT_TRUE(health->SaveMeCheck);
    EXPECT_FALSE(OfferShown());
    ASSERT_TRUE(ads->rewarded.showPending);
    ads->rewarded.WatchToEnd();
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(combat->KO);
    EXPECT_FLOAT_EQ(health->HitPoints, 1.0f);
    Seconds(5.0f);  // the expiry check finds the offer taken
    EXPECT_FALSE(combat->KO);

    // The same blow again is lethal again and opens a new offer.
    ads->rewarded.FinishLoad();
    combat->DamageEvent(1.0f);
    EXPECT_TRUE(OfferShown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
}

TEST_F(PlayerHealthTest, DecliningTheOfferEndsTheFightWithOneGameOver) {
    Begin();
    AdReady();
    combat->DamageEvent(5.0f);
    ASSERT_TRUE(OfferShown());
    Press(kDeclineButton);
    EXPECT_TRUE(combat->KO);
    EXPECT_FALSE(OfferShown());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    // The knockout is already under way, so a repeated cancel must change nothing: the game over
    // still comes between 1.9 and 2.1 s after the decline.
    health->SaveMeCancel();  // a second cancel for the same hit
    Seconds(1.9f);
    EXPECT_FALSE(game::LevelComplete::Instance->gameover);
    Seconds(0.2f);
    EXPECT_TRUE(game::LevelComplete::Instance->gameover);
}

TEST_F(PlayerHealthTest, WithoutAReadyAdTheLethalHitKnocksOutAtOnce) {
    Begin();
    combat->DamageEvent(5.0f);
    EXPECT_FALSE(OfferShown());
    EXPECT_TRUE(combat->KO);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace

#include "common/SceneFixture.h"
#include "engine/ads/AdsSdk.h"
#include "engine/platform/Preferences.h"
#include "game/bot/AutoplayLevels.h"
#include "game/bot/Shopper.h"
#include "game/foundation/SaveSystem.h"

#include <vector>

namespace {

class AutoplayLevelsTest : public testing_support::SceneFixture {
protected:
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }
    std::vector<game::LevelsResult> Run(uint64_t seed, int levels, bool* finished = nullptr,
                                        game::BotProfile profile = game::BotProfile::Expert,
                                        double stallSeconds = 120.0) {
        engine::Preferences::Get().OpenInMemory();
        game::AutoplaySettings settings;
        settings.seed = seed;
        settings.stallSeconds = stallSeconds;
        settings.profile = profile;
        std::vector<game::LevelsResult> out;
        const bool ok = game::PlayLevels(settings, levels,
                                         [&](const game::LevelsResult& r) { out.push_back(r); });
        if (finished)
            *finished = ok;
        return out;
    }
};

TEST_F(AutoplayLevelsTest, LevelsInARowAdvanceTheSavedLevelAndPayTheRewards) {
    bool finished = false;
    const auto results = Run(3, 3, &finished);
    ASSERT_TRUE(finished);
    ASSERT_EQ(results.size(), 3u);
    int level = 1;
    float coins = 0.0f;
    for (const auto& r : results) {
        SCOPED_TRACE(game::ToJson(r));
        EXPECT_EQ(r.level.level, level);
        if (r.level.outcome == "won") {
            EXPECT_EQ(r.levelAfter, level + 1);
            // The shop before the fight may have spent down to the reserve; the reward comes
            // on top.
            if (r.purchases == 0 && r.upgrades == 0)
                EXPECT_GT(r.coinsAfter, coins);
            else
                EXPECT_GT(r.coinsAfter, game::SpendingPolicy::kDefaultReserve);
        } else {
            EXPECT_EQ(r.level.outcome, "lost");
            EXPECT_EQ(r.levelAfter, level);
            EXPECT_EQ(r.coinsAfter, coins);
        }
        level = r.levelAfter;
        coins = r.coinsAfter;
    }
    EXPECT_EQ(game::SaveSystem::Load("Level", 0), level);
    EXPECT_EQ(game::SaveSystem::Load("Money", -1.0f), coins);
}

TEST_F(AutoplayLevelsTest, ALostLevelIsRetriedAtTheSameLevel) {
    bool finished = false;
    const auto results = Run(5, 2, &finished, game::BotProfile::Passive);
    ASSERT_TRUE(finished);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) {
        SCOPED_TRACE(game::ToJson(r));
        EXPECT_EQ(r.level.outcome, "lost");
        EXPECT_EQ(r.level.level, 1);
        EXPECT_EQ(r.levelAfter, 1);
        EXPECT_EQ(r.coinsAfter, 0.0f);
    }
    EXPECT_EQ(game::SaveSystem::Load("Level", 0), 1);
}

TEST_F(AutoplayLevelsTest, SameSeedSameLines) {
    std::vector<std::string> runs[2];
    for (auto& lines : runs)
        for (const auto& r : Run(11, 3))
            lines.push_back(game::ToJson(r));
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0].size(), 3u);
}

TEST_F(AutoplayLevelsTest, ALevelWithoutProgressEndsAsATimeoutAndTheRunGoesOn) {
    // A passive player loses health only when a turn comes round (every 4.8 s at level 1):
    // with a 3-second stall clock every such level counts as stuck.
    bool finished = true;
    const auto results = Run(2, 3, &finished, game::BotProfile::Passive, 3.0);
    EXPECT_FALSE(finished);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) {
        SCOPED_TRACE(game::ToJson(r));
        EXPECT_EQ(r.level.outcome, "timeout");
        EXPECT_EQ(r.levelAfter, 1);
    }
}

}  // namespace

namespace {

TEST_F(AutoplayLevelsTest, SpareCoinsBuyCharactersAndSkinsThroughTheBrowser) {
    // Coins saved by earlier levels: enough for the second character and a skin, with both
    // upgrades at the top price, out of reach once the character is bought.
    engine::Preferences::Get().OpenInMemory();
    game::SaveSystem::Save("Money", 2400.0f);
    game::SaveSystem::Save("PowerUpgrade", 20);
    game::SaveSystem::Save("HealthUpgrade", 20);
    game::AutoplaySettings settings;
    settings.seed = 3;
    std::vector<game::LevelsResult> results;
    ASSERT_TRUE(
        game::PlayLevels(settings, 2, [&](const game::LevelsResult& r) { results.push_back(r); }));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].purchases, 1);  // the character, bought and selected
    EXPECT_TRUE(game::SaveSystem::Load("Player1", false));
    EXPECT_EQ(game::SaveSystem::Load("CurrentSelected", 0), 1);
    EXPECT_EQ(results[1].purchases, 1);  // then a skin of the character it now plays
    bool skin = false;
    for (int i = 1; i < 4; ++i)
        skin |= game::SaveSystem::Load("BruiserSkin" + std::to_string(i), false);
    EXPECT_TRUE(skin);
    EXPECT_NE(game::ToJson(results[0]).find("\"purchases\":1"), std::string::npos);
    // A passive player only walks: it buys nothing.
    game::SaveSystem::Save("Money", 9000.0f);
    settings.profile = game::BotProfile::Passive;
    settings.stallSeconds = 5.0;
    results.clear();
    game::PlayLevels(settings, 1, [&](const game::LevelsResult& r) { results.push_back(r); });
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].purchases, 0);
    EXPECT_EQ(results[0].upgrades, 0);
    EXPECT_EQ(game::SaveSystem::Load("PowerUpgrade", 0), 20);
}

TEST_F(AutoplayLevelsTest, SpareCoinsBuyTheCheaperUpgradeWhileTheReserveLasts) {
    // Damage costs 50 and health 150: damage twice (50, 100) leaves 350, and the next price
    // (150 either way) would dip into the 300 kept back.
    engine::Preferences::Get().OpenInMemory();
    game::SaveSystem::Save("Money", 500.0f);
    game::SaveSystem::Save("HealthUpgrade", 3);
    game::AutoplaySettings settings;
    settings.seed = 3;
    std::vector<game::LevelsResult> results;
    ASSERT_TRUE(
        game::PlayLevels(settings, 1, [&](const game::LevelsResult& r) { results.push_back(r); }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upgrades, 2);
    EXPECT_EQ(results[0].purchases, 0);
    EXPECT_EQ(game::SaveSystem::Load("PowerUpgrade", 0), 3);
    EXPECT_FLOAT_EQ(game::SaveSystem::Load("PlayerHitDamage", 0.0f), 3.0f);
    EXPECT_EQ(game::SaveSystem::Load("HealthUpgrade", 0), 3);
    EXPECT_NE(game::ToJson(results[0]).find("\"upgrades\":2"), std::string::npos);
}

}  // namespace

/*
 * Plays whole levels with the bot through PlayLevel and checks the summary it returns. The
 * settings choose the seed and the bot's profile, while the level played comes from the "Level"
 * entry in the save, so tests that need a later level save it first. The last test plays nothing:
 * it fills a result by hand to pin down the JSON text that the repeatability test compares.
 */
#include "game/bot/Autoplay.h"

#include "common/SceneFixture.h"
#include "game/foundation/SaveSystem.h"

namespace {

class AutoplayTest : public testing_support::SceneFixture {};

TEST_F(AutoplayTest, BotWinsLevelOneWithTheFinalBlow) {
    const game::AutoplayResult r = game::PlayLevel({});
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.outcome, "won");
    EXPECT_EQ(r.enemies, 3);
    EXPECT_TRUE(r.finalBlow);
    EXPECT_GE(r.hits, 3);
    // Five hits with a longest combo of 3 would fail: the expert is expected to keep its streak.
    EXPECT_GE(r.maxCombo, r.hits);
    EXPECT_LT(r.gameSeconds, 300.0);
}

TEST_F(AutoplayTest, PlayerWhoNeverAttacksIsKnockedOut) {
    game::AutoplaySettings passive;
    passive.profile = game::BotProfile::Passive;
    const game::AutoplayResult r = game::PlayLevel(passive);
    EXPECT_EQ(r.outcome, "lost");
    EXPECT_EQ(r.hits, 0);
    EXPECT_EQ(r.enemies, 0);
    EXPECT_GT(r.damageTaken, 0.0f);
    EXPECT_FALSE(r.finalBlow);
}

TEST_F(AutoplayTest, SameSeedAndSavedStateGiveTheSameLine) {
    // Saved once for both runs, so the lines match only if the first run leaves the second to
    // start at level 3 too.
    game::SaveSystem::Save("Level", 3);
    game::AutoplaySettings s;
    s.seed = 7;
    const std::string first = game::ToJson(game::PlayLevel(s));
    const std::string second = game::ToJson(game::PlayLevel(s));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("\"level\":3"), std::string::npos) << first;
}

TEST_F(AutoplayTest, AnAveragePlayerIsHitWhereTheExpertIsNot) {
    // Slower hands, missed and mistaken counters: most levels from the third on cost it
    // health, the same levels that the expert clears untouched.
    int averageHurt = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        game::SaveSystem::Save("Level", 5);
        game::AutoplaySettings s;
        s.seed = seed;
        const game::AutoplayResult expert = game::PlayLevel(s);
        EXPECT_EQ(expert.outcome, "won");
        EXPECT_FLOAT_EQ(expert.damageTaken, 0.0f);
        // Seed and level stay as the expert had them, leaving the profile as the only setting
        // changed.
        s.profile = game::BotProfile::Average;
        const game::AutoplayResult average = game::PlayLevel(s);
        EXPECT_NE(average.outcome, "timeout");
        averageHurt += average.damageTaken > 0.0f ? 1 : 0;
    }
    // One seed in four may leave the average player unhurt.
    EXPECT_GE(averageHurt, 3);
}

TEST(Autoplay, JsonLineHasEveryFieldInOrder) {
    game::AutoplayResult r;
    r.level = 2;
    r.outcome = "timeout";
    // Seconds and damage are printed with two decimals: 300.016 becomes 300.02 and 2.4 becomes
    // 2.40. finalBlow is left unset to show its default, false.
    r.gameSeconds = 300.016;
    r.enemies = 1;
    r.maxCombo = 4;
    r.hits = 5;
    r.criticalHits = 2;
    r.counters = 1;
    r.damageTaken = 2.4f;
    r.saved = false;
    EXPECT_EQ(game::ToJson(r),
              "{\"level\":2,\"outcome\":\"timeout\",\"gameSeconds\":300.02,\"enemies\":1,"
              "\"maxCombo\":4,\"hits\":5,\"criticalHits\":2,\"counters\":1,\"damageTaken\":2.40,"
              "\"finalBlow\":false,\"saved\":false}");
}

}  // namespace

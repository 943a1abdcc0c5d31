/*
 * Steps the engine by hand and asks a LevelWatch after each frame whether the level has been
 * decided. One test has a bot fight two levels in a row under a single watch, starting from the
 * loading screen. The other leaves the game scene idle under two watches that differ only in their
 * time limit.
 */
#include "game/bot/LevelWatch.h"

#include "common/SceneFixture.h"
#include "engine/core/Time.h"
#include "game/bot/Bot.h"
#include "game/scenes/Scenes.h"

#include <limits>

namespace {

class LevelWatchTest : public testing_support::SceneFixture {};

/// Steps the bot's fight until the watch decides the level.
std::optional<game::AutoplayResult> PlayOut(game::LevelWatch& watch) {
    game::Bot bot;
    // At 60 frames per second this is 7200 frames, or two minutes of game time; a level still
    // undecided then comes back as nullopt and fails the caller's assertion.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        bot.Tick();
        engine::Engine::Get().Step(1.0f / 60.0f);
        if (auto result = watch.AfterFrame())
            return result;
    }
    return std::nullopt;
}

TEST_F(LevelWatchTest, WatchesEveryLevelOfARunThatOpensOnTheLoadingScreen) {
    engine::Engine& engine = engine::Engine::Get();
    game::RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(game::kLoadingSceneIndex);
    game::LevelWatch watch;
    const auto first = PlayOut(watch);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outcome, "won");
    EXPECT_GT(first->hits, 0);

    // The results screen stays the first level's; the reloaded scene is a new one.
    Frames(30);
    // A level already reported must not be reported a second time while its scene stays loaded.
    EXPECT_FALSE(watch.AfterFrame());
    const double reloadAt = engine::Time::time;
    engine.scenes().LoadScene(game::kGameSceneIndex);
    const auto second = PlayOut(watch);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, "won");
    EXPECT_GT(second->hits, 0);  // counted on the new level's fighter
    // The level's clock has to restart with the reload; if it ran on from the first fight, it
    // would exceed the time since reloadAt. The 0.01 allows for rounding.
    EXPECT_LE(second->gameSeconds, engine::Time::time - reloadAt + 0.01);
}

TEST_F(LevelWatchTest, APersonsRunNeverTimesOut) {
    engine::Engine& engine = engine::Engine::Get();
    game::RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(game::kGameSceneIndex);
    // The loop below covers ten seconds, twice this limit, whereas no elapsed time can exceed the
    // infinite one.
    game::LevelWatch bots(5.0);
    game::LevelWatch person(std::numeric_limits<double>::infinity());
    std::optional<game::AutoplayResult> botLine;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        engine.Step(1.0f / 60.0f);  // nobody presses Play
        if (auto r = bots.AfterFrame())
            botLine = r;
        EXPECT_FALSE(person.AfterFrame());
    }
    ASSERT_TRUE(botLine);
    EXPECT_EQ(botLine->outcome, "timeout");
    EXPECT_FALSE(person.Unfinished());  // no fight was under way
}

}  // namespace

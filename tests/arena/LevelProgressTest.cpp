/*
 * Checks that the level component stores level 1 on a first run and drives the progress bar from
 * the stored level. Loading the scene sets the static Instance, which the tests then use;
 * StartProgress labels the bar with the current and next level and resets it, and SetProgress
 * moves it over time.
 */
#include "game/arena/LevelProgress.h"

#include "arena/ArenaFixture.h"
#include "engine/platform/Preferences.h"

namespace {

class LevelProgressTest : public testing_support::ArenaFixture {};

TEST_F(LevelProgressTest, FirstRunStoresLevelOneAndLabelsTheBar) {
    LoadScene([](engine::Scene& scene) {
        auto* level = scene.CreateObject("Level").AddComponent<game::LevelProgress>();
        level->CurrentText = scene.CreateObject("A").AddComponent<engine::ui::TextLabel>();
        level->NextText = scene.CreateObject("B").AddComponent<engine::ui::TextLabel>();
        level->progressor = scene.CreateObject("C").AddComponent<engine::ui::Progressor>();
    });
    game::LevelProgress* level = game::LevelProgress::Instance;
    EXPECT_EQ(level->CurrentLevel, 1);
    // The fallback of -1 tells a stored 1 from a missing key.
    EXPECT_EQ(engine::Preferences::Get().GetInt("Level", -1), 1);
    // A bar that is not empty makes the reset by StartProgress visible.
    level->progressor->SetValueAt(0.7f);
    level->StartProgress(3);
    EXPECT_EQ(level->CurrentText->text, "1");
    EXPECT_EQ(level->NextText->text, "2");
    EXPECT_FLOAT_EQ(level->progressor->currentValue(), 0.0f);
    EXPECT_FLOAT_EQ(level->progressor->toValue, 3.0f);
    level->SetProgress(2.0f);
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(level->progressor->currentValue(), 2.0f);
}

TEST_F(LevelProgressTest, StoredLevelNamesTheBar) {
    Build(12);
    game::LevelProgress* level = game::LevelProgress::Instance;
    level->StartProgress(6);
    EXPECT_EQ(level->CurrentText->text, "12");
    EXPECT_EQ(level->NextText->text, "13");
}

}  // namespace

// The moments a picture waits for, met in the game scene as a run meets them: the director
// opens the settings from the start menu itself and holds the picture until the view has
// settled; the results wait for their claim button.
#include "app/ShotDirector.h"
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "engine/ui/UIView.h"
#include "game/progression/LevelComplete.h"
#include "game/scenes/Scenes.h"

namespace {

class ShotDirectorTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        testing_support::ScriptedAds::Install();
        game::RegisterScenes(engine::Engine::Get().scenes());
        engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }
    /// Steps as a --shot-at run does; the frame count when the picture may be taken.
    int Until(app::ShotDirector& d, int most) {
        for (int f = 0; f < most; ++f) {
            if (d.ready())
                return f;
            d.BeforeStep();
            Frames(1);
            d.AfterStep();
        }
        return -1;
    }
};

TEST_F(ShotDirectorTest, SettingsAreOpenedFromTheMenuAndShownSettled) {
    app::ShotDirector director(*app::ParseShotMoment("settings"));
    const int at = Until(director, 60 * 20);
    ASSERT_GE(at, 0) << "the settings never came";
    EXPECT_TRUE(engine::ui::UIView::IsViewVisible("Menu", "Settings"));
    EXPECT_FALSE(engine::ui::UIView::IsViewVisible("Menu", "Main"));
    EXPECT_TRUE(director.botPaused());
}

TEST_F(ShotDirectorTest, ResultsWaitForTheClaimAndHoldTheBot) {
    app::ShotDirector director(*app::ParseShotMoment("results"));
    EXPECT_EQ(Until(director, 120), -1);  // no level won: no picture
    EXPECT_FALSE(director.botPaused());
    game::LevelComplete::Instance->ShowLevelComplete();
    ASSERT_GE(Until(director, 60 * 10), 0);
    EXPECT_TRUE(engine::ui::UIView::IsViewVisible("Results", "Claim"));
    EXPECT_TRUE(director.botPaused());
}

}  // namespace

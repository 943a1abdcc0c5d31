/*
 * Loads the real game scene into the engine for each test and plays it through its controls, with
 * a scripted ad service in place of a real one. SetUp installs the ads, registers the scenes,
 * loads the game scene and runs one frame; the tests then let simulated time pass with Seconds and
 * Frames, press controls with Tap, and read the results from the game's singletons, the view
 * states and the saved data. Saved values are written before a scene load, because the tests
 * expect the freshly loaded scene to pick them up. Until the black screen has lifted, about 1.1
 * seconds after a load, the menu is not ready to press.
 */
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/foundation/SaveSystem.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"
#include "game/services/AdManager.h"
#include "game/shell/MainMenu.h"
#include "game/shell/SingleDigitTween.h"
#include "game/shell/Timer.h"

namespace {

class MenuContentTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The ads go in before the scenes are registered and loaded, so the scene's first frame
        // already runs against the scripted service.
        ads = &testing_support::ScriptedAds::Install();
        game::RegisterScenes(engine::Engine::Get().scenes());
        engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
        Frames(1);
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
        // The mixer is shared by the whole process, and the settings test leaves it at -80 dB;
        // without this the next test would start muted.
        engine::AudioMixer::Main().SetFloat("Volume", 0.0f);
    }
    /// Taps the named control where a player would.
    void Tap(const char* name) {
        // The lookup happens at tap time in the scene active then, so the helper keeps working
        // after a reload. A failed ASSERT leaves only this helper, not the calling test.
        engine::SceneObject* obj = engine::Engine::Get().scenes().ActiveScene()->Find(name);
        ASSERT_NE(obj, nullptr) << name;
        // The draw list is rebuilt first so the tap is resolved against the current layout. The
        // tap is a point on the screen, not a call on the button.
        engine::ui::Ui().BuildDrawList();
        engine::ui::Ui().Tap(engine::ui::RectOf(*obj).worldRect().center());
        Frames(1);
    }
    bool Shown(const char* category, const char* name) {
        return engine::ui::UIView::IsViewVisible(category, name);
    }
    testing_support::ScriptedAds* ads = nullptr;
};

TEST_F(MenuContentTest, PlayStartsTheFightOnceTheBlackScreenHasLifted) {
    EXPECT_TRUE(Shown("Menu", "BlackScreen"));
    Seconds(1.1f);
    EXPECT_FALSE(Shown("Menu", "BlackScreen"));
    EXPECT_TRUE(Shown("Menu", "Main"));
    // A leftover combo from before the level; without a nonzero start the check for 0 after Play
    // would prove nothing.
    game::HitManager::Instance->ComboCounter = 4;
    Tap(game::menu::kPlayButton);
    EXPECT_TRUE(Shown("Menu", "Game"));
    EXPECT_FALSE(Shown("Menu", "Main"));
    EXPECT_FALSE(game::EnemyManager::Instance->allEnemies.empty());
    EXPECT_EQ(game::HitManager::Instance->ComboCounter, 0);  // a fresh combo for the level
    // The level's clock runs from the press.
    ASSERT_NE(game::Timer::Instance, nullptr);
    EXPECT_EQ(game::Timer::Instance->TimerText->text, "00:00");
    // The extra 0.05 seconds puts the clock clearly past the two-second mark, so rounding in the
    // frame steps cannot leave it at 00:01.
    Seconds(2.05f);
    EXPECT_EQ(game::Timer::Instance->TimerText->text, "00:02");
}

TEST_F(MenuContentTest, DevRestartFromThePausePanelStartsALiveScene) {
    // SetUp registered the scenes without developer tools, so they are registered again with them
    // and the scene is loaded anew before the restart button is used.
    game::RegisterScenes(engine::Engine::Get().scenes(), {.devTools = true});
    engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    Frames(1);
    Seconds(1.1f);
    Tap(game::menu::kPlayButton);
    Tap(game::menu::kPauseButton);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    Seconds(0.5f);  // the panel fades in
    // Kept only to compare addresses; the restart replaces this scene, so the pointer must not be
    // followed afterwards.
    const engine::Scene* before = engine::Engine::Get().scenes().ActiveScene();
    Tap(game::menu::kRestartButton);
    // Gives the requested reload a few frames to take place before the active scene is compared.
    Frames(3);
    EXPECT_NE(engine::Engine::Get().scenes().ActiveScene(), before);
    Seconds(1.1f);
    EXPECT_FALSE(Shown("Menu", "BlackScreen"));  // game time runs again
    EXPECT_TRUE(Shown("Menu", "Main"));
}

TEST_F(MenuContentTest, CountersPopTheirDigitsAndTheHealthBarSitsOnItsPanel) {
    engine::Scene& scene = *engine::Engine::Get().scenes().ActiveScene();
    for (const char* label : {"Coins", "ComboText", "Reward"}) {
        engine::SceneObject* obj = scene.Find(label);
        ASSERT_NE(obj, nullptr) << label;
        EXPECT_NE(obj->GetComponent<game::SingleDigitTween>(), nullptr) << label;
    }
    game::PlayerHealth* health = game::PlayerHealth::Instance;
    ASSERT_NE(health->HealthBar, nullptr);
    // The bar must be a sibling of the health upgrade button: both transforms have to share the
    // same parent.
    EXPECT_EQ(health->HealthBar->transform().parent(),
              &scene.Find(game::menu::kHealthUpgradeButton)
                   ->transform()
                   .parent()
                   ->gameObject()
                   .transform());
    Seconds(1.1f);
    EXPECT_EQ(health->HealthBar->sizeDelta, glm::vec2(105.0f, 25.0f));  // level 1
}

TEST_F(MenuContentTest, SettingsControlsReachTheMixerAndTheSavedState) {
    Seconds(1.1f);
    Tap(game::menu::kSettingsButton);
    EXPECT_TRUE(Shown("Menu", "Settings"));
    Seconds(0.3f);  // the panel's show animation
    Tap(game::menu::kSoundButton);
    // Starts at 0 so that a read which leaves the variable alone cannot pass as -80.
    float db = 0.0f;
    engine::AudioMixer::Main().GetFloat("Volume", db);
    EXPECT_EQ(db, -80.0f);
    Tap(game::menu::kSettingsCloseButton);
    // The fallback is true, so false can only come from a stored value.
    EXPECT_FALSE(game::SaveSystem::Load("Sounds", true));
    EXPECT_TRUE(Shown("Menu", "Main"));
}

TEST_F(MenuContentTest, SavedRenderScaleReachesTheRenderer) {
    game::SaveSystem::Save("RenderScale", 5.0f);
    // SetUp's scene was loaded before the value was saved, so a second load is needed for it to be
    // read.
    engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    Frames(1);
    Seconds(0.2f);
    EXPECT_NEAR(engine::Screen::renderScale(), 0.55f, 1e-6f);
    // The render scale is static state that this fixture's own TearDown does not reset, so the
    // test puts it back itself.
    engine::Screen::SetRenderScale(1.0f);
}

TEST_F(MenuContentTest, ReloadKeepsOneAdFacadeAndWinsReachTheResults) {
    game::AdManager* facade = game::AdManager::Instance;
    ASSERT_NE(facade, nullptr);
    game::SaveSystem::Save("Money", 40.0f);
    engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    Frames(1);
    // The same address and a count of one together show that the reload neither replaced the ad
    // manager nor added a second.
    EXPECT_EQ(game::AdManager::Instance, facade);
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<game::AdManager>().size(), 1u);
    Seconds(1.1f);
    EXPECT_EQ(game::MoneyManager::Instance->Money, 40.0f);
    // Raises the win event directly, so the test needs no fight; the listeners wired into the
    // scene do the rest.
    game::EnemyManager::Instance->OnLevelWon.Invoke();
    EXPECT_TRUE(Shown("Results", "LevelComplete"));
    EXPECT_TRUE(Shown("Results", "Claim"));  // no ad ready: at once
    Seconds(1.1f);
    Tap(game::menu::kClaimButton);
    // The second tap must pay nothing: the wallet ends at 40 plus one reward, not two.
    Tap(game::menu::kClaimButton);
    EXPECT_EQ(game::MoneyManager::Instance->Money,
              40.0f + game::LevelComplete::Instance->CurrentReward);
    EXPECT_EQ(game::SaveSystem::Load("Level", 0), 2);
}

}  // namespace

namespace {

TEST_F(MenuContentTest, ShopAndBoosterButtonsTakeTaps) {
    game::SaveSystem::Save("Money", 120.0f);
    engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    Frames(1);
    // Ads become ready only when the test says so: first the service finishes starting, then the
    // rewarded ad finishes loading, and after that the booster can offer it.
    ads->FinishInit(true);
    ads->rewarded.FinishLoad();
    Seconds(1.4f);  // black screen lifted, the booster offers shown
    Tap(game::menu::kDamageUpgradeButton);
    // The upgrade costs 50: 120 - 50 = 70, and the stored power level becomes 2.
    EXPECT_EQ(game::MoneyManager::Instance->Money, 70.0f);
    EXPECT_EQ(game::SaveSystem::Load("PowerUpgrade", 0), 2);
    Tap(game::menu::kDamageBoosterButton);
    // The tap has asked for the rewarded ad; the test stops there and does not finish the show.
    EXPECT_TRUE(ads->rewarded.showPending);
}

}  // namespace

namespace {

TEST_F(MenuContentTest, TheRewardsCoinsWaitForTheClaimAndThenFlyIntoTheWallet) {
    Seconds(1.1f);
    game::EnemyManager::Instance->OnLevelWon.Invoke();
    ASSERT_TRUE(Shown("Results", "Claim"));
    game::LevelComplete* lc = game::LevelComplete::Instance;
    const engine::ParticleSystem* coins = lc->CoinParticleSystem;
    const auto* from = coins->gameObject().GetComponent<engine::ui::RectTransform>();
    const glm::vec2 wallet =
        engine::ui::RectOf(*engine::Engine::Get().scenes().ActiveScene()->Find("Wallet"))
            .worldRect()
            .center();
    const glm::vec2 screen = engine::Screen::size;
    // Where each coin is drawn, in screen pixels (as the renderer places UI particles).
    auto drawn = [&] {
        std::vector<glm::vec2> at;
        const float scale = from->frame().scale.y;
        for (const engine::Particle& p : coins->particles()) {
            EXPECT_GE(p.size * scale, 16.0f) << "a coin too small to see";
            // Particle positions are relative to the emitter's centre in UI units, so they are
            // scaled to pixels before the centre is added.
            at.push_back(from->worldRect().center() + glm::vec2(p.position) * scale);
        }
        return at;
    };
    auto meanDistance = [&] {
        float sum = 0.0f;
        const std::vector<glm::vec2> at = drawn();
        for (const glm::vec2& c : at)
            sum += glm::length(c - wallet);
        // An empty set gives 0 rather than a division by zero, which is why the loop below
        // compares distances only while coins remain.
        return at.empty() ? 0.0f : sum / static_cast<float>(at.size());
    };
    Seconds(1.2f);
    const int count = coins->particleCount();
    // One coin stands for ten of reward, with integer division: a reward of 57 would give 5 coins.
    EXPECT_EQ(count, lc->CurrentReward / 10);
    // With no coins the flight loop would end at once and the test would pass without checking
    // anything.
    ASSERT_GT(count, 0);
    // They settle on the screen and wait: a slow claim still sees them fly.
    Seconds(3.0f);
    EXPECT_EQ(coins->particleCount(), count);
    for (const glm::vec2& c : drawn()) {
        EXPECT_GT(c.x, 0.0f);
        EXPECT_LT(c.x, screen.x);
        EXPECT_GT(c.y, 0.0f);
        EXPECT_LT(c.y, screen.y);
    }
    Tap(game::menu::kClaimButton);
    float before = meanDistance();
    // At most 20 rounds of 3 frames, 60 frames in all, which is the second named in the last
    // message.
    for (int f = 0; f < 20 && coins->particleCount() > 0; ++f) {
        Frames(3);
        const float now = meanDistance();
        if (coins->particleCount() > 0) {
            EXPECT_LT(now, before) << "coins drift away from the wallet";
        }
        before = now;
    }
    EXPECT_EQ(coins->particleCount(), 0) << "not every coin reached the wallet in a second";
}

}  // namespace

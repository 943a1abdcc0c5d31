// The results of a level as a player meets them in the game scene: a real fight to the
// final blow, then the results screen's own buttons pressed at the moments that matter.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "common/Taps.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/OnTigger.h"
#include "game/arena/OnTiggerStay.h"
#include "game/bot/Bot.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/MoneyManager.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"

#include <cmath>
#include <limits>

namespace {

using game::LevelComplete;

class LevelResultsSceneTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ads = &testing_support::ScriptedAds::Install();
        game::RegisterScenes(engine::Engine::Get().scenes());
    }
    void TearDown() override {
        bot.reset();
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }
    void Open() {
        engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
        Frames(1);
    }
    void AdReady() {
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
    }
    bool Shown(const char* name) { return engine::ui::UIView::IsViewVisible("Results", name); }
    /// Taps the named control where a player would; true when the tap landed on it.
    bool Tap(const char* name) {
        if (!testing_support::TapButton(name))
            return false;
        Frames(1);
        return true;
    }
    /// The bot presses Play and fights level 1 with the HUD's buttons until the final blow
    /// begins; the fight is then left to play out.
    void FightToTheFinalBlow() {
        bot = std::make_unique<game::Bot>();
        for (int f = 0; f < 60 * 60; ++f) {
            bot->Tick();
            Frames(1);
            if (game::CombatScript::Instance && game::CombatScript::Instance->LastHit)
                return;
        }
        FAIL() << "no final blow within a minute";
    }
    /// Steps until the results screen shows; false after `seconds` without it.
    bool UntilResults(float seconds = 20.0f) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f) && !Shown("LevelComplete"); ++f)
            Frames(1);
        return Shown("LevelComplete");
    }
    float Money() const { return game::MoneyManager::Instance->Money; }

    testing_support::ScriptedAds* ads = nullptr;
    std::unique_ptr<game::Bot> bot;
};

TEST_F(LevelResultsSceneTest, ResultsWaitForTheFinalBlowToPlayOut) {
    Open();
    double launchedAt = -1.0;
    game::EnemyManager::Instance->OnLastEnemyLaunched.AddListener(
        [&] { launchedAt = engine::Time::time; });
    FightToTheFinalBlow();
    bool closeUpSeen = false;
    bool slowMotionSeen = false;
    for (int f = 0; f < 60 * 20 && !Shown("LevelComplete"); ++f) {
        closeUpSeen |=
            engine::Engine::Get().scenes().ActiveScene()->Find("CM LastHit") != nullptr &&
            engine::Engine::Get().scenes().ActiveScene()->Find("CM LastHit")->activeSelf();
        slowMotionSeen |= engine::Time::timeScale < 1.0f;
        Frames(1);
    }
    ASSERT_TRUE(Shown("LevelComplete"));
    EXPECT_TRUE(closeUpSeen);
    EXPECT_TRUE(slowMotionSeen);
    // Shown after the slow motion, about 1.5 s after the body went up.
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    ASSERT_GE(launchedAt, 0.0);
    EXPECT_NEAR(engine::Time::time - launchedAt, 1.5, 0.1);

    // The body flew up the floor column, lighting the floors it passed, and raised dust
    // where it lay.
    int lit = 0;
    for (game::OnTigger* floor : engine::Engine::Get().FindObjectsOfType<game::OnTigger>())
        lit += floor->check ? 1 : 0;
    EXPECT_GE(lit, 3);
    auto landings = engine::Engine::Get().FindObjectsOfType<game::OnTiggerStay>();
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_TRUE(landings[0]->check);
}

TEST_F(LevelResultsSceneTest, TheRewardCountsTheFinalHitsCombo) {
    Open();
    FightToTheFinalBlow();
    ASSERT_TRUE(UntilResults());
    Seconds(3.0f);  // the reward is counted up
    // The combo the HUD shows, the final hit's included.
    const game::HitManager* hits = game::HitManager::Instance;
    EXPECT_EQ(hits->ComboText->text, std::to_string(hits->MaxCombo));
    EXPECT_EQ(LevelComplete::Instance->CurrentReward,
              LevelComplete::Score(hits->MaxCombo, hits->CurrentUpgrade, 3.0f));
}

TEST_F(LevelResultsSceneTest, AClaimInTheFirstSecondPaysTheReward) {
    Open();
    FightToTheFinalBlow();
    ASSERT_TRUE(UntilResults());
    ASSERT_TRUE(Shown("Claim"));  // no ad ready: at once
    const int reward = LevelComplete::Score(game::HitManager::Instance->MaxCombo, 1, 3.0f);
    ASSERT_TRUE(Tap(game::menu::kClaimButton));
    EXPECT_EQ(Money(), static_cast<float>(reward));
    EXPECT_GT(reward, 0);
    EXPECT_EQ(game::SaveSystem::Load("Money", 0.0f), static_cast<float>(reward));
    EXPECT_EQ(game::SaveSystem::Load("Level", 0), 2);
}

TEST_F(LevelResultsSceneTest, TheMultiplierOfferEndsWithTheClaim) {
    Open();
    FightToTheFinalBlow();
    ASSERT_TRUE(UntilResults());
    Seconds(1.1f);
    ASSERT_TRUE(Tap(game::menu::kClaimButton));
    AdReady();  // an ad arrives while the screen fades out
    Seconds(0.6f);
    EXPECT_FALSE(Shown("Rewardx"));
    EXPECT_FALSE(Tap(game::menu::kVideoButton));
}

TEST_F(LevelResultsSceneTest, AClaimDuringTheVideosWaitIsPaidWhatTheVideoBrings) {
    struct Case {
        const char* name;
        bool watched;  // to the end (rewarded) or closed early
    };
    for (const Case& c : {Case{"watched", true}, Case{"closed early", false}}) {
        SCOPED_TRACE(c.name);
        game::SaveSystem::Save("Money", 0.0f);
        game::SaveSystem::Save("Level", 1);
        Open();
        AdReady();
        FightToTheFinalBlow();
        ASSERT_TRUE(UntilResults());
        ASSERT_TRUE(Shown("Rewardx"));
        // With an ad ready the plain claim shows 5 s after the screen.
        for (int f = 0; f < 60 * 10 && !Shown("Claim"); ++f)
            Frames(1);
        ASSERT_TRUE(Tap(game::menu::kVideoButton));
        const int reward = LevelComplete::Instance->CurrentReward;
        const int multiplier = LevelComplete::Instance->RewardX;
        Seconds(0.5f);
        ASSERT_TRUE(Tap(game::menu::kClaimButton));  // inside the video's 1 s wait
        EXPECT_EQ(Money(), 0.0f);                    // waits for the video
        Seconds(0.6f);
        ASSERT_TRUE(ads->rewarded.showPending);
        if (c.watched) {
            ads->rewarded.WatchToEnd();
        } else {
            ads->rewarded.Open();
            ads->rewarded.Close();
        }
        Seconds(0.5f);
        const float paid = static_cast<float>(c.watched ? reward * multiplier : reward);
        EXPECT_EQ(Money(), paid);
        EXPECT_EQ(game::SaveSystem::Load("Money", 0.0f), paid);
        EXPECT_EQ(game::SaveSystem::Load("Level", 0), 2);
        Seconds(3.0f);
        EXPECT_EQ(game::SaveSystem::Load("Money", 0.0f), paid);  // once, never twice
        bot.reset();
    }
}

TEST_F(LevelResultsSceneTest, ADamagedSavedBalanceReadsAsZero) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), -50.0f}) {
        SCOPED_TRACE(bad);
        engine::Preferences::Get().SetFloat("Money", bad);
        std::vector<std::string> logged;
        engine::log::SetCapture(&logged);
        Open();
        Seconds(1.2f);
        engine::log::SetCapture(nullptr);
        EXPECT_EQ(Money(), 0.0f);
        int walletLines = 0;
        for (const std::string& line : logged)
            walletLines += line.rfind("wallet:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(walletLines, 1);
        // What is written next is a sound balance, never the damaged one.
        game::MoneyManager::Instance->AddMoney(20.0f);
        EXPECT_EQ(game::SaveSystem::Load("Money", -1.0f), 20.0f);
    }
}

}  // namespace

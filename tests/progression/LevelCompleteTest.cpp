/*
 * Plays the results screen against saved progress, scripted ads and hand-stepped time, checking
 * both what the player sees and what reaches the store. For a win, a level is saved, built and
 * shown, time is stepped past the count-up, and the claim is pressed. That claim changes wallet,
 * stored coins and level together, so the checks gather around it: one payment, a multiplier only
 * after a watched video, and nothing half-saved when SQLite refuses the write.
 */
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "game/shell/Settings.h"
#include "progression/ShopFixture.h"

#include <sqlite3.h>

#include <gmock/gmock.h>

using game::LevelComplete;
using game::SaveSystem;

namespace {

class LevelCompleteTest : public testing_support::ShopFixture {
protected:
    /// Level 7, best combo 12, damage level 3, eight enemies, as in a played level.
    void BuildWonLevel(bool adReady) {
        // Saved before Build so the scene starts from them: the header later reads level 7, and
        // the 3 goes into the reward.
        SaveSystem::Save("Level", 7);
        SaveSystem::Save("PowerUpgrade", 3);
        Build(0, adReady);
        if (adReady)
            ads->interstitial.FinishLoad();
        level->StartProgress(8);
        hit->MaxCombo = 12;
    }
    bool Visible(engine::ui::UIView* v) { return v->visible(); }
};

TEST_F(LevelCompleteTest, ScoreFormula) {
    struct Case {
        int combo, upgrade;
        float enemies;
        int score;
    };
    // The rows fit five coins for each point of combo, upgrade and enemy count: 5 * (12 + 3 + 8) =
    // 115 and 5 * (0 + 1 + 3) = 20. All zeros must give 0.
    for (const Case& c : {Case{12, 3, 8, 115}, Case{0, 1, 3, 20}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(LevelComplete::Score(c.combo, c.upgrade, c.enemies), c.score);
    }
}

TEST_F(LevelCompleteTest, WinCountsTheRewardUpAndClaimPaysAndAdvances) {
    BuildWonLevel(false);
    lc->ShowLevelComplete();
    EXPECT_EQ(lc->HeaderText->text, "Level 7 Complete");
    EXPECT_TRUE(Visible(lc->LevelCompleteView));
    EXPECT_TRUE(Visible(lc->ClaimView));  // no ad: at once
    EXPECT_FALSE(Visible(lc->RewardxView));
    // The reward reaches its full value after about a second, and the label needs about another to
    // catch up.
    Seconds(1.05f);
    EXPECT_EQ(lc->CurrentReward, 115);
    Seconds(1.0f);
    EXPECT_EQ(lc->SimpleRewardText->text, "115");

    lc->OnClaim();
    EXPECT_EQ(money->Money, 115.0f);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("Money"), 115.0f);
    EXPECT_EQ(engine::Preferences::Get().GetInt("Level"), 8);
    EXPECT_TRUE(lc->ParticleForce->activeSelf());
}

TEST_F(LevelCompleteTest, ClaimPaysOnce) {
    BuildWonLevel(false);
    lc->ShowLevelComplete();
    Seconds(1.1f);
    lc->OnClaim();
    // The first claim switches the button off, but the calls below bypass the button, so OnClaim
    // itself has to refuse. A repeat that got through would pay 230 coins.
    EXPECT_FALSE(lc->ClaimButton->interactable);
    lc->OnClaim();
    Seconds(0.5f);
    lc->OnClaim();
    EXPECT_EQ(money->Money, 115.0f);
    EXPECT_EQ(SaveSystem::Load("Level", 0), 8);
}

TEST_F(LevelCompleteTest, MultiplierVideoMultipliesAndSkipsTheInterstitial) {
    BuildWonLevel(true);
    lc->ShowLevelComplete();
    EXPECT_TRUE(Visible(lc->RewardxView));
    EXPECT_FALSE(Visible(lc->ClaimView));  // an ad is ready: the plain claim waits 5 s
    Seconds(1.1f);
    lc->Needle->anchoredPosition.x = -100.0f;  // over label 1, a 3x
    lc->OnNeedleUpdate();
    EXPECT_EQ(lc->RewardClaimText->text, "Claim 3x");
    EXPECT_EQ(lc->RewardXText->text, "345");
    lc->ShowVideo();
    // The video is requested only after a wait of about a second, so this step must come before
    // WatchRewarded.
    Seconds(1.05f);
    EXPECT_FALSE(Visible(lc->RewardxView));
    WatchRewarded();
    EXPECT_EQ(lc->CurrentReward, 345);
    EXPECT_TRUE(lc->RewardCheck);
    Seconds(1.1f);
    EXPECT_EQ(lc->SimpleRewardText->text, "345");
    EXPECT_FALSE(Visible(lc->ClaimView));
    Seconds(1.6f);  // 5 s after the win screen
    EXPECT_TRUE(Visible(lc->ClaimView));
    lc->OnClaim();
    EXPECT_EQ(money->Money, 345.0f);
    Seconds(2.1f);  // OnNext, the black screen, the reload
    // The scene has been reloaded, so money and lc belong to the old one and the next checks go
    // through the Instance pointers. A watched video replaces the interstitial, hence no request.
    EXPECT_EQ(ads->interstitial.showRequests, 0);
    EXPECT_EQ(game::MoneyManager::Instance->Money, 345.0f);  // the new scene's wallet
    EXPECT_EQ(game::LevelProgress::Instance->CurrentLevel, 8);
}

TEST_F(LevelCompleteTest, MultiplierAdClosedEarlyOrFailedPaysThePlainReward) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed to open" : "closed early");
        // The framework has already run SetUp once, so each pass first undoes that and then starts
        // from a clean fixture.
        TearDown();
        SetUp();
        BuildWonLevel(true);
        lc->ShowLevelComplete();
        Seconds(1.1f);
        lc->ShowVideo();
        Seconds(1.05f);
        if (fail) {
            ads->rewarded.FailOpen();
        } else {
            ads->rewarded.Open();
            ads->rewarded.Close();
        }
        Seconds(1);
        // An ad without a reward must leave the clock running and nothing paid: the level stays at
        // 7 until the player claims.
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
        EXPECT_EQ(lc->CurrentReward, 115);
        EXPECT_FALSE(lc->RewardCheck);
        EXPECT_EQ(money->Money, 0.0f);
        EXPECT_EQ(SaveSystem::Load("Level", 0), 7);
        lc->OnClaim();
        EXPECT_EQ(money->Money, 115.0f);
        Seconds(2.1f);
        EXPECT_EQ(ads->interstitial.showRequests, 1);  // no video bonus: an interstitial
        // The reloaded scene's results screen never sees the old, unmultiplied callback.
        ads->rewarded.FinishLoad();
        game::AdManager::Instance->ShowRewarded();
        ads->rewarded.WatchToEnd();
        Seconds(0.5f);
        EXPECT_EQ(game::MoneyManager::Instance->Money, 115.0f);
    }
}

TEST_F(LevelCompleteTest, NeedlePicksTheLastLabelInReachAndScalesByDistance) {
    Build();
    lc->RewardXTexts[0]->anchoredPosition.x = -30.0f;
    lc->RewardXTexts[1]->anchoredPosition.x = 40.0f;
    lc->RewardXTexts[2]->anchoredPosition.x = 200.0f;
    lc->RewardXTexts.resize(3);
    lc->RewardXValue = {2, 3, 5};
    lc->CurrentReward = 10;
    lc->Needle->anchoredPosition.x = 0.0f;
    lc->OnNeedleUpdate();
    // Labels 0 and 1 are both in reach, at distances 30 and 40. The later one wins although the
    // earlier is nearer, giving 10 * 3 = 30.
    EXPECT_EQ(lc->index, 1);
    // Both scales fit 1 + 0.007 * (50 - distance): 20 * 0.007 gives 1.14 and 10 * 0.007 gives
    // 1.07. Label 2, at distance 200, keeps its size.
    EXPECT_NEAR(lc->RewardXTexts[0]->transform().localScale().x, 1.14f, 1e-5f);
    EXPECT_NEAR(lc->RewardXTexts[1]->transform().localScale().x, 1.07f, 1e-5f);
    EXPECT_EQ(lc->RewardXTexts[2]->transform().localScale().x, 1.0f);
    EXPECT_EQ(lc->RewardXTexts[1]->transform().localScale().z, 1.0f);
    EXPECT_EQ(lc->RewardX, 3);
    EXPECT_EQ(lc->RewardXText->text, "30");
    lc->Needle->anchoredPosition.x = 120.0f;  // out of every label's reach: index kept
    lc->OnNeedleUpdate();
    EXPECT_EQ(lc->index, 1);
}

TEST_F(LevelCompleteTest, RatePromptComesEveryFifthStartUntilRated) {
    std::vector<std::string> opened;
    engine::SetUrlHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        int previousStarts;
        bool rated;
        bool prompt;
    };
    // Build counts the start, and the prompt is due when the new count is a multiple of five: 4
    // becomes 5 and 9 becomes 10. Having rated overrides this.
    for (const Case& c : {Case{3, false, false}, Case{4, false, true}, Case{5, false, false},
                          Case{9, false, true}, Case{9, true, false}}) {
        SCOPED_TRACE(c.previousStarts);
        TearDown();
        SetUp();
        SaveSystem::Save("RateUsCall", c.previousStarts);
        SaveSystem::Save("RateUsDone", c.rated);
        Build();
        EXPECT_EQ(SaveSystem::Load("RateUsCall", 0), c.previousStarts + 1);
        lc->ShowLevelComplete();
        EXPECT_EQ(Visible(lc->RateUsView), c.prompt);
        EXPECT_EQ(Visible(lc->LevelCompleteView), !c.prompt);
    }
    // Answering: the win screen follows; a yes is remembered and opens the rating page.
    TearDown();
    SetUp();
    SaveSystem::Save("RateUsCall", 4);
    Build();
    auto* s = engine::Engine::Get()
                  .scenes()
                  .ActiveScene()
                  ->CreateObject("Settings")
                  .AddComponent<game::Settings>();
    s->RateUs = "https://example.com/rate";
    Frames(1);
    lc->ShowLevelComplete();
    lc->RateUs(true);
    EXPECT_TRUE(Visible(lc->LevelCompleteView));
    EXPECT_TRUE(SaveSystem::Load("RateUsDone", false));
    EXPECT_THAT(opened, testing::ElementsAre("https://example.com/rate"));
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns.
    engine::SetUrlHandler({});
}

TEST_F(LevelCompleteTest, GameOverShowsOnceWithAnInterstitial) {
    BuildWonLevel(true);
    lc->ShowGameOver();
    EXPECT_EQ(lc->HeaderText->text, "Game Over");
    EXPECT_TRUE(Visible(lc->RetryView));
    EXPECT_TRUE(Visible(lc->LevelCompleteView));
    EXPECT_EQ(ads->interstitial.showRequests, 1);
    // The first ad is finished, a new one loaded and the break waited out, so a count still at 1
    // shows that the screen itself refused to open again.
    ads->interstitial.Open();
    ads->interstitial.Close();
    ads->interstitial.FinishLoad();
    Seconds(2);
    EXPECT_EQ(lc->SimpleRewardText->text, "00");
    lc->HeaderText->text = "unchanged";
    Seconds(10);  // past the interstitial break
    lc->ShowGameOver();
    lc->ShowLevelComplete();
    EXPECT_EQ(lc->HeaderText->text, "unchanged");
    EXPECT_EQ(ads->interstitial.showRequests, 1);
    EXPECT_EQ(SaveSystem::Load("Level", 0), 7);
}

}  // namespace

namespace {

TEST_F(LevelCompleteTest, ClaimWhileAnotherProcessHoldsTheStoreSavesNeitherCoinsNorLevel) {
    testing_support::TempDir dir;
    auto& prefs = engine::Preferences::Get();
    ASSERT_TRUE(prefs.Open(dir.path()));
    prefs.SetBusyTimeout(20);
    BuildWonLevel(false);
    lc->ShowLevelComplete();
    Seconds(1.05f);
    ASSERT_EQ(lc->CurrentReward, 115);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, so the claim cannot
    // commit while the file stays readable for the check below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    lc->OnClaim();
    EXPECT_EQ(money->Money, 115.0f);  // the game plays on from memory
    EXPECT_FALSE(SaveSystem::AllSaved());
    {
        // A second Preferences reads the file itself, as the shared one already holds the claim in
        // memory. Level 7 with 0 coins shows that neither half was stored.
        engine::Preferences disk;
        ASSERT_TRUE(disk.Open(dir.path()));
        EXPECT_EQ(disk.GetInt("Level"), 7);
        EXPECT_EQ(disk.GetFloat("Money"), 0.0f);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    SaveSystem::Checkpoint();  // the next commit takes the claim whole
    EXPECT_TRUE(SaveSystem::AllSaved());
    engine::Preferences disk;
    ASSERT_TRUE(disk.Open(dir.path()));
    EXPECT_EQ(disk.GetInt("Level"), 8);
    EXPECT_EQ(disk.GetFloat("Money"), 115.0f);
}

}  // namespace

/*
 * Exercises the ad façade against a scripted backend: interstitial pacing, banner visibility and
 * the delivery of rewarded callbacks. Each test starts with the scene loaded, the SDK ready and
 * both full-screen ads loaded, then calls the façade and plays the part of the ad by opening,
 * closing or failing it. Results are read from the backend's counters and the façade's public
 * fields. Stepped time drives the breaks and delays, so the order of calls and time steps matters.
 */
#include "engine/core/Time.h"
#include "services/AdsFixture.h"

#include <gmock/gmock.h>

using game::AdManager;
using testing::ElementsAre;

namespace {

class AdManagerTest : public testing_support::AdsFixture {
protected:
    // The scene must exist before Ready() reports to the adapter and before Instance is read.
    void SetUp() override {
        AdsFixture::SetUp();
        LoadAdsScene();
        Ready();
        am = AdManager::Instance;
    }
    /// Shows, opens and closes whatever interstitial was asked for, then loads the next.
    int Interstitials() {
        // Without a pending request nothing is opened, so calling this again after a refused
        // request leaves the count as it was.
        if (ads->interstitial.showPending) {
            ads->interstitial.Open();
            ads->interstitial.Close();
            ads->interstitial.FinishLoad();
        }
        return ads->interstitial.showRequests;
    }
    AdManager* am = nullptr;
};

// The break lasts ten seconds: at 9.5 s both calls are swallowed, and at 9.5 + 0.6 = 10.1 s the
// next call gets through.
TEST_F(AdManagerTest, DefaultPacingAllowsOneRequestPerTenSecondBreak) {
    am->ShowInterstitial();
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_TRUE(am->TempBreak);
    Seconds(9.5f);
    am->ShowInterstitial();
    am->ShowInterstitial();
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_EQ(am->AdToken, 0);  // calls in a break are not counted
    Seconds(0.6f);
    EXPECT_FALSE(am->TempBreak);
    am->ShowInterstitial();
    EXPECT_EQ(Interstitials(), 2);
}

// With a threshold of 2, calls one and two raise AdToken to 1 and 2, and the third requests an ad
// and resets it to 0. The fourth falls in the break that follows, so the count stays 0.
TEST_F(AdManagerTest, ThresholdCountsCallsBeforeRequesting) {
    am->Interstitial = 2;
    am->ShowInterstitial();
    EXPECT_EQ(am->AdToken, 1);
    am->ShowInterstitial();
    EXPECT_EQ(am->AdToken, 2);
    EXPECT_EQ(Interstitials(), 0);
    am->ShowInterstitial();
    EXPECT_EQ(am->AdToken, 0);
    EXPECT_EQ(Interstitials(), 1);
    am->ShowInterstitial();
    EXPECT_EQ(am->AdToken, 0);
}

TEST_F(AdManagerTest, BreakIsTakenEvenWithoutALoadedInterstitial) {
    ads->interstitial.loaded = false;
    am->ShowInterstitial();
    EXPECT_EQ(ads->interstitial.showRequests, 0);
    EXPECT_TRUE(am->TempBreak);
}

TEST_F(AdManagerTest, BannerToggleAndRemoteSetting) {
    Seconds(5.1f);
    ASSERT_EQ(ads->banners.size(), 1u);
    am->OnRemoteConfigsUpdatedEvent(true, 5);
    EXPECT_TRUE(am->BannerShowing);
    EXPECT_TRUE(ads->banners[0].visible);
    // The 5 passed with the event does not end up in this field.
    EXPECT_EQ(am->Interstitial, -1);
    am->ShowBanner();
    EXPECT_FALSE(am->BannerShowing);
    EXPECT_FALSE(ads->banners[0].visible);
    am->ShowBanner();
    EXPECT_TRUE(ads->banners[0].visible);
    am->OnRemoteConfigsUpdatedEvent(false, 0);
    EXPECT_FALSE(am->Banner);
    EXPECT_FALSE(ads->banners[0].visible);
}

TEST_F(AdManagerTest, ShowRewardedWithCallbackReplacesOthers) {
    std::vector<std::string> ran;
    am->RewardedAdCompleted.AddListener([&] { ran.push_back("other"); });
    am->ShowRewarded([&] { ran.push_back("mine"); });
    ads->rewarded.WatchToEnd();
    Seconds(0.3f);
    EXPECT_THAT(ran, ElementsAre("mine"));
    EXPECT_EQ(am->RewardedAdCompleted.ListenerCount(), 0);
}

// Closing without a reward keeps "a" registered, so it runs with "b" after the next ad that is
// watched to its end.
TEST_F(AdManagerTest, CallbacksStayWhenAnAdClosesEarlyAndRunLaterInOrder) {
    std::vector<std::string> ran;
    am->ShowRewarded([&] { ran.push_back("a"); });
    ads->rewarded.Open();
    ads->rewarded.Close();  // no reward
    Seconds(1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    ads->rewarded.FinishLoad();
    am->RewardedAdCompleted.AddListener([&] { ran.push_back("b"); });
    am->ShowRewarded();
    ads->rewarded.WatchToEnd();
    Seconds(0.3f);
    EXPECT_THAT(ran, ElementsAre("a", "b"));
}

TEST_F(AdManagerTest, RewardRunsOnceTwoTenthsOfGameTimeAfterTimeRunsAgain) {
    int runs = 0;
    am->RewardedAdCompleted.AddListener([&] { ++runs; });
    engine::Time::timeScale = 0.0f;
    am->Reward();
    am->Reward();  // a second report within the delay finds the list empty
    Seconds(2);
    EXPECT_EQ(runs, 0);
    engine::Time::timeScale = 1.0f;
    Seconds(0.15f);
    EXPECT_EQ(runs, 0);
    // 0.15 + 0.1 = 0.25 s of running time, just past the 0.2 s delay; the two seconds at time
    // scale 0 counted for nothing.
    Seconds(0.1f);
    EXPECT_EQ(runs, 1);
    Seconds(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdManagerTest, NotLoadedOrFailedRewardedRunsNothing) {
    int runs = 0;
    ads->rewarded.FailOpen();  // nothing shown yet: the failure reaches no callback
    am->ShowRewarded([&] { ++runs; });
    ads->rewarded.FailOpen();
    Seconds(1);
    EXPECT_EQ(runs, 0);
    // The callback is still registered after the failure and would run with a later reward.
    EXPECT_EQ(am->RewardedAdCompleted.ListenerCount(), 1);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(AdManagerTest, PacingSurvivesASceneLoad) {
    am->ShowInterstitial();
    LoadScene([](engine::Scene& s) { s.CreateObject("Level"); }, 1);
    Frames(1);
    EXPECT_EQ(AdManager::Instance, am);
    EXPECT_TRUE(am->TempBreak);
    Seconds(10.1f);
    EXPECT_FALSE(am->TempBreak);
}

}  // namespace

/*
 * Drives the ad adapter and the facade above it with a scripted backend in place of the SDK: a
 * test loads the ads scene, tells the backend how initialisation, loading or showing turns out,
 * and reads back the requests it counted. Success at initialisation sets off the loads, and the
 * banner follows on a timer, so tests of the banner must first let game time pass. Full-screen ads
 * also stop game time and mute the sound while open, which the tests observe through engine-wide
 * values.
 */
#include "engine/core/Time.h"
#include "services/AdsFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

using game::AdManager;
using game::NuvraAdsManager;
using testing::ElementsAre;

namespace {

class NuvraAdsManagerTest : public testing_support::AdsFixture {};

TEST_F(NuvraAdsManagerTest, SecondAdapterDestroysItsOwnObject) {
    // The second adapter must give way together with its whole object; the single initialise
    // request shows that it never reached the SDK.
    LoadAdsScene([](engine::Scene& s) { s.CreateObject("Other").AddComponent<NuvraAdsManager>(); });
    NuvraAdsManager* first = NuvraAdsManager::Instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->gameObject(), engine::Engine::Get().scenes().KeepAliveScene().Find("Ads"));
    EXPECT_EQ(engine::Engine::Get().scenes().ActiveScene()->Find("Other"), nullptr);
    EXPECT_EQ(ads->initializeRequests, 1);
}

TEST_F(NuvraAdsManagerTest, ReplacedBackendIsNotTouchedWhenTheAdapterGoes) {
    LoadAdsScene();
    // `ads` now names the new backend while the adapter was set up with the old one, so any call
    // it made on its way out would reach freed memory.
    ads = &testing_support::ScriptedAds::Install();  // frees the one the adapter uses
    engine::Engine::Get().Reset(1);                  // the adapter is destroyed: no crash
    EXPECT_EQ(NuvraAdsManager::Instance, nullptr);
}

TEST_F(NuvraAdsManagerTest, StartConfiguresTheSdkAndAsksItToInitialise) {
    LoadAdsScene();
    EXPECT_EQ(ads->initializeRequests, 1);
    EXPECT_TRUE(ads->buildConfig.adaptiveBanners);
    EXPECT_TRUE(ads->buildConfig.privacyDialog);
    // Every line of the privacy dialog reads: text against its ground at a contrast of at
    // least 4.5:1 (white on the bright green of old was 1.4:1).
    auto luminance = [](glm::vec4 c) {
        // Undoes the sRGB curve of one channel, linear near black and a power above it, because
        // luminance is a weighted sum of linear light.
        auto lin = [](float v) {
            return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    // The lighter colour goes on top whichever way round the pair is given, so the ratio is at
    // least 1; white on black gives 1.05 / 0.05 = 21.
    auto contrast = [&](glm::vec4 a, glm::vec4 b) {
        const float la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    };
    const engine::ads::PrivacyDialogConfig& p = ads->buildConfig.privacy;
    EXPECT_GE(contrast(p.titleText, p.titleBackground), 4.5f);
    EXPECT_GE(contrast(p.contentText, p.contentBackground), 4.5f);
    EXPECT_GE(contrast(p.buttonText, p.buttonBackground), 4.5f);
    EXPECT_GE(contrast(p.declineText, p.declineBackground), 4.5f);
    EXPECT_TRUE(ads->interstitial.autoDelayOnLoadFailure);
    EXPECT_TRUE(ads->rewarded.autoDelayOnLoadFailure);
    EXPECT_TRUE(ads->appOpen.autoDelayOnLoadFailure);
}

TEST_F(NuvraAdsManagerTest, FailedInitialisationLogsTwoLinesAndLoadsNothing) {
    LoadAdsScene();
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    // Set before FinishInit, as the age appears in the second line logged for that event.
    ads->age = 17;
    ads->rewarded.loaded = true;  // even a backend that claims an ad is not asked
    ads->FinishInit(false);
    // Twice the banner's five-second delay, so a banner requested in spite of the failure would
    // show up by now.
    Seconds(10);
    EXPECT_THAT(lines, ElementsAre("[Nuvra] OnSdkInitializedEvent, success:False, error: code -1: "
                                   "no network",
                                   "[Nuvra] OnSdkInitializedEvent, age:17"));
    EXPECT_FALSE(NuvraAdsManager::Instance->IsRewardedAvailable());
    EXPECT_FALSE(AdManager::IsRewardedReady());
    EXPECT_EQ(ads->rewarded.loadRequests + ads->interstitial.loadRequests, 0);
    EXPECT_TRUE(ads->banners.empty());
}

TEST_F(NuvraAdsManagerTest, ReadyLoadsEveryKindAndRequestsTheBannerFiveSecondsLater) {
    LoadAdsScene();
    ads->FinishInit(true);
    EXPECT_EQ(ads->interstitial.loadRequests, 1);
    EXPECT_EQ(ads->rewarded.loadRequests, 1);
    EXPECT_EQ(ads->appOpen.loadRequests, 1);
    // 4.9 s and then 5.1 s bracket the five-second delay, with 0.1 s of slack for frame steps on
    // either side.
    Seconds(4.9f);
    EXPECT_TRUE(ads->banners.empty());
    Seconds(0.2f);
    ASSERT_EQ(ads->banners.size(), 1u);
    EXPECT_EQ(ads->banners[0].alignment, 34);
    EXPECT_EQ(ads->banners[0].loadRequests, 1);
    EXPECT_FALSE(ads->banners[0].visible);  // no show call follows the load
}

TEST_F(NuvraAdsManagerTest, NewBannerRequestDestroysTheOldViewFirst) {
    LoadAdsScene();
    ads->FinishInit(true);
    Seconds(5.1f);
    // The first view came from the timer; this call makes the second, so index 0 is the old view
    // and index 1 the current one.
    NuvraAdsManager::Instance->RequestBanner();
    ASSERT_EQ(ads->banners.size(), 2u);
    EXPECT_TRUE(ads->banners[0].destroyed);
    EXPECT_TRUE(ads->banners[0].freed);
    EXPECT_FALSE(ads->banners[1].destroyed);
    NuvraAdsManager::Instance->ShowBanner();
    EXPECT_TRUE(ads->banners[1].visible);
    NuvraAdsManager::Instance->HideBanner();
    EXPECT_FALSE(ads->banners[1].visible);
}

TEST_F(NuvraAdsManagerTest, RewardWatchedToTheEndReachesTheFacadeOnceAndReloads) {
    LoadAdsScene();
    Ready();
    int runs = 0;
    EXPECT_TRUE(AdManager::IsRewardedReady());
    // The callback waits through the whole sequence: earning alone does not run it, and it has run
    // once by 0.3 s after the close.
    AdManager::Instance->ShowRewarded([&] { ++runs; });
    EXPECT_EQ(ads->rewarded.showRequests, 1);
    ads->rewarded.Open();
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_EQ(engine::ads::PausedAudioVolume(), 0.0f);
    ads->rewarded.Earn();
    Seconds(1);  // game time stands still while the ad is up
    EXPECT_EQ(runs, 0);
    ads->rewarded.Close();
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_EQ(engine::ads::PausedAudioVolume(), 1.0f);
    // One load when the adapter became ready, one more after the close.
    EXPECT_EQ(ads->rewarded.loadRequests, 2);
    Seconds(0.3f);
    EXPECT_EQ(runs, 1);
    Seconds(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(NuvraAdsManagerTest, ClosedOrFailedFullscreenAdsLoadAgainWithTimeRunning) {
    struct Case {
        const char* name;
        // A pointer to member, because each pass gets a new backend object and must pick its ad
        // from that one.
        testing_support::ScriptedFullscreen testing_support::ScriptedAds::*ad;
        bool failOpen;
    };
    for (const Case& c :
         {Case{"interstitial closed", &testing_support::ScriptedAds::interstitial, false},
          Case{"interstitial failed", &testing_support::ScriptedAds::interstitial, true},
          Case{"rewarded closed", &testing_support::ScriptedAds::rewarded, false},
          Case{"rewarded failed", &testing_support::ScriptedAds::rewarded, true}}) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand so that request counts start afresh in each pass.
        TearDown();
        SetUp();
        LoadAdsScene();
        Ready();
        auto& ad = (*ads).*(c.ad);
        // The pause is in place before the adapter's own handler sees the event.
        float scaleSeenByHandler = -1;
        ad.Closed.AddListener([&] { scaleSeenByHandler = engine::Time::timeScale; });
        ad.OpenFailed.AddListener(
            [&](const engine::ads::AdError&) { scaleSeenByHandler = engine::Time::timeScale; });
        ad.Show();
        engine::Time::timeScale = 0.0f;  // the revive offer may have stopped time already
        if (c.failOpen) {
            ad.FailOpen();
        } else {
            ad.Open();
            ad.Close();
        }
        // Time already stood at 0 before the ad opened or failed, so putting back the value found
        // then would leave the game frozen; the end of the ad has to set 1.
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
        EXPECT_EQ(scaleSeenByHandler, 1.0f);
        EXPECT_EQ(ad.loadRequests, 2);
    }
}

TEST_F(NuvraAdsManagerTest, AppOpenAdIsShownWheneverItFinallyLoads) {
    LoadAdsScene();
    ads->FinishInit(true);
    ads->appOpen.FailLoad();
    EXPECT_EQ(ads->appOpen.showRequests, 0);
    Seconds(3);
    // This finish answers the one request made at initialisation, and showing follows from the
    // load event itself, with no call by the test.
    ads->appOpen.FinishLoad();  // the SDK's own retry
    EXPECT_EQ(ads->appOpen.showRequests, 1);
    ads->appOpen.Open();
    ads->appOpen.Close();
    EXPECT_EQ(ads->appOpen.loadRequests, 1);  // not requested again
}

TEST_F(NuvraAdsManagerTest, ShowOperationsDoNothingWhenNothingIsLoaded) {
    LoadAdsScene();
    NuvraAdsManager::Instance->ShowInterstitialAds();
    NuvraAdsManager::Instance->ShowRewardedAds();
    // Before this line there is no initialised SDK; after it the loads are requested but not
    // finished. Neither state may lead to a show.
    ads->FinishInit(true);
    NuvraAdsManager::Instance->ShowInterstitialAds();
    NuvraAdsManager::Instance->ShowRewardedAds();
    EXPECT_EQ(ads->interstitial.showRequests + ads->rewarded.showRequests, 0);
}

TEST_F(NuvraAdsManagerTest, EveryEventIsLoggedWithThePrefix) {
    LoadAdsScene();
    ads->FinishInit(true);
    // The banner view exists only after the delay and the native one only after
    // InitializeNativeAds; both pointers are dereferenced below.
    Seconds(5.1f);
    NuvraAdsManager::Instance->InitializeNativeAds();
    ASSERT_EQ(ads->natives.size(), 1u);
    EXPECT_EQ(ads->natives[0].alignment, 10);
    EXPECT_EQ(ads->natives[0].background, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    std::vector<std::string> lines;
    // Capturing starts after the set-up, so initialisation lines stay out of the list.
    engine::log::SetCapture(&lines);
    const engine::ads::AdError e{3, "timeout"};
    auto& banner = *NuvraAdsManager::Instance->bannerAdView;
    auto& native = *NuvraAdsManager::Instance->nativeAdView;
    // ElementsAre compares order and length as well as text, so these events and the expected
    // lines must be changed together.
    banner.Loaded.Invoke();
    banner.FailedToLoad.Invoke(e);
    banner.Opened.Invoke();
    banner.FailedToOpen.Invoke(e);
    banner.Closed.Invoke();
    ads->interstitial.FinishLoad();
    ads->interstitial.FailLoad();
    ads->interstitial.Opened.Invoke();
    ads->interstitial.OpenFailed.Invoke(e);
    ads->interstitial.Closed.Invoke();
    ads->rewarded.FinishLoad();
    ads->rewarded.FailLoad();
    ads->rewarded.Opened.Invoke();
    ads->rewarded.OpenFailed.Invoke(e);
    ads->rewarded.Closed.Invoke();
    ads->rewarded.Earned.Invoke();
    native.Loaded.Invoke();
    native.FailedToLoad.Invoke(e);
    ads->appOpen.FailLoad();
    ads->appOpen.Opened.Invoke();
    ads->appOpen.OpenFailed.Invoke(e);
    ads->appOpen.Closed.Invoke();
    ads->appOpen.FinishLoad();
    const std::string err = "code 3: timeout";
    // FailLoad takes no error here; the scripted ad supplies this one itself.
    const std::string nofill = "code 204: No fill";
    EXPECT_THAT(
        lines,
        ElementsAre("[Nuvra] OnBannerAdLoadedEvent event received",
                    "[Nuvra] OnBannerAdFailedToLoadEvent event received with error: " + err,
                    "[Nuvra] OnBannerAdOpenedEvent event received",
                    "[Nuvra] OnBannerAdFailedToOpenEvent event received with error: " + err,
                    "[Nuvra] OnBannerAdClosedEvent event received",
                    "[Nuvra] OnInterstitialAdLoadedEvent event received",
                    "[Nuvra] OnInterstitialAdLoadFailedEvent event received with error: " + nofill,
                    "[Nuvra] OnInterstitialAdOpenedEvent event received",
                    "[Nuvra] OnInterstitialAdOpenFailedEvent event received with error: " + err,
                    "[Nuvra] OnInterstitialAdClosedEvent event received",
                    "[Nuvra] OnRewardAdLoadedEvent event received",
                    "[Nuvra] OnRewardAdLoadFailedEvent event received with error: " + nofill,
                    "[Nuvra] OnRewardAdOpenedEvent event received",
                    "[Nuvra] OnRewardAdOpenFailedEvent event received with error: " + err,
                    "[Nuvra] OnRewardAdClosedEvent event received",
                    "[Nuvra] OnRewardAdEarnedEvent event received", "[Nuvra] Native ad loaded",
                    "[Nuvra] Native ad failed to load with error code: " + err,
                    "[Nuvra] OnAppOpenAdLoadFailedEvent event received with error: " + nofill,
                    "[Nuvra] OnAppOpenAdOpenedEvent event received",
                    "[Nuvra] OnAppOpenAdOpenFailedEvent event received with error: " + err,
                    "[Nuvra] OnAppOpenAdClosedEvent event received",
                    "[Nuvra] OnAppOpenAdLoadedEvent event received"));
}

}  // namespace

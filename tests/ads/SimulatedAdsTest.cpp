#include "common/SceneFixture.h"
#include "engine/ads/SimulatedAds.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::ads::SimulatedAds;
using engine::ads::SimulatedAdsConfig;

class SimulatedAdsTest : public testing_support::SceneFixture {
protected:
    SimulatedAds& Make(SimulatedAdsConfig config) {
        auto sdk = std::make_unique<SimulatedAds>(config);
        SimulatedAds& ref = *sdk;
        engine::ads::InstallSdk(std::move(sdk));
        return ref;
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }
};

TEST_F(SimulatedAdsTest, PrivacyQuestionComesBeforeInitialisation) {
    SimulatedAds& net = Make({});
    int inits = 0;
    net.Initialized.AddListener([&](bool ok, const engine::ads::AdError&) { inits += ok; });
    net.SetBuildConfig({.adaptiveBanners = true, .privacyDialog = true, .privacy = {}});
    net.Initialize();
    Seconds(2);
    EXPECT_TRUE(net.isPrivacyDialogOpen());
    EXPECT_EQ(inits, 0);
    net.AnswerPrivacy(true);
    Seconds(1);
    EXPECT_EQ(inits, 1);
    net.Initialize();  // asked once only
    EXPECT_FALSE(net.isPrivacyDialogOpen());
}

TEST_F(SimulatedAdsTest, PrivacyAnswerIsRememberedBesideTheSavedState) {
    testing_support::TempDir dir;
    ASSERT_TRUE(engine::Preferences::Get().Open(dir.path()));
    const engine::ads::SdkBuildConfig build{
        .adaptiveBanners = true, .privacyDialog = true, .privacy = {}};
    SimulatedAds& first = Make({});
    first.SetBuildConfig(build);
    first.Initialize();
    ASSERT_TRUE(first.isPrivacyDialogOpen());
    first.AnswerPrivacy(true);
    SimulatedAds& next = Make({});  // the next launch
    next.SetBuildConfig(build);
    next.Initialize();
    EXPECT_FALSE(next.isPrivacyDialogOpen());
    engine::Preferences::Get().OpenInMemory();
}

TEST_F(SimulatedAdsTest, LoadsAfterTheDelayInRealTimeAtTheFillRate) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 2.0f;
    config.fillRate = 0.0f;
    config.retryDelaySeconds = 3.0f;
    SimulatedAds& net = Make(config);
    int failures = 0;
    net.Rewarded().LoadFailed.AddListener([&](const engine::ads::AdError&) { ++failures; });
    net.Rewarded().autoDelayOnLoadFailure = true;
    engine::Time::timeScale = 0.0f;  // loads do not wait for game time
    net.Rewarded().Load();
    Seconds(1.9f);
    EXPECT_EQ(failures, 0);
    Seconds(0.2f);
    EXPECT_EQ(failures, 1);
    net.config().fillRate = 1.0f;
    Seconds(5.1f);  // retried after 3 s, filled 2 s later
    EXPECT_TRUE(net.Rewarded().IsLoaded());
}

TEST_F(SimulatedAdsTest, RewardIsEarnedOnlyByWatchingToTheEnd) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    config.rewardedSeconds = 10.0f;
    SimulatedAds& net = Make(config);
    int earned = 0, closed = 0;
    net.Rewarded().Earned.AddListener([&] { ++earned; });
    net.Rewarded().Closed.AddListener([&] { ++closed; });
    for (bool watch : {false, true}) {
        net.Rewarded().Load();
        Frames(1);
        ASSERT_TRUE(net.Rewarded().IsLoaded());
        net.Rewarded().Show();
        EXPECT_TRUE(net.isAdOpen());
        EXPECT_EQ(engine::Time::timeScale, 0.0f);
        EXPECT_EQ(engine::ads::PausedAudioVolume(), 0.0f);
        EXPECT_TRUE(net.canClose());  // closing early forfeits
        Seconds(watch ? 10.1f : 5.0f);
        net.PressClose();
        EXPECT_FALSE(net.isAdOpen());
        EXPECT_EQ(engine::Time::timeScale, 1.0f);
    }
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(closed, 2);
}

TEST_F(SimulatedAdsTest, InterstitialClosesOnlyAfterItsCountdown) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    config.interstitialSeconds = 5.0f;
    SimulatedAds& net = Make(config);
    net.Interstitial().Load();
    Frames(1);
    net.Interstitial().Show();
    Seconds(3);
    EXPECT_NEAR(net.countdownSeconds(), 2.0f, 0.05f);
    net.PressClose();
    EXPECT_TRUE(net.isAdOpen());
    Seconds(2.1f);
    net.PressClose();
    EXPECT_FALSE(net.isAdOpen());
    EXPECT_FALSE(net.Interstitial().IsLoaded());
}

TEST_F(SimulatedAdsTest, PlayerTapsThroughThePrivacyDialogAndThePlaceholder) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    config.interstitialSeconds = 2.0f;
    SimulatedAds& net = Make(config);
    auto tap = [this](engine::ui::UIButton* button) {
        ASSERT_NE(button, nullptr);
        engine::ui::Ui().BuildDrawList();
        engine::ui::Ui().Tap(engine::ui::RectOf(button->gameObject()).worldRect().center());
        Frames(1);
    };
    LoadScene([](engine::Scene& s) { s.CreateObject("Game"); });
    int inits = 0;
    net.Initialized.AddListener([&](bool, const engine::ads::AdError&) { ++inits; });
    net.SetBuildConfig({.adaptiveBanners = true, .privacyDialog = true, .privacy = {}});
    net.Initialize();
    Frames(1);
    tap(net.privacyAcceptButton());
    EXPECT_FALSE(net.isPrivacyDialogOpen());
    Seconds(1);
    EXPECT_EQ(inits, 1);

    net.Interstitial().Load();
    Frames(1);
    net.Interstitial().Show();
    Frames(1);
    EXPECT_EQ(net.countdownLabel()->text, "Close in 2 s");
    EXPECT_FALSE(net.closeButton()->gameObject().activeSelf());
    Seconds(2.1f);
    EXPECT_TRUE(net.closeButton()->gameObject().activeSelf());
    tap(net.closeButton());
    EXPECT_FALSE(net.isAdOpen());
    EXPECT_EQ(net.closeButton(), nullptr);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace

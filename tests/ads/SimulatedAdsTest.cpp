/*
 * Drives a simulated ad network through its privacy question, rewarded and interstitial ads, and
 * banner and native placements, checking events, on-screen objects and the pause of the game. Each
 * test installs its own SDK through Make, usually sets the configuration and listeners first, then
 * steps time with Seconds or Frames and reads counters or accessors. The installed SDK,
 * Preferences, the time scale and the screen insets are global state, so a test that opens a store
 * on disk returns to the in-memory one before it ends. TearDown removes the SDK after the base
 * fixture has finished.
 */
#include "common/SceneFixture.h"
#include "engine/ads/SimulatedAds.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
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
    // The reference is taken before the pointer is moved into InstallSdk, because sdk is empty
    // afterwards. A second Make in the same test installs a replacement, and the tests stop using
    // the earlier reference from then on.
    SimulatedAds& Make(SimulatedAdsConfig config) {
        auto sdk = std::make_unique<SimulatedAds>(config);
        SimulatedAds& ref = *sdk;
        engine::ads::InstallSdk(std::move(sdk));
        return ref;
    }
    // The base class tears down first, so whatever it shuts down still finds an SDK installed.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }
};

TEST_F(SimulatedAdsTest, PrivacyQuestionComesBeforeInitialisation) {
    SimulatedAds& net = Make({});
    int inits = 0;
    // Adding the bool counts successful initialisations only; a failure event would leave the
    // total at 0.
    net.Initialized.AddListener([&](bool ok, const engine::ads::AdError&) { inits += ok; });
    net.SetBuildConfig({.adaptiveBanners = true, .privacyDialog = true, .privacy = {}});
    net.Initialize();
    // Two seconds pass without an answer, which shows that initialisation waits for the player and
    // not for a timer.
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
    // A store on disk gives the answer a place that outlives the first SDK object, and it stays
    // open for both launches.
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
    // Preferences is shared by the whole process, so it has to let go of the folder before dir
    // goes out of scope.
    engine::Preferences::Get().OpenInMemory();
}

TEST_F(SimulatedAdsTest, LoadsAfterTheDelayInRealTimeAtTheFillRate) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 2.0f;
    // A fill rate of 0 makes the load fail and 1 makes it fill, so neither end leaves anything to
    // chance.
    config.fillRate = 0.0f;
    config.retryDelaySeconds = 3.0f;
    SimulatedAds& net = Make(config);
    int failures = 0;
    net.Rewarded().LoadFailed.AddListener([&](const engine::ads::AdError&) { ++failures; });
    // With this set, a failed load is tried again after retryDelaySeconds without another call to
    // Load.
    net.Rewarded().autoDelayOnLoadFailure = true;
    engine::Time::timeScale = 0.0f;  // loads do not wait for game time
    net.Rewarded().Load();
    // 1.9 s stops just short of the 2 s delay; the next 0.2 s carries the clock to 2.1 s, past it.
    Seconds(1.9f);
    EXPECT_EQ(failures, 0);
    Seconds(0.2f);
    EXPECT_EQ(failures, 1);
    // config() gives access to the live settings, so the change reaches the retry that is already
    // pending. The failure fell at 2 s, the retry comes at 5 s and the fill at 7 s; the wait below
    // ends at 7.2 s.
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
    // The first pass closes after 5 of the 10 seconds and the second after 10.1, so both passes
    // raise Closed but only the second raises Earned.
    for (bool watch : {false, true}) {
        net.Rewarded().Load();
        Frames(1);
        ASSERT_TRUE(net.Rewarded().IsLoaded());
        net.Rewarded().Show();
        EXPECT_TRUE(net.isAdOpen());
        // Show freezes game time and silences the audio at once, with no frame in between. The
        // ad's own clock must therefore run on unscaled time, or the wait below would never reach
        // the reward.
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
    // 5 s less the 3 s already stepped leaves 2 s; the tolerance absorbs frame rounding.
    EXPECT_NEAR(net.countdownSeconds(), 2.0f, 0.05f);
    // A press during the countdown is ignored and not remembered: the ad is still open, and a
    // second press is needed once 5.1 s have passed.
    net.PressClose();
    EXPECT_TRUE(net.isAdOpen());
    Seconds(2.1f);
    net.PressClose();
    EXPECT_FALSE(net.isAdOpen());
    // Showing uses up the loaded ad, so another Load is needed before the next Show.
    EXPECT_FALSE(net.Interstitial().IsLoaded());
}

TEST_F(SimulatedAdsTest, DecliningStillPlaysWithNonPersonalisedAdsAndIsRemembered) {
    testing_support::TempDir dir;
    ASSERT_TRUE(engine::Preferences::Get().Open(dir.path()));
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    const engine::ads::SdkBuildConfig build{
        .adaptiveBanners = true, .privacyDialog = true, .privacy = {}};
    LoadScene([](engine::Scene& s) { s.CreateObject("Game"); });
    SimulatedAds& first = Make(config);
    int inits = 0;
    first.Initialized.AddListener([&](bool ok, const engine::ads::AdError&) { inits += ok; });
    first.SetBuildConfig(build);
    first.Initialize();
    Frames(1);
    ASSERT_NE(first.privacyDeclineButton(), nullptr);
    engine::ui::Ui().BuildDrawList();
    const glm::vec2 at =
        engine::ui::RectOf(first.privacyDeclineButton()->gameObject()).worldRect().center();
    // The hit test at the button's centre must return the button itself; anything lying over it
    // would receive the tap instead.
    EXPECT_EQ(engine::ui::Ui().HitTest(at), first.privacyDeclineButton());
    engine::ui::Ui().Tap(at);
    Frames(1);
    EXPECT_FALSE(first.isPrivacyDialogOpen());
    Seconds(1);
    EXPECT_EQ(inits, 1);  // the network goes on without consent
    EXPECT_FALSE(first.personalisedAds());
    first.Rewarded().Load();
    Frames(1);
    first.Rewarded().Show();
    Frames(1);
    EXPECT_TRUE(first.isAdOpen());
    // The object named Consent is still in the keep-alive scene with the dialog closed and an ad
    // open, so finding it does not mean that the question is showing.
    EXPECT_NE(engine::Engine::Get().scenes().KeepAliveScene().Find("Consent"), nullptr);

    SimulatedAds& next = Make(config);  // the next launch asks nothing and still declines
    next.SetBuildConfig(build);
    next.Initialize();
    EXPECT_FALSE(next.isPrivacyDialogOpen());
    EXPECT_FALSE(next.personalisedAds());
    engine::Preferences::Get().OpenInMemory();
}

TEST_F(SimulatedAdsTest, ABannerIsDrawnAtItsEdgeAndKeepsTheGameClearOfIt) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    SimulatedAds& net = Make(config);
    // The question is switched off and Initialize is not called in this test; the placements load
    // and show all the same.
    net.SetBuildConfig({.adaptiveBanners = true, .privacyDialog = false, .privacy = {}});
    LoadScene([](engine::Scene& s) { s.CreateObject("Game"); });
    namespace align = engine::ads::align;
    auto banner = net.CreateBanner(engine::ads::BannerSize::Adaptive,
                                   align::kBottom | align::kHorizontalCenter);
    auto native = net.CreateNative(align::kTop | align::kHorizontalCenter, 0, 0, 600, 100);
    banner->Show();  // shown before it filled: drawn once it does
    native->Load();
    native->Show();
    Frames(1);
    engine::Scene& kept = engine::Engine::Get().scenes().KeepAliveScene();
    EXPECT_EQ(kept.Find("AdBanner"), nullptr);
    // Drawing needs both a Show and a fill. The earlier Show is still in force, so loading alone
    // brings the strip up.
    banner->Load();
    Frames(2);
    engine::SceneObject* strip = kept.Find("AdBanner");
    ASSERT_NE(strip, nullptr);
    const engine::ui::Rect r = engine::ui::RectOf(*strip->FindInChildren("Ad")).worldRect();
    EXPECT_NEAR(r.min.x, 0.0f, 0.5f);  // adaptive: the whole width, on the bottom edge
    EXPECT_NEAR(r.max.x, engine::Screen::size.x, 0.5f);
    EXPECT_NEAR(r.min.y, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(engine::Screen::adInsets.y, 150.0f);
    engine::SceneObject* box = kept.Find("AdNative");
    ASSERT_NE(box, nullptr);
    const engine::ui::Rect n = engine::ui::RectOf(*box->FindInChildren("Ad")).worldRect();
    // World y grows upwards: the top edge is size.y, while the banner's bottom edge above is 0.
    EXPECT_NEAR(n.max.y, engine::Screen::size.y, 0.5f);
    EXPECT_NEAR(n.center().x, engine::Screen::size.x * 0.5f, 0.5f);

    // Hiding and destroying both take the drawn object out of the scene by the next frame, and the
    // inset drops from 150 back to 0.
    banner->Hide();
    native->Destroy();
    Frames(1);
    EXPECT_EQ(kept.Find("AdBanner"), nullptr);
    EXPECT_EQ(kept.Find("AdNative"), nullptr);
    EXPECT_FLOAT_EQ(engine::Screen::adInsets.y, 0.0f);
}

TEST_F(SimulatedAdsTest, PlayerTapsThroughThePrivacyDialogAndThePlaceholder) {
    SimulatedAdsConfig config;
    config.loadDelaySeconds = 0.0f;
    config.fillRate = 1.0f;
    config.interstitialSeconds = 2.0f;
    SimulatedAds& net = Make(config);
    // The tap fails if the button cannot be reached, which calling the button directly would not
    // notice. ASSERT leaves only this lambda, so the test body carries on after a failed tap.
    auto tap = [this](engine::ui::UIButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(engine::ui::Ui().TapIfReachable(button->gameObject()));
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
    // One frame has already passed, so slightly less than 2 s remain; the label must not cut that
    // down to 1.
    EXPECT_EQ(net.countdownLabel()->text, "Close in 2 s");
    // During the countdown the close button exists but is inactive. It becomes null only when the
    // ad has gone, as checked at the end.
    EXPECT_FALSE(net.closeButton()->gameObject().activeSelf());
    Seconds(2.1f);
    EXPECT_TRUE(net.closeButton()->gameObject().activeSelf());
    tap(net.closeButton());
    EXPECT_FALSE(net.isAdOpen());
    EXPECT_EQ(net.closeButton(), nullptr);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace

/*
 * Drives the ad SDK from its events. Start adds the initialisation listener, configures the SDK
 * and initialises it; once success is reported, OnSdkInitializedEvent hooks up and loads the
 * full-screen ads and schedules the first banner. Interstitial and rewarded ads then renew
 * themselves, as closing or failing to open requests the next one. Rewarded outcomes are passed on
 * to AdManager when one exists. Banner and native views are owned here and rebuilt on each
 * request, while the full-screen ads are reached through the SDK.
 */
#include "game/services/NuvraAdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/foundation/WaitExtension.h"
#include "game/services/AdManager.h"

namespace game {

using engine::ads::AdError;

NuvraAdsManager* NuvraAdsManager::Instance = nullptr;

namespace {
constexpr int kBannerAlignment =
    engine::ads::align::kBottom | engine::ads::align::kHorizontalCenter;
constexpr int kNativeAlignment = engine::ads::align::kTop | engine::ads::align::kHorizontalCenter;
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr glm::vec4 kDarkGrey{0.2f, 0.21f, 0.24f, 1.0f};
constexpr glm::vec4 kLightGrey{0.86f, 0.86f, 0.88f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kDarkGreen{0.05f, 0.45f, 0.18f, 1.0f};
constexpr float kBannerDelaySeconds = 5.0f;
}  // namespace

void NuvraAdsManager::Awake() {
    // A second instance marks itself as well as asking for its destruction, because Start may
    // still run on it. The flag then stops it from adding listeners and initialising the SDK
    // again.
    if (Instance && Instance != this) {
        duplicate_ = true;
        engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void NuvraAdsManager::Start() {
    if (duplicate_)
        return;
    sdk_ = &engine::ads::Sdk();
    // Added before Initialize, so a result reported during that very call is not missed.
    Keep(sdk_->Initialized.AddListener(
        [this](bool success, const AdError& error) { OnSdkInitializedEvent(success, error); }));

    // White on a dark title and a dark green button, black on white: every line reads.
    engine::ads::PrivacyDialogConfig privacy;
    privacy.titleBackground = kDarkGrey;
    privacy.titleText = kWhite;
    privacy.contentBackground = kWhite;
    privacy.contentText = kBlack;
    privacy.buttonBackground = kDarkGreen;
    privacy.buttonText = kWhite;
    privacy.declineBackground = kLightGrey;
    privacy.declineText = kBlack;

    engine::ads::SdkBuildConfig build;
    // Goes with the Adaptive size that RequestBanner asks for.
    build.adaptiveBanners = true;
    build.privacyDialog = true;
    build.privacy = privacy;
    // Handed over before Initialize, so the settings are in place when the SDK starts.
    sdk_->SetBuildConfig(build);

    // The load-failed handlers in this class only log, so any new attempt after a failed load is
    // left to the SDK.
    sdk_->Interstitial().autoDelayOnLoadFailure = true;
    sdk_->Rewarded().autoDelayOnLoadFailure = true;
    sdk_->AppOpen().autoDelayOnLoadFailure = true;

    sdk_->Initialize();
}

void NuvraAdsManager::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the instance that stays.
    if (Instance == this)
        Instance = nullptr;
}

void NuvraAdsManager::OnSdkInitializedEvent(bool success, const AdError& error) {
    const std::string tag = sdk_->LogTag();
    RB_LOG_INFO("{}OnSdkInitializedEvent, success:{}, error: {}", tag, success ? "True" : "False",
                error.ToString());
    RB_LOG_INFO("{}OnSdkInitializedEvent, age:{}", tag, sdk_->UserAge());
    // After a failure both ready flags stay false, so the interstitial and rewarded show methods
    // do nothing and IsRewardedAvailable returns false.
    if (!success)
        return;
    // For each ad the handlers are added before the first load, so the outcome of that load
    // reaches them.
    InitializeInterstitial();
    RequestInterstitial();
    InitializeRewardedAds();
    RequestRewardedAds();
    WaitExtension::Wait(this, kBannerDelaySeconds, [this] { RequestBanner(); });
    RequestAppOpen();
}

// Does nothing until RequestBanner has created a view; an earlier call is not remembered.
void NuvraAdsManager::ShowBanner() {
    if (bannerAdView)
        bannerAdView->Show();
}

void NuvraAdsManager::HideBanner() {
    if (bannerAdView)
        bannerAdView->Hide();
}

void NuvraAdsManager::ShowInterstitialAds() {
    // The flag is tested first because it is set only after `sdk_` has been assigned: a call
    // before Start stops there and never follows the null pointer. An ad that is not loaded yet is
    // skipped, not queued.
    if (interstitialReady_ && sdk_->Interstitial().IsLoaded())
        sdk_->Interstitial().Show();
}

void NuvraAdsManager::ShowRewardedAds() {
    if (IsRewardedAvailable())
        sdk_->Rewarded().Show();
}

bool NuvraAdsManager::IsRewardedAvailable() {
    // Same order of tests as for the interstitial, so asking before initialisation gives false
    // without touching `sdk_`.
    return rewardedReady_ && sdk_->Rewarded().IsLoaded();
}

void NuvraAdsManager::ShowNative() {
    if (nativeAdView)
        nativeAdView->Show();
}

void NuvraAdsManager::HideNative() {
    if (nativeAdView)
        nativeAdView->Hide();
}

engine::Routine NuvraAdsManager::BannerCycle() {
    while (true) {
        RequestBanner();
        // The interval is read again on every pass, so a change applies from the next wait. One
        // second is the floor: 30 waits 30 seconds, but 0 or a negative value waits 1, which keeps
        // the loop from rebuilding the banner without a pause.
        co_await engine::WaitForSeconds{BannerCycleSeconds > 1.0f ? BannerCycleSeconds : 1.0f};
    }
}

void NuvraAdsManager::BannerNativeCycle() {
    // Calls made before Start are dropped, not deferred. The stored handle keeps a second call
    // from running two loops that would keep replacing each other's banner.
    if (!sdk_ || cycleRoutine_)
        return;
    cycleRoutine_ = StartRoutine(BannerCycle());
}

void NuvraAdsManager::RequestBanner() {
    if (!sdk_)
        return;
    // There is one banner at a time: the old view is destroyed through the SDK before the pointer
    // lets go of it.
    if (bannerAdView) {
        bannerAdView->Destroy();
        bannerAdView.reset();
    }
    bannerAdView = sdk_->CreateBanner(engine::ads::BannerSize::Adaptive, kBannerAlignment);
    engine::ads::AdView& view = *bannerAdView;
    // The handlers belong to this particular view, so each new view needs them again. They are
    // added before Load so that an early result is not lost.
    view.Loaded.AddListener([this] { OnBannerAdLoadedEvent(); });
    view.FailedToLoad.AddListener([this](const AdError& e) { OnBannerAdFailedToLoadEvent(e); });
    view.Opened.AddListener([this] { OnBannerAdOpenedEvent(); });
    view.FailedToOpen.AddListener([this](const AdError& e) { OnBannerAdFailedToOpenEvent(e); });
    view.Closed.AddListener([this] { OnBannerAdClosedEvent(); });
    view.Load();
}

// Call once per component: each call adds another full set of handlers to the same ad object, and
// a second set would make one closing request two loads.
void NuvraAdsManager::InitializeInterstitial() {
    engine::ads::FullscreenAd& ad = sdk_->Interstitial();
    Keep(ad.Loaded.AddListener([this] { OnInterstitialAdLoadedEvent(); }));
    Keep(ad.LoadFailed.AddListener(
        [this](const AdError& e) { OnInterstitialAdLoadFailedEvent(e); }));
    Keep(ad.Opened.AddListener([this] { OnInterstitialAdOpenedEvent(); }));
    Keep(ad.OpenFailed.AddListener(
        [this](const AdError& e) { OnInterstitialAdOpenFailedEvent(e); }));
    Keep(ad.Closed.AddListener([this] { OnInterstitialAdClosedEvent(); }));
    // Set last, so ShowInterstitialAds cannot show the ad before its handlers are in place.
    interstitialReady_ = true;
}

void NuvraAdsManager::RequestInterstitial() {
    sdk_->Interstitial().Load();
}

// Like InitializeInterstitial, to be called once: with a second set of handlers, one earned reward
// would be paid to AdManager twice.
void NuvraAdsManager::InitializeRewardedAds() {
    engine::ads::FullscreenAd& ad = sdk_->Rewarded();
    Keep(ad.Loaded.AddListener([this] { OnRewardAdLoadedEvent(); }));
    Keep(ad.LoadFailed.AddListener([this](const AdError& e) { OnRewardAdLoadFailedEvent(e); }));
    Keep(ad.Opened.AddListener([this] { OnRewardAdOpenedEvent(); }));
    Keep(ad.OpenFailed.AddListener([this](const AdError& e) { OnRewardAdOpenFailedEvent(e); }));
    Keep(ad.Closed.AddListener([this] { OnRewardAdClosedEvent(); }));
    Keep(ad.Earned.AddListener([this] { OnRewardAdEarnedEvent(); }));
    rewardedReady_ = true;
}

void NuvraAdsManager::RequestRewardedAds() {
    sdk_->Rewarded().Load();
}

// Replaces an existing native view in the same way as RequestBanner. ShowNative and HideNative
// have no effect until this has created a view.
void NuvraAdsManager::InitializeNativeAds() {
    if (!sdk_)
        return;
    if (nativeAdView) {
        nativeAdView->Destroy();
        nativeAdView.reset();
    }
    nativeAdView = sdk_->CreateNative(kNativeAlignment, 0, 0, 600, 100);
    nativeAdView->SetBackgroundColor(kGrey);
    nativeAdView->Loaded.AddListener([this] { OnNativeAdLoadedEvent(); });
    nativeAdView->FailedToLoad.AddListener(
        [this](const AdError& e) { OnNativeAdFailedToLoadEvent(e); });
    nativeAdView->Load();
}

// Adds the handlers and loads in one step, so calling it again would also double the handlers.
// Unlike the other full-screen ads, this one is not requested again by its closed or open-failed
// handler.
void NuvraAdsManager::RequestAppOpen() {
    appOpenAd = &sdk_->AppOpen();
    engine::ads::FullscreenAd& ad = *appOpenAd;
    Keep(ad.Loaded.AddListener([this] { OnAppOpenAdLoadedEvent(); }));
    Keep(ad.LoadFailed.AddListener([this](const AdError& e) { OnAppOpenAdLoadFailedEvent(e); }));
    Keep(ad.Opened.AddListener([this] { OnAppOpenAdOpenedEvent(); }));
    Keep(ad.OpenFailed.AddListener([this](const AdError& e) { OnAppOpenAdOpenFailedEvent(e); }));
    Keep(ad.Closed.AddListener([this] { OnAppOpenAdClosedEvent(); }));
    ad.Load();
}

void NuvraAdsManager::OnBannerAdLoadedEvent() {
    RB_LOG_INFO("[Nuvra] OnBannerAdLoadedEvent event received");
}
void NuvraAdsManager::OnBannerAdFailedToLoadEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnBannerAdFailedToLoadEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnBannerAdOpenedEvent() {
    RB_LOG_INFO("[Nuvra] OnBannerAdOpenedEvent event received");
}
void NuvraAdsManager::OnBannerAdFailedToOpenEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnBannerAdFailedToOpenEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnBannerAdClosedEvent() {
    RB_LOG_INFO("[Nuvra] OnBannerAdClosedEvent event received");
}

void NuvraAdsManager::OnInterstitialAdLoadedEvent() {
    RB_LOG_INFO("[Nuvra] OnInterstitialAdLoadedEvent event received");
}
void NuvraAdsManager::OnInterstitialAdLoadFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnInterstitialAdLoadFailedEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnInterstitialAdOpenedEvent() {
    RB_LOG_INFO("[Nuvra] OnInterstitialAdOpenedEvent event received");
}
void NuvraAdsManager::OnInterstitialAdOpenFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnInterstitialAdOpenFailedEvent event received with error: {}",
                error.ToString());
    // A failed opening does not lead to a closing here, so this path asks for the next ad itself.
    RequestInterstitial();
}
void NuvraAdsManager::OnInterstitialAdClosedEvent() {
    RB_LOG_INFO("[Nuvra] OnInterstitialAdClosedEvent event received");
    RequestInterstitial();
}

void NuvraAdsManager::OnRewardAdLoadedEvent() {
    RB_LOG_INFO("[Nuvra] OnRewardAdLoadedEvent event received");
}
void NuvraAdsManager::OnRewardAdLoadFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnRewardAdLoadFailedEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnRewardAdOpenedEvent() {
    RB_LOG_INFO("[Nuvra] OnRewardAdOpenedEvent event received");
}
void NuvraAdsManager::OnRewardAdOpenFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnRewardAdOpenFailedEvent event received with error: {}",
                error.ToString());
    RequestRewardedAds();
    // AdManager is told that the showing has ended on this path too, so it is not left waiting for
    // an ad that never opened.
    if (AdManager::Instance)
        AdManager::Instance->RewardedEnded();
}
void NuvraAdsManager::OnRewardAdClosedEvent() {
    RB_LOG_INFO("[Nuvra] OnRewardAdClosedEvent event received");
    // The next load is requested before AdManager hears of the end, so it is already under way
    // when RewardedEnded runs.
    RequestRewardedAds();
    if (AdManager::Instance)
        AdManager::Instance->RewardedEnded();
}
// The reward is granted from this event alone. Closing the ad only reports the end, so a player
// who leaves before earning gets nothing.
void NuvraAdsManager::OnRewardAdEarnedEvent() {
    RB_LOG_INFO("[Nuvra] OnRewardAdEarnedEvent event received");
    if (AdManager::Instance)
        AdManager::Instance->Reward();
}

void NuvraAdsManager::OnNativeAdLoadedEvent() {
    RB_LOG_INFO("{}Native ad loaded", sdk_->LogTag());
}
void NuvraAdsManager::OnNativeAdFailedToLoadEvent(const AdError& error) {
    RB_LOG_INFO("{}Native ad failed to load with error code: {}", sdk_->LogTag(), error.ToString());
}

void NuvraAdsManager::OnAppOpenAdLoadedEvent() {
    RB_LOG_INFO("[Nuvra] OnAppOpenAdLoadedEvent event received");
    // Shown as soon as it has loaded, with no separate show method: the moment it appears depends
    // on how long the load takes.
    if (appOpenAd)
        appOpenAd->Show();
}
void NuvraAdsManager::OnAppOpenAdLoadFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnAppOpenAdLoadFailedEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnAppOpenAdOpenedEvent() {
    RB_LOG_INFO("[Nuvra] OnAppOpenAdOpenedEvent event received");
}
void NuvraAdsManager::OnAppOpenAdOpenFailedEvent(const AdError& error) {
    RB_LOG_INFO("[Nuvra] OnAppOpenAdOpenFailedEvent event received with error: {}",
                error.ToString());
}
void NuvraAdsManager::OnAppOpenAdClosedEvent() {
    RB_LOG_INFO("[Nuvra] OnAppOpenAdClosedEvent event received");
}

}  // namespace game

#pragma once
// The only code that talks to the ad-mediation SDK: initialises it, keeps an interstitial
// and a rewarded ad loaded, requests the banner and the app-open ad, and hands every
// earned reward to the ad façade.
#include "engine/ads/AdsSdk.h"
#include "engine/core/Component.h"

#include <memory>

namespace game {

class NuvraAdsManager : public engine::Component {
public:
    static NuvraAdsManager* Instance;

    std::unique_ptr<engine::ads::AdView> bannerAdView;
    std::unique_ptr<engine::ads::AdView> nativeAdView;
    engine::ads::FullscreenAd* appOpenAd = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitialAds();
    void ShowRewardedAds();
    bool IsRewardedAvailable();

    void ShowNative();
    void HideNative();
    /// Re-requests the banner every `BannerCycleSeconds` of game time from now on.
    void BannerNativeCycle();
    float BannerCycleSeconds = 30.0f;

    void RequestBanner();
    void InitializeInterstitial();
    void RequestInterstitial();
    void InitializeRewardedAds();
    void RequestRewardedAds();
    void InitializeNativeAds();
    void RequestAppOpen();

    void OnSdkInitializedEvent(bool success, const engine::ads::AdError& error);

    void OnBannerAdLoadedEvent();
    void OnBannerAdFailedToLoadEvent(const engine::ads::AdError& error);
    void OnBannerAdOpenedEvent();
    void OnBannerAdFailedToOpenEvent(const engine::ads::AdError& error);
    void OnBannerAdClosedEvent();

    void OnInterstitialAdLoadedEvent();
    void OnInterstitialAdLoadFailedEvent(const engine::ads::AdError& error);
    void OnInterstitialAdOpenedEvent();
    void OnInterstitialAdOpenFailedEvent(const engine::ads::AdError& error);
    void OnInterstitialAdClosedEvent();

    void OnRewardAdLoadedEvent();
    void OnRewardAdLoadFailedEvent(const engine::ads::AdError& error);
    void OnRewardAdOpenedEvent();
    void OnRewardAdOpenFailedEvent(const engine::ads::AdError& error);
    void OnRewardAdClosedEvent();
    void OnRewardAdEarnedEvent();

    void OnNativeAdLoadedEvent();
    void OnNativeAdFailedToLoadEvent(const engine::ads::AdError& error);

    void OnAppOpenAdLoadedEvent();
    void OnAppOpenAdLoadFailedEvent(const engine::ads::AdError& error);
    void OnAppOpenAdOpenedEvent();
    void OnAppOpenAdOpenFailedEvent(const engine::ads::AdError& error);
    void OnAppOpenAdClosedEvent();

private:
    engine::Routine BannerCycle();

    engine::ads::AdsSdk* sdk_ = nullptr;  // the backend the handlers were added to
    bool duplicate_ = false;
    bool interstitialReady_ = false;
    bool rewardedReady_ = false;
    engine::RoutineHandle cycleRoutine_;
};

}  // namespace game

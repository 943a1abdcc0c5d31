/*
 * Stands between game code and NuvraAdsManager, and does without ads when that instance is absent.
 * Interstitials are paced by a call counter and a timed break, the banner by a shown flag.
 * Rewarded ads go out through ShowRewarded and come back through Reward and RewardedEnded, which
 * raise their events after a short delay.
 */
#include "game/services/AdManager.h"

#include "engine/core/Scene.h"
#include "game/foundation/WaitExtension.h"
#include "game/services/NuvraAdsManager.h"

namespace game {

AdManager* AdManager::Instance = nullptr;

namespace {
constexpr float kBreakSeconds = 10.0f;
constexpr float kRewardDelaySeconds = 0.2f;
}  // namespace

AdManager::AdManager() {
    // Invoke finds the operation by this name, so it must match the one ShowInterstitial passes.
    RegisterOperation("BreakOff", [this] { BreakOff(); });
}

void AdManager::Awake() {
    Instance = this;
}

void AdManager::Start() {
    engine::KeepAlive(gameObject());
}

void AdManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void AdManager::ShowInterstitial() {
    if (TempBreak)
        return;
    // With Interstitial at 2, two calls raise AdToken to 2 and the third shows an ad. At the
    // default of -1 each call outside a break does. Calls during the break are not counted.
    if (AdToken >= Interstitial) {
        AdToken = 0;
        if (NuvraAdsManager::Instance)
            NuvraAdsManager::Instance->ShowInterstitialAds();
        TempBreak = true;
        Invoke("BreakOff", kBreakSeconds);
        return;
    }
    ++AdToken;
}

bool AdManager::IsRewardedReady() {
    return NuvraAdsManager::Instance && NuvraAdsManager::Instance->IsRewardedAvailable();
}

engine::Connection AdManager::ShowRewarded(std::function<void()> callback) {
    // Clearing comes before adding, so a callback left from an earlier request cannot be paid by
    // this ad.
    RewardedAdCompleted.RemoveAllListeners();
    engine::Connection connection = RewardedAdCompleted.AddListener(std::move(callback));
    ShowRewarded();
    return connection;
}

void AdManager::ShowRewarded() {
    if (NuvraAdsManager::Instance)
        NuvraAdsManager::Instance->ShowRewardedAds();
}

void AdManager::Reward() {
    // Game time is held at 0 while the ad is up, so this runs once it has closed.
    WaitExtension::Wait(this, kRewardDelaySeconds, [this] {
        RewardedAdCompleted.Invoke();
        RewardedAdCompleted.RemoveAllListeners();
    });
}

void AdManager::RewardedEnded() {
    // Same delay as the reward, started after it: the reward action always runs first.
    WaitExtension::Wait(this, kRewardDelaySeconds, [this] { RewardedAdEnded.Invoke(); });
}

void AdManager::ShowBanner() {
    // A call while the banner is up hides it, so this works as a toggle.
    if (BannerShowing) {
        if (NuvraAdsManager::Instance)
            NuvraAdsManager::Instance->HideBanner();
        BannerShowing = false;
        return;
    }
    if (NuvraAdsManager::Instance)
        NuvraAdsManager::Instance->ShowBanner();
    BannerShowing = true;
}

void AdManager::HideBanner() {
    if (NuvraAdsManager::Instance)
        NuvraAdsManager::Instance->HideBanner();
    BannerShowing = false;
}

void AdManager::OnRemoteConfigsUpdatedEvent(bool banner, int32_t) {
    Banner = banner;
    Interstitial = -1;
    if (banner && !BannerShowing)
        ShowBanner();
    else if (!banner && BannerShowing)
        HideBanner();
}

void AdManager::BreakOff() {
    TempBreak = false;
}

}  // namespace game

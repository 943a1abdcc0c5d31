#pragma once
// The one entry point through which game code asks for ads: paces interstitials, answers
// whether a rewarded ad is ready and delivers rewards a moment after they are earned.
// Kept alive across scene loads, so its pacing survives from level to level.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <cstdint>
#include <functional>

namespace game {

class AdManager : public engine::Component {
public:
    AdManager();

    static AdManager* Instance;

    engine::Action RewardedAdCompleted;
    /// Raised once a rewarded ad has closed or failed to open, after its reward action (if
    /// it earned one) has run: a caller waiting on the ad knows it will get nothing more.
    engine::Action RewardedAdEnded;
    bool Banner = true;
    int32_t Interstitial = -1;
    bool TempBreak = false;
    bool BannerShowing = false;
    int32_t AdToken = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowInterstitial();
    static bool IsRewardedReady();
    /// Replaces the pending callbacks with `callback` and shows the rewarded ad. The owner
    /// of the callback keeps the connection (Component::Keep), so a dying owner takes it
    /// back before it could run on a freed object.
    engine::Connection ShowRewarded(std::function<void()> callback);
    void ShowRewarded();
    void Reward();
    /// The rewarded ad closed or failed to open (the adapter calls it).
    void RewardedEnded();
    void ShowBanner();
    void HideBanner();
    void OnRemoteConfigsUpdatedEvent(bool banner, int32_t insterstitial);
    void BreakOff();
};

}  // namespace game

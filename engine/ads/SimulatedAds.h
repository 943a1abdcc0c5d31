#pragma once
// The built-in ad network for play: ads load after a delay with a given fill rate, a
// full-screen placeholder counts down and offers a close button, a rewarded ad is earned
// only when watched to the end, and a privacy dialog is asked on the first initialisation.
// Every wait runs on real (unscaled) time: game time stands still while an ad is open.
#include "engine/ads/AdsSdk.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class TextLabel;
class UIButton;
}  // namespace engine::ui

namespace engine::ads {

struct SimulatedAdsConfig {
    float initDelaySeconds = 0.5f;
    bool initSucceeds = true;
    float loadDelaySeconds = 1.0f;
    /// Chance (0..1) that a load request fills.
    float fillRate = 0.9f;
    float retryDelaySeconds = 5.0f;
    /// Countdown before an interstitial or app-open ad can be closed.
    float interstitialSeconds = 5.0f;
    float appOpenSeconds = 3.0f;
    /// Watching time needed to earn a rewarded ad.
    float rewardedSeconds = 15.0f;
    /// Ask the privacy question on the first initialisation (when the build config allows).
    bool askPrivacy = true;
    int userAge = 0;
    uint64_t seed = 1;
};

class SimulatedAds final : public AdsSdk, public System {
public:
    explicit SimulatedAds(SimulatedAdsConfig config = {});
    ~SimulatedAds() override;

    /// The simulated backend when it is the current one, else null.
    static SimulatedAds* Current();

    std::string LogTag() const override { return "[Nuvra] "; }
    void SetBuildConfig(const SdkBuildConfig& config) override { build_ = config; }
    void Initialize() override;
    int UserAge() const override { return config_.userAge; }
    FullscreenAd& Interstitial() override;
    FullscreenAd& Rewarded() override;
    FullscreenAd& AppOpen() override;
    std::unique_ptr<AdView> CreateBanner(BannerSize size, int alignment) override;
    std::unique_ptr<AdView> CreateNative(int alignment, int offsetX, int offsetY, int width,
                                         int height) override;

    // What a player sees and presses.
    bool isPrivacyDialogOpen() const { return privacyOpen_; }
    void AnswerPrivacy(bool accepted);
    bool isAdOpen() const { return open_ != nullptr; }
    FullscreenKind openKind() const;
    /// Seconds left on the open ad's countdown (0 when none is open or it has run out).
    float countdownSeconds() const { return open_ ? remaining_ : 0.0f; }
    /// The close button: shown once the countdown is over (at any time on a rewarded ad,
    /// where closing early forfeits the reward).
    bool canClose() const;
    void PressClose();
    /// The on-screen controls (null while not shown): a player taps these.
    ui::UIButton* closeButton() const { return closeButton_; }
    ui::UIButton* privacyAcceptButton() const { return privacyAccept_; }
    ui::UIButton* privacyDeclineButton() const { return privacyDecline_; }
    /// Whether ads may use personal data: false once the player declined (the ads are then
    /// non-personalised, and say so).
    bool personalisedAds() const { return personalised_; }
    const ui::TextLabel* countdownLabel() const { return countdownLabel_; }

    SimulatedAdsConfig& config() { return config_; }
    const SdkBuildConfig& buildConfig() const { return build_; }

    // System
    void LateUpdate() override;
    void Reset() override;

private:
    class SimFullscreen;
    class SimView;
    friend class SimFullscreen;
    friend class SimView;

    struct Timer {
        double dueRealSeconds;
        std::function<void()> fire;
    };
    void After(float seconds, std::function<void()> fire);
    bool Fills();
    void FinishInitialize();
    void Open(SimFullscreen& ad);
    void CloseOpenAd();
    void ShowPlaceholder();
    void ShowPrivacyDialog();
    void RefreshPlaceholder();
    void DropUi(SceneObject*& root);

    SimulatedAdsConfig config_;
    SdkBuildConfig build_;
    std::mt19937_64 rng_;
    std::unique_ptr<SimFullscreen> interstitial_;
    std::unique_ptr<SimFullscreen> rewarded_;
    std::unique_ptr<SimFullscreen> appOpen_;
    std::vector<Timer> timers_;
    bool privacyOpen_ = false;
    bool privacyAnswered_ = false;
    bool initializing_ = false;
    SimFullscreen* open_ = nullptr;
    float remaining_ = 0.0f;
    bool earned_ = false;
    // Drawn through the UI kit on kept-alive canvases above the game.
    SceneObject* placeholder_ = nullptr;
    ui::TextLabel* countdownLabel_ = nullptr;
    ui::UIButton* closeButton_ = nullptr;
    SceneObject* privacyDialog_ = nullptr;
    ui::UIButton* privacyAccept_ = nullptr;
    ui::UIButton* privacyDecline_ = nullptr;
    bool personalised_ = true;
    std::vector<SimView*> views_;  // live banner and native views, to forget their UI
};

}  // namespace engine::ads

#pragma once
// An ad backend that does nothing by itself: each SDK event fires when the test says.
// Install it before the adapter starts; it records what the game asked for.
#include "engine/ads/AdsSdk.h"

#include <deque>
#include <memory>
#include <vector>

namespace testing_support {

class ScriptedFullscreen final : public engine::ads::FullscreenAd {
public:
    using FullscreenAd::FullscreenAd;

    int loadRequests = 0;
    int showRequests = 0;

    void Load() override { ++loadRequests; }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++showRequests;
        if (loaded) {
            loaded = false;
            showPending = true;
        }
    }

    // The events, fired on request; the screen events carry the automatic pause.
    void FinishLoad() {
        loaded = true;
        Loaded.Invoke();
    }
    void FailLoad() { LoadFailed.Invoke(engine::ads::AdError{204, "No fill"}); }
    void Open() {
        showPending = false;
        NotifyOpened();
    }
    void FailOpen() {
        showPending = false;
        NotifyOpenFailed(engine::ads::AdError{5, "Display failed"});
    }
    void Earn() { Earned.Invoke(); }
    void Close() { NotifyClosed(); }
    /// Opens, earns (rewarded ads) and closes the ad that was shown.
    void WatchToEnd() {
        Open();
        if (kind() == engine::ads::FullscreenKind::Rewarded)
            Earn();
        Close();
    }

    bool loaded = false;
    bool showPending = false;
};

/// What happened to one banner or native view; kept after the view itself is freed.
struct ViewRecord {
    int alignment = 0;
    int loadRequests = 0;
    bool visible = false;
    bool destroyed = false;  // told to destroy itself
    bool freed = false;      // released by its owner
    glm::vec4 background{0.0f};
};

class ScriptedView final : public engine::ads::AdView {
public:
    explicit ScriptedView(ViewRecord& record) : record_(record) {}
    ~ScriptedView() override { record_.freed = true; }

    void Load() override { ++record_.loadRequests; }
    void Show() override { record_.visible = true; }
    void Hide() override { record_.visible = false; }
    void Destroy() override { record_.destroyed = true; }
    void SetBackgroundColor(const glm::vec4& c) override { record_.background = c; }
    bool isVisible() const override { return record_.visible; }
    bool isDestroyed() const override { return record_.destroyed; }

private:
    ViewRecord& record_;
};

class ScriptedAds final : public engine::ads::AdsSdk {
public:
    ScriptedFullscreen interstitial{engine::ads::FullscreenKind::Interstitial};
    ScriptedFullscreen rewarded{engine::ads::FullscreenKind::Rewarded};
    ScriptedFullscreen appOpen{engine::ads::FullscreenKind::AppOpen};
    engine::ads::SdkBuildConfig buildConfig;
    int initializeRequests = 0;
    int age = 0;
    /// Every view handed out, in order of creation.
    std::deque<ViewRecord> banners;
    std::deque<ViewRecord> natives;

    /// Installs a fresh scripted backend and returns it (owned by the SDK slot).
    static ScriptedAds& Install() {
        auto sdk = std::make_unique<ScriptedAds>();
        ScriptedAds& ref = *sdk;
        engine::ads::InstallSdk(std::move(sdk));
        return ref;
    }

    void FinishInit(bool success) {
        Initialized.Invoke(success, success ? engine::ads::AdError{0, "none"}
                                            : engine::ads::AdError{-1, "no network"});
    }

    std::string LogTag() const override { return "[Nuvra] "; }
    void SetBuildConfig(const engine::ads::SdkBuildConfig& c) override { buildConfig = c; }
    void Initialize() override { ++initializeRequests; }
    int UserAge() const override { return age; }
    engine::ads::FullscreenAd& Interstitial() override { return interstitial; }
    engine::ads::FullscreenAd& Rewarded() override { return rewarded; }
    engine::ads::FullscreenAd& AppOpen() override { return appOpen; }
    std::unique_ptr<engine::ads::AdView> CreateBanner(engine::ads::BannerSize,
                                                      int alignment) override {
        banners.emplace_back().alignment = alignment;
        auto v = std::make_unique<ScriptedView>(banners.back());
        return v;
    }
    std::unique_ptr<engine::ads::AdView> CreateNative(int alignment, int, int, int, int) override {
        natives.emplace_back().alignment = alignment;
        return std::make_unique<ScriptedView>(natives.back());
    }
};

}  // namespace testing_support

#pragma once
// The ad-mediation SDK as the game sees it. One backend is current at a time: the
// built-in simulated network for play, or a scripted one installed by tests.
#include "engine/core/Event.h"

#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

struct AdError {
    int code = 0;
    std::string message;
    /// The SDK's text form: code and message.
    std::string ToString() const;
};

struct PrivacyDialogConfig {
    glm::vec4 titleBackground{1.0f};
    glm::vec4 titleText{1.0f};
    glm::vec4 contentBackground{1.0f};
    glm::vec4 contentText{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 buttonBackground{1.0f};
    glm::vec4 buttonText{1.0f};
    glm::vec4 declineBackground{0.85f, 0.85f, 0.87f, 1.0f};
    glm::vec4 declineText{0.1f, 0.1f, 0.12f, 1.0f};
};

struct SdkBuildConfig {
    bool adaptiveBanners = false;
    bool privacyDialog = false;
    PrivacyDialogConfig privacy;
};

enum class BannerSize { Standard, Adaptive };

/// Alignment flags of banner and native views; combine one horizontal and one vertical.
namespace align {
constexpr int kLeft = 1;
constexpr int kHorizontalCenter = 2;
constexpr int kRight = 4;
constexpr int kTop = 8;
constexpr int kVerticalCenter = 16;
constexpr int kBottom = 32;
}  // namespace align

enum class FullscreenKind { Interstitial, Rewarded, AppOpen };

/// One shared full-screen ad object per kind, owned by the SDK.
class FullscreenAd {
public:
    explicit FullscreenAd(FullscreenKind kind) : kind_(kind) {}
    FullscreenAd(const FullscreenAd&) = delete;
    FullscreenAd& operator=(const FullscreenAd&) = delete;
    virtual ~FullscreenAd() = default;

    Event<> Loaded;
    Event<const AdError&> LoadFailed;
    Event<> Opened;
    Event<const AdError&> OpenFailed;
    Event<> Closed;
    Event<> Earned;  // rewarded ads only

    /// When set, the SDK tries a failed load again by itself after a delay.
    bool autoDelayOnLoadFailure = false;

    FullscreenKind kind() const { return kind_; }
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

protected:
    // Backends fire the screen events through these, so the automatic pause (game time and
    // audio at 0 while the ad is up, back to 1 when it goes) is applied before any handler.
    void NotifyOpened();
    void NotifyOpenFailed(const AdError& error);
    void NotifyClosed();

private:
    FullscreenKind kind_;
};

/// A banner or native-ad view; created by the SDK for the caller, who owns it.
class AdView {
public:
    AdView() = default;
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;
    virtual ~AdView() = default;

    Event<> Loaded;
    Event<const AdError&> FailedToLoad;
    Event<> Opened;
    Event<const AdError&> FailedToOpen;
    Event<> Closed;

    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Takes the view off screen for good; the owner then releases it.
    virtual void Destroy() = 0;
    virtual void SetBackgroundColor(const glm::vec4& colour) = 0;
    virtual bool isVisible() const = 0;
    virtual bool isDestroyed() const = 0;
};

class AdsSdk {
public:
    AdsSdk() = default;
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;
    virtual ~AdsSdk() = default;

    /// success, error
    Event<bool, const AdError&> Initialized;

    /// Prefix of the SDK's own log lines.
    virtual std::string LogTag() const = 0;
    virtual void SetBuildConfig(const SdkBuildConfig& config) = 0;
    virtual void Initialize() = 0;
    virtual int UserAge() const = 0;

    virtual FullscreenAd& Interstitial() = 0;
    virtual FullscreenAd& Rewarded() = 0;
    virtual FullscreenAd& AppOpen() = 0;

    virtual std::unique_ptr<AdView> CreateBanner(BannerSize size, int alignment) = 0;
    virtual std::unique_ptr<AdView> CreateNative(int alignment, int offsetX, int offsetY, int width,
                                                 int height) = 0;
};

/// The current backend; the simulated network unless another one was installed.
AdsSdk& Sdk();
/// Replaces the current backend (null restores the simulated network). Install before the
/// adapter subscribes: handlers stay on the backend they were added to.
void InstallSdk(std::unique_ptr<AdsSdk> sdk);

/// Whether `sdk` is the installed backend (a replaced one has been freed).
bool IsCurrentSdk(const AdsSdk* sdk);

/// Also told the volume (0 or 1) whenever the automatic pause sets the global audio volume.
void SetAudioVolumeSink(std::function<void(float)> sink);
/// The global audio volume, which the automatic pause sets to 0 and back to 1.
float PausedAudioVolume();

}  // namespace engine::ads

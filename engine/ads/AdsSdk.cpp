/*
 * Holds the current ad backend and pauses the game around full-screen ads. A backend calls the
 * Notify methods, which set game time, listener volume and the optional sink to 0 or 1, then raise
 * the matching event. Backend and sink are process-wide state, reached without locking.
 */
#include "engine/ads/AdsSdk.h"

#include "engine/ads/SimulatedAds.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

namespace engine::ads {
namespace {

std::unique_ptr<AdsSdk>& CurrentSdk() {
    // Allocated once and never freed, so no backend destructor runs during static destruction at
    // exit.
    static auto* sdk = new std::unique_ptr<AdsSdk>();
    return *sdk;
}

std::function<void(float)>& VolumeSink() {
    static auto* sink = new std::function<void(float)>();
    return *sink;
}

// Back to 1, not to the earlier values: the revive offer froze time itself and relies on
// the ad to start it again.
void SetPaused(bool paused) {
    const float value = paused ? 0.0f : 1.0f;
    Time::timeScale = value;
    AudioListener::SetVolume(value);
    if (VolumeSink())
        VolumeSink()(value);
}

}  // namespace

std::string AdError::ToString() const {
    return fmt::format("code {}: {}", code, message);
}

void FullscreenAd::NotifyOpened() {
    SetPaused(true);
    Opened.Invoke();
}

void FullscreenAd::NotifyOpenFailed(const AdError& error) {
    SetPaused(false);
    OpenFailed.Invoke(error);
}

void FullscreenAd::NotifyClosed() {
    SetPaused(false);
    Closed.Invoke();
}

AdsSdk& Sdk() {
    auto& sdk = CurrentSdk();
    // Built on first use, and again on the next call after InstallSdk was given null.
    if (!sdk)
        sdk = std::make_unique<SimulatedAds>();
    return *sdk;
}

bool IsCurrentSdk(const AdsSdk* sdk) {
    return sdk && CurrentSdk().get() == sdk;
}

void InstallSdk(std::unique_ptr<AdsSdk> sdk) {
    CurrentSdk() = std::move(sdk);
}

void SetAudioVolumeSink(std::function<void(float)> sink) {
    VolumeSink() = std::move(sink);
}

float PausedAudioVolume() {
    return AudioListener::volume();
}

}  // namespace engine::ads

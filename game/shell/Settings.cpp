/*
 * Applies the sound and render-scale choices to the mixer, the sound indicators and the pipeline,
 * and reads the link table from JSON. Start restores sound at once and the render scale after a
 * short delay; until then setQuality is false and shuts out both slider changes and saving. Later
 * changes live in memory until OnSettingsClose stores them. LinksConfig works without the panel.
 */
#include "game/shell/Settings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace game {

Settings* Settings::Instance = nullptr;

namespace {
constexpr float kRestoreDelaySeconds = 0.1f;
constexpr float kSoundOnDb = 0.0f;
// In decibels, 0 leaves the level as it is and -80 cuts the amplitude to a ten-thousandth.
constexpr float kSoundOffDb = -80.0f;
}  // namespace

float Settings::RenderScaleFor(float sliderValue) {
    // A slider at 5 gives 0.55 and one at 0 still gives 0.1, so the scale never reaches zero; 12
    // is clamped to 1.
    return 0.1f + 0.9f * std::clamp(sliderValue / 10.0f, 0.0f, 1.0f);
}

void Settings::Start() {
    Instance = this;
    sounds = SaveSystem::Load("Sounds", sounds);
    Sounds(sounds);
    WaitExtension::Wait(this, kRestoreDelaySeconds, [this] {
        RenderScaleValue = SaveSystem::Load("RenderScale", RenderScaleValue);
        // Should this raise the slider's change callback, GraphicsQuality ignores it while
        // setQuality is false, so the scale is applied directly below.
        if (RenderScaleSlider)
            RenderScaleSlider->SetValue(RenderScaleValue);
        if (pipelineAsset)
            pipelineAsset->SetRenderScale(RenderScaleFor(RenderScaleValue));
        setQuality = true;
    });
}

void Settings::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void Settings::ToggleSounds() {
    sounds = !sounds;
    Sounds(sounds);
}

// Applies the value without storing it in `sounds`; callers set that field first.
void Settings::Sounds(bool value) {
    if (audioMixer)
        audioMixer->SetFloat("Volume", value ? kSoundOnDb : kSoundOffDb);
    if (SoundImage)
        SoundImage->sprite = value ? SoundOn : Soundoff;
    if (SoundIcon)
        SoundIcon->text = value ? SoundOn : Soundoff;
}

void Settings::GraphicsQuality(float value) {
    if (!setQuality)
        return;
    RenderScaleValue = value;
    if (pipelineAsset)
        pipelineAsset->SetRenderScale(RenderScaleFor(RenderScaleValue));
}

void Settings::OnSettingsClose() {
    // Closing before the delayed restore would otherwise write the default 10 over a stored 4.
    if (!setQuality)
        return;
    SaveSystem::Save("RenderScale", RenderScaleValue);
    SaveSystem::Save("Sounds", sounds);
}

void Settings::OpenLink(int value) {
    const std::string* url = nullptr;
    switch (value) {
        case 0:
            url = &RateUs;
            break;
        case 1:
            url = &MoreGames;
            break;
        case 2:
            url = &Privacy;
            break;
        default:
            return;
    }
    engine::OpenUrl(*url);
}

std::string LinksConfig::ShippedPath() {
    return engine::AssetPath("config/links.json");
}

bool LinksConfig::Read(const std::string& path, LinksConfig& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "links: cannot read " + path;
        return false;
    }
    // With exceptions turned off by the last argument, a syntax error comes back as a discarded
    // value.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "links: " + path + " is not a JSON object";
        return false;
    }
    // Fields are gathered in a local copy, so a failure halfway leaves `out` untouched.
    LinksConfig read;
    const std::pair<const char*, std::string LinksConfig::*> fields[] = {
        {"RateUs", &LinksConfig::RateUs},
        {"MoreGames", &LinksConfig::MoreGames},
        {"Privacy", &LinksConfig::Privacy},
        {"UserAgreementDocument", &LinksConfig::UserAgreementDocument},
        {"PrivacyPolicyDocument", &LinksConfig::PrivacyPolicyDocument},
        {"PackageId", &LinksConfig::PackageId},
        {"PromoDocument", &LinksConfig::PromoDocument},
        {"StorePage", &LinksConfig::StorePage},
    };
    for (const auto& [name, member] : fields) {
        using engine::json::Presence;
        if (auto wrong = engine::json::ReadField(doc, name, read.*member, Presence::Required)) {
            error = "links: " + path + ": " + *wrong;
            return false;
        }
    }
    out = read;
    return true;
}

const LinksConfig& LinksConfig::Current() {
    // A failed read is kept as well: the file is not tried again while the process runs.
    static const LinksConfig config = [] {
        LinksConfig c;
        std::string error;
        if (!Read(ShippedPath(), c, error))
            RB_LOG_ERROR("{}", error);
        return c;
    }();
    return config;
}

}  // namespace game

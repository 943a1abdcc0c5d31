#pragma once
// The settings panel: sound on/off, the render-scale slider and three outbound links. Sound
// and render scale are restored at start and saved when the panel closes.
#include "engine/core/Component.h"

#include <functional>
#include <string>

namespace engine {
class AudioMixer;
}
namespace engine::ui {
class Image;
class TextLabel;
class Slider;
}  // namespace engine::ui

namespace game {

/// The render-pipeline settings the panel changes: the share of the screen resolution used
/// for 3D rendering, handed on to the renderer through `apply`.
struct RenderPipelineAsset {
    float renderScale = 1.0f;
    std::function<void(float)> apply;
    void SetRenderScale(float scale) {
        renderScale = scale;
        if (apply)
            apply(scale);
    }
};

class Settings : public engine::Component {
public:
    static Settings* Instance;

    engine::AudioMixer* audioMixer = nullptr;
    engine::ui::Image* SoundImage = nullptr;
    /// A label showing SoundOn or Soundoff as its text (icon-font pictograms), in place of
    /// or beside the image.
    engine::ui::TextLabel* SoundIcon = nullptr;
    std::string SoundOn;
    std::string Soundoff;
    float RenderScaleValue = 10.0f;
    engine::ui::Slider* RenderScaleSlider = nullptr;
    RenderPipelineAsset* pipelineAsset = nullptr;
    std::string RateUs;
    std::string MoreGames;
    std::string Privacy;
    bool setQuality = false;
    bool sounds = true;

    void Start() override;
    void OnDestroy() override;

    void ToggleSounds();
    void Sounds(bool value);
    void GraphicsQuality(float value);
    void OnSettingsClose();
    void OpenLink(int value);

    /// 0.1 + 0.9 × clamp(value / 10, 0, 1).
    static float RenderScaleFor(float sliderValue);
};

/// The outbound links and identifiers the shipped game uses (assets/config/links.json).
struct LinksConfig {
    std::string RateUs;
    std::string MoreGames;
    std::string Privacy;
    std::string UserAgreementDocument;
    std::string PrivacyPolicyDocument;
    std::string PackageId;
    /// The promoted-games document: https, or relative to the assets folder (a shipped file).
    std::string PromoDocument;
    /// The store's app-details page; a package identifier completes it.
    std::string StorePage;

    static std::string ShippedPath();
    /// Reads `path`; on failure returns false with one line in `error`, `out` unchanged.
    static bool Read(const std::string& path, LinksConfig& out, std::string& error);
    /// The shipped file, read once (empty links, with a logged error, when it is unusable).
    static const LinksConfig& Current();
};

}  // namespace game

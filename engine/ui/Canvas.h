#pragma once
// Root of a UI tree. Its children are laid out in reference pixels and scaled to the screen.
#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace engine::ui {

class Canvas : public Component {
public:
    static constexpr float kDefaultReferenceWidth = 1920.0f;
    static constexpr float kDefaultReferenceHeight = 1080.0f;
    static constexpr float kDefaultMatch = 0.5f;

    glm::vec2 referenceResolution{kDefaultReferenceWidth, kDefaultReferenceHeight};
    /// How the reference maps onto the screen. A phone turns: matching the shorter sides
    /// keeps a thumb's control the same size upright and sideways, the longer side growing.
    enum class ScaleMode { ShorterSide, MatchWidthOrHeight };
    ScaleMode scaleMode = ScaleMode::ShorterSide;
    /// With MatchWidthOrHeight: 0 matches the width, 1 the height, between them a
    /// logarithmic blend.
    float matchWidthOrHeight = kDefaultMatch;
    /// Canvases with a higher order draw on top and are hit first.
    int sortingOrder = 0;

    /// Screen pixels per reference pixel.
    float scaleFactor() const;
    /// The same for any screen, reference and match (1 where the sizes make no sense).
    static float ScaleFactor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight);
    /// The screen's shorter side over the reference's (1 where the sizes make no sense).
    static float ShorterSideScaleFactor(glm::vec2 screen, glm::vec2 reference);
    /// Pixels per canvas unit of a canvas with the default reference and mode, the unit
    /// recorded input is kept in.
    static float DefaultScaleFactor(glm::vec2 screen);
    /// The canvas area in reference pixels (the screen divided by the scale factor).
    glm::vec2 size() const;

    void Awake() override;
    void OnDestroy() override;

    /// Live canvases, in creation order.
    static const std::vector<Canvas*>& All();
};

}  // namespace engine::ui

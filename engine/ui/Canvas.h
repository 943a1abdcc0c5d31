#pragma once
// Root of a UI tree. Its children are laid out in reference pixels and scaled to the screen.
#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace engine::ui {

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0.5f;
    /// Canvases with a higher order draw on top and are hit first.
    int sortingOrder = 0;

    /// Screen pixels per reference pixel.
    float scaleFactor() const;
    /// The canvas area in reference pixels (the screen divided by the scale factor).
    glm::vec2 size() const;

    void Awake() override;
    void OnDestroy() override;

    /// Live canvases, in creation order.
    static const std::vector<Canvas*>& All();
};

}  // namespace engine::ui

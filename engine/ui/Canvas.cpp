/*
 * Computes how many screen pixels a reference pixel covers and keeps the list of live canvases.
 * The instance methods feed the current screen size into the static formulas, which work for any
 * size. The list holds plain pointers without owning them: Awake adds one and OnDestroy removes
 * it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}
}  // namespace

float Canvas::ScaleFactor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Blending logarithms lets opposite ratios cancel: with width ratio 2, height ratio 0.5 and
    // match 0.5 the result is 1, where a plain average would give 1.25.
    return std::exp2(w + (h - w) * m);
}

float Canvas::ShorterSideScaleFactor(glm::vec2 screen, glm::vec2 reference) {
    const float ref = std::min(reference.x, reference.y);
    const float side = std::min(screen.x, screen.y);
    if (ref <= 0.0f || side <= 0.0f)
        return 1.0f;
    return side / ref;
}

float Canvas::DefaultScaleFactor(glm::vec2 screen) {
    return ShorterSideScaleFactor(screen, {kDefaultReferenceWidth, kDefaultReferenceHeight});
}

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ShorterSide)
        return ShorterSideScaleFactor(Screen::size, referenceResolution);
    return ScaleFactor(Screen::size, referenceResolution, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
    return Screen::size / scaleFactor();
}

void Canvas::Awake() {
    Registry().push_back(this);
}

void Canvas::OnDestroy() {
    std::erase(Registry(), this);
}

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

}  // namespace engine::ui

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

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || Screen::size.x <= 0.0f ||
        Screen::size.y <= 0.0f)
        return 1.0f;
    const float w = std::log2(Screen::size.x / referenceResolution.x);
    const float h = std::log2(Screen::size.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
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

#pragma once
// Axis-aligned rectangles in screen pixels: origin bottom-left, y up, as on the phone.
#include <glm/glm.hpp>

namespace engine::ui {

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// The screen the UI is laid out for; the window backend writes it when the window resizes.
struct Screen {
    static inline glm::vec2 size{1920.0f, 1080.0f};
};

}  // namespace engine::ui

#pragma once
// Elements that follow the screen's shape: a rectangle kept inside the safe area, and a
// position that changes when the phone is held upright.
#include "engine/core/Component.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace engine::ui {

class Canvas;
class RectTransform;

/// Stretches its element over the parent less the screen's safe insets (in canvas units),
/// unless an enclosing element has done so already. `bleed` does the opposite: inside a safe
/// element it grows back over the whole screen (a backdrop behind safe content).
class SafeArea : public Component {
public:
    bool bleed = false;
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();

private:
    // Found along the parents once, and again when the hierarchy changes.
    uint64_t lookedUpAt_ = ~uint64_t{0};
    RectTransform* rect_ = nullptr;
    const Canvas* canvas_ = nullptr;
    std::vector<const SafeArea*> enclosing_;  // each ancestor's own
};

/// Holds its element at `landscape` on a wide screen and at `portrait` on a tall one; with
/// anchors given (both coordinates 0..1), it moves its anchor point too.
class OrientedPosition : public Component {
public:
    glm::vec2 landscape{0.0f};
    glm::vec2 portrait{0.0f};
    glm::vec2 landscapeAnchor{-1.0f};
    glm::vec2 portraitAnchor{-1.0f};
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();

private:
    // Its element's rect, looked up again when the hierarchy changes.
    uint64_t lookedUpAt_ = ~uint64_t{0};
    RectTransform* rect_ = nullptr;
};

}  // namespace engine::ui

#pragma once
// The on-screen stick: a press inside its rectangle grabs it, drags move it, release
// recentres it. The value is the offset from the centre over the handle range, limited to
// the unit circle, so each axis stays within [-1, 1].
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Joystick : public Selectable {
public:
    /// Handle travel in screen pixels for full deflection; 0 uses half the rectangle's width.
    float handleRangePixels = 0.0f;
    /// Deflections shorter than this (0..1) read as 0.
    float deadZone = 0.0f;
    /// Fired whenever the value changes; (0, 0) on release.
    Event<glm::vec2> onValueChanged;

    glm::vec2 value() const { return value_; }

    void OnPointerDown(glm::vec2 screen) override;
    void OnDrag(glm::vec2 screen) override;
    void OnPointerUp(glm::vec2 screen, bool inside) override;
    void OnDisable() override;

private:
    void Set(glm::vec2 v);
    glm::vec2 center_{0.0f};
    glm::vec2 value_{0.0f};
};

}  // namespace engine::ui

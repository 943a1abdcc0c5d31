/*
 * Turns pointer positions into a stick deflection. A press fixes the centre, then counts as the
 * first drag; release and disabling both return the value to zero.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Joystick::Set(glm::vec2 v) {
    if (v == value_)
        return;
    value_ = v;
    onValueChanged.Invoke(value_);
}

void Joystick::OnPointerDown(glm::vec2 screen) {
    const RectTransform* r = gameObject().GetComponent<RectTransform>();
    center_ = r ? r->worldRect().center() : screen;
    OnDrag(screen);
}

void Joystick::OnDrag(glm::vec2 screen) {
    float range = handleRangePixels;
    if (range <= 0.0f) {
        const RectTransform* r = gameObject().GetComponent<RectTransform>();
        range = r ? r->worldRect().size().x * 0.5f : 1.0f;
    }
    // A rectangle without width gives no range to divide by, so the value stays as it was.
    if (range <= 0.0f)
        return;
    // With centre (100, 100), range 50 and a pointer at (180, 100), v is (1.6, 0), shortened to
    // (1, 0).
    glm::vec2 v = (screen - center_) / range;
    const float len = glm::length(v);
    if (len > 1.0f)
        v /= len;
    if (len < deadZone)
        v = glm::vec2(0.0f);
    Set(v);
}

void Joystick::OnPointerUp(glm::vec2, bool) {
    Set(glm::vec2(0.0f));
}

void Joystick::OnDisable() {
    // A stick that disappears under the finger must not leave the player walking.
    Set(glm::vec2(0.0f));
}

}  // namespace engine::ui

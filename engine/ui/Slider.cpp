/*
 * Keeps a value within a range and sets it from code or from the pointer's horizontal position.
 * All paths meet in Set, which clamps, rounds and compares before it stores and notifies.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp and differ from itself in Set, so it becomes the minimum.
    if (std::isnan(v))
        v = min_;
    const float lo = std::min(min_, max_);
    const float hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_)
        return;
    value_ = v;
    if (notify)
        onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}
// Takes effect at once, against the present maximum. With range 0 to 1 and value 0, a minimum of 5
// moves the value to 1, and a maximum of 10 then moves it to 5, notifying each time.
void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::SetFromPointer(glm::vec2 screen) {
    const RectTransform* r = gameObject().GetComponent<RectTransform>();
    if (!r)
        return;
    const Rect rect = r->worldRect();
    const float w = rect.size().x;
    // For a rectangle from x = 100 to 300, a pointer at 150 gives t = 0.25, which is 2.5 in a
    // range of 0 to 10.
    const float t = w > 0.0f ? std::clamp((screen.x - rect.min.x) / w, 0.0f, 1.0f) : 0.0f;
    SetValue(min_ + (max_ - min_) * t);
}

void Slider::OnPointerDown(glm::vec2 screen) {
    if (interactable)
        SetFromPointer(screen);
}
void Slider::OnDrag(glm::vec2 screen) {
    if (interactable)
        SetFromPointer(screen);
}

void Slider::OnDestroy() {
    tween::Scheduler().Kill(this);
    Selectable::OnDestroy();
}

}  // namespace engine::ui

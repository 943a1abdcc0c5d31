/*
 * Holds a value inside a range and moves it there directly or through a tween. Both setters stop
 * the old tween, clamp the target and pass each change through Write, which notifies listeners
 * only when the value differs.
 */
#include "engine/ui/Progressor.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenScheduler.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Progressor::Clamp(float v) const {
    // std::clamp would let NaN through, as comparisons with it are false.
    if (std::isnan(v))
        v = fromValue;
    // Ordering the ends lets the range run downwards, for example from 10 to 0.
    return std::clamp(v, std::min(fromValue, toValue), std::max(fromValue, toValue));
}

float Progressor::progress() const {
    return toValue == fromValue ? 0.0f : (value_ - fromValue) / (toValue - fromValue);
}

void Progressor::Write(float v) {
    if (v == value_)
        return;
    value_ = v;
    onValueChanged.Invoke(value_);
    onProgressChanged.Invoke(progress());
}

void Progressor::SetValueAt(float v) {
    anim_.Kill();
    target_ = Clamp(v);
    Write(target_);
}

void Progressor::SetValue(float v) {
    anim_.Kill();
    target_ = Clamp(v);
    if (animationDurationSeconds <= 0.0f) {
        Write(target_);
        return;
    }
    const float from = value_;
    const float to = target_;
    anim_ = tween::Scheduler()
                .Create(animationDurationSeconds,
                        [this, from, to](float p, bool) { Write(from + (to - from) * p); })
                .SetEase(animationEase)
                .SetRealTime(animateInRealTime)
                .SetTarget(this)
                .SetLink(&gameObject());
}

void Progressor::OnDestroy() {
    // Finds the tween by the target given in SetValue; its callback holds this pointer.
    tween::Scheduler().Kill(this);
}

}  // namespace engine::ui

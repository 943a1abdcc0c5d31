#pragma once
// A progress indicator: a value between fromValue and toValue, set at once or animated
// with its own duration and ease. onValueChanged fires on every change, each animation
// step included.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::ui {

class Progressor : public Component {
public:
    float fromValue = 0.0f;
    float toValue = 1.0f;
    float animationDurationSeconds = 0.5f;
    tween::Easing animationEase = tween::Ease::OutQuad;
    bool animateInRealTime = true;

    Event<float> onValueChanged;     // the value
    Event<float> onProgressChanged;  // the normalised progress

    float currentValue() const { return value_; }
    /// (value − from) / (to − from), 0 for an empty range.
    float progress() const;
    /// The value an animation is heading for (the current value when none runs).
    float targetValue() const { return target_; }

    /// Jumps to `v` (clamped to the range), stopping a running animation.
    void SetValueAt(float v);
    /// Animates from the current value to `v` (clamped).
    void SetValue(float v);
    void SetProgressAt(float p) { SetValueAt(fromValue + (toValue - fromValue) * p); }
    void SetProgress(float p) { SetValue(fromValue + (toValue - fromValue) * p); }

    void OnDestroy() override;

private:
    float Clamp(float v) const;
    void Write(float v);

    float value_ = 0.0f;
    float target_ = 0.0f;
    tween::Tween anim_;
};

}  // namespace engine::ui

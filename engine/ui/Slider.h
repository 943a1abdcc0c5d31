#pragma once
// A horizontal slider. Setting a value that differs from the current one (after clamping
// and rounding) fires onValueChanged; the same value fires nothing.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable {
public:
    Event<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    float value() const { return value_; }
    /// (value − min) / (max − min); 0 for an empty range.
    float normalizedValue() const;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Changing the range or rounding re-clamps the value, which may notify.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);

    void OnPointerDown(glm::vec2 screen) override;
    void OnDrag(glm::vec2 screen) override;
    void OnDestroy() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(glm::vec2 screen);

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
};

}  // namespace engine::ui

#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

/// Clicks when a press that began on it is released over it, as a tap on the phone.
class UIButton : public Selectable {
public:
    Action onClick;

    void OnPointerDown(glm::vec2 screen) override;
    void OnPointerUp(glm::vec2 screen, bool inside) override;
    void OnDisable() override { pressed_ = false; }
    /// A finger is down on it (pressed on it and not yet lifted).
    bool pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

/// The face of a button: its image darkens and loses its shadow while pressed (it sits
/// down), and dims while the button cannot be pressed. A colour set from elsewhere becomes
/// the new resting colour.
class ButtonFace : public Component {
public:
    static constexpr float kPressed = 0.75f;
    static constexpr float kDisabled = 0.45f;
    void Start() override;
    void LateUpdate() override;

private:
    UIButton* button_ = nullptr;
    class Image* image_ = nullptr;
    glm::vec4 resting_{1.0f};
    glm::vec4 written_{-1.0f};
    bool shadow_ = false;
};

}  // namespace engine::ui

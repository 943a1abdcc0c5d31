#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

/// Clicks when a press that began on it is released over it, as a tap on the phone.
class UIButton : public Selectable {
public:
    Action onClick;

    void OnPointerUp(glm::vec2 screen, bool inside) override;
};

}  // namespace engine::ui

#include "engine/ui/UIButton.h"

namespace engine::ui {

void UIButton::OnPointerUp(glm::vec2, bool inside) {
    if (inside && interactable && isActiveAndEnabled())
        onClick.Invoke();
}

}  // namespace engine::ui

#pragma once
// Something drawn in a UI rectangle: a colour, and whether it stops pointer events.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine::ui {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    /// A hit on this graphic goes to the nearest selectable at or above it, or stops here.
    bool raycastTarget = true;

    void OnDestroy() override;
};

}  // namespace engine::ui

#pragma once
// Something drawn in a UI rectangle: a colour, and whether it stops pointer events.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine::ui {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    /// A hit on this graphic goes to the nearest selectable at or above it, or stops here.
    bool raycastTarget = true;

    void Awake() override;
    void OnDestroy() override;

    enum class Kind : uint8_t { Other, Image, Text };
    /// Lets the UI walk tell images from labels without a type look-up.
    Kind graphicKind() const { return kind_; }

protected:
    Kind kind_ = Kind::Other;
};

}  // namespace engine::ui

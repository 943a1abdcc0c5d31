#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace game {

/// Spins about the vertical axis at 100 degrees per second of game time.
class Rotate : public engine::Component {
public:
    glm::vec3 angle{0.0f};

    void Start() override;
    void Update() override;
};

}  // namespace game

#pragma once
// The point that bends the grass: publishes its world position every frame as the global
// shader vector "_PositionMoving" (x, y, z, 0).
#include "engine/core/Component.h"

namespace game {

class ShaderInteractor : public engine::Component {
public:
    void Update() override;
};

}  // namespace game

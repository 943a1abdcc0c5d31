#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace game {

/// Builds the column of floors labelled with rising multipliers.
class CreateFloors : public engine::Component {
public:
    engine::SceneObject* FloorTemplate = nullptr;
    float Difference = 2.0f;
    int32_t NoOfFloors = 20;
    std::vector<engine::Transform*> AllFloors;
    float Start = 1.0f;
    float Increment = 0.2f;

    void Create();
};

}  // namespace game

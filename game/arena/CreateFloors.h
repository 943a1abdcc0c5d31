#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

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
    /// Builds a copy of `FloorTemplate` (the engine copies scene objects through prefabs);
    /// the scene makes the template itself from the same prefab.
    engine::Prefab FloorPrefab;

    void Create();
};

}  // namespace game

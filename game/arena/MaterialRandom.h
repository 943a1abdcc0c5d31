#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace engine {
class MeshRenderer;
class SkinnedMeshRenderer;
class Material;
}  // namespace engine

namespace game {

/// Per-level material choice for a set of renderers.
class MaterialRandom : public engine::Component {
public:
    std::vector<engine::MeshRenderer*> Meshes;
    std::vector<engine::SkinnedMeshRenderer*> SkinnedMeshRenderers;
    engine::Material* CurrentMat = nullptr;
    std::vector<engine::Material*> Materials;
    static inline int32_t mat = -1;

    void Start() override;
    void ChangeMat();

private:
    void Apply();
};

}  // namespace game

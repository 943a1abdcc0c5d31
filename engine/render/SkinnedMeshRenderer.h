#pragma once
// The rigid-part body: one shape per bone, each drawn with one of this renderer's material
// slots. A flash over "all materials of the body" walks materials().
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace engine {

class Transform;

class SkinnedMeshRenderer : public Renderer {
public:
    struct Part {
        Transform* bone = nullptr;
        MeshShape shape;
        int materialIndex = 0;
    };
    std::vector<Part> parts;

    void AddPart(Transform* bone, const MeshShape& shape, int materialIndex = 0);
    /// World matrix of part `i`.
    glm::mat4 partMatrix(size_t i) const;
    void ObjectGone(const SceneObject& obj);

    ~SkinnedMeshRenderer() override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine

/*
 * Builds a primitive's world matrix from its object's transform and its own shape, and keeps it
 * until either input changes. Each rebuild takes the next number from one counter shared by all
 * renderers; version 0 means nothing has been built yet.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>

namespace engine {

glm::mat4 MeshShape::localMatrix() const {
    // Read right to left: scale first, then rotation, then the move, so `center` is neither scaled
    // nor turned.
    return glm::translate(glm::mat4(1.0f), center) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), size);
}

MeshRenderer::MeshRenderer(MeshShape shape, Material* m) : mesh(shape) {
    if (m)
        SetSharedMaterial(m);
}

namespace {
uint64_t nextVersion = 0;

bool SameShape(const MeshShape& a, const MeshShape& b) {
    return a.primitive == b.primitive && std::memcmp(&a.size, &b.size, sizeof a.size) == 0 &&
           std::memcmp(&a.center, &b.center, sizeof a.center) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}
}  // namespace

const glm::mat4& MeshRenderer::worldMatrix() const {
    const Transform& t = transform();
    const uint64_t at = t.worldVersion();
    if (version_ != 0 && madeAt_ == at && SameShape(madeFrom_, mesh))
        return world_;
    world_ = t.localToWorldMatrix() * mesh.localMatrix();
    madeFrom_ = mesh;
    madeAt_ = at;
    version_ = ++nextVersion;
    return world_;
}

}  // namespace engine

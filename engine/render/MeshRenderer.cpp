#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 MeshShape::localMatrix() const {
    return glm::translate(glm::mat4(1.0f), center) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), size);
}

MeshRenderer::MeshRenderer(MeshShape shape, Material* m) : mesh(shape) {
    if (m)
        SetSharedMaterial(m);
}

glm::mat4 MeshRenderer::worldMatrix() const {
    return transform().localToWorldMatrix() * mesh.localMatrix();
}

}  // namespace engine

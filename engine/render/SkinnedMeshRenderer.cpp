/*
 * Holds a body's parts and drops those whose bone object is destroyed. Awake registers the
 * renderer with one shared system, which passes each destroyed object to ObjectGone on every
 * listed body.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

namespace {
// Parts point at bone objects; one that is destroyed on its own must leave the body.
class BodySystem : public System {
public:
    BodySystem() : System(SystemOrder::Render) {}
    static BodySystem& Get() {
        static BodySystem* s = new BodySystem();
        return *s;
    }
    std::vector<SkinnedMeshRenderer*> bodies;
    void ObjectDestroyed(SceneObject& obj) override {
        for (SkinnedMeshRenderer* b : bodies)
            b->ObjectGone(obj);
    }
};
}  // namespace

void SkinnedMeshRenderer::AddPart(Transform* bone, const MeshShape& shape, int materialIndex) {
    if (bone)
        parts.push_back({bone, shape, materialIndex});
}

// The shape's local matrix applies first, then the bone's. An index out of range throws, and the
// bone must still be alive.
glm::mat4 SkinnedMeshRenderer::partMatrix(size_t i) const {
    const Part& p = parts.at(i);
    return p.bone->localToWorldMatrix() * p.shape.localMatrix();
}

// Erasing shifts the parts that follow, so an index kept from before a destruction may name
// another part.
void SkinnedMeshRenderer::ObjectGone(const SceneObject& obj) {
    std::erase_if(parts, [&obj](const Part& p) { return p.bone == &obj.transform(); });
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
    // Repeats the erase in OnDestroy for a renderer deleted without that call; a second erase
    // finds nothing. A pointer left in the list would be used at the next destruction.
    std::erase(BodySystem::Get().bodies, this);
}

void SkinnedMeshRenderer::Awake() {
    Engine::Get().AddSystem(&BodySystem::Get());
    auto& list = BodySystem::Get().bodies;
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void SkinnedMeshRenderer::OnDestroy() {
    std::erase(BodySystem::Get().bodies, this);
}

}  // namespace engine

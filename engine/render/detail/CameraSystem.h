#pragma once
// The frame-loop side of the camera model: brains step in late update, target groups forget
// destroyed members, impulses age.
#include "engine/core/Engine.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class CameraBrain;
class CameraTargetGroup;
class VirtualCamera;
}  // namespace engine

namespace engine::detail {

struct Impulse {
    glm::vec3 velocity{0.0f};
    float duration = 0.25f;
    float frequency = 1.0f;
    float age = 0.0f;
};

class CameraSystem : public System {
public:
    CameraSystem() : System(SystemOrder::Camera) {}
    static CameraSystem& Get();

    std::vector<CameraBrain*> brains;
    std::vector<CameraTargetGroup*> groups;
    std::vector<VirtualCamera*> cameras;
    std::vector<Impulse> impulses;
    uint64_t activationCounter = 0;

    void Join();
    template <class T>
    static void Drop(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }

    void LateUpdate() override;
    void ObjectDestroyed(SceneObject& obj) override;
    void Reset() override;
    /// Ages the impulses by `dt` (scaled or real, as the brain that shakes asks).
    void AgeImpulses(float dt);
    glm::vec3 ShakeOffset() const;

private:
    int64_t agedFrame_ = -1;
};

}  // namespace engine::detail

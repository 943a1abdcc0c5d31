#include "engine/render/detail/CameraSystem.h"

#include "engine/core/Time.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

CameraSystem& CameraSystem::Get() {
    static CameraSystem* system = new CameraSystem();
    return *system;
}

void CameraSystem::Join() {
    Engine::Get().AddSystem(this);
}

void CameraSystem::LateUpdate() {
    const auto list = brains;  // a brain's step never adds brains, but stay safe
    for (CameraBrain* b : list)
        if (std::find(brains.begin(), brains.end(), b) != brains.end() && b->isActiveAndEnabled())
            b->Step(b->ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime);
    if (list.empty())
        AgeImpulses(Time::deltaTime);
}

void CameraSystem::ObjectDestroyed(SceneObject& obj) {
    for (CameraTargetGroup* g : groups)
        g->ForgetObject(obj);
    // A shot must not keep following or looking at what is gone.
    for (VirtualCamera* v : cameras) {
        if (v->Follow == &obj.transform())
            v->Follow = nullptr;
        if (v->LookAt == &obj.transform())
            v->LookAt = nullptr;
        if (v->followGroup && &v->followGroup->gameObject() == &obj)
            v->followGroup = nullptr;
    }
}

void CameraSystem::Reset() {
    impulses.clear();
    agedFrame_ = -1;  // frame numbers start again
}

void CameraSystem::AgeImpulses(float dt) {
    // Several brains in one frame age the shake once.
    if (agedFrame_ == Time::frameCount)
        return;
    agedFrame_ = Time::frameCount;
    for (Impulse& i : impulses)
        i.age += dt;
    std::erase_if(impulses, [](const Impulse& i) { return i.age >= i.duration; });
}

glm::vec3 CameraSystem::ShakeOffset() const {
    glm::vec3 sum{0.0f};
    for (const Impulse& i : impulses) {
        const float t = i.duration > 0.0f ? i.age / i.duration : 1.0f;
        // Sharp attack, smooth decay; a few incommensurate sines so it does not hum.
        const float envelope = std::min(1.0f, t * 10.0f) * (1.0f - t) * (1.0f - t);
        const float w = 2.0f * 3.14159265f * 18.0f * i.frequency * i.age;
        const glm::vec3 wobble{std::sin(w * 1.13f), std::sin(w + 1.7f), std::sin(w * 0.87f + 0.5f)};
        const float len = glm::length(i.velocity);
        sum +=
            envelope * (i.velocity * wobble.y + glm::vec3(wobble.x, 0.0f, wobble.z) * len * 0.5f);
    }
    return sum;
}

}  // namespace engine::detail

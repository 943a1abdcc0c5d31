#pragma once
// A live empty scene and builders for the physics tests; one frame = one fixed step.
#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

#include <string>

namespace testing_support {

class PhysicsFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = &LoadScene([](engine::Scene&) {});
    }
    engine::PhysicsWorld& world() { return engine::PhysicsWorld::Get(); }

    engine::SceneObject& Object(const std::string& name, const glm::vec3& pos, int layer = 0) {
        auto& o = scene->CreateObject(name);
        o.transform().SetPosition(pos);
        o.layer = layer;
        return o;
    }
    engine::BoxCollider& Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size,
                             int layer = 0) {
        auto* box = Object(name, pos, layer).AddComponent<engine::BoxCollider>();
        box->size = size;
        return *box;
    }
    /// A 40 x 40 floor whose top is at y = 0.
    engine::BoxCollider& Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    /// A mover standing on its feet at `feet` (centre one unit up).
    engine::CharacterMover& Mover(const std::string& name, const glm::vec3& feet, int layer = 0) {
        auto* m = Object(name, feet, layer).AddComponent<engine::CharacterMover>();
        m->center = {0, 1, 0};
        return *m;
    }
    /// Frames of exactly one fixed step each.
    void Steps(int n) { engine::Engine::Get().StepFrames(n, engine::Time::fixedDeltaTime); }

    engine::Scene* scene = nullptr;
};

}  // namespace testing_support

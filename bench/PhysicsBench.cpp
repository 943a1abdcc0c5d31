// Physics cost of the fight: a player and a ring of enemies, each a capsule mover with a
// kinematic ragdoll, in a walled arena.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kEnemyLayer = 8;

struct Arena {
    engine::CharacterMover* player = nullptr;
    std::vector<engine::CharacterMover*> enemies;
};

void Humanoid(engine::SceneObject& root) {
    const auto bone = [](engine::SceneObject& parent, const char* name,
                         glm::vec3 local) -> engine::SceneObject& {
        engine::SceneObject& b = parent.CreateChild(name);
        b.transform().SetLocalPosition(local);
        return b;
    };
    engine::SceneObject& hips = bone(root, "Hips", {0, 1.0f, 0});
    engine::SceneObject& spine = bone(hips, "Spine", {0, 0.3f, 0});
    bone(spine, "Head", {0, 0.45f, 0});
    bone(bone(spine, "UpperArm.L", {-0.2f, 0.35f, 0}), "LowerArm.L", {-0.3f, 0, 0});
    bone(bone(spine, "UpperArm.R", {0.2f, 0.35f, 0}), "LowerArm.R", {0.3f, 0, 0});
    bone(bone(hips, "UpperLeg.L", {-0.1f, -0.05f, 0}), "LowerLeg.L", {0, -0.45f, 0});
    bone(bone(hips, "UpperLeg.R", {0.1f, -0.05f, 0}), "LowerLeg.R", {0, -0.45f, 0});
    root.AddComponent<engine::Ragdoll>();
}

engine::CharacterMover* AddMover(engine::SceneObject& o) {
    auto* m = o.AddComponent<engine::CharacterMover>();
    m->center = {0, 1, 0};
    return m;
}

Arena BuildArena(int enemies) {
    auto& e = engine::Engine::Get();
    e.Reset(1);
    Arena arena;
    e.scenes().Register(0, "Bench", [&](engine::Scene& s) {
        const auto box = [&](const char* name, glm::vec3 pos, glm::vec3 size) {
            auto& o = s.CreateObject(name);
            o.transform().SetLocalPosition(pos);
            o.AddComponent<engine::BoxCollider>()->size = size;
        };
        box("Floor", {0, -0.5f, 0}, {60, 1, 60});
        box("WallN", {0, 2, 30}, {60, 4, 1});
        box("WallS", {0, 2, -30}, {60, 4, 1});
        box("WallE", {30, 2, 0}, {1, 4, 60});
        box("WallW", {-30, 2, 0}, {1, 4, 60});
        auto& player = s.CreateObject("Player");
        arena.player = AddMover(player);
        // Rings of eight, four units apart, like the director's spawn ring.
        for (int i = 0; i < enemies; ++i) {
            const float ring = 5.0f + 4.0f * static_cast<float>(i / 8);
            const float a = static_cast<float>(i % 8) * 0.785398f + 0.2f * (i / 8);
            auto& enemy = s.CreateObject("Enemy");
            enemy.tag = "Enemy";
            enemy.layer = kEnemyLayer;
            enemy.transform().SetLocalPosition({ring * std::cos(a), 0, ring * std::sin(a)});
            arena.enemies.push_back(AddMover(enemy));
            Humanoid(enemy);
        }
    });
    e.scenes().LoadScene(0);
    // Settle everyone on the floor.
    arena.player->Move({0, -0.1f, 0});
    for (auto* m : arena.enemies)
        m->Move({0, -0.1f, 0});
    return arena;
}

// The world's own fixed step: syncing moved transforms, the Bullet step, triggers.
void BM_PhysicsFixedStep(benchmark::State& state) {
    Arena arena = BuildArena(static_cast<int>(state.range(0)));
    auto& world = engine::PhysicsWorld::Get();
    float t = 0.0f;
    for (auto _ : state) {
        // The animation and tweens move the enemies between steps.
        t += 0.02f;
        for (size_t i = 0; i < arena.enemies.size(); ++i) {
            auto& tr = arena.enemies[i]->transform();
            tr.SetLocalPosition(tr.localPosition() +
                                glm::vec3{0.001f * std::sin(t + static_cast<float>(i)), 0, 0});
        }
        world.FixedStep(engine::Time::fixedDeltaTime);
    }
    state.counters["objects"] = world.objectCount();
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_PhysicsFixedStep)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// After the final blow: the same step with one enemy's ragdoll dynamic and tumbling.
void BM_PhysicsFixedStepOneRagdoll(benchmark::State& state) {
    Arena arena = BuildArena(8);
    auto& world = engine::PhysicsWorld::Get();
    arena.enemies[0]->SetEnabled(false);
    auto* ragdoll = arena.enemies[0]->GetComponent<engine::Ragdoll>();
    ragdoll->SetKinematic(false);
    int steps = 0;
    for (auto _ : state) {
        // Relaunch now and then so that it keeps moving instead of going to sleep.
        if (steps++ % 200 == 0)
            ragdoll->mainBody()->AddForce({0, 30000.0f, 0});
        world.FixedStep(engine::Time::fixedDeltaTime);
    }
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_PhysicsFixedStepOneRagdoll)->Unit(benchmark::kMicrosecond);

// Circles the arena centre with a push down, as the locomotion moves the fighters.
struct Circler : engine::Component {
    float speed = 0.667f;
    void Update() override {
        const glm::vec3 p = transform().position();
        const glm::vec3 tangent = glm::normalize(glm::vec3(-p.z, 0, p.x) + 1e-4f);
        GetComponent<engine::CharacterMover>()->Move(tangent * (speed * engine::Time::deltaTime) +
                                                     glm::vec3(0, -0.01f, 0));
    }
};

// Casts from its object every frame, like the target selection but `count` times.
struct Caster : engine::Component {
    int count = 1000;
    int hits = 0;
    void Update() override {
        auto& world = engine::PhysicsWorld::Get();
        const glm::vec3 origin = transform().position() + glm::vec3(0, 1, 0);
        for (int i = 0; i < count; ++i) {
            const float a = static_cast<float>(i) * 0.0062832f;
            auto hit = world.SphereCast(origin, 3.0f, {std::cos(a), 0, std::sin(a)}, 10.0f,
                                        engine::LayerMask::Layer(kEnemyLayer));
            hits += hit ? 1 : 0;
        }
    }
};

// One fight frame through the frame loop with one fixed step: every fighter's mover
// moves in its update, then the world steps.
void BM_PhysicsFrame(benchmark::State& state) {
    Arena arena = BuildArena(static_cast<int>(state.range(0)));
    arena.player->gameObject().AddComponent<Circler>()->speed = 3.0f;
    for (auto* m : arena.enemies)
        m->gameObject().AddComponent<Circler>();
    auto& e = engine::Engine::Get();
    for (auto _ : state)
        e.Step(engine::Time::fixedDeltaTime);
    e.Reset(1);
}
BENCHMARK(BM_PhysicsFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// The same frame without the fighters: what the loop itself costs, to subtract.
void BM_PhysicsFrameBaseline(benchmark::State& state) {
    Arena arena = BuildArena(static_cast<int>(state.range(0)));
    for (auto* m : arena.enemies)
        m->gameObject().AddComponent<engine::Component>();
    auto& e = engine::Engine::Get();
    for (auto _ : state)
        e.Step(engine::Time::fixedDeltaTime);
    e.Reset(1);
}
BENCHMARK(BM_PhysicsFrameBaseline)->Arg(8)->Arg(128)->Unit(benchmark::kMicrosecond);

// The target selection's cast (radius 3, ten units, the enemy layer) in turning directions
// from the player, 1,000 times in one frame.
void BM_SphereCast1000(benchmark::State& state) {
    Arena arena = BuildArena(8);
    auto* caster = arena.player->gameObject().AddComponent<Caster>();
    auto& e = engine::Engine::Get();
    for (auto _ : state)
        e.Step(engine::Time::fixedDeltaTime);
    benchmark::DoNotOptimize(caster->hits);
    state.counters["per_cast"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    e.Reset(1);
}
BENCHMARK(BM_SphereCast1000)->Unit(benchmark::kMicrosecond);

}  // namespace

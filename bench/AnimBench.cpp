// Per-frame cost of the animation, camera and particle models with a fight's worth of
// fighters: a player and N enemies on the rigid-part skeleton, a camera brain framing them
// all, and their hit effects.
#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VirtualCamera.h"
#include "game/content/BrawlerClips.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Raw pointers to components that live on the scene's objects. Fight deletes nothing, so the
// pointers are good just as long as the scene that Build loaded.
struct Fight {
    std::vector<engine::Animator*> enemies;
    engine::Animator* player = nullptr;
    std::vector<engine::ParticleSystem*> effects;
};

// The scene callback fills the local f by reference, so the scene has to be built before Build
// returns and must not be loaded again afterwards. Passing 0 enemies still yields the player, the
// camera rig and the three effects.
Fight Build(int enemies) {
    engine::Engine& e = engine::Engine::Get();
    e.Reset(1);
    Fight f;
    e.scenes().Register(0, "bench", [&f, enemies](engine::Scene& s) {
        engine::SceneObject& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<engine::Camera>();
        cam.AddComponent<engine::CameraBrain>();
        auto* group = s.CreateObject("Group").AddComponent<engine::CameraTargetGroup>();
        auto* shot = s.CreateObject("Fight Camera").AddComponent<engine::VirtualCamera>();
        shot->followGroup = group;

        engine::SceneObject& player = s.CreateObject("Player");
        engine::BuildHumanoid(player);
        f.player = player.AddComponent<engine::Animator>(&game::brawler::PlayerController());
        group->AddMember(&player.transform(), 1, 0);
        for (int i = 0; i < enemies; ++i) {
            engine::SceneObject& o = s.CreateObject("Enemy");
            // Spaces the enemies evenly on a circle of radius 5 around the origin. With 8 enemies,
            // i = 2 gives a quarter turn and a position near (0, 0, 5). With none the loop body
            // never runs, so there is no division by zero.
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(enemies);
            o.transform().SetPosition({5 * std::cos(a), 0, 5 * std::sin(a)});
            engine::BuildHumanoid(o);
            f.enemies.push_back(
                o.AddComponent<engine::Animator>(&game::brawler::EnemyController()));
            group->AddMember(&o.transform(), 1, 1);
        }
        // Three systems let Frame take them in turn, so consecutive blows play on different ones.
        for (int i = 0; i < 3; ++i) {
            auto* p = s.CreateObject("Hit").AddComponent<engine::ParticleSystem>();
            p->bursts = {{0.0f, 30}};
            p->gravityModifier = 1.0f;
            p->colorOverLifetime.keys = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
            f.effects.push_back(p);
        }
    });
    e.scenes().LoadScene(0);
    // Runs two frames here, ahead of the callers' timed loops, so the first steps after loading
    // are not measured.
    e.StepFrames(2);
    return f;
}

// The fight's traffic: every enemy sets its locomotion floats each frame, one strikes now and
// then, the player attacks in rotation and a hit effect bursts with each blow.
void Frame(Fight& f, int64_t frame) {
    const float dt = 1.0f / 60.0f;
    for (size_t i = 0; i < f.enemies.size(); ++i) {
        engine::Animator* a = f.enemies[i];
        // Frames divided by 60 count whole seconds, and adding i puts neighbours in opposite
        // modes. At frame 0 enemy 0 strafes while enemy 1 runs; at frame 60 they swap. This keeps
        // both kinds of locomotion, and the changes between them, in the measured load.
        const bool strafing = ((frame / 60 + static_cast<int64_t>(i)) % 2) == 0;
        a->SetFloat("InputMagnitude", strafing ? 0.0f : 1.0f, 0.2f, dt);
        a->SetBool("Strafe", strafing);
        a->SetFloat("StrafeDirection", strafing ? 1.0f : 0.0f, 0.2f, dt);
    }
    // The empty check also protects the modulo below from a zero size. With 8 enemies, frame 180
    // picks enemy 2.
    if (frame % 90 == 0 && !f.enemies.empty())
        f.enemies[static_cast<size_t>(frame / 90) % f.enemies.size()]->SetTrigger("AirPunch");
    // Four attacks and three effects rotate on the same blow number, so a pairing repeats after 12
    // blows, or 540 frames. Frame 225 is blow 5: it triggers AirKick2 and plays effect 2.
    if (frame % 45 == 0) {
        static const char* kAttacks[] = {"AirKick", "AirKick2", "AirPunch", "AirKick3"};
        f.player->SetTrigger(kAttacks[(frame / 45) % 4]);
        f.effects[static_cast<size_t>(frame / 45) % f.effects.size()]->Play();
    }
    f.player->SetFloat("InputMagnitude", 0.5f, 0.1f, dt);
    // Parameters and triggers are set before the step, so this frame's update is the one that
    // works with them.
    engine::Engine::Get().Step(dt);
}

// Building happens outside the timed loop. The frame number carries on across iterations, so the
// reported time averages quiet frames with those that carry a strike, a blow or a change of mode.
void BM_FightFrame(benchmark::State& state) {
    Fight f = Build(static_cast<int>(state.range(0)));
    int64_t frame = 0;
    for (auto _ : state)
        Frame(f, frame++);
    state.counters["enemies"] = static_cast<double>(state.range(0));
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_FightFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// One animator step alone (pose sampling, blend, bone writes) on a blend-tree state.
void BM_AnimatorAdvance(benchmark::State& state) {
    // One enemy is enough, and front() needs at least that one. Advance is then called directly
    // rather than through the engine's step, which keeps the camera and the particles out of the
    // timing.
    Fight f = Build(1);
    engine::Animator* a = f.enemies.front();
    a->SetFloat("InputMagnitude", 0.7f);
    for (auto _ : state)
        a->Advance(1.0f / 60.0f);
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_AnimatorAdvance)->Unit(benchmark::kNanosecond);

// Simulates one effect with a constant number of live particles, so each iteration does comparable
// work.
void BM_ParticleSimulate(benchmark::State& state) {
    Fight f = Build(0);
    engine::ParticleSystem* p = f.effects.front();
    // The limit is raised to the benchmark argument before Emit asks for that many.
    p->maxParticles = static_cast<int>(state.range(0));
    // A lifetime of a million seconds is about 60 million steps of 1/60, so particles do not
    // expire during the run and thin out the load.
    p->startLifetimeMin = p->startLifetimeMax = 1e6f;
    p->Emit(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p->Simulate(1.0f / 60.0f);
    // Counts one item per particle per step, which makes the reported rate particles per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_ParticleSimulate)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

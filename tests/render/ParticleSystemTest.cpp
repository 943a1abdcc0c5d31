/*
 * Drives particle systems through the engine's frames and checks how many particles live, where
 * they are and when a system stops. The fixture puts one system on an object and a second on its
 * child, because Play, Stop and Clear reach down the hierarchy unless told otherwise. The later
 * tests override the short lifetimes set there. The last test leaves the fixture out, as it resets
 * the engine itself to compare two runs.
 */
#include "engine/render/ParticleSystem.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleForceField.h"

#include <gtest/gtest.h>

namespace {

using engine::ParticleSystem;

class ParticleSystemTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            engine::SceneObject& o = s.CreateObject("Hit");
            parent = o.AddComponent<ParticleSystem>();
            child = o.CreateChild("Sparks").AddComponent<ParticleSystem>();
            for (ParticleSystem* p : {parent, child}) {
                // 50 a second for 0.5 s is about 25 particles, each living 0.4 s, so the last of a
                // one-shot are gone at about 0.9 s.
                p->rateOverTime = 50.0f;
                p->duration = 0.5f;
                p->startLifetimeMin = p->startLifetimeMax = 0.4f;
            }
        });
    }
    ParticleSystem* parent = nullptr;
    ParticleSystem* child = nullptr;
};

TEST_F(ParticleSystemTest, PlayAndStopReachTheChildrenAndStoppedParticlesLiveOut) {
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    // After 0.2 s about 10 particles are out and none has reached its 0.4 s, so a count above 5
    // leaves room for frame rounding.
    Seconds(0.2f);
    EXPECT_GT(parent->particleCount(), 5);
    EXPECT_GT(child->particleCount(), 5);
    parent->Stop();
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    const int alive = child->particleCount();
    Frames(1);
    EXPECT_GT(child->particleCount(), 0);
    EXPECT_LE(child->particleCount(), alive);  // no new ones
    // Longer than the 0.4 s lifetime, so whatever was alive at the stop has run out.
    Seconds(0.5f);
    EXPECT_EQ(child->particleCount(), 0);

    child->Play(false);  // alone
    EXPECT_FALSE(parent->isPlaying());
    Seconds(0.1f);
    parent->Clear();  // with children by default
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(ParticleSystemTest, AOneShotEndsByItselfAndEmitAddsAtOnce) {
    child->SetEnabled(false);
    parent->Play(false);
    // At 0.5 s emission is over but the youngest particles still live, and that counts as playing.
    // At 1.0 s both are over.
    Seconds(0.5f);
    EXPECT_TRUE(parent->isPlaying());  // particles from the end of emission still alive
    Seconds(0.5f);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_EQ(parent->particleCount(), 0);
    parent->Emit(50);
    EXPECT_EQ(parent->particleCount(), 50);
    EXPECT_FALSE(parent->isPlaying());
    parent->maxParticles = 60;
    // 50 are alive and the limit is 60, so only 10 of these 50 are added.
    parent->Emit(50);
    EXPECT_EQ(parent->particleCount(), 60);
}

TEST_F(ParticleSystemTest, ParticlesFallFadeAndStayInWorldSpace) {
    parent->simulationSpace = engine::ParticleSimulationSpace::World;
    parent->gravityModifier = 1.0f;
    // No speed and no radius: the particle starts exactly at the emitter, and gravity alone moves
    // it.
    parent->startSpeedMin = parent->startSpeedMax = 0.0f;
    parent->shapeRadius = 0.0f;
    parent->startLifetimeMin = parent->startLifetimeMax = 1.0f;
    parent->colorOverLifetime.keys = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    parent->transform().SetPosition({3, 0, 0});
    parent->Emit(1);
    parent->transform().SetPosition({-3, 0, 0});  // the emitter moves; the particle does not
    // One step of 0.5 s. The speed is updated first, to 9.81 * 0.5, and then carries the particle
    // for 0.5 s, which gives 9.81 * 0.25, twice the exact fall. Half the lifetime has passed, so
    // alpha is halfway from 1 to 0.
    parent->Simulate(0.5f);
    const engine::Particle& p = parent->particles().front();
    EXPECT_NEAR(parent->WorldPosition(p).x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.position.y, -9.81f * 0.25f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(ParticleSystemTest, AnActiveForceFieldDrawsParticlesInAndAbsorbsThem) {
    parent->simulationSpace = engine::ParticleSimulationSpace::World;
    parent->startSpeedMin = parent->startSpeedMax = 2.0f;
    // The test runs for 5 s in all, well inside this lifetime, so particles that vanish were
    // absorbed and did not just expire.
    parent->startLifetimeMin = parent->startLifetimeMax = 10.0f;
    parent->externalForces = true;
    child->startLifetimeMin = child->startLifetimeMax = 10.0f;  // takes no external forces
    engine::SceneObject& balance = engine::CreateObject("Balance");
    balance.transform().SetPosition({0, 5, 0});
    auto* field = balance.AddComponent<engine::ParticleForceField>();
    field->absorbRadius = 0.3f;
    balance.SetActive(false);
    parent->Emit(20);
    child->Emit(20);
    Seconds(1.0f);
    EXPECT_EQ(parent->particleCount(), 20);  // an inactive field pulls nothing
    balance.SetActive(true);
    Seconds(4.0f);
    EXPECT_EQ(parent->particleCount(), 0);  // every coin reached the balance
    EXPECT_EQ(child->particleCount(), 20);
}

}  // namespace

namespace {

TEST(ParticleSystemRerun, AfterAnEngineResetEffectsRepeatTheirParticles) {
    auto run = [] {
        // The platform and the engine are reset before the scene is registered and loaded, so both
        // runs start from the same state.
        testing_support::ResetPlatform();
        engine::Engine::Get().Reset(3);
        engine::Engine::Get().scenes().Register(0, "Rerun", [](engine::Scene&) {});
        engine::Engine::Get().scenes().LoadScene(0);
        auto* p = engine::CreateObject("Sparks").AddComponent<ParticleSystem>();
        p->Emit(5);
        std::vector<glm::vec3> v;
        for (const engine::Particle& q : p->particles())
            v.push_back(q.velocity);
        return v;
    };
    const auto first = run();
    const auto second = run();
    engine::Engine::Get().Reset(1);
    // The velocities are compared exactly, in order of emission; a single different random draw
    // would show.
    EXPECT_EQ(first, second);
}

}  // namespace

#pragma once
// A CPU particle effect. Play starts emission (with the children's systems by default);
// Stop ends emission while live particles play out; Clear removes the live particles; Emit
// adds particles at once. Simulated in the component's update, in scaled time unless
// useUnscaledTime. Random values come from the system's own stream, never the game's.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Texture;

enum class ParticleSimulationSpace { Local, World };
/// World: drawn in the 3D scene. UI: drawn in the UI layer, positions in UI pixels relative
/// to the object's place on screen.
enum class ParticleRenderSpace { World, UI };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleEmitShape { Point, Sphere, Hemisphere, Cone, Circle };

struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

/// Colour keys over the normalised age 0..1 (multiplies the start colour). Empty = white.
struct ColorGradient {
    std::vector<std::pair<float, glm::vec4>> keys;
    glm::vec4 Evaluate(float t) const;
};

struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 color{1.0f};
    float startSize = 0.1f;
    float size = 0.1f;
    float rotation = 0.0f;  // radians
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public Component {
public:
    // Main
    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = false;
    float startLifetimeMin = 0.5f, startLifetimeMax = 1.0f;
    float startSpeedMin = 1.0f, startSpeedMax = 3.0f;
    float startSizeMin = 0.1f, startSizeMax = 0.2f;
    glm::vec4 startColor{1.0f};
    /// Multiplies world gravity (−9.81 on y).
    float gravityModifier = 0.0f;
    /// Fraction of speed lost per second.
    float drag = 0.0f;
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    ParticleRenderSpace renderSpace = ParticleRenderSpace::World;
    bool useUnscaledTime = false;
    // Emission
    float rateOverTime = 0.0f;
    std::vector<ParticleBurst> bursts;
    // Shape: where particles start and which way they fly (along the object's +y for a cone)
    ParticleEmitShape shape = ParticleEmitShape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngleDegrees = 25.0f;
    // Over lifetime
    ColorGradient colorOverLifetime;
    float endSizeMultiplier = 1.0f;
    /// Whether live ParticleForceFields pull this system's particles.
    bool externalForces = false;
    // Look
    Texture* texture = nullptr;
    bool additive = false;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    /// Adds `count` particles now, whether or not the system plays.
    void Emit(int count);
    /// From Play until Stop, or until a one-shot system has emitted and its particles died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isPaused() const { return false; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Position of a particle in world space (UI-space systems: in the object's UI frame).
    glm::vec3 WorldPosition(const Particle& p) const;
    /// Seconds since Play.
    float time() const { return time_; }

    /// One simulation step of `dt` seconds (the update calls it).
    void Simulate(float dt);
    /// Reseeds the system's own random stream (repeatable effects in tests).
    void Seed(uint32_t seed) { rng_ = seed ? seed : 1u; }

    void Awake() override;
    void Update() override;

private:
    template <class F>
    void ForEachSystem(bool withChildren, F&& f);
    float Rand01();
    float RandRange(float a, float b) { return a + (b - a) * Rand01(); }
    void SpawnOne();
    void ApplyForceFields(float dt);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
    uint32_t rng_;
};

}  // namespace engine

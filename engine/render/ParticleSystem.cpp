/*
 * Simulates particles on the CPU. Play arms a system and fires its time-zero bursts; Update then
 * feeds a time step to Simulate, which ages and moves the live particles, applies force fields,
 * drops the expired ones and only then emits new ones from the rate and the burst list. New
 * particles all pass through Emit, which holds the maxParticles cap, and SpawnOne, which draws
 * from the system's own random stream. Awake or Seed must set that stream before anything draws
 * from it.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleForceField.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Effects draw from their own streams, seeded in creation order from a counter that restarts
// with the engine, so a rerun with the same seed looks the same too.
class ParticleSeeds : public System {
public:
    ParticleSeeds() : System(SystemOrder::Render) {}
    static ParticleSeeds& Get() {
        static ParticleSeeds* s = new ParticleSeeds();
        return *s;
    }
    uint32_t Next() {
        Engine::Get().AddSystem(this);
        counter_ = counter_ * 1664525u + 1013904223u;
        // Forces the low bit on, since a xorshift state of zero would give zeros for ever.
        return counter_ | 1u;
    }
    void Reset() override { counter_ = kStart; }

private:
    static constexpr uint32_t kStart = 0x9E3779B9u;
    uint32_t counter_ = kStart;
};

uint32_t NextSeed() {
    return ParticleSeeds::Get().Next();
}
constexpr float kGravity = -9.81f;
}  // namespace

// Keys must be in time order, as the first key at or after t ends the segment. With keys at 0 and
// 0.5, t = 0.125 gives f = 0.25, a quarter of the way to the second colour. Two keys at one time
// make a hard step: at that time the earlier key's colour holds, just after it the later one's.
glm::vec4 ColorGradient::Evaluate(float t) const {
    if (keys.empty())
        return glm::vec4(1.0f);
    if (t <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const float span = keys[i].first - keys[i - 1].first;
            const float f = span > 0.0f ? (t - keys[i - 1].first) / span : 1.0f;
            return glm::mix(keys[i - 1].second, keys[i].second, f);
        }
    }
    return keys.back().second;
}

float ParticleSystem::Rand01() {
    // xorshift32: cheap, and keeps the game's random stream untouched by effects.
    uint32_t x = rng_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_ = x;
    // 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Awake() {
    // Seeds first, because Play can fire bursts that draw random numbers. Children are left to
    // their own playOnAwake.
    rng_ = NextSeed();
    if (playOnAwake)
        Play(false);
}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    // Puts this system in front if the search did not return it, so f reaches it either way.
    if (std::find(all.begin(), all.end(), this) == all.end())
        all.insert(all.begin(), this);
    for (ParticleSystem* p : all)
        f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& p) {
        if (p.playing_ && p.emitting_)
            return;  // already playing: keep going, as the trail expects
        // A one-shot system that has stopped emitting but still has live particles starts over
        // here and keeps those particles.
        p.playing_ = true;
        p.emitting_ = true;
        p.time_ = 0.0f;
        p.emitDebt_ = 0.0f;
        p.nextBurst_ = 0;
        // The bursts are walked with a single index that moves forward, so they must be in time
        // order; a burst added during play has to keep that order.
        std::sort(p.bursts.begin(), p.bursts.end(),
                  [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
        // Bursts at time 0 go off with the play call, so a hit effect shows this frame.
        while (p.nextBurst_ < p.bursts.size() && p.bursts[p.nextBurst_].time <= 0.0f)
            p.Emit(p.bursts[p.nextBurst_++].count);
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEachSystem(withChildren, [behavior](ParticleSystem& p) {
        // Simulate still ages and moves the particles of a stopped system; it only skips the clock
        // and the emission.
        p.playing_ = false;
        p.emitting_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear)
            p.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    // The cap cuts the count short: with 998 of 1000 particles alive, a count of 5 adds 2, and the
    // other 3 are dropped, not put off.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i)
        SpawnOne();
}

void ParticleSystem::SpawnOne() {
    Particle p;
    glm::vec3 dir{0.0f, 1.0f, 0.0f};
    glm::vec3 pos{0.0f};
    auto randomUnit = [this] {
        // Draws points in a cube until one lies inside the unit ball, then normalises it. That
        // spreads directions evenly, where normalising every cube point would favour the corners.
        // About 52% of tries succeed, so all eight fail roughly once in 380 calls, and straight up
        // is used then.
        for (int tries = 0; tries < 8; ++tries) {
            glm::vec3 v{RandRange(-1, 1), RandRange(-1, 1), RandRange(-1, 1)};
            const float l = glm::length(v);
            if (l > 1e-3f && l <= 1.0f)
                return v / l;
        }
        return glm::vec3(0.0f, 1.0f, 0.0f);
    };
    switch (shape) {
        case ParticleEmitShape::Point:
            dir = randomUnit();
            break;
        case ParticleEmitShape::Sphere:
            dir = randomUnit();
            pos = dir * shapeRadius * Rand01();
            break;
        case ParticleEmitShape::Hemisphere:
            dir = randomUnit();
            dir.y = std::abs(dir.y);
            pos = dir * shapeRadius * Rand01();
            break;
        case ParticleEmitShape::Cone: {
            // The square roots make up for the smaller area near the axis; with a plain Rand01
            // both directions and start points would crowd the middle. One phi serves both, so a
            // particle flies outward from where it starts.
            const float a = glm::radians(coneAngleDegrees) * std::sqrt(Rand01());
            const float phi = RandRange(0.0f, 6.2831853f);
            dir = {std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi)};
            const float r = shapeRadius * std::sqrt(Rand01());
            pos = {r * std::cos(phi), 0.0f, r * std::sin(phi)};
            break;
        }
        case ParticleEmitShape::Circle: {
            const float phi = RandRange(0.0f, 6.2831853f);
            dir = {std::cos(phi), 0.0f, std::sin(phi)};
            pos = dir * shapeRadius * Rand01();
            break;
        }
    }
    const float speed = RandRange(startSpeedMin, startSpeedMax);
    p.position = pos;
    p.velocity = dir * speed;
    if (simulationSpace == ParticleSimulationSpace::World) {
        const Transform& t = transform();
        // The velocity takes only the rotation, so the speed stays as drawn whatever the object's
        // scale.
        p.position = t.TransformPoint(pos);
        p.velocity = t.rotation() * p.velocity;
    }
    // Kept above zero because Simulate divides the age by it.
    p.lifetime = std::max(RandRange(startLifetimeMin, startLifetimeMax), 0.001f);
    p.startSize = p.size = RandRange(startSizeMin, startSizeMax);
    p.startColor = startColor;
    p.color = startColor * colorOverLifetime.Evaluate(0.0f);
    p.rotation = RandRange(0.0f, 6.2831853f);
    particles_.push_back(p);
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    // A zero step, as when scaled time stands still, changes nothing: no particle expires and none
    // is born.
    if (dt <= 0.0f)
        return;
    // Age and move what is alive first, so particles born this step start at their origin.
    const glm::vec3 gravity{0.0f, kGravity * gravityModifier, 0.0f};
    // Clamped so that a long step with strong drag halts particles instead of turning them round:
    // drag 2 at dt 0.6 would give -0.2 and is taken as 0.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = p.startColor * colorOverLifetime.Evaluate(f);
        // Worked out from the start size each step, so nothing accumulates: an endSizeMultiplier
        // of 0.5 gives 0.75 of the start size at half the lifetime.
        p.size = p.startSize * (1.0f + (endSizeMultiplier - 1.0f) * f);
    }
    // Runs after the move, so the pull shows in positions from the next step, and before the
    // erase, so absorbed particles go in this one.
    if (externalForces)
        ApplyForceFields(dt);
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_)
        return;
    const float before = time_;
    time_ += dt;
    if (emitting_) {
        // A one-shot system's last step counts only up to duration. The fraction of a particle
        // left over is carried on: a rate of 30 at dt 0.05 adds 1.5, which spawns 1 and leaves
        // 0.5, so the next step spawns 2.
        const float end = looping ? time_ : std::min(time_, duration);
        const float span = std::max(end - before, 0.0f);
        emitDebt_ += rateOverTime * span;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        if (!looping) {
            // As `end` stops at duration, this loop does not reach bursts timed later than that.
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end)
                Emit(bursts[nextBurst_++].count);
        } else {
            // Bursts rearm every cycle; the rest of a cycle that just ended goes off first.
            const float d = std::max(duration, 1e-3f);
            // With duration 1, a step from 0.9 to 1.1 goes from cycle 0 to cycle 1: the bursts
            // left up to time 1 fire, the index returns to 0, and local = 0.1 fires those due at
            // the start of the new cycle.
            const float cycleBefore = std::floor(before / d);
            const float cycleNow = std::floor(time_ / d);
            if (cycleNow > cycleBefore) {
                while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= d)
                    Emit(bursts[nextBurst_++].count);
                nextBurst_ = 0;
            }
            const float local = time_ - cycleNow * d;
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= local)
                Emit(bursts[nextBurst_++].count);
        }
        // Checked after emitting, so the step that reaches duration still gives its last particles
        // and bursts.
        if (!looping && time_ >= duration)
            emitting_ = false;
    }
    // A one-shot system stops playing once it has nothing more to show.
    if (!emitting_ && particles_.empty())
        playing_ = false;
}

void ParticleSystem::ApplyForceFields(float dt) {
    for (const ParticleForceField* f : ParticleForceField::All()) {
        if (!f->isActiveAndEnabled())
            continue;
        // The centre in this system's simulation space; in the UI layer, the UI pixels from
        // this system's place on the screen to the field's, as the particles are drawn.
        glm::vec3 centre;
        const auto* mine = GetComponent<ui::RectTransform>();
        const auto* theirs = f->GetComponent<ui::RectTransform>();
        if (renderSpace == ParticleRenderSpace::UI && mine && theirs) {
            // Screen distance is divided by this element's scale to match the particles' units;
            // the floor keeps a zero scale from dividing by zero.
            const float scale = std::max(mine->frame().scale.y, 1e-6f);
            centre = glm::vec3((theirs->worldRect().center() - mine->worldRect().center()) / scale,
                               0.0f);
        } else if (simulationSpace == ParticleSimulationSpace::World) {
            centre = f->transform().position();
        } else {
            centre = transform().InverseTransformPoint(f->transform().position());
        }
        // Each field brings its own drag, so a particle within reach of two fields is slowed by
        // both.
        const float keep = std::max(0.0f, 1.0f - f->drag * dt);
        for (Particle& p : particles_) {
            const glm::vec3 d = centre - p.position;
            const float dist = glm::length(d);
            if (f->range > 0.0f && dist > f->range)
                continue;
            // With absorbRadius at 0 or more, this also catches a particle exactly on the centre,
            // which would otherwise divide by a zero distance below.
            if (dist <= f->absorbRadius) {
                // Only marks the particle as expired; the erase in Simulate removes it, so this
                // loop's iterators stay valid.
                p.age = p.lifetime;  // arrived
                continue;
            }
            p.velocity = (p.velocity + d / dist * f->gravity * dt) * keep;
        }
    }
}

// Local particles go through the transform as it is at the call, so they follow the object; world
// ones stay where they flew.
glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSimulationSpace::World)
        return p.position;
    return transform().TransformPoint(p.position);
}

}  // namespace engine

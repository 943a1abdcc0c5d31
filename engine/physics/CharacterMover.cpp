#include "engine/physics/CharacterMover.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

namespace {

// What a mover meets: solid colliders outside its own hierarchy, on the layers its own
// layer collides with.
struct MoverFilter {
    const btCollisionObject* self;
    const Transform* root;
    uint32_t mask;
    bool Accepts(const btCollisionObject* obj) const {
        if (obj == self)
            return false;
        const Collider* c = ColliderOf(obj);
        if (!c || c->isTrigger || !c->isLive())
            return false;
        if (!LayerMask{mask}.Contains(c->gameObject().layer))
            return false;
        return !c->gameObject().transform().IsChildOf(root);
    }
};

struct MoverSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweepCallback(const btVector3& from, const btVector3& to, const MoverFilter& f)
        : ClosestConvexResultCallback(from, to), filter(f), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool worldNormal) override {
        btVector3 n = worldNormal ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop the move.
        if (n.dot(dir) > -1e-4f)
            return m_closestHitFraction;
        r.m_hitNormalLocal = n;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
    MoverFilter filter;
    btVector3 dir;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const btCollisionObject* p, const MoverFilter& f) : probe(p), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -cp.getDistance();
        if (depth > deepest) {
            deepest = depth;
            // The normal on B points from B towards A; turn it to point away from the other.
            const btVector3 n = cp.m_normalWorldOnB;
            push = w0->getCollisionObject() == probe ? n : -n;
        }
        return 0;
    }
    const btCollisionObject* probe;
    MoverFilter filter;
    float deepest = 0.0f;
    btVector3 push{0, 0, 0};
};

struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
};

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// The steps of one move of one mover, each sweeping its capsule through the world.
class MoveSteps {
public:
    MoveSteps(btCollisionWorld& world, btConvexShape* shape, const MoverFilter& filter, float skin,
              float cosLimit)
        : world_(world), shape_(shape), filter_(filter), skin_(skin), cosLimit_(cosLimit) {}

    /// Out of anything it was pushed into since its last move (a tween, a teleport).
    glm::vec3 StepOut(glm::vec3 pos) const {
        btCollisionObject probe;
        probe.setCollisionShape(shape_);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
            PenetrationCallback cb(&probe, filter_);
            world_.contactTest(&probe, cb);
            if (cb.deepest <= 1e-4f)
                break;
            pos += glm::normalize(ToGlm(cb.push)) * (cb.deepest + 0.5f * skin_);
        }
        return pos;
    }

    /// The upward part of the move, stopped by a ceiling.
    glm::vec3 SweepUp(glm::vec3 pos, float up, uint32_t& flags) const {
        const SweepHit h = Sweep(pos, pos + glm::vec3(0, up, 0));
        float d = up;
        if (h.hit) {
            d = std::max(up * h.fraction - skin_, 0.0f);
            flags |= CollisionAbove;
        }
        pos.y += d;
        return pos;
    }

    /// Sideways: collide and slide; steep faces count as walls. `blocked` reports whether a
    /// wall stopped some of the move.
    glm::vec3 Slide(glm::vec3 at, const glm::vec3& side, uint32_t& flags, bool& blocked) const {
        blocked = false;
        if (glm::length(side) < 1e-7f)
            return at;
        const glm::vec3 firstDir = glm::normalize(side);
        glm::vec3 rem = side;
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(rem);
            if (len < 1e-6f)
                break;
            const SweepHit h = Sweep(at, at + rem);
            if (!h.hit) {
                at += rem;
                break;
            }
            const glm::vec3 dir = rem / len;
            const float d = std::max(len * h.fraction - skin_, 0.0f);
            at += dir * d;
            glm::vec3 n = h.normal;
            if (n.y < cosLimit_) {
                flags |= CollisionSides;
                blocked = true;
                n.y = 0.0f;
                if (glm::length(n) < 1e-4f)
                    break;
                n = glm::normalize(n);
            }
            const glm::vec3 left = dir * (len - d);
            rem = left - n * glm::dot(left, n);
            if (glm::dot(rem, firstDir) <= 0.0f)
                break;  // would turn back into a corner
        }
        return at;
    }

    /// A wall in the way of a grounded walk may be a step: the slide again, lifted by the
    /// step offset, kept if it gets further. Returns the lift taken (zero: not kept).
    float StepUp(const glm::vec3& before, const glm::vec3& side, float stepOffset, glm::vec3& pos,
                 uint32_t& flags) const {
        const SweepHit h = Sweep(before, before + glm::vec3(0, stepOffset, 0));
        const float d = h.hit ? std::max(stepOffset * h.fraction - skin_, 0.0f) : stepOffset;
        if (d <= 1e-4f)
            return 0.0f;
        uint32_t stepFlags = flags & ~CollisionSides;
        bool stepBlocked = false;
        const glm::vec3 stepped = Slide(before + glm::vec3(0, d, 0), side, stepFlags, stepBlocked);
        if (FlatDistance(stepped, before) <= FlatDistance(pos, before) + 1e-4f)
            return 0.0f;
        pos = stepped;
        flags = stepFlags;
        return d;
    }

    /// Down by `drop` and a further `probe` to find ground right below: grounded on a
    /// walkable face, sliding down a face too steep to stand on.
    glm::vec3 Settle(glm::vec3 pos, float drop, float probe, uint32_t& flags,
                     bool& grounded) const {
        if (drop + probe <= 0.0f)
            return pos;
        const SweepHit h = Sweep(pos, pos - glm::vec3(0, drop + probe, 0));
        if (!h.hit) {
            pos.y -= drop;
            return pos;
        }
        const float hitDistance = (drop + probe) * h.fraction;
        const float d = std::min(std::max(hitDistance - skin_, 0.0f), drop);
        pos.y -= d;
        if (h.normal.y >= cosLimit_) {
            grounded = true;
            flags |= CollisionBelow;
        } else if (hitDistance < drop) {
            flags |= CollisionBelow;
            const glm::vec3 left(0.0f, -(drop - d), 0.0f);
            const glm::vec3 along = left - h.normal * glm::dot(left, h.normal);
            const float len = glm::length(along);
            if (len > 1e-6f) {
                const SweepHit h2 = Sweep(pos, pos + along);
                const float f = h2.hit ? std::max(h2.fraction - skin_ / len, 0.0f) : 1.0f;
                pos += along * f;
            }
        }
        return pos;
    }

private:
    SweepHit Sweep(const glm::vec3& a, const glm::vec3& b) const {
        SweepHit h;
        if (glm::distance(a, b) < 1e-7f)
            return h;
        const btTransform from(btQuaternion::getIdentity(), ToBt(a));
        const btTransform to(btQuaternion::getIdentity(), ToBt(b));
        MoverSweepCallback cb(from.getOrigin(), to.getOrigin(), filter_);
        world_.convexSweepTest(shape_, from, to, cb, 0.0f);
        if (cb.hasHit()) {
            h.hit = true;
            h.fraction = cb.m_closestHitFraction;
            h.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        }
        return h;
    }

    btCollisionWorld& world_;
    btConvexShape* shape_;
    MoverFilter filter_;
    float skin_;
    float cosLimit_;
};

}  // namespace

uint32_t CharacterMover::Move(const glm::vec3& delta) {
    PhysicsWorld& physics = PhysicsWorld::Get();
    ColliderState* s = worldState();
    if (!s || s->inWorldIndex == kNone || !isActiveAndEnabled())
        return CollisionNone;
    if (!Finite(delta)) {
        // A normalised zero vector upstream; moving by it would lose the character for good.
        RB_LOG_WARN("physics: {} ignores a move by a non-finite vector", gameObject().name);
        return CollisionNone;
    }
    physics.SyncIfOutsideFrame();
    if (s->inWorldIndex == kNone)
        return CollisionNone;
    Pose pose = WorldPose(transform());
    if (!(KeyOf(kind(), dimensions(), pose.scale) == s->key) || center != s->center ||
        gameObject().layer != s->syncedLayer) {
        physics.ColliderChanged(*this);
        if (s->inWorldIndex == kNone)
            return CollisionNone;
    }
    btCollisionWorld& world = physics.state().world;
    const MoverFilter filter{s->object.get(), &transform(),
                             physics.CollisionMask(gameObject().layer).value};
    const glm::vec3 offset = pose.rotation * (center * pose.scale);
    const float skin = std::max(skinWidth, 0.0f);
    const float cosLimit = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    const MoveSteps steps(world, static_cast<btConvexShape*>(s->shape.get()), filter, skin,
                          cosLimit);

    glm::vec3 pos = pose.position + offset;
    if (!hasMoved_ || glm::distance(pos, lastEnd_) > 1e-4f)
        pos = steps.StepOut(pos);
    const glm::vec3 base = pos;
    uint32_t flags = CollisionNone;
    bool grounded = false;
    const glm::vec3 side(delta.x, 0.0f, delta.z);
    const float up = std::max(delta.y, 0.0f);
    const float down = std::max(-delta.y, 0.0f);

    if (up > 0.0f)
        pos = steps.SweepUp(pos, up, flags);
    bool blocked = false;
    const glm::vec3 before = pos;
    pos = steps.Slide(pos, side, flags, blocked);
    float lift = 0.0f;
    // Open ground needs no extra sweeps.
    if (blocked && isGrounded_ && up == 0.0f && stepOffset > 0.0f)
        lift = steps.StepUp(before, side, stepOffset, pos, flags);
    // The downward part of the move plus any lift taken back; a zero or level move looks
    // for the floor too.
    const float probe = delta.y <= 0.0f ? 2.0f * skin + 1e-3f : 0.0f;
    pos = steps.Settle(pos, down + lift, probe, flags, grounded);

    transform().SetPosition(pos - offset);
    s->syncedPosition = WorldPose(transform()).position;
    s->syncedRotation = pose.rotation;
    s->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    world.updateSingleAabb(s->object.get());

    const float dt = Time::inFixedStep ? Time::fixedDeltaTime : Time::deltaTime;
    velocity_ = (delta == glm::vec3(0.0f) || !(dt > 0.0f)) ? glm::vec3(0.0f) : (pos - base) / dt;
    isGrounded_ = grounded;
    flags_ = flags;
    hasMoved_ = true;
    lastEnd_ = pos;
    return flags;
}

}  // namespace engine

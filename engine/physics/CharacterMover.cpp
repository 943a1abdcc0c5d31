#include "engine/physics/CharacterMover.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/GeneralSweep.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
};

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// What a move may meet, gathered once per move from the broadphase: the sweeps of its
// steps then run in closed form over this short list instead of each asking the world.
struct Candidate {
    const btCollisionObject* object;
    glm::vec3 lo, hi;  // the broadphase bounds
    // Made when a sweep's box first meets the bounds: in a crowd most candidates of a move
    // are never tested.
    mutable std::optional<CastShape> shape;
    // A capsule standing straight up, as other movers do: seen from above, a circle.
    mutable bool upright = false;
    const CastShape& Shape() const {
        if (!shape) {
            shape = CastShapeOf(*object);
            upright = shape->kind == CastShape::Kind::Capsule && shape->axis.x == 0.0f &&
                      shape->axis.z == 0.0f;
        }
        return *shape;
    }
};

// The lists a move fills, kept from move to move: a crowd's moves would otherwise spend a
// good part of their time growing fresh ones.
struct MoveBuffers {
    std::vector<const btCollisionObject*> found;
    std::vector<Candidate> candidates;
    std::vector<int> blockers;
    std::vector<int> stepBlockers;
};

// Two upright capsules never touch while their centres stay further apart, seen from above,
// than their radii together: then the sweep from o along unit d up to maxT misses for sure.
// (A margin far above rounding keeps it a sure miss; the closed form decides the rest.)
bool MissesFromAbove(const glm::vec3& o, const glm::vec3& d, float maxT, float radius,
                     const CastShape& s) {
    const glm::vec2 w(s.center.x - o.x, s.center.z - o.z);
    const glm::vec2 d2(d.x, d.z);
    const float len2 = glm::dot(d2, d2);
    const float along = len2 > 1e-12f ? std::clamp(glm::dot(w, d2) / len2, 0.0f, maxT) : 0.0f;
    const glm::vec2 off = w - d2 * along;
    const float reach = radius + s.radius + 1e-4f;
    return glm::dot(off, off) > reach * reach;
}

bool HasCastShape(const btCollisionObject& obj) {
    const int type = obj.getCollisionShape()->getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
           type == BOX_SHAPE_PROXYTYPE;
}

// A slide turns along what it meets at most this many times.
constexpr int kSlideSweeps = 4;

// The steps of one move of one mover, each sweeping its capsule through the candidates.
class MoveSteps {
public:
    MoveSteps(btCollisionWorld& world, const btCapsuleShape* shape, const MoverFilter& filter,
              float skin, float cosLimit, MoveBuffers& buffers)
        : world_(world),
          shape_(shape),
          filter_(filter),
          skin_(skin),
          cosLimit_(cosLimit),
          radius_(shape->getRadius()),
          halfHeight_(shape->getHalfHeight()),
          candidates_(buffers.candidates),
          blockers_(buffers.blockers),
          stepBlockers_(buffers.stepBlockers),
          found_(buffers.found) {}

    /// Everything the capsule at `pos` could meet within `reach` sideways, `above` up and
    /// `below` down.
    void Gather(WorldState& w, const glm::vec3& pos, float reach, float above, float below) {
        const glm::vec3 half(radius_ + reach, halfHeight_ + radius_, radius_ + reach);
        const glm::vec3 lo = pos - half - glm::vec3(0, below, 0) - skin_;
        const glm::vec3 hi = pos + half + glm::vec3(0, above, 0) + skin_;
        found_.clear();
        ObjectsInBox(w, lo, hi, found_);
        candidates_.clear();
        for (const btCollisionObject* obj : found_) {
            if (!filter_.Accepts(obj))
                continue;
            if (!HasCastShape(*obj))
                continue;
            const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
            candidates_.push_back(
                {obj, ToGlm(proxy->m_aabbMin), ToGlm(proxy->m_aabbMax), std::nullopt});
        }
    }

    /// Out of anything it was pushed into since its last move (a tween, a teleport).
    glm::vec3 StepOut(glm::vec3 pos) const {
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btCapsuleShape*>(shape_));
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
    /// wall stopped some of the move; with `only`, just those candidates are met.
    glm::vec3 Slide(glm::vec3 at, const glm::vec3& side, uint32_t& flags, bool& blocked,
                    const std::vector<int>* only = nullptr) {
        blocked = false;
        if (!only) {
            blockers_.clear();
            wallsOnly_ = true;
        }
        if (glm::length(side) < 1e-7f)
            return at;
        const glm::vec3 firstDir = glm::normalize(side);
        glm::vec3 rem = side;
        for (int i = 0; i < kSlideSweeps; ++i) {
            const float len = glm::length(rem);
            if (len < 1e-6f)
                break;
            int which = -1;
            const SweepHit h = Sweep(at, at + rem, only, &which);
            if (!h.hit) {
                at += rem;
                break;
            }
            const glm::vec3 dir = rem / len;
            if (!only)
                walk_[blockers_.size()] = {at, dir, h.distance};
            const float d = std::max(len * h.fraction - skin_, 0.0f);
            at += dir * d;
            glm::vec3 n = h.normal;
            if (n.y < cosLimit_) {
                flags |= CollisionSides;
                blocked = true;
                if (!only)
                    blockers_.push_back(which);
                n.y = 0.0f;
                if (glm::length(n) < 1e-4f)
                    break;
                n = glm::normalize(n);
            } else if (!only) {
                wallsOnly_ = false;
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
                 uint32_t& flags) {
        if (LiftChangesNothing(before.y, stepOffset))
            return 0.0f;
        const SweepHit h = Sweep(before, before + glm::vec3(0, stepOffset, 0));
        const float d = h.hit ? std::max(stepOffset * h.fraction - skin_, 0.0f) : stepOffset;
        if (d <= 1e-4f)
            return 0.0f;
        const glm::vec3 lifted = before + glm::vec3(0, d, 0);
        uint32_t stepFlags = flags & ~CollisionSides;
        bool stepBlocked = false;
        // What stopped the walk decides first: a crowd of others' capsules is no step, and
        // the lifted walk past them alone gets no further. Only then the full lifted walk.
        stepBlockers_ = blockers_;
        const glm::vec3 trial = Slide(lifted, side, stepFlags, stepBlocked, &stepBlockers_);
        if (FlatDistance(trial, before) <= FlatDistance(pos, before) + 1e-4f)
            return 0.0f;
        stepFlags = flags & ~CollisionSides;
        const glm::vec3 stepped = Slide(lifted, side, stepFlags, stepBlocked);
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
    // The walk was stopped by walls only, each an upright capsule whose straight part spans
    // the capsule's own at its height and up to `lift` above. Seen from above nothing then
    // changes with the lift: each of the step's trial sweeps meets the wall its walk met, at
    // the same place with the same normal, and takes the same turn, unless a wall listed
    // earlier ties with it (the trial takes the list in order, the walk took the candidates
    // in theirs). So the trial gets no further. In a crowd nearly every blocked move is one.
    bool LiftChangesNothing(float y, float lift) const {
        if (!wallsOnly_ || blockers_.empty())
            return false;
        for (size_t k = 0; k < blockers_.size(); ++k) {
            const Candidate& c = candidates_[static_cast<size_t>(blockers_[k])];
            const CastShape& s = c.Shape();
            if (!c.upright)
                return false;
            const float span = s.halfHeight + halfHeight_ - 1e-3f;
            if (y < s.center.y - span || y + lift > s.center.y + span)
                return false;
            for (size_t j = 0; j < k; ++j)
                if (blockers_[j] > blockers_[k] &&
                    Meets(walk_[k], candidates_[static_cast<size_t>(blockers_[j])].Shape()))
                    return false;
        }
        return true;
    }

    // A sweep of the walk: where it started, which way, how far it went before the hit.
    struct WalkSweep {
        glm::vec3 at;
        glm::vec3 dir;
        float distance;
    };

    // The shape stops the walk's sweep no later than the wall it met (as a sweep decides).
    bool Meets(const WalkSweep& w, const CastShape& shape) const {
        const CapsuleSweep s =
            SweepUprightCapsule(w.at, w.dir, radius_, halfHeight_, w.distance, shape);
        return s.result == CapsuleSweep::Result::Hit && !(glm::dot(s.hit.normal, w.dir) > -1e-4f);
    }

    // The first candidate met moving from a to b, skipping surfaces the move slides along or
    // leaves. With `blockers`, only those candidates (indices into the list).
    SweepHit Sweep(const glm::vec3& a, const glm::vec3& b,
                   const std::vector<int>* blockers = nullptr, int* which = nullptr) const {
        SweepHit h;
        const float len = glm::distance(a, b);
        if (len < 1e-7f)
            return h;
        const glm::vec3 dir = (b - a) / len;
        const glm::vec3 ext(radius_, halfHeight_ + radius_, radius_);
        glm::vec3 lo = glm::min(a, b) - ext, hi = glm::max(a, b) + ext;
        float best = len;
        const auto test = [&](int i) {
            const Candidate& c = candidates_[static_cast<size_t>(i)];
            if (glm::any(glm::lessThan(hi, c.lo)) || glm::any(glm::greaterThan(lo, c.hi)))
                return;
            const CastShape& shape = c.Shape();
            if (c.upright && MissesFromAbove(a, dir, best, radius_, shape))
                return;
            CapsuleSweep s = SweepUprightCapsule(a, dir, radius_, halfHeight_, best, shape);
            if (s.result == CapsuleSweep::Result::Unsupported)
                s = GeneralSweepUprightCapsule(a, dir, radius_, halfHeight_, best, shape);
            if (s.result != CapsuleSweep::Result::Hit || (h.hit && s.hit.t >= best))
                return;
            if (glm::dot(s.hit.normal, dir) > -1e-4f)
                return;
            best = s.hit.t;
            // Only what the capsule meets before this hit can come first: the box shrinks
            // (in a crowd most candidates then fail the box test).
            const glm::vec3 end = a + dir * best;
            lo = glm::min(a, end) - ext;
            hi = glm::max(a, end) + ext;
            h.hit = true;
            h.fraction = s.hit.t / len;
            h.distance = s.hit.t;
            h.normal = s.hit.normal;
            if (which)
                *which = i;
        };
        // A hit at the start is final: any later one ties with it and the first met is kept.
        // (In a crowd a move often starts against a neighbour.)
        const auto settled = [&] { return h.hit && best <= 0.0f; };
        if (blockers) {
            for (int i : *blockers) {
                if (settled())
                    break;
                test(i);
            }
        } else {
            for (int i = 0; i < static_cast<int>(candidates_.size()) && !settled(); ++i)
                test(i);
        }
        return h;
    }

    btCollisionWorld& world_;
    const btCapsuleShape* shape_;
    MoverFilter filter_;
    float skin_;
    float cosLimit_;
    float radius_;
    float halfHeight_;
    std::vector<Candidate>& candidates_;
    std::vector<int>& blockers_;
    std::vector<int>& stepBlockers_;
    std::vector<const btCollisionObject*>& found_;
    bool wallsOnly_ = true;
    WalkSweep walk_[kSlideSweeps];  // the walk's sweeps that met a wall, one for each of blockers_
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
    thread_local MoveBuffers buffers;
    MoveSteps steps(world, static_cast<const btCapsuleShape*>(s->shape.get()), filter, skin,
                    cosLimit, buffers);

    glm::vec3 pos = pose.position + offset;
    if (!hasMoved_ || glm::distance(pos, lastEnd_) > 1e-4f)
        pos = steps.StepOut(pos);
    const glm::vec3 base = pos;
    uint32_t flags = CollisionNone;
    bool grounded = false;
    const glm::vec3 side(delta.x, 0.0f, delta.z);
    const float up = std::max(delta.y, 0.0f);
    const float down = std::max(-delta.y, 0.0f);
    const float probe = delta.y <= 0.0f ? 2.0f * skin + 1e-3f : 0.0f;
    const float lift = std::max(stepOffset, 0.0f);
    // Sideways the slide goes at most the move's length, settling down a steep face at most
    // as far as it drops.
    steps.Gather(physics.state(), pos, glm::length(side) + down + lift, up + lift,
                 down + lift + probe);

    if (up > 0.0f)
        pos = steps.SweepUp(pos, up, flags);
    bool blocked = false;
    const glm::vec3 before = pos;
    pos = steps.Slide(pos, side, flags, blocked);
    float lifted = 0.0f;
    // Open ground needs no extra sweeps.
    if (blocked && isGrounded_ && up == 0.0f && stepOffset > 0.0f)
        lifted = steps.StepUp(before, side, stepOffset, pos, flags);
    // The downward part of the move plus any lift taken back; a zero or level move looks
    // for the floor too.
    pos = steps.Settle(pos, down + lifted, probe, flags, grounded);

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

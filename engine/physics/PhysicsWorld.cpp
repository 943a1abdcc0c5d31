/*
 * Keeps a Bullet world in step with the scene: transforms are pushed in, bodies are stepped, and
 * dynamic poses are written back to their transforms. A fixed step runs in a strict order: sync,
 * plan, simulate, write back, report triggers. Sync and write-back share the last written pose of
 * each body, which is how a move made by game code is told apart from the simulation's own output.
 * Changes that a new pose can't express, such as scale, shape or layer, go through a rebuild
 * instead. Sphere casts gather candidates by box and then test each shape exactly.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

using namespace detail;

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed, like the engine: components may outlive static teardown.
    static PhysicsWorld* world = [] {
        // The static initializer runs once, so the system is registered with the engine a single
        // time, before any caller gets the pointer.
        auto* w = new PhysicsWorld();
        Engine::Get().AddSystem(w);
        return w;
    }();
    return *world;
}

PhysicsWorld::PhysicsWorld() : System(SystemOrder::Physics), w_(std::make_unique<WorldState>()) {
    // A set bit means the two layers collide, so at first every layer meets every other.
    matrix_.fill(0xFFFFFFFFu);
    w_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    w_->world.setGravity(ToBt(g));
    // Bullet bodies hold their own gravity, so dynamic bodies already present are updated one by
    // one; this loop passes over those with useGravity off.
    for (BodyState* b : w_->bodies)
        if (b->dynamic && b->owner->useGravity())
            b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        RB_LOG_WARN("physics: no layer pair {} {}", a, b);
        return;
    }
    // Both rows change together to keep the matrix symmetric: ignoring layers 3 and 5 clears 5 in
    // row 3 and 3 in row 5. Bullet's filter needs both sides to agree.
    if (ignore) {
        matrix_[a] &= ~LayerMask::Layer(b).value;
        matrix_[b] &= ~LayerMask::Layer(a).value;
    } else {
        matrix_[a] |= LayerMask::Layer(b).value;
        matrix_[b] |= LayerMask::Layer(a).value;
    }
    // Re-filter every proxy and drop the pairs that are no longer allowed.
    auto refilter = [&](btCollisionObject* obj, int layer, bool collides) {
        // Without a proxy the object is not in the broadphase and has no filter to change.
        btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
        if (!proxy)
            return;
        // A body whose collider is missing or not live gets mask 0, so it stays in the world but
        // collides with nothing.
        proxy->m_collisionFilterMask = collides ? static_cast<int>(CollisionMask(layer).value) : 0;
        w_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &w_->dispatcher);
    };
    for (ColliderState* s : w_->staticObjects)
        refilter(s->object.get(), s->syncedLayer, true);
    for (BodyState* bs : w_->bodies)
        refilter(bs->body.get(), bs->syncedLayer, bs->collider && bs->collider->isLive());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        return false;
    return !LayerMask{matrix_[a]}.Contains(b);
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    if (layer < 0 || layer >= kLayerCount)
        return LayerMask::Nothing();
    return {matrix_[layer]};
}

int PhysicsWorld::objectCount() const {
    return w_->world.getNumCollisionObjects();
}

// ---- sync and step ----------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    WorldState& w = *w_;
    // Rebuilds are only collected in the loops below and run afterwards, so neither list is being
    // walked while ColliderChanged or BodyChanged works.
    std::vector<Collider*> rebuildColliders;
    std::vector<RigidBody*> rebuildBodies;
    for (ColliderState* s : w.staticObjects) {
        Collider& c = *s->owner;
        const Pose& pose = WorldPose(c.transform(), s->pose);
        // The key includes the world scale, so scaling an object rebuilds its shape, while plain
        // movement only updates the pose further down.
        if (!(KeyOf(c.kind(), c.dimensions(), pose.scale) == s->key) || c.center != s->center ||
            c.isTrigger != s->syncedTrigger || c.gameObject().layer != s->syncedLayer) {
            rebuildColliders.push_back(&c);
            continue;
        }
        // An unchanged version skips the pose comparison. The stamp is taken before comparing, so
        // a version bump that leaves the pose the same costs one comparison, not one per sync.
        if (s->syncedAt == s->pose.worldVersion)
            continue;
        s->syncedAt = s->pose.worldVersion;
        if (SamePose(pose.position, pose.rotation, s->syncedPosition, s->syncedRotation))
            continue;
        s->syncedPosition = pose.position;
        s->syncedRotation = pose.rotation;
        s->object->setWorldTransform(ShapeTransform(pose, c.center, c.isMover()));
        // Setting the transform does not move the broadphase box; without this call pairs and box
        // queries would still use the old place.
        w.world.updateSingleAabb(s->object.get());
    }
    for (BodyState* b : w.bodies) {
        RigidBody& rb = *b->owner;
        const Pose& pose = WorldPose(rb.transform(), b->pose);
        Collider* c = b->collider;
        ColliderState* cs = c ? c->worldState() : nullptr;
        if (rb.gameObject().layer != b->syncedLayer ||
            (cs && (!(KeyOf(c->kind(), c->dimensions(), pose.scale) == cs->key) ||
                    c->center != cs->center || c->isTrigger != cs->syncedTrigger))) {
            rebuildBodies.push_back(&rb);
            continue;
        }
        if (SamePose(pose.position, pose.rotation, b->writtenPosition, b->writtenRotation))
            continue;
        // The tolerance applies to dynamic bodies only, since kinematic ones are never written
        // back. The absolute dot treats q and -q as one rotation, and its limit is about 0.16
        // degrees. The written pose is not refreshed here, so small moves add up: with no
        // write-back between, four of 0.00003 make 0.00012 and get through.
        if (b->dynamic && glm::distance(pose.position, b->writtenPosition) < 1e-4f &&
            std::abs(glm::dot(pose.rotation, b->writtenRotation)) > 1.0f - 1e-6f)
            continue;  // our own write-back, read back through the parents
        b->writtenPosition = pose.position;
        b->writtenRotation = pose.rotation;
        const btTransform t = ShapeTransform(pose, c ? c->center : glm::vec3(0.0f), false);
        b->body->setCenterOfMassTransform(t);
        if (b->dynamic) {
            // A sleeping body would ignore its new place, so it is woken. PlanStep later takes the
            // pushed flag as a reason for more sub-steps.
            b->body->activate(true);
            b->pushed = true;
        }
        w.world.updateSingleAabb(b->body.get());
    }
    for (Collider* c : rebuildColliders)
        ColliderChanged(*c);
    for (RigidBody* rb : rebuildBodies)
        BodyChanged(*rb);
    ResolveJoints();
}

void PhysicsWorld::SyncIfOutsideFrame() {
    if (!Engine::Get().inFrame())
        SyncTransforms();
}

void PhysicsWorld::Input() {
    SyncTransforms();
}

void PhysicsWorld::FixedStep(float dt) {
    WorldState& w = *w_;
    // Moves made since the last sync must reach Bullet before bodies are stepped.
    SyncTransforms();
    // With no dynamic bodies the simulation is skipped, yet triggers still run. PlanStep is
    // evaluated as an argument, so its sweep settings are in place before StepFixed starts.
    if (w.dynamicCount > 0) {
        w.world.StepFixed(dt, PlanStep(dt), [this] { ProjectJoints(); });
        WriteBack();
    }
    RunTriggers();
}

// Works in three passes: predict a box for each awake body and merge them by jointed group, query
// the world once per group, then test each body against what its group found. The result is 1 or
// kSubSteps for the whole world.
int PhysicsWorld::PlanStep(float dt) {
    WorldState& w = *w_;
    struct Reach {
        BodyState* body;
        glm::vec3 lo, hi;
    };
    struct Group {
        const BodyState* root;
        glm::vec3 lo, hi;
        size_t first = 0, end = 0;  // in `foreign`
    };
    // Kept between calls to reuse their memory, hence the clearing below.
    thread_local std::vector<Reach> reaches;
    thread_local std::vector<Group> groups;
    thread_local std::vector<const btCollisionObject*> found, foreign;
    reaches.clear();
    groups.clear();
    foreign.clear();
    int subSteps = 1;
    // Where each awake body's bounding sphere could reach this step, moving as it does now
    // with the forces it is given; the jointed sets' boxes around their parts' reaches.
    for (BodyState* b : w.bodies) {
        if (!b->dynamic)
            continue;
        // The flag is read and cleared before the activity check, so it can't linger into a later
        // step.
        if (std::exchange(b->pushed, false))
            subSteps = kSubSteps;
        const btRigidBody& body = *b->body;
        if (!body.isActive())
            continue;
        constexpr float kMargin = 0.1f;
        // Acceleration from forces plus gravity. With dt 0.02, a body falling at 10 under gravity
        // -9.81 is taken to move at 10.196, about 0.204 down. With a sweepRadius of 0.5 its box
        // spans from 0.804 below to 0.6 above the start.
        const btVector3 pull = body.getTotalForce() * body.getInvMass() + body.getGravity();
        const btVector3 v = body.getLinearVelocity() + pull * dt;
        const glm::vec3 from = ToGlm(body.getWorldTransform().getOrigin());
        const glm::vec3 to = from + ToGlm(v * body.getLinearFactor()) * dt;
        const float reach = b->sweepRadius + kMargin;
        const Reach r{b, glm::min(from, to) - reach, glm::max(from, to) + reach};
        reaches.push_back(r);
        BodyState* root = b->group;
        // planIndex may be left over from an earlier step, so it counts only if it is in range and
        // that entry names this root. This avoids resetting the index on every body.
        if (root->planIndex < groups.size() && groups[root->planIndex].root == root) {
            Group& g = groups[root->planIndex];
            g.lo = glm::min(g.lo, r.lo);
            g.hi = glm::max(g.hi, r.hi);
        } else {
            root->planIndex = groups.size();
            groups.push_back({root, r.lo, r.hi});
        }
    }
    // One look for each set: what it could meet besides its own parts.
    for (Group& g : groups) {
        found.clear();
        ObjectsInBox(w, g.lo, g.hi, found);
        g.first = foreign.size();
        for (const btCollisionObject* obj : found) {
            // Objects without contact response can't stop a body, so they give no reason to sweep.
            if (!obj->hasContactResponse())
                continue;
            // Only dynamic objects are checked for belonging to the same group; static and
            // kinematic ones always count as foreign.
            if (!obj->isStaticOrKinematicObject()) {
                const Collider* c = ColliderOf(obj);
                const ColliderState* cs = c ? c->worldState() : nullptr;
                const BodyState* ob = cs && cs->body ? cs->body->worldState() : nullptr;
                if (ob && ob->group == g.root)
                    continue;
            }
            foreign.push_back(obj);
        }
        g.end = foreign.size();
    }
    // A group's box can be much larger than one part's reach, so each part is tested again with
    // its own box. In Bullet a motion threshold of 0 turns sweeping off; a sweepRadius of 0.4
    // gives 0.2, and only motion beyond that in one simulation step is swept.
    for (const Reach& r : reaches) {
        const Group& g = groups[r.body->group->planIndex];
        const btBroadphaseProxy* proxy = r.body->body->getBroadphaseHandle();
        bool meets = false;
        for (size_t i = g.first; i < g.end && !meets; ++i) {
            const btBroadphaseProxy* other = foreign[i]->getBroadphaseHandle();
            // Filters must accept each other both ways, and the boxes must overlap or touch on all
            // three axes.
            meets = (proxy->m_collisionFilterGroup & other->m_collisionFilterMask) &&
                    (other->m_collisionFilterGroup & proxy->m_collisionFilterMask) &&
                    glm::all(glm::lessThanEqual(r.lo, ToGlm(other->m_aabbMax))) &&
                    glm::all(glm::lessThanEqual(ToGlm(other->m_aabbMin), r.hi));
        }
        // Sweeping a body that can meet only its own parts would be work for nothing.
        r.body->body->setCcdMotionThreshold(meets ? r.body->sweepRadius * 0.5f : 0.0f);
        if (meets)
            subSteps = kSubSteps;
    }
    return subSteps;
}

void PhysicsWorld::ProjectJoints() {
    // Whatever the solver leaves, a joint never comes apart: a child part that drifted off
    // its pivot is put back on it and made to move with its parent there (parents first).
    constexpr float kTolerance = 0.02f;
    for (JointState* j : w_->joints) {
        btConeTwistConstraint* c = j->constraint.get();
        if (!c || !j->a || !j->b)
            continue;
        btRigidBody& a = *j->a->worldState()->body;
        btRigidBody& b = *j->b->worldState()->body;
        // An immovable child can't be put back. Skipping it also keeps the sum of inverse masses
        // below above zero, even when the parent is immovable.
        if (b.getInvMass() == 0.0f)
            continue;
        const btVector3 pa = a.getWorldTransform() * c->getAFrame().getOrigin();
        const btVector3 pb = b.getWorldTransform() * c->getBFrame().getOrigin();
        const btVector3 gap = pa - pb;
        // Squared lengths are compared, so the limit is 0.0004 and no root is needed.
        if (gap.length2() < kTolerance * kTolerance)
            continue;
        btTransform t = b.getWorldTransform();
        t.setOrigin(t.getOrigin() + gap);
        b.setWorldTransform(t);
        // The interpolation pose moves too, or it would still hold the drifted position.
        b.setInterpolationWorldTransform(t);
        // Both velocities are taken at pa, because after the shift the child's pivot lies there as
        // well.
        const btVector3 va = a.getVelocityInLocalPoint(pa - a.getCenterOfMassPosition());
        const btVector3 vb = b.getVelocityInLocalPoint(pa - b.getCenterOfMassPosition());
        // Match the pivot velocities with equal and opposite pushes: momentum is kept.
        const btScalar invA = a.getInvMass();
        // With both inverse masses 1, va 2 and vb 0 the impulse is 1 and both pivots end at 1. A
        // parent with inverse mass 0 keeps its velocity and the child takes the whole change. Spin
        // is left alone: a linear change shifts every point of a body equally.
        const btVector3 impulse = (va - vb) / (invA + b.getInvMass());
        b.setLinearVelocity(b.getLinearVelocity() + impulse * b.getInvMass());
        a.setLinearVelocity(a.getLinearVelocity() - impulse * invA);
    }
}

void PhysicsWorld::WriteBack() {
    WorldState& w = *w_;
    // The order is rebuilt only when marked dirty. Lower depth goes first, since a parent written
    // after its child would carry the child off its simulated pose; the stable sort keeps equal
    // depths in list order.
    if (w.writeOrderDirty) {
        w.writeOrderDirty = false;
        w.writeOrder.clear();
        for (BodyState* b : w.bodies)
            if (b->dynamic)
                w.writeOrder.push_back(b);
        std::stable_sort(
            w.writeOrder.begin(), w.writeOrder.end(),
            [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
    }
    for (BodyState* b : w.writeOrder) {
        // A sleeping body hasn't moved, so its transform keeps the last written pose.
        if (!b->body->isActive())
            continue;
        const btTransform& t = b->body->getWorldTransform();
        const glm::quat rot = ToGlm(t.getRotation());
        const Collider* c = b->collider;
        Transform& tr = b->owner->transform();
        const glm::vec3 scale = c ? c->worldState()->key.scale : glm::vec3(1.0f);
        const glm::vec3 center = c ? c->center : glm::vec3(0.0f);
        // Bullet's origin sits at the collider's centre, so the scaled, rotated offset is taken
        // off. Unrotated, with centre y 1, scale 2 and Bullet y 5, the transform gets y 3.
        const glm::vec3 pos = ToGlm(t.getOrigin()) - rot * (center * scale);
        tr.SetPosition(pos);
        tr.SetRotation(rot);
        b->writtenPosition = pos;
        b->writtenRotation = rot;
    }
}

void PhysicsWorld::ObjectDestroyed(SceneObject& obj) {
    // Components leave the world in their own OnDisable/OnDestroy; this catches any that
    // never got the chance (an object destroyed before it woke).
    std::vector<Collider*> colliders;
    // Owners are collected first so that the list isn't being walked during the calls. Bodies are
    // gathered only after the colliders are gone.
    for (ColliderState* s : w_->staticObjects)
        if (&s->owner->gameObject() == &obj)
            colliders.push_back(s->owner);
    for (Collider* c : colliders)
        ColliderGone(*c);
    std::vector<RigidBody*> bodies;
    for (BodyState* b : w_->bodies)
        if (&b->owner->gameObject() == &obj)
            bodies.push_back(b->owner);
    for (RigidBody* rb : bodies)
        BodyGone(*rb);
}

void PhysicsWorld::Reset() {
    matrix_.fill(0xFFFFFFFFu);
    // Bullet's caches and pools remember history; a fresh world makes a reset run repeat
    // exactly. Anything still registered (nothing, after the scenes are gone) keeps it.
    if (w_->live.empty() && w_->liveBodies.empty() && w_->joints.empty())
        w_ = std::make_unique<WorldState>();
    // A fresh WorldState has not been given this gravity, and game code may have changed the
    // stored value, so both are set here.
    SetGravity({0.0f, -9.81f, 0.0f});
    w_->pairs.clear();
}

// ---- queries ----------------------------------------------------------------------------

namespace {

// What a query can meet: a live, enabled collider on one of the layers.
bool Queryable(const btCollisionObject* obj, LayerMask mask, bool hitTriggers) {
    const Collider* c = ColliderOf(obj);
    if (!c || (c->isTrigger && !hitTriggers) || !c->isLive())
        return false;
    return mask.Contains(c->gameObject().layer);
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   LayerMask layerMask, bool hitTriggers) {
    const float len = glm::length(direction);
    // The negated comparisons also reject NaN. A radius of 0 is accepted, and one non-finite
    // origin component makes the whole sum non-finite.
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !(radius >= 0.0f) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return std::nullopt;
    SyncIfOutsideFrame();
    const glm::vec3 dir = direction / len;
    // The cap keeps the box finite when maxDistance is infinite.
    const float distance = std::min(maxDistance, 1.0e5f);
    const glm::vec3 end = origin + dir * distance;
    thread_local std::vector<const btCollisionObject*> candidates;
    candidates.clear();
    // The box encloses the whole sweep: radius 0.5 over 10 along x from zero spans -0.5 to 10.5 in
    // x and 0.5 either way in y and z. A diagonal cast picks up many extras, which the shape test
    // drops.
    ObjectsInBox(*w_, glm::min(origin, end) - radius, glm::max(origin, end) + radius, candidates);
    std::optional<RaycastHit> best;
    for (const btCollisionObject* obj : candidates) {
        if (!Queryable(obj, layerMask, hitTriggers))
            continue;
        const std::optional<CastShape> shape = CastShapeOf(*obj);
        if (!shape || SphereOverlapsShape(origin, radius, *shape))
            continue;
        // Each hit shortens the range for later candidates; on equal distances the first one found
        // stays.
        const float limit = best ? best->distance : distance;
        if (auto h = SphereCastShape(origin, dir, radius, limit, *shape)) {
            if (!best || h->t < best->distance)
                best = RaycastHit{ColliderOf(obj), h->point, h->normal, h->t};
        }
    }
    return best;
}

}  // namespace engine

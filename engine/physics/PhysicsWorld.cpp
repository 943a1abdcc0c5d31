#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

namespace detail {

Pose WorldPose(const Transform& t) {
    const Transform* chain[32];
    int n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (n == 32)
            return {t.position(), t.rotation(), t.lossyScale()};
        chain[n++] = p;
    }
    Pose pose;
    for (int i = n - 1; i >= 0; --i) {
        const Transform* l = chain[i];
        pose.position += pose.rotation * (pose.scale * l->localPosition);
        pose.rotation = pose.rotation * l->localRotation;
        pose.scale *= l->localScale;
    }
    return pose;
}

namespace {

// Contacts are only computed for pairs with a simulated body: movers sweep and triggers
// test on their own, so static-kinematic pairs would be work for nothing.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
            return false;
        return a->hasContactResponse() && b->hasContactResponse();
    }
};

}  // namespace

// Bullet's world with a plain fixed step split into equal sub-steps. Forces added for the
// step act in every sub-step and are cleared at its end, so a one-step force still gives
// the impulse force x step.
class SteppedWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    template <class AfterSubStep>
    void StepFixed(btScalar dt, int subSteps, AfterSubStep after) {
        const btScalar h = dt / static_cast<btScalar>(subSteps);
        saveKinematicState(dt);
        applyGravity();
        for (int i = 0; i < subSteps; ++i) {
            internalSingleStepSimulation(h);
            after();
        }
        clearForces();
    }
};

// A launched ragdoll is a chain of light parts pulled by one very fast one; in single
// 20 ms steps its joints tear apart. Sub-steps cost only while something is dynamic.
constexpr int kSubSteps = 2;

struct TriggerPair {
    uint64_t trigger;
    uint64_t other;
    Collider* triggerCollider;
    Collider* otherCollider;
    bool operator<(const TriggerPair& o) const {
        return trigger != o.trigger ? trigger < o.trigger : other < o.other;
    }
};

struct WorldState {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<ColliderState*> staticObjects;  // colliders whose own object is in the world
    std::vector<BodyState*> bodies;             // bodies in the world
    std::vector<BodyState*> writeOrder;         // dynamic bodies, parents first
    std::vector<ColliderState*> triggers;       // trigger colliders in the world
    std::vector<JointState*> joints;
    std::unordered_map<uint64_t, Collider*> live;
    std::unordered_set<const RigidBody*> liveBodies;
    std::vector<TriggerPair> pairs;  // sorted
    uint64_t nextId = 1;
    int dynamicCount = 0;
    bool jointsDirty = false;
    bool writeOrderDirty = false;

    WorldState() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
    }
};

}  // namespace detail

using namespace detail;

namespace {

template <class T>
void AddIndexed(std::vector<T*>& list, T* item, size_t T::*index) {
    if (item->*index != kNone)
        return;
    item->*index = list.size();
    list.push_back(item);
}

template <class T>
void RemoveIndexed(std::vector<T*>& list, T* item, size_t T::*index) {
    const size_t i = item->*index;
    if (i == kNone)
        return;
    list[i] = list.back();
    list[i]->*index = i;
    list.pop_back();
    item->*index = kNone;
}

int GroupOf(int layer) {
    return static_cast<int>(LayerMask::Layer(layer).value);
}

Collider* ColliderOf(const btCollisionObject* obj) {
    return static_cast<Collider*>(obj->getUserPointer());
}

// A pose we keep: also true for a broken (non-finite) one, which must never reach Bullet.
bool SamePose(const glm::vec3& p, const glm::quat& q, const glm::vec3& p2, const glm::quat& q2) {
    if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z + q.w))
        return true;
    return p == p2 && q == q2;
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x + v.y + v.z);
}

ShapeKey KeyOf(ShapeKind kind, const glm::vec4& dims, const glm::vec3& scale) {
    return {kind, dims, scale};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    const glm::vec3 s = glm::abs(k.scale);
    switch (k.kind) {
        case ShapeKind::Box: {
            const glm::vec3 half = glm::max(glm::abs(glm::vec3(k.dims)) * s * 0.5f, 1e-3f);
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::abs(k.dims.x) * std::max({s.x, s.y, s.z}), 1e-3f));
        case ShapeKind::Capsule: {
            const int axis = std::clamp(static_cast<int>(k.dims.z), 0, 2);
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float r = std::max(std::abs(k.dims.x) * across, 1e-3f);
            const float cylinder = std::max(std::abs(k.dims.y) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0)
                return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2)
                return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

/// Pose of a collider's shape: movers stay upright whatever their object's rotation.
btTransform ShapeTransform(const Pose& pose, const glm::vec3& center, bool upright) {
    const glm::vec3 origin = pose.position + pose.rotation * (center * pose.scale);
    return btTransform(upright ? btQuaternion::getIdentity() : ToBt(pose.rotation), ToBt(origin));
}

// What a query can meet: a live, enabled collider on one of the layers.
bool Queryable(const btCollisionObject* obj, LayerMask mask, bool hitTriggers) {
    const Collider* c = ColliderOf(obj);
    if (!c || (c->isTrigger && !hitTriggers) || !c->isLive())
        return false;
    return mask.Contains(c->gameObject().layer);
}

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

struct TriggerCallback : btCollisionWorld::ContactResultCallback {
    TriggerCallback(const btCollisionObject* t, bool moving, uint32_t m)
        : trigger(t), triggerMoves(moving), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Collider* c = ColliderOf(obj);
        if (!c || c->isTrigger || !c->isLive())
            return false;
        if (!LayerMask{mask}.Contains(c->gameObject().layer))
            return false;
        // Two pieces of static geometry never report to each other.
        const bool otherMoves =
            c->attachedRigidbody() != nullptr || dynamic_cast<const CharacterMover*>(c) != nullptr;
        return triggerMoves || otherMoves;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() >= 0.0f)
            return 0;
        const btCollisionObject* other = w0->getCollisionObject() == trigger
                                             ? w1->getCollisionObject()
                                             : w0->getCollisionObject();
        if (std::find(found.begin(), found.end(), other) == found.end())
            found.push_back(other);
        return 0;
    }
    const btCollisionObject* trigger;
    bool triggerMoves;
    uint32_t mask;
    std::vector<const btCollisionObject*> found;
};

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed, like the engine: components may outlive static teardown.
    static PhysicsWorld* world = [] {
        auto* w = new PhysicsWorld();
        Engine::Get().AddSystem(w);
        return w;
    }();
    return *world;
}

PhysicsWorld::PhysicsWorld() : w_(std::make_unique<WorldState>()) {
    matrix_.fill(0xFFFFFFFFu);
    w_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    w_->world.setGravity(ToBt(g));
    for (BodyState* b : w_->bodies)
        if (b->dynamic && b->owner->useGravity())
            b->body->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        RB_LOG_WARN("physics: no layer pair {} {}", a, b);
        return;
    }
    if (ignore) {
        matrix_[a] &= ~LayerMask::Layer(b).value;
        matrix_[b] &= ~LayerMask::Layer(a).value;
    } else {
        matrix_[a] |= LayerMask::Layer(b).value;
        matrix_[b] |= LayerMask::Layer(a).value;
    }
    // Re-filter every proxy and drop the pairs that are no longer allowed.
    auto refilter = [&](btCollisionObject* obj, int layer, bool collides) {
        btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
        if (!proxy)
            return;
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

// ---- membership -------------------------------------------------------------------------

namespace {

ColliderState* EnsureColliderState(WorldState& w, Collider& c, ColliderState*& slot) {
    if (!slot) {
        slot = new ColliderState();
        slot->owner = &c;
        slot->id = w.nextId++;
        w.live[slot->id] = &c;
    }
    return slot;
}

}  // namespace

void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderState* s = EnsureColliderState(*w_, c, c.state_);
    if (!c.isLive())
        DropPairs(c);
    if (s->body) {
        BodyChanged(*s->body);
        return;
    }
    if (!c.isMover()) {
        RigidBody* rb = c.gameObject().GetComponent<RigidBody>();
        if (rb && rb->state_ && rb->live_ && !rb->state_->collider) {
            BodyChanged(*rb);  // links this collider
            if (s->body)
                return;
        }
    }
    // Static collider or mover: its own object.
    auto& world = w_->world;
    if (s->inWorldIndex != kNone) {
        world.removeCollisionObject(s->object.get());
        RemoveIndexed(w_->staticObjects, s, &ColliderState::inWorldIndex);
    }
    if (c.isLive()) {
        const Pose pose = WorldPose(c.transform());
        const ShapeKey key = KeyOf(c.kind(), c.dimensions(), pose.scale);
        if (!s->shape || !(key == s->key)) {
            s->key = key;
            s->shape = MakeShape(key);
        }
        if (!s->object)
            s->object = std::make_unique<btCollisionObject>();
        btCollisionObject* obj = s->object.get();
        obj->setCollisionShape(s->shape.get());
        obj->setUserPointer(&c);
        int flags = c.isMover() ? btCollisionObject::CF_KINEMATIC_OBJECT
                                : btCollisionObject::CF_STATIC_OBJECT;
        if (c.isTrigger && !c.isMover())
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        // We update these objects' bounds ourselves; the step leaves them alone.
        obj->forceActivationState(ISLAND_SLEEPING);
        s->center = c.center;
        s->syncedLayer = c.gameObject().layer;
        s->syncedTrigger = c.isTrigger;
        s->syncedPosition = pose.position;
        s->syncedRotation = pose.rotation;
        obj->setWorldTransform(ShapeTransform(pose, c.center, c.isMover()));
        world.addCollisionObject(obj, GroupOf(s->syncedLayer),
                                 static_cast<int>(CollisionMask(s->syncedLayer).value));
        AddIndexed(w_->staticObjects, s, &ColliderState::inWorldIndex);
    }
    const bool reports = c.isTrigger && !c.isMover() && s->inWorldIndex != kNone;
    if (reports)
        AddIndexed(w_->triggers, s, &ColliderState::triggerIndex);
    else
        RemoveIndexed(w_->triggers, s, &ColliderState::triggerIndex);
}

void PhysicsWorld::ColliderGone(Collider& c) {
    ColliderState* s = c.state_;
    if (!s)
        return;
    if (s->inWorldIndex != kNone) {
        w_->world.removeCollisionObject(s->object.get());
        RemoveIndexed(w_->staticObjects, s, &ColliderState::inWorldIndex);
    }
    RemoveIndexed(w_->triggers, s, &ColliderState::triggerIndex);
    DropPairs(c);
    if (RigidBody* rb = s->body) {
        BodyState* b = rb->state_;
        const bool wasDynamic = b->dynamic;
        RemoveBodyFromWorld(b);
        b->collider = nullptr;
        b->body->setUserPointer(nullptr);
        b->body->setCollisionShape(&b->emptyShape);
        s->body = nullptr;
        if (wasDynamic) {
            // Still simulated, now a point meeting nothing.
            w_->world.addRigidBody(b->body.get(), GroupOf(b->syncedLayer), 0);
            AddIndexed(w_->bodies, b, &BodyState::inWorldIndex);
            b->dynamic = true;
            ++w_->dynamicCount;
        }
    }
    w_->live.erase(s->id);
    delete s;
    c.state_ = nullptr;
}

void PhysicsWorld::BodyChanged(RigidBody& rb) {
    WorldState& w = *w_;
    if (!rb.state_) {
        auto* b = new BodyState();
        b->owner = &rb;
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &b->emptyShape);
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(nullptr);
        rb.state_ = b;
        w.liveBodies.insert(&rb);
    }
    BodyState* b = rb.state_;
    btRigidBody* body = b->body.get();

    // Out first; joints on this body re-form once it is back.
    RemoveBodyFromWorld(b);

    if (!rb.live_) {
        if (Collider* c = b->collider) {
            b->collider = nullptr;
            body->setUserPointer(nullptr);
            body->setCollisionShape(&b->emptyShape);
            if (c->state_)
                c->state_->body = nullptr;
            ColliderChanged(*c);  // stands alone again
        }
        return;
    }
    if (!b->collider) {
        for (const auto& comp : rb.gameObject().components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || c->isMover())
                continue;
            ColliderState* cs = EnsureColliderState(w, *c, c->state_);
            if (cs->body)
                continue;
            if (cs->inWorldIndex != kNone) {
                w.world.removeCollisionObject(cs->object.get());
                RemoveIndexed(w.staticObjects, cs, &ColliderState::inWorldIndex);
            }
            cs->body = &rb;
            b->collider = c;
            break;
        }
    }
    Collider* c = b->collider;
    ColliderState* cs = c ? c->state_ : nullptr;
    const bool collides = c && c->isLive();
    const Pose pose = WorldPose(rb.transform());
    b->syncedLayer = rb.gameObject().layer;
    btCollisionShape* shape = &b->emptyShape;
    glm::vec3 center(0.0f);
    if (cs) {
        const ShapeKey key = KeyOf(c->kind(), c->dimensions(), pose.scale);
        if (!cs->shape || !(key == cs->key)) {
            cs->key = key;
            cs->shape = MakeShape(key);
        }
        shape = cs->shape.get();
        center = c->center;
        cs->center = c->center;
        cs->syncedLayer = b->syncedLayer;
        cs->syncedTrigger = c->isTrigger;
    }
    body->setCollisionShape(shape);
    body->setUserPointer(c);

    const bool kinematic = rb.isKinematic();
    if (c && !collides)
        DropPairs(*c);
    if (kinematic && !collides) {
        if (cs)
            RemoveIndexed(w.triggers, cs, &ColliderState::triggerIndex);
        return;  // follows its transform outside the world, at no cost
    }
    if (kinematic) {
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (shape != &b->emptyShape)
            shape->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
        body->setMassProps(rb.mass(), inertia);
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
        btVector3 sphereCenter;
        btScalar radius = 0.0f;
        shape->getBoundingSphere(sphereCenter, radius);
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.4f);
    }
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c && c->isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setDamping(0.0f, 0.05f);
    body->updateInertiaTensor();
    body->setCenterOfMassTransform(ShapeTransform(pose, center, false));
    b->writtenPosition = pose.position;
    b->writtenRotation = pose.rotation;
    b->depth = 0;
    for (const Transform* t = rb.transform().parent(); t; t = t->parent())
        ++b->depth;

    const int mask = collides ? static_cast<int>(CollisionMask(b->syncedLayer).value) : 0;
    w.world.addRigidBody(body, GroupOf(b->syncedLayer), mask);
    AddIndexed(w.bodies, b, &BodyState::inWorldIndex);
    ApplyBodySettings(rb);
    if (!kinematic) {
        b->dynamic = true;
        ++w.dynamicCount;
        w.writeOrderDirty = true;
    }
    w.jointsDirty = true;
    if (cs && c->isTrigger && collides)
        AddIndexed(w.triggers, cs, &ColliderState::triggerIndex);
    else if (cs)
        RemoveIndexed(w.triggers, cs, &ColliderState::triggerIndex);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyState* b) {
    WorldState& w = *w_;
    // Joints first: Bullet keeps constraints of removed bodies otherwise.
    for (JointState* j : std::vector<JointState*>(b->joints))
        BreakJoint(j);
    if (b->inWorldIndex != kNone) {
        w.world.removeRigidBody(b->body.get());
        RemoveIndexed(w.bodies, b, &BodyState::inWorldIndex);
        w.jointsDirty = true;
    }
    if (b->dynamic) {
        b->dynamic = false;
        --w.dynamicCount;
        w.writeOrderDirty = true;
    }
}

void PhysicsWorld::BreakJoint(JointState* j) {
    if (j->constraint) {
        w_->world.removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    for (RigidBody* other : {j->a, j->b})
        if (other && other->state_)
            std::erase(other->state_->joints, j);
    j->a = j->b = nullptr;
    w_->jointsDirty = true;
}

void PhysicsWorld::DropPairs(const Collider& c) {
    std::erase_if(w_->pairs, [&](const TriggerPair& p) {
        return p.triggerCollider == &c || p.otherCollider == &c;
    });
}

void PhysicsWorld::ApplyBodySettings(RigidBody& rb) {
    BodyState* b = rb.state_;
    if (!b)
        return;
    btRigidBody* body = b->body.get();
    const bool dynamic = !rb.isKinematic();
    body->setGravity(dynamic && rb.useGravity() ? ToBt(gravity_) : btVector3(0, 0, 0));
    const auto c = rb.constraints();
    using RC = RigidbodyConstraints;
    const btVector3 linear(HasFlag(c, RC::FreezePositionX) ? 0.0f : 1.0f,
                           HasFlag(c, RC::FreezePositionY) ? 0.0f : 1.0f,
                           HasFlag(c, RC::FreezePositionZ) ? 0.0f : 1.0f);
    const btVector3 angular(HasFlag(c, RC::FreezeRotationX) ? 0.0f : 1.0f,
                            HasFlag(c, RC::FreezeRotationY) ? 0.0f : 1.0f,
                            HasFlag(c, RC::FreezeRotationZ) ? 0.0f : 1.0f);
    body->setLinearFactor(linear);
    body->setAngularFactor(angular);
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
    if (dynamic && b->inWorldIndex != kNone && body->getInvMass() > 0.0f) {
        btVector3 inertia(0, 0, 0);
        if (body->getCollisionShape() != &b->emptyShape)
            body->getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
        body->setMassProps(rb.mass(), inertia);
        body->updateInertiaTensor();
        body->activate(true);
    }
}

void PhysicsWorld::BodyGone(RigidBody& rb) {
    BodyState* b = rb.state_;
    if (!b)
        return;
    // Leave the world and release the collider, which a later change may re-home.
    RemoveBodyFromWorld(b);
    if (b->collider && b->collider->state_) {
        b->collider->state_->body = nullptr;
        RemoveIndexed(w_->triggers, b->collider->state_, &ColliderState::triggerIndex);
    }
    w_->jointsDirty = true;
    w_->liveBodies.erase(&rb);
    delete b;
    rb.state_ = nullptr;
}

void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (!j.state_) {
        j.state_ = new JointState();
        j.state_->owner = &j;
        w_->joints.push_back(j.state_);
    }
    w_->jointsDirty = true;
}

void PhysicsWorld::JointGone(CharacterJoint& j) {
    JointState* s = j.state_;
    if (!s)
        return;
    BreakJoint(s);
    std::erase(w_->joints, s);
    delete s;
    j.state_ = nullptr;
}

void PhysicsWorld::ResolveJoints() {
    WorldState& w = *w_;
    if (!w.jointsDirty)
        return;
    w.jointsDirty = false;
    bool formed = false;
    for (JointState* s : w.joints) {
        CharacterJoint& j = *s->owner;
        RigidBody* a = j.connectedBody;
        if (a && !w.liveBodies.count(a))
            a = nullptr;  // its body is gone
        RigidBody* b = j.live_ ? j.gameObject().GetComponent<RigidBody>() : nullptr;
        const auto inWorld = [](RigidBody* r) {
            return r && r->state_ && r->state_->inWorldIndex != kNone;
        };
        const bool want = j.live_ && a != b && inWorld(a) && inWorld(b) &&
                          (a->state_->dynamic || b->state_->dynamic);
        if (s->constraint && (!want || s->a != a || s->b != b)) {
            BreakJoint(s);
            w.jointsDirty = false;
        }
        if (!want || s->constraint)
            continue;
        btRigidBody* ra = a->state_->body.get();
        btRigidBody* rb = b->state_->body.get();
        const glm::vec3 pivot = WorldPose(j.transform()).position;
        glm::vec3 axis = j.twistAxis;
        if (glm::length(axis) < 1e-6f)
            axis = ToGlm(rb->getCenterOfMassPosition()) - pivot;
        if (glm::length(axis) < 1e-6f)
            axis = pivot - ToGlm(ra->getCenterOfMassPosition());
        axis = glm::length(axis) < 1e-6f ? glm::vec3(1, 0, 0) : glm::normalize(axis);
        const glm::vec3 ref = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 z = glm::normalize(glm::cross(axis, ref));
        const glm::vec3 y = glm::cross(z, axis);
        const btMatrix3x3 basis(axis.x, y.x, z.x, axis.y, y.y, z.y, axis.z, y.z, z.z);
        const btTransform frame(basis, ToBt(pivot));
        const btTransform inA = ra->getWorldTransform().inverse() * frame;
        const btTransform inB = rb->getWorldTransform().inverse() * frame;
        s->constraint = std::make_unique<btConeTwistConstraint>(*ra, *rb, inA, inB);
        const float swing = glm::radians(std::clamp(j.swingLimitDegrees, 0.0f, 180.0f));
        const float twist = glm::radians(std::clamp(j.twistLimitDegrees, 0.0f, 180.0f));
        s->constraint->setLimit(swing, swing, twist);
        w.world.addConstraint(s->constraint.get(), true);
        s->a = a;
        s->b = b;
        a->state_->joints.push_back(s);
        b->state_->joints.push_back(s);
        formed = true;
    }
    if (formed) {
        const auto depth = [](const JointState* s) {
            int d = 0;
            for (const Transform* t = &s->owner->transform(); t; t = t->parent())
                ++d;
            return d;
        };
        std::stable_sort(
            w.joints.begin(), w.joints.end(),
            [&](const JointState* x, const JointState* y) { return depth(x) < depth(y); });
    }
}

// ---- sync and step ----------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    WorldState& w = *w_;
    std::vector<Collider*> rebuildColliders;
    std::vector<RigidBody*> rebuildBodies;
    for (ColliderState* s : w.staticObjects) {
        Collider& c = *s->owner;
        const Pose pose = WorldPose(c.transform());
        if (!(KeyOf(c.kind(), c.dimensions(), pose.scale) == s->key) || c.center != s->center ||
            c.isTrigger != s->syncedTrigger || c.gameObject().layer != s->syncedLayer) {
            rebuildColliders.push_back(&c);
            continue;
        }
        if (SamePose(pose.position, pose.rotation, s->syncedPosition, s->syncedRotation))
            continue;
        s->syncedPosition = pose.position;
        s->syncedRotation = pose.rotation;
        s->object->setWorldTransform(ShapeTransform(pose, c.center, c.isMover()));
        w.world.updateSingleAabb(s->object.get());
    }
    for (BodyState* b : w.bodies) {
        RigidBody& rb = *b->owner;
        const Pose pose = WorldPose(rb.transform());
        Collider* c = b->collider;
        ColliderState* cs = c ? c->state_ : nullptr;
        if (rb.gameObject().layer != b->syncedLayer ||
            (cs && (!(KeyOf(c->kind(), c->dimensions(), pose.scale) == cs->key) ||
                    c->center != cs->center || c->isTrigger != cs->syncedTrigger))) {
            rebuildBodies.push_back(&rb);
            continue;
        }
        if (SamePose(pose.position, pose.rotation, b->writtenPosition, b->writtenRotation))
            continue;
        if (b->dynamic && glm::distance(pose.position, b->writtenPosition) < 1e-4f &&
            std::abs(glm::dot(pose.rotation, b->writtenRotation)) > 1.0f - 1e-6f)
            continue;  // our own write-back, read back through the parents
        b->writtenPosition = pose.position;
        b->writtenRotation = pose.rotation;
        const btTransform t = ShapeTransform(pose, c ? c->center : glm::vec3(0.0f), false);
        b->body->setCenterOfMassTransform(t);
        if (b->dynamic)
            b->body->activate(true);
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
    SyncTransforms();
    if (w.dynamicCount > 0) {
        w.world.StepFixed(dt, kSubSteps, [this] { ProjectJoints(); });
        WriteBack();
    }
    RunTriggers(dt);
}

void PhysicsWorld::ProjectJoints() {
    // Whatever the solver leaves, a joint never comes apart: a child part that drifted off
    // its pivot is put back on it and made to move with its parent there (parents first).
    constexpr float kTolerance = 0.02f;
    for (JointState* j : w_->joints) {
        btConeTwistConstraint* c = j->constraint.get();
        if (!c || !j->a || !j->b)
            continue;
        btRigidBody& a = *j->a->state_->body;
        btRigidBody& b = *j->b->state_->body;
        if (b.getInvMass() == 0.0f)
            continue;
        const btVector3 pa = a.getWorldTransform() * c->getAFrame().getOrigin();
        const btVector3 pb = b.getWorldTransform() * c->getBFrame().getOrigin();
        const btVector3 gap = pa - pb;
        if (gap.length2() < kTolerance * kTolerance)
            continue;
        btTransform t = b.getWorldTransform();
        t.setOrigin(t.getOrigin() + gap);
        b.setWorldTransform(t);
        b.setInterpolationWorldTransform(t);
        const btVector3 va = a.getVelocityInLocalPoint(pa - a.getCenterOfMassPosition());
        const btVector3 vb = b.getVelocityInLocalPoint(pa - b.getCenterOfMassPosition());
        // Match the pivot velocities with equal and opposite pushes: momentum is kept.
        const btScalar invA = a.getInvMass();
        const btVector3 impulse = (va - vb) / (invA + b.getInvMass());
        b.setLinearVelocity(b.getLinearVelocity() + impulse * b.getInvMass());
        a.setLinearVelocity(a.getLinearVelocity() - impulse * invA);
    }
}

void PhysicsWorld::WriteBack() {
    WorldState& w = *w_;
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
        if (!b->body->isActive())
            continue;
        const btTransform& t = b->body->getWorldTransform();
        const glm::quat rot = ToGlm(t.getRotation());
        const Collider* c = b->collider;
        Transform& tr = b->owner->transform();
        const glm::vec3 scale = c ? b->collider->state_->key.scale : glm::vec3(1.0f);
        const glm::vec3 center = c ? c->center : glm::vec3(0.0f);
        const glm::vec3 pos = ToGlm(t.getOrigin()) - rot * (center * scale);
        tr.SetPosition(pos);
        tr.SetRotation(rot);
        b->writtenPosition = pos;
        b->writtenRotation = rot;
    }
}

void PhysicsWorld::RunTriggers(float /*dt*/) {
    WorldState& w = *w_;
    if (w.triggers.empty() && w.pairs.empty())
        return;
    std::vector<TriggerPair> current;
    for (ColliderState* t : w.triggers) {
        btCollisionObject* obj = t->body
                                     ? static_cast<btCollisionObject*>(t->body->state_->body.get())
                                     : t->object.get();
        const int layer = t->owner->gameObject().layer;
        TriggerCallback cb(obj, t->body != nullptr, CollisionMask(layer).value);
        w.world.contactTest(obj, cb);
        for (const btCollisionObject* o : cb.found) {
            Collider* other = ColliderOf(o);
            if (other && other->state_ && &other->gameObject() != &t->owner->gameObject())
                current.push_back({t->id, other->state_->id, t->owner, other});
        }
    }
    std::sort(current.begin(), current.end());
    struct Event {
        TriggerPair pair;
        bool enter;
    };
    std::vector<Event> events;
    events.reserve(current.size());
    for (const TriggerPair& p : current)
        events.push_back({p, !std::binary_search(w.pairs.begin(), w.pairs.end(), p)});
    w.pairs = std::move(current);

    // Callbacks may switch colliders off or destroy objects: check before each call.
    const auto alive = [&](uint64_t id, Collider* c) {
        auto it = w.live.find(id);
        return it != w.live.end() && it->second == c;
    };
    const auto deliver = [](Collider& self, Collider& other, bool enter) {
        SceneObject& obj = self.gameObject();
        for (size_t i = 0; i < obj.components().size(); ++i) {
            if (!obj.activeInHierarchy())
                return;
            Component* comp = obj.components()[i].get();
            if (enter)
                comp->OnTriggerEnter(other);
            else
                comp->OnTriggerStay(other);
        }
    };
    for (const Event& e : events) {
        const TriggerPair& p = e.pair;
        if (!alive(p.trigger, p.triggerCollider) || !alive(p.other, p.otherCollider))
            continue;
        deliver(*p.triggerCollider, *p.otherCollider, e.enter);
        if (!alive(p.trigger, p.triggerCollider) || !alive(p.other, p.otherCollider))
            continue;
        deliver(*p.otherCollider, *p.triggerCollider, e.enter);
    }
}

void PhysicsWorld::ObjectDestroyed(SceneObject& obj) {
    // Components leave the world in their own OnDisable/OnDestroy; this catches any that
    // never got the chance (an object destroyed before it woke).
    std::vector<Collider*> colliders;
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
    SetGravity({0.0f, -9.81f, 0.0f});
    w_->pairs.clear();
}

// ---- queries ----------------------------------------------------------------------------

namespace {

// Sphere casts are solved in closed form against our three shapes (the general convex cast
// costs ten times more); Bullet's broadphase only supplies the candidates.
struct CastHit {
    float t;
    glm::vec3 point;
    glm::vec3 normal;
};

// Ray o + t d (unit d, 0 <= t <= maxT) against a sphere of radius R about c; none when o
// starts inside or the ray moves away.
std::optional<float> RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float R,
                               float maxT) {
    const glm::vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - R * R;
    if (cc < 0.0f || b > 0.0f)
        return std::nullopt;
    const float disc = b * b - cc;
    if (disc < 0.0f)
        return std::nullopt;
    const float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxT)
        return std::nullopt;
    return t;
}

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 < 1e-12f)
        return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Ray against the capsule a-b of radius R, o outside it.
std::optional<float> RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                                const glm::vec3& b, float R, float maxT) {
    std::optional<float> best;
    const auto keep = [&](std::optional<float> t) {
        if (t && (!best || *t < *best))
            best = t;
    };
    const glm::vec3 axis = b - a;
    const float len = glm::length(axis);
    if (len > 1e-6f) {
        const glm::vec3 u = axis / len;
        const glm::vec3 dp = d - u * glm::dot(d, u);
        const glm::vec3 mp = (o - a) - u * glm::dot(o - a, u);
        const float A = glm::dot(dp, dp);
        const float B = glm::dot(mp, dp);
        const float C = glm::dot(mp, mp) - R * R;
        if (A > 1e-12f && C >= 0.0f && B < 0.0f) {
            const float disc = B * B - A * C;
            if (disc >= 0.0f) {
                const float t = (-B - std::sqrt(disc)) / A;
                const float along = glm::dot(o + d * t - a, u);
                if (t <= maxT && along >= 0.0f && along <= len)
                    keep(std::max(t, 0.0f));
            }
        }
    }
    keep(RaySphere(o, d, a, R, maxT));
    keep(RaySphere(o, d, b, R, maxT));
    return best;
}

bool SphereOverlapsShape(const glm::vec3& o, float r, const btCollisionObject& obj) {
    const btTransform& tr = obj.getWorldTransform();
    const btCollisionShape* shape = obj.getCollisionShape();
    const glm::vec3 c = ToGlm(tr.getOrigin());
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const float R = r + static_cast<const btSphereShape*>(shape)->getRadius();
            return glm::dot(o - c, o - c) < R * R;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            const glm::vec3 u = ToGlm(tr.getBasis().getColumn(cap->getUpAxis()));
            const glm::vec3 a = c - u * cap->getHalfHeight();
            const glm::vec3 b = c + u * cap->getHalfHeight();
            const float R = r + cap->getRadius();
            const glm::vec3 q = ClosestOnSegment(o, a, b);
            return glm::dot(o - q, o - q) < R * R;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const glm::vec3 h =
                ToGlm(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            const glm::vec3 local = ToGlm(tr.getBasis().transpose() * (ToBt(o) - tr.getOrigin()));
            const glm::vec3 q = glm::clamp(local, -h, h);
            return glm::dot(local - q, local - q) < r * r || local == q;
        }
        default:
            return false;
    }
}

std::optional<CastHit> SphereCastShape(const glm::vec3& o, const glm::vec3& d, float r, float maxT,
                                       const btCollisionObject& obj) {
    const btTransform& tr = obj.getWorldTransform();
    const btCollisionShape* shape = obj.getCollisionShape();
    const glm::vec3 c = ToGlm(tr.getOrigin());
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const float rs = static_cast<const btSphereShape*>(shape)->getRadius();
            const auto t = RaySphere(o, d, c, r + rs, maxT);
            if (!t)
                return std::nullopt;
            const glm::vec3 n = glm::normalize(o + d * *t - c);
            return CastHit{*t, c + n * rs, n};
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            const glm::vec3 u = ToGlm(tr.getBasis().getColumn(cap->getUpAxis()));
            const glm::vec3 a = c - u * cap->getHalfHeight();
            const glm::vec3 b = c + u * cap->getHalfHeight();
            const auto t = RayCapsule(o, d, a, b, r + cap->getRadius(), maxT);
            if (!t)
                return std::nullopt;
            const glm::vec3 p = o + d * *t;
            const glm::vec3 q = ClosestOnSegment(p, a, b);
            const glm::vec3 n = glm::normalize(p - q);
            return CastHit{*t, q + n * cap->getRadius(), n};
        }
        case BOX_SHAPE_PROXYTYPE: {
            // In the box's frame: the slabs of the box grown by r give the entry; where that
            // lands beyond two faces, the rounded edge (a capsule) decides.
            const glm::vec3 h =
                ToGlm(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            const btMatrix3x3 toLocal = tr.getBasis().transpose();
            const glm::vec3 lo = ToGlm(toLocal * (ToBt(o) - tr.getOrigin()));
            const glm::vec3 ld = ToGlm(toLocal * ToBt(d));
            const glm::vec3 e = h + r;
            float tEnter = 0.0f, tExit = maxT;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(ld[i]) < 1e-9f) {
                    if (lo[i] < -e[i] || lo[i] > e[i])
                        return std::nullopt;
                    continue;
                }
                float t0 = (-e[i] - lo[i]) / ld[i];
                float t1 = (e[i] - lo[i]) / ld[i];
                if (t0 > t1)
                    std::swap(t0, t1);
                tEnter = std::max(tEnter, t0);
                tExit = std::min(tExit, t1);
                if (tEnter > tExit)
                    return std::nullopt;
            }
            glm::vec3 p = lo + ld * tEnter;
            int outside = 0;
            for (int i = 0; i < 3; ++i)
                outside += (p[i] < -h[i] || p[i] > h[i]) ? 1 : 0;
            float t = tEnter;
            if (outside >= 2) {
                // The corner the entry point lies beyond; test the edges meeting there.
                glm::vec3 corner;
                for (int i = 0; i < 3; ++i)
                    corner[i] = p[i] < 0.0f ? -h[i] : h[i];
                std::optional<float> best;
                for (int axis = 0; axis < 3; ++axis) {
                    if (outside == 2 && (p[axis] >= -h[axis] && p[axis] <= h[axis]) == false)
                        continue;  // on an edge region, only the edge along the inside axis
                    glm::vec3 a = corner, b = corner;
                    a[axis] = -h[axis];
                    b[axis] = h[axis];
                    const auto te = RayCapsule(lo, ld, a, b, r, maxT);
                    if (te && (!best || *te < *best))
                        best = te;
                }
                if (!best)
                    return std::nullopt;
                t = *best;
                p = lo + ld * t;
            }
            const glm::vec3 q = glm::clamp(p, -h, h);
            glm::vec3 n = p - q;
            n = glm::length(n) > 1e-6f ? glm::normalize(n) : -ld;
            const btVector3 point = tr.getOrigin() + tr.getBasis() * ToBt(q);
            return CastHit{t, ToGlm(point), ToGlm(tr.getBasis() * ToBt(n))};
        }
        default:
            return std::nullopt;
    }
}

struct CandidateCollector : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> found;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   LayerMask layerMask, bool hitTriggers) {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !(radius >= 0.0f) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return std::nullopt;
    SyncIfOutsideFrame();
    const glm::vec3 dir = direction / len;
    const float distance = std::min(maxDistance, 1.0e5f);
    const glm::vec3 end = origin + dir * distance;
    thread_local CandidateCollector candidates;
    candidates.found.clear();
    w_->broadphase.aabbTest(ToBt(glm::min(origin, end) - radius),
                            ToBt(glm::max(origin, end) + radius), candidates);
    std::optional<RaycastHit> best;
    for (const btCollisionObject* obj : candidates.found) {
        if (!Queryable(obj, layerMask, hitTriggers) || SphereOverlapsShape(origin, radius, *obj))
            continue;
        const float limit = best ? best->distance : distance;
        if (auto h = SphereCastShape(origin, dir, radius, limit, *obj)) {
            if (!best || h->t < best->distance)
                best = RaycastHit{ColliderOf(obj), h->point, h->normal, h->t};
        }
    }
    return best;
}

uint32_t PhysicsWorld::MoveMover(CharacterMover& m, const glm::vec3& delta) {
    ColliderState* s = m.state_;
    if (!s || s->inWorldIndex == kNone || !m.isActiveAndEnabled())
        return CollisionNone;
    if (!Finite(delta)) {
        // A normalised zero vector upstream; moving by it would lose the character for good.
        RB_LOG_WARN("physics: {} ignores a move by a non-finite vector", m.gameObject().name);
        return CollisionNone;
    }
    SyncIfOutsideFrame();
    if (s->inWorldIndex == kNone)
        return CollisionNone;
    Pose pose = WorldPose(m.transform());
    if (!(KeyOf(m.kind(), m.dimensions(), pose.scale) == s->key) || m.center != s->center ||
        m.gameObject().layer != s->syncedLayer) {
        ColliderChanged(m);
        if (s->inWorldIndex == kNone)
            return CollisionNone;
    }
    btCollisionWorld& world = w_->world;
    auto* shape = static_cast<btConvexShape*>(s->shape.get());
    const MoverFilter filter{s->object.get(), &m.transform(),
                             CollisionMask(m.gameObject().layer).value};
    const glm::vec3 offset = pose.rotation * (m.center * pose.scale);
    const float skin = std::max(m.skinWidth, 0.0f);
    const float cosLimit = std::cos(glm::radians(std::clamp(m.slopeLimit, 0.0f, 90.0f)));

    struct Hit {
        bool hit = false;
        float fraction = 1.0f;
        glm::vec3 normal{0.0f};
    };
    const auto sweep = [&](const glm::vec3& a, const glm::vec3& b) {
        Hit h;
        if (glm::distance(a, b) < 1e-7f)
            return h;
        const btTransform from(btQuaternion::getIdentity(), ToBt(a));
        const btTransform to(btQuaternion::getIdentity(), ToBt(b));
        MoverSweepCallback cb(from.getOrigin(), to.getOrigin(), filter);
        world.convexSweepTest(shape, from, to, cb, 0.0f);
        if (cb.hasHit()) {
            h.hit = true;
            h.fraction = cb.m_closestHitFraction;
            h.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        }
        return h;
    };

    glm::vec3 pos = pose.position + offset;
    // Pushed into something since the last move (a tween, a teleport): step out first.
    if (!m.hasMoved_ || glm::distance(pos, m.lastEnd_) > 1e-4f) {
        btCollisionObject probe;
        probe.setCollisionShape(shape);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
            PenetrationCallback cb(&probe, filter);
            world.contactTest(&probe, cb);
            if (cb.deepest <= 1e-4f)
                break;
            pos += glm::normalize(ToGlm(cb.push)) * (cb.deepest + 0.5f * skin);
        }
    }
    const glm::vec3 base = pos;
    uint32_t flags = CollisionNone;
    bool grounded = false;
    const glm::vec3 side(delta.x, 0.0f, delta.z);
    const float up = std::max(delta.y, 0.0f);
    const float down = std::max(-delta.y, 0.0f);

    // Up: the upward part of the move.
    if (up > 0.0f) {
        const Hit h = sweep(pos, pos + glm::vec3(0, up, 0));
        float d = up;
        if (h.hit) {
            d = std::max(up * h.fraction - skin, 0.0f);
            flags |= CollisionAbove;
        }
        pos.y += d;
    }
    // Sideways: collide and slide; steep faces count as walls. Reports whether a wall
    // stopped some of the move.
    const auto slide = [&](glm::vec3 at, uint32_t& f, bool& blocked) {
        blocked = false;
        if (glm::length(side) < 1e-7f)
            return at;
        const glm::vec3 firstDir = glm::normalize(side);
        glm::vec3 rem = side;
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(rem);
            if (len < 1e-6f)
                break;
            const Hit h = sweep(at, at + rem);
            if (!h.hit) {
                at += rem;
                break;
            }
            const glm::vec3 dir = rem / len;
            const float d = std::max(len * h.fraction - skin, 0.0f);
            at += dir * d;
            glm::vec3 n = h.normal;
            if (n.y < cosLimit) {
                f |= CollisionSides;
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
    };
    const auto flatDistance = [](const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    };
    bool blocked = false;
    const glm::vec3 before = pos;
    pos = slide(pos, flags, blocked);
    float lift = 0.0f;
    // A wall in the way of a grounded walk may be a step: try again lifted by the step
    // offset, and keep that if it gets further. Open ground needs no extra sweeps.
    if (blocked && m.isGrounded_ && up == 0.0f && m.stepOffset > 0.0f) {
        const Hit h = sweep(before, before + glm::vec3(0, m.stepOffset, 0));
        const float d = h.hit ? std::max(m.stepOffset * h.fraction - skin, 0.0f) : m.stepOffset;
        if (d > 1e-4f) {
            uint32_t stepFlags = flags & ~CollisionSides;
            bool stepBlocked = false;
            const glm::vec3 stepped = slide(before + glm::vec3(0, d, 0), stepFlags, stepBlocked);
            if (flatDistance(stepped, before) > flatDistance(pos, before) + 1e-4f) {
                pos = stepped;
                lift = d;
                flags = stepFlags;
            }
        }
    }
    // Down: the downward part of the move plus any lift taken back, and a little further
    // to find ground right below (a zero or level move is grounded on the floor too).
    const float drop = down + lift;
    const float probe = delta.y <= 0.0f ? 2.0f * skin + 1e-3f : 0.0f;
    if (drop + probe > 0.0f) {
        const Hit h = sweep(pos, pos - glm::vec3(0, drop + probe, 0));
        if (!h.hit) {
            pos.y -= drop;
        } else {
            const float hitDistance = (drop + probe) * h.fraction;
            const float d = std::min(std::max(hitDistance - skin, 0.0f), drop);
            pos.y -= d;
            if (h.normal.y >= cosLimit) {
                grounded = true;
                flags |= CollisionBelow;
            } else if (hitDistance < drop) {
                flags |= CollisionBelow;
                // Too steep to stand on: slide down along it.
                const glm::vec3 left(0.0f, -(drop - d), 0.0f);
                const glm::vec3 along = left - h.normal * glm::dot(left, h.normal);
                const float len = glm::length(along);
                if (len > 1e-6f) {
                    const Hit h2 = sweep(pos, pos + along);
                    const float f = h2.hit ? std::max(h2.fraction - skin / len, 0.0f) : 1.0f;
                    pos += along * f;
                }
            }
        }
    }

    m.transform().SetPosition(pos - offset);
    pose.position = pos - offset;
    s->syncedPosition = WorldPose(m.transform()).position;
    s->syncedRotation = pose.rotation;
    s->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    world.updateSingleAabb(s->object.get());

    const float dt = Time::inFixedStep ? Time::fixedDeltaTime : Time::deltaTime;
    m.velocity_ = (delta == glm::vec3(0.0f) || !(dt > 0.0f)) ? glm::vec3(0.0f) : (pos - base) / dt;
    m.isGrounded_ = grounded;
    m.flags_ = flags;
    m.hasMoved_ = true;
    m.lastEnd_ = pos;
    return flags;
}

}  // namespace engine

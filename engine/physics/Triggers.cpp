// Trigger volumes: after each fixed step, who is inside each trigger, and the enter and
// stay reports to both sides.
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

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

void PhysicsWorld::RunTriggers() {
    WorldState& w = *w_;
    if (w.triggers.empty() && w.pairs.empty())
        return;
    // A still trigger reports only what moves (bodies, movers), and only what its box meets:
    // one whose box meets no moving thing's box skips the contact test (a column of floor
    // triggers about a flying body would otherwise query the broadphase every step).
    struct Box {
        btVector3 min, max;
    };
    std::vector<Box> moving;
    moving.reserve(w.bodies.size() + 16);
    for (BodyState* b : w.bodies)
        if (const btBroadphaseProxy* h = b->body->getBroadphaseHandle())
            moving.push_back({h->m_aabbMin, h->m_aabbMax});
    for (ColliderState* s : w.staticObjects)
        if (s->object && s->owner->isMover())
            if (const btBroadphaseProxy* h = s->object->getBroadphaseHandle())
                moving.push_back({h->m_aabbMin, h->m_aabbMax});
    auto meetsMoving = [&](const btCollisionObject* obj) {
        btVector3 min, max;
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), min, max);
        return std::any_of(moving.begin(), moving.end(), [&](const Box& m) {
            return TestAabbAgainstAabb2(min, max, m.min, m.max);
        });
    };
    std::vector<TriggerPair> current;
    for (ColliderState* t : w.triggers) {
        btCollisionObject* obj =
            t->body ? static_cast<btCollisionObject*>(t->body->worldState()->body.get())
                    : t->object.get();
        if (!t->body && !meetsMoving(obj))
            continue;
        const int layer = t->owner->gameObject().layer;
        TriggerCallback cb(obj, t->body != nullptr, CollisionMask(layer).value);
        w.world.contactTest(obj, cb);
        for (const btCollisionObject* o : cb.found) {
            Collider* other = ColliderOf(o);
            if (other && other->worldState() && &other->gameObject() != &t->owner->gameObject())
                current.push_back({t->id, other->worldState()->id, t->owner, other});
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

}  // namespace engine

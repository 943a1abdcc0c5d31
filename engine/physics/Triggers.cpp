// Trigger volumes: after each fixed step, who is inside each trigger, and the enter and
// stay reports to both sides.
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

using namespace detail;

namespace {

// What a trigger reports: a live solid collider on a layer it collides with, and two pieces
// of static geometry never to each other.
bool Reportable(const btCollisionObject* obj, bool triggerMoves, LayerMask mask) {
    const Collider* c = ColliderOf(obj);
    if (!c || c->isTrigger || !c->isLive() || !mask.Contains(c->gameObject().layer))
        return false;
    return triggerMoves || c->attachedRigidbody() != nullptr || c->isMover();
}

// The shape as the narrow phase sees it: a box's edges rounded by its margin.
std::optional<CastShape> ContactShapeOf(const btCollisionObject& obj) {
    std::optional<CastShape> s = CastShapeOf(obj);
    if (s && s->kind == CastShape::Kind::Box)
        s->margin = obj.getCollisionShape()->getMargin();
    return s;
}

bool LeafMeets(const btCollisionObject* obj, const btVector3& min, const btVector3& max) {
    const auto* proxy = static_cast<const btDbvtProxy*>(obj->getBroadphaseHandle());
    if (!proxy || !proxy->leaf)
        return false;
    const btDbvtVolume& v = proxy->leaf->volume;
    return TestAabbAgainstAabb2(v.Mins(), v.Maxs(), min, max);
}

// A pair's last answer, with the two shapes it was found for: most pairs stay as they were
// from step to step (a still trigger and a resting body), and the answer depends on nothing
// else.
struct KeptOverlap {
    const btCollisionObject* trigger;
    const btCollisionObject* other;
    CastShape triggerShape, otherShape;
    Overlap overlap;
    bool operator<(const KeptOverlap& o) const {
        return trigger != o.trigger ? std::less<>()(trigger, o.trigger)
                                    : std::less<>()(other, o.other);
    }
};

static_assert(sizeof(CastShape) == 22 * sizeof(float), "compared bit for bit: no padding");

bool SameBits(const CastShape& a, const CastShape& b) {
    return std::memcmp(&a, &b, sizeof(CastShape)) == 0;
}

// Last step's answers (sorted) and this step's. Kept by value, so a freed object whose address
// comes back, or another world on this thread, only costs a fresh test.
struct OverlapMemo {
    std::vector<KeptOverlap> last, next;

    Overlap Find(const btCollisionObject* trigger, const btCollisionObject* other,
                 const CastShape& a, const CastShape& b) {
        KeptOverlap key{trigger, other, a, b, Overlap::Unsure};
        auto it = std::lower_bound(last.begin(), last.end(), key);
        if (it != last.end() && it->trigger == trigger && it->other == other &&
            SameBits(it->triggerShape, a) && SameBits(it->otherShape, b))
            key.overlap = it->overlap;
        else
            key.overlap = ShapesOverlap(a, b);
        next.push_back(key);
        return key.overlap;
    }

    void EndStep() {
        std::sort(next.begin(), next.end());
        last.swap(next);
        next.clear();
    }
};

}  // namespace

void PhysicsWorld::RunTriggers() {
    WorldState& w = *w_;
    if (w.triggers.empty() && w.pairs.empty())
        return;
    // What a trigger meets is what the broadphase's bounds of it hold (as a contact test
    // would find them), then the shapes' own overlap in closed form. A still trigger reports
    // only what moves (bodies, movers), and only once its box meets a moving thing's box.
    struct Moving {
        const btCollisionObject* object;
        btVector3 min, max;
    };
    thread_local std::vector<Moving> moving;
    moving.clear();
    for (BodyState* b : w.bodies)
        if (const btBroadphaseProxy* h = b->body->getBroadphaseHandle())
            moving.push_back({b->body.get(), h->m_aabbMin, h->m_aabbMax});
    for (ColliderState* s : w.staticObjects)
        if (s->object && s->owner->isMover())
            if (const btBroadphaseProxy* h = s->object->getBroadphaseHandle())
                moving.push_back({s->object.get(), h->m_aabbMin, h->m_aabbMax});
    thread_local std::vector<const btCollisionObject*> candidates;
    thread_local OverlapMemo memo;
    thread_local std::vector<TriggerPair> spare;
    std::vector<TriggerPair> current;
    current.swap(spare);
    current.clear();
    for (ColliderState* t : w.triggers) {
        btCollisionObject* obj =
            t->body ? static_cast<btCollisionObject*>(t->body->worldState()->body.get())
                    : t->object.get();
        btVector3 min, max;
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), min, max);
        candidates.clear();
        if (t->body) {
            ObjectsInBox(w, ToGlm(min), ToGlm(max), candidates);
        } else {
            if (std::none_of(moving.begin(), moving.end(), [&](const Moving& m) {
                    return TestAabbAgainstAabb2(min, max, m.min, m.max);
                }))
                continue;
            for (const Moving& m : moving)
                if (LeafMeets(m.object, min, max))
                    candidates.push_back(m.object);
        }
        const LayerMask mask = CollisionMask(t->owner->gameObject().layer);
        const std::optional<CastShape> shape = ContactShapeOf(*obj);
        for (const btCollisionObject* o : candidates) {
            if (o == obj || !Reportable(o, t->body != nullptr, mask))
                continue;
            Collider* other = ColliderOf(o);
            if (!other->worldState() || &other->gameObject() == &t->owner->gameObject())
                continue;
            const std::optional<CastShape> otherShape = ContactShapeOf(*o);
            const Overlap overlap =
                shape && otherShape ? memo.Find(obj, o, *shape, *otherShape) : Overlap::Unsure;
            if (overlap == Overlap::Apart)
                continue;
            if (overlap == Overlap::Unsure) {
                OverlapResult contact;
                w.world.contactPairTest(obj, const_cast<btCollisionObject*>(o), contact);
                if (!contact.overlapping)
                    continue;
            }
            current.push_back({t->id, other->worldState()->id, t->owner, other});
        }
    }
    memo.EndStep();
    std::sort(current.begin(), current.end());
    struct Event {
        TriggerPair pair;
        bool enter;
    };
    // Taken out of the kept list while the callbacks run, in case one steps a world itself.
    thread_local std::vector<Event> keptEvents;
    std::vector<Event> events;
    events.swap(keptEvents);
    events.clear();
    for (const TriggerPair& p : current)
        events.push_back({p, !std::binary_search(w.pairs.begin(), w.pairs.end(), p)});
    w.pairs.swap(current);
    spare.swap(current);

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
    keptEvents.swap(events);
}

}  // namespace engine

/*
 * Sets up the Bullet world and translates between the engine's transforms and colliders and
 * Bullet's objects. The constructor installs the pair filter and the face contact functions before
 * anything is simulated. WorldPose supplies the poses that ShapeTransform places shapes with,
 * while MakeShape bakes the scale into the shape itself. In the other direction, ObjectsInBox
 * gathers candidates from the broadphase and CastShapeOf turns a collision object into cast
 * geometry.
 */
#include "engine/physics/detail/WorldState.h"

#include "engine/core/Transform.h"

#include <algorithm>

namespace engine::detail {

Pose WorldPose(const Transform& t) {
    const Transform* chain[32];
    int n = 0;
    for (const Transform* p = &t; p; p = p->parent()) {
        // The chain fits 32 levels without a heap allocation; a 33rd falls back to the transform's
        // own accessors.
        if (n == 32)
            return {t.position(), t.rotation(), t.lossyScale()};
        chain[n++] = p;
    }
    Pose pose;
    // Runs from the root down. Position comes first because a local position is measured in the
    // parent's rotation and scale, before this level adds its own: a parent at x = 1 with scale 2
    // puts a child at local x = 3 at 1 + 2 * 3 = 7.
    for (int i = n - 1; i >= 0; --i) {
        const Transform* l = chain[i];
        pose.position += pose.rotation * (pose.scale * l->localPosition());
        pose.rotation = pose.rotation * l->localRotation();
        pose.scale *= l->localScale();
    }
    return pose;
}

const Pose& WorldPose(const Transform& t, KeptPose& kept) {
    // Checking the version walks the parents comparing, where the pose would multiply
    // quaternions at every level; the version is kept on the transform for every reader.
    const uint64_t version = t.worldVersion();
    if (kept.worldVersion != version) {
        kept.pose = WorldPose(t);
        kept.worldVersion = version;
    }
    // The reference points into `kept`, so it lives as long as that does and its contents change
    // on a later refresh.
    return kept.pose;
}

// Each side's mask must accept the other's group, at least one side must be dynamic, and both must
// have contact response.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
        return false;
    return a->hasContactResponse() && b->hasContactResponse();
}

WorldState::WorldState() {
    // A body still for this long falls asleep and costs nothing until something wakes it
    // (Bullet's default is two seconds).
    gDeactivationTime = kSleepAfterSeconds;
    // Bullet asks this callback instead of doing its own group and mask test, which is why
    // PairFilter includes that test.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // The dispatcher looks functions up by the ordered pair of shape types, so each round shape is
    // registered both before and after the box.
    for (int round : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
        dispatcher.registerCollisionCreateFunc(round, BOX_SHAPE_PROXYTYPE, &roundOnBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, round, &boxUnderRound);
    }
    // A step now refreshes the bounds of active objects only; whoever moves an inactive one has to
    // update its bounds.
    world.setForceUpdateAllAabbs(false);
    // A leaf moved out of its fattened bounds would look for new pairs at once, walking both
    // trees: every mover, every frame, though only the step reads the pairs. Deferred, the
    // step finds them all in one walk of the moving leaves, before it tests them.
    broadphase.m_deferedcollide = true;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    // A mirrored object has negative scale, but sizes must stay positive.
    const glm::vec3 s = glm::abs(k.scale);
    switch (k.kind) {
        case ShapeKind::Box: {
            // The box's dims are full edge lengths: 1 at scale 2 gives a half extent of 1. The
            // floor keeps a flat box from having no thickness.
            const glm::vec3 half = glm::max(glm::abs(glm::vec3(k.dims)) * s * 0.5f, 1e-3f);
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin is taken out of the box's core, so it may use at most half of the
            // thinnest half extent: 0.02 gives a margin of 0.01. The outer size stays the same.
            box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeKind::Sphere:
            // A sphere cannot stretch into an ellipsoid, so the largest scale sets its radius.
            return std::make_unique<btSphereShape>(
                std::max(std::abs(k.dims.x) * std::max({s.x, s.y, s.z}), 1e-3f));
        case ShapeKind::Capsule: {
            const int axis = std::clamp(static_cast<int>(k.dims.z), 0, 2);
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float r = std::max(std::abs(k.dims.x) * across, 1e-3f);
            // The height in dims.y includes both round caps, while Bullet wants the cylinder
            // between them: height 2 with radius 0.5 leaves 1. A height below two radii leaves 0,
            // which is a sphere.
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

// The centre keeps the sign of the scale, so mirroring moves it across, and it turns with the
// object even when `upright` keeps the shape itself from leaning.
btTransform ShapeTransform(const Pose& pose, const glm::vec3& center, bool upright) {
    const glm::vec3 origin = pose.position + pose.rotation * (center * pose.scale);
    return btTransform(upright ? btQuaternion::getIdentity() : ToBt(pose.rotation), ToBt(origin));
}

std::optional<CastShape> CastShapeOf(const btCollisionObject& obj) {
    const btTransform& tr = obj.getWorldTransform();
    const btCollisionShape* shape = obj.getCollisionShape();
    CastShape s;
    s.center = ToGlm(tr.getOrigin());
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            s.kind = CastShape::Kind::Sphere;
            s.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            return s;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            s.kind = CastShape::Kind::Capsule;
            // The basis column for the capsule's own axis is that axis' direction in the world.
            s.axis = ToGlm(tr.getBasis().getColumn(cap->getUpAxis()));
            s.radius = cap->getRadius();
            // Half the cylinder alone, without the caps.
            s.halfHeight = cap->getHalfHeight();
            return s;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btMatrix3x3& b = tr.getBasis();
            s.kind = CastShape::Kind::Box;
            for (int i = 0; i < 3; ++i)
                s.basis[i] = ToGlm(b.getColumn(i));
            // Margin included, so casts meet the full box and not its shrunken core.
            s.halfExtents =
                ToGlm(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
            return s;
        }
        default:
            return std::nullopt;
    }
}

namespace {

struct Collector : btBroadphaseAabbCallback {
    explicit Collector(std::vector<const btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out;
};

}  // namespace

// Appends to `out` without clearing it. The broadphase's bounds can be fatter than the object's,
// so these are candidates for an exact test.
void ObjectsInBox(WorldState& w, const glm::vec3& lo, const glm::vec3& hi,
                  std::vector<const btCollisionObject*>& out) {
    Collector collect(out);
    w.broadphase.aabbTest(ToBt(lo), ToBt(hi), collect);
}

}  // namespace engine::detail

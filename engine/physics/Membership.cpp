// Who is in the world: colliders, bodies and joints join, change and leave here.
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/WorldState.h"

#include <algorithm>

namespace engine {

using namespace detail;

namespace {

// Makes the record on first use and frees it only in ColliderGone. Ids count up and are not handed
// out again here, so w.live maps an id to its collider only while that collider has a record.
ColliderState* EnsureColliderState(WorldState& w, Collider& c) {
    if (!c.worldState()) {
        auto* s = new ColliderState();
        s->owner = &c;
        s->id = w.nextId++;
        w.live[s->id] = &c;
        c.SetWorldState(s);
    }
    return c.worldState();
}

}  // namespace

// Brings the world in line with the collider's present state, whatever changed. A collider carried
// by a body is handled wholly by BodyChanged; one standing alone is taken out and, if live, put
// back with fresh shape, flags, layer and placement.
void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderState* s = EnsureColliderState(*w_, c);
    if (!c.isLive())
        DropPairs(c);
    if (s->body) {
        BodyChanged(*s->body);
        return;
    }
    if (!c.isMover()) {
        RigidBody* rb = c.gameObject().GetComponent<RigidBody>();
        // The body must already have a record, be live and lack a shape. BodyChanged takes the
        // first free collider in component order, which may be another one, so s->body is tested
        // again before this collider is treated as linked.
        if (rb && rb->worldState() && rb->isLive() && !rb->worldState()->collider) {
            BodyChanged(*rb);  // links this collider
            if (s->body)
                return;
        }
    }
    // Static collider or mover: its own object.
    auto& world = w_->world;
    // Taken out even if it goes straight back, because Bullet fixes an object's group and mask
    // when it is added. It also means no object in the world points at the old shape while that is
    // replaced below.
    if (s->inWorldIndex != kNone) {
        world.removeCollisionObject(s->object.get());
        RemoveIndexed(w_->staticObjects, s, &ColliderState::inWorldIndex);
    }
    if (c.isLive()) {
        const Pose pose = WorldPose(c.transform());
        const ShapeKey key = KeyOf(c.kind(), c.dimensions(), pose.scale);
        // The key covers kind, dimensions and scale, so a mere move or layer change keeps the
        // existing shape.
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
        // A mover stays solid even with isTrigger set, and for the same reason never enters the
        // trigger list below.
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

// Takes the collider out of everything that points to it, then frees its record. The record owns
// the Bullet object and shape, so the world and any body must let go of them first.
void PhysicsWorld::ColliderGone(Collider& c) {
    ColliderState* s = c.worldState();
    if (!s)
        return;
    if (s->inWorldIndex != kNone) {
        w_->world.removeCollisionObject(s->object.get());
        RemoveIndexed(w_->staticObjects, s, &ColliderState::inWorldIndex);
    }
    RemoveIndexed(w_->triggers, s, &ColliderState::triggerIndex);
    DropPairs(c);
    if (RigidBody* rb = s->body) {
        BodyState* b = rb->worldState();
        // Read now because RemoveBodyFromWorld clears the flag and lowers dynamicCount, which the
        // re-adding below has to raise again. A kinematic body is not put back: without a shape it
        // has nothing to do in the world.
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
    c.SetWorldState(nullptr);
}

// Rebuilds a body's place in the world from scratch: out, collider linked, shape set, then mass,
// flags and re-entry. The order matters, since inertia is computed from the shape and Bullet takes
// the layer mask on entry.
void PhysicsWorld::BodyChanged(RigidBody& rb) {
    if (!rb.worldState()) {
        auto* b = new BodyState();
        b->owner = &rb;
        // No motion state is given, so Bullet does not move the transform itself. The empty shape
        // stands in until a collider is linked.
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &b->emptyShape);
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(nullptr);
        rb.SetWorldState(b);
        w_->liveBodies.insert(&rb);
    }
    BodyState& b = *rb.worldState();

    // Out first; joints on this body re-form once it is back.
    RemoveBodyFromWorld(&b);
    if (!rb.isLive()) {
        // The collider becomes static geometry again. ColliderChanged cannot link it straight
        // back, because it asks for a live body.
        DetachCollider(b);
        return;
    }
    AttachCollider(rb, b);
    const Pose pose = WorldPose(rb.transform());
    const glm::vec3 center = ApplyShape(rb, b, pose);
    Collider* c = b.collider;
    const bool collides = c && c->isLive();
    if (c && !collides)
        DropPairs(*c);
    // Such a body keeps inWorldIndex at kNone, so ResolveJoints forms no joint to it either.
    if (rb.isKinematic() && !collides) {
        if (c && c->worldState())
            RemoveIndexed(w_->triggers, c->worldState(), &ColliderState::triggerIndex);
        return;  // follows its transform outside the world, at no cost
    }
    ApplyMassAndFlags(rb, b, pose, center);
}

void PhysicsWorld::DetachCollider(BodyState& b) {
    Collider* c = b.collider;
    if (!c)
        return;
    b.collider = nullptr;
    b.body->setUserPointer(nullptr);
    b.body->setCollisionShape(&b.emptyShape);
    if (c->worldState())
        c->worldState()->body = nullptr;
    ColliderChanged(*c);  // stands alone again
}

// A body carries one collider and keeps it until it is detached or gone. A disabled collider can
// be taken too, and it then blocks later ones on the same object, which stay static objects of
// their own.
void PhysicsWorld::AttachCollider(RigidBody& rb, BodyState& b) {
    if (b.collider)
        return;
    // The first free solid-shape collider on the object becomes the body's shape.
    for (const auto& comp : rb.gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->isMover())
            continue;
        ColliderState* cs = EnsureColliderState(*w_, *c);
        if (cs->body)
            continue;
        // Left in, the standalone object would be a second copy of the shape at the same place,
        // and the body would collide with it.
        if (cs->inWorldIndex != kNone) {
            w_->world.removeCollisionObject(cs->object.get());
            RemoveIndexed(w_->staticObjects, cs, &ColliderState::inWorldIndex);
        }
        cs->body = &rb;
        b.collider = c;
        return;
    }
}

// Gives the body its collider's shape, or the empty one if it has none, and returns the shape's
// offset for placing the body. The user pointer is the collider, as for static objects, so a hit
// leads to a Collider either way.
glm::vec3 PhysicsWorld::ApplyShape(RigidBody& rb, BodyState& b, const Pose& pose) {
    Collider* c = b.collider;
    ColliderState* cs = c ? c->worldState() : nullptr;
    b.syncedLayer = rb.gameObject().layer;
    btCollisionShape* shape = &b.emptyShape;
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
        cs->syncedLayer = b.syncedLayer;
        cs->syncedTrigger = c->isTrigger;
    }
    b.body->setCollisionShape(shape);
    b.body->setUserPointer(c);
    return center;
}

void PhysicsWorld::ApplyMassAndFlags(RigidBody& rb, BodyState& b, const Pose& pose,
                                     const glm::vec3& center) {
    WorldState& w = *w_;
    btRigidBody* body = b.body.get();
    btCollisionShape* shape = body->getCollisionShape();
    Collider* c = b.collider;
    ColliderState* cs = c ? c->worldState() : nullptr;
    const bool collides = c && c->isLive();
    const bool kinematic = rb.isKinematic();
    if (kinematic) {
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Forced, and so is ACTIVE_TAG below, because Bullet's ordinary setter refuses to leave
        // DISABLE_DEACTIVATION; a body turned from kinematic to dynamic could otherwise never
        // sleep.
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        // The empty shape has no inertia of its own, and Bullet reads zero inertia as "cannot
        // rotate". A tenth of the mass per axis is used instead: mass 10 gives 1.
        if (shape != &b.emptyShape)
            shape->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
        body->setMassProps(rb.mass(), inertia);
        body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
        btVector3 sphereCenter;
        btScalar radius = 0.0f;
        shape->getBoundingSphere(sphereCenter, radius);
        b.sweepRadius = radius;
        b.pushed = true;
        // Continuous collision starts once a step moves the body more than half its bounding
        // radius, and sweeps a smaller sphere. A radius of 1 gives a threshold of 0.5 and a sphere
        // of 0.4.
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.4f);
    }
    // Cleared first because the same Bullet body is reused when it switches between kinematic and
    // dynamic or its collider stops being a trigger.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c && c->isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    // Without this flag, adding the body would overwrite its gravity with the world's;
    // ApplyBodySettings sets it per body from useGravity.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setDamping(0.0f, 0.05f);
    body->updateInertiaTensor();
    body->setCenterOfMassTransform(ShapeTransform(pose, center, false));
    b.writtenPosition = pose.position;
    b.writtenRotation = pose.rotation;
    // Counts the ancestors: 0 for a root object, 2 for a grandchild.
    b.depth = 0;
    for (const Transform* t = rb.transform().parent(); t; t = t->parent())
        ++b.depth;

    // A dynamic body without a live collider is still simulated, but mask 0 lets it meet nothing.
    const int mask = collides ? static_cast<int>(CollisionMask(b.syncedLayer).value) : 0;
    w.world.addRigidBody(body, GroupOf(b.syncedLayer), mask);
    AddIndexed(w.bodies, &b, &BodyState::inWorldIndex);
    // Must follow the add, since it refreshes mass and inertia only for a body that is in the
    // world.
    ApplyBodySettings(rb);
    if (!kinematic) {
        b.dynamic = true;
        ++w.dynamicCount;
        w.writeOrderDirty = true;
    }
    w.jointsDirty = true;
    if (cs && c->isTrigger && collides)
        AddIndexed(w.triggers, cs, &ColliderState::triggerIndex);
    else if (cs)
        RemoveIndexed(w.triggers, cs, &ColliderState::triggerIndex);
}

// Can be called in any state: each part acts only if the body has joints, is in the world or
// counts as dynamic. The joint records survive and jointsDirty is set, so ResolveJoints can form
// them again.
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

// Undoes what ResolveJoints formed but keeps the joint's record. The constraint leaves the world
// before it is destroyed, and both bodies drop it from their lists so neither keeps a stale
// pointer.
void PhysicsWorld::BreakJoint(JointState* j) {
    if (j->constraint) {
        w_->world.removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    for (RigidBody* other : {j->a, j->b})
        if (other && other->worldState())
            std::erase(other->worldState()->joints, j);
    j->a = j->b = nullptr;
    w_->jointsDirty = true;
}

void PhysicsWorld::DropPairs(const Collider& c) {
    std::erase_if(w_->pairs, [&](const TriggerPair& p) {
        return p.triggerCollider == &c || p.otherCollider == &c;
    });
}

// Applies gravity and frozen axes without taking the body out of the world. Before the body has a
// record there is nothing to set; BodyChanged calls this again on entry.
void PhysicsWorld::ApplyBodySettings(RigidBody& rb) {
    BodyState* b = rb.worldState();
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
    // The factors only limit later changes, so speed already present on a frozen axis is removed
    // here: (3, -2, 0) with Y frozen becomes (3, 0, 0).
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
    // A body that Bullet still holds as massless is left alone; turning kinematic into dynamic is
    // the work of BodyChanged. Waking the body makes it respond to new settings even if it was
    // asleep.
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

// Unlike DetachCollider, this does not make the collider static geometry at once; it stays out of
// the world until its next ColliderChanged.
void PhysicsWorld::BodyGone(RigidBody& rb) {
    BodyState* b = rb.worldState();
    if (!b)
        return;
    // Leave the world and release the collider, which a later change may re-home.
    RemoveBodyFromWorld(b);
    if (b->collider && b->collider->worldState()) {
        b->collider->worldState()->body = nullptr;
        RemoveIndexed(w_->triggers, b->collider->worldState(), &ColliderState::triggerIndex);
    }
    w_->jointsDirty = true;
    w_->liveBodies.erase(&rb);
    delete b;
    rb.SetWorldState(nullptr);
}

// Only registers the joint and marks the work. Forming waits for ResolveJoints, because the two
// bodies may not be in the world yet.
void PhysicsWorld::JointChanged(CharacterJoint& j) {
    if (!j.worldState()) {
        auto* s = new JointState();
        s->owner = &j;
        w_->joints.push_back(s);
        j.SetWorldState(s);
    }
    w_->jointsDirty = true;
}

void PhysicsWorld::JointGone(CharacterJoint& j) {
    JointState* s = j.worldState();
    if (!s)
        return;
    BreakJoint(s);
    std::erase(w_->joints, s);
    delete s;
    j.SetWorldState(nullptr);
}

// Makes the constraints match the joints' present wishes: breaks those that no longer fit, forms
// the missing ones, then regroups the bodies. It costs nothing while jointsDirty is false.
void PhysicsWorld::ResolveJoints() {
    WorldState& w = *w_;
    if (!w.jointsDirty)
        return;
    w.jointsDirty = false;
    bool formed = false;
    for (JointState* s : w.joints) {
        CharacterJoint& j = *s->owner;
        RigidBody* a = j.connectedBody;
        // connectedBody may point to a body already destroyed, so the pointer is only looked up in
        // the set, not followed, until it is known to be live.
        if (a && !w.liveBodies.count(a))
            a = nullptr;  // its body is gone
        RigidBody* b = j.isLive() ? j.gameObject().GetComponent<RigidBody>() : nullptr;
        const auto inWorld = [](RigidBody* r) {
            return r && r->worldState() && r->worldState()->inWorldIndex != kNone;
        };
        // At least one end must be dynamic, since a constraint cannot move two kinematic bodies.
        const bool want = j.isLive() && a != b && inWorld(a) && inWorld(b) &&
                          (a->worldState()->dynamic || b->worldState()->dynamic);
        if (s->constraint && (!want || s->a != a || s->b != b)) {
            BreakJoint(s);
            // BreakJoint raised the flag again, but this pass is already dealing with the change;
            // left set, it would cause a needless second pass.
            w.jointsDirty = false;
        }
        if (!want || s->constraint)
            continue;
        btRigidBody* ra = a->worldState()->body.get();
        btRigidBody* rb = b->worldState()->body.get();
        const glm::vec3 pivot = WorldPose(j.transform()).position;
        // An unset twist axis falls back to the line from the pivot to this body's centre, then
        // from the connected body's centre to the pivot, then to world x. With the pivot at (0, 1,
        // 0) and the centre at (0, 0.5, 0) it becomes (0, -1, 0).
        glm::vec3 axis = j.twistAxis;
        if (glm::length(axis) < 1e-6f)
            axis = ToGlm(rb->getCenterOfMassPosition()) - pivot;
        if (glm::length(axis) < 1e-6f)
            axis = pivot - ToGlm(ra->getCenterOfMassPosition());
        axis = glm::length(axis) < 1e-6f ? glm::vec3(1, 0, 0) : glm::normalize(axis);
        // The helper must not be near parallel to the axis, or the cross product vanishes. For
        // axis (0, -1, 0) it is x, giving z = (0, 0, 1) and y = (1, 0, 0).
        const glm::vec3 ref = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 z = glm::normalize(glm::cross(axis, ref));
        const glm::vec3 y = glm::cross(z, axis);
        // The axes are the columns, with the twist axis as x because Bullet's cone-twist joint
        // twists about its x.
        const btMatrix3x3 basis(axis.x, y.x, z.x, axis.y, y.y, z.y, axis.z, y.z, z.z);
        const btTransform frame(basis, ToBt(pivot));
        // Both ends get the same world frame in their own space, so the pose at this moment is the
        // joint's rest pose.
        const btTransform inA = ra->getWorldTransform().inverse() * frame;
        const btTransform inB = rb->getWorldTransform().inverse() * frame;
        s->constraint = std::make_unique<btConeTwistConstraint>(*ra, *rb, inA, inB);
        const float swing = glm::radians(std::clamp(j.swingLimitDegrees, 0.0f, 180.0f));
        const float twist = glm::radians(std::clamp(j.twistLimitDegrees, 0.0f, 180.0f));
        s->constraint->setLimit(swing, swing, twist);
        // The second argument stops the two joined bodies from colliding with each other.
        w.world.addConstraint(s->constraint.get(), true);
        s->a = a;
        s->b = b;
        a->worldState()->joints.push_back(s);
        b->worldState()->joints.push_back(s);
        formed = true;
    }
    if (formed) {
        const auto depth = [](const JointState* s) {
            int d = 0;
            for (const Transform* t = &s->owner->transform(); t; t = t->parent())
                ++d;
            return d;
        };
        // Joints nearer the root of the hierarchy come first, and equal depths keep their order.
        // It waits until the loop over w.joints has ended, as sorting would disturb it.
        std::stable_sort(
            w.joints.begin(), w.joints.end(),
            [&](const JointState* x, const JointState* y) { return depth(x) < depth(y); });
    }
    // The sets of bodies the joints hold together: a step ignores meetings within one.
    const auto root = [](BodyState* b) {
        // Follows group links to the body that stands for the set, shortening the path on the way.
        while (b->group != b)
            b = b->group = b->group->group;
        return b;
    };
    // Each body starts as its own set, so groups held by a joint since broken do not linger.
    for (BodyState* b : w.bodies)
        b->group = b;
    for (JointState* s : w.joints) {
        if (!s->constraint)
            continue;
        BodyState* ga = root(s->a->worldState());
        BodyState* gb = root(s->b->worldState());
        if (ga != gb)
            gb->group = ga;
    }
    // Points each body straight at its root, so two bodies are held together exactly when their
    // group pointers are equal. Joints A-B and B-C leave all three with group A.
    for (BodyState* b : w.bodies)
        b->group = root(b);
}

}  // namespace engine

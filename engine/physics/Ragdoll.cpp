/*
 * Turns a rig's named bones into a ragdoll: each bone found gets a rigid body and a collider sized
 * from the distances between bones, and is jointed to the nearest part above it. Build leaves the
 * parts kinematic with colliders off, so they follow the pose until SetKinematic(false) lets them
 * fall. Build takes effect once; if it finds no bones it can be called again. The lists of parts
 * and mass shares are filled side by side and must keep matching indices.
 */
#include "engine/physics/Ragdoll.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

// The order carries meaning: it indexes kBoneNames and kSpecs, each upper limb is directly
// followed by its lower one, and arms come before legs. Build relies on all of this.
enum Bone {
    kHips,
    kSpine,
    kHead,
    kUpperArmL,
    kLowerArmL,
    kUpperArmR,
    kLowerArmR,
    kUpperLegL,
    kLowerLegL,
    kUpperLegR,
    kLowerLegR,
    kBoneCount
};
// Checks the count only; matching order is up to whoever edits the lists.
static_assert(kBoneCount == Ragdoll::kBoneNames.size());

// The share is multiplied by totalMass: at 70, the hips weigh 11.2 and the head 5.6. The hips'
// angles go unused, as the hips get no joint.
struct PartSpec {
    float massShare;
    float swingDegrees;
    float twistDegrees;
};
// Shares add up to 1.
constexpr PartSpec kSpecs[kBoneCount] = {
    {0.16f, 0.0f, 0.0f},   {0.20f, 25.0f, 15.0f}, {0.08f, 40.0f, 30.0f}, {0.06f, 80.0f, 40.0f},
    {0.04f, 70.0f, 10.0f}, {0.06f, 80.0f, 40.0f}, {0.04f, 70.0f, 10.0f}, {0.10f, 60.0f, 15.0f},
    {0.08f, 60.0f, 5.0f},  {0.10f, 60.0f, 15.0f}, {0.08f, 60.0f, 5.0f}};

int LargestAxis(const glm::vec3& v) {
    const glm::vec3 a = glm::abs(v);
    // Ties go to the earlier axis, so (2, -3, 3) gives 1.
    return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

// Local extents of a box whose world extents are `size` along the world axes.
glm::vec3 LocalExtents(const Transform& t, const glm::vec3& size) {
    glm::vec3 out(0.0f);
    // Each world edge is turned into local space and its absolute parts are summed. For a bone
    // turned 90 degrees about z, (0.4, 0.3, 0.2) becomes (0.3, 0.4, 0.2); at slanted angles the
    // result grows to enclose the box.
    for (int i = 0; i < 3; ++i) {
        glm::vec3 axis(0.0f);
        axis[i] = size[i];
        out += glm::abs(t.InverseTransformDirection(axis));
    }
    return out;
}

}  // namespace

void Ragdoll::Awake() {
    Build();
}

void Ragdoll::Build() {
    if (built_)
        return;
    SceneObject& root = gameObject();
    SceneObject* bones[kBoneCount] = {};
    int found = 0;
    for (int i = 0; i < kBoneCount; ++i) {
        bones[i] = root.FindInChildren(std::string(kBoneNames[i]));
        found += bones[i] ? 1 : 0;
    }
    // built_ stays false here, so a later call can succeed once the bones exist. One found bone is
    // enough to go on.
    if (found == 0) {
        RB_LOG_WARN("ragdoll: {} has no bones yet", root.name);
        return;
    }
    built_ = true;
    for (int i = 0; i < kBoneCount; ++i)
        if (!bones[i])
            RB_LOG_WARN("ragdoll: {} has no bone {}", root.name, kBoneNames[i]);

    const auto at = [&](int i) { return bones[i]->transform().position(); };
    const auto gap = [&](int a, int b, float fallback) {
        return bones[a] && bones[b] ? glm::distance(at(a), at(b)) : fallback;
    };
    // Missing bones fall back to set widths, so hips of 0.3 give shoulders of 0.39. The floor of
    // 0.1 keeps the boxes from collapsing when bones coincide.
    const float hipWidth = std::max(gap(kUpperLegL, kUpperLegR, 0.3f), 0.1f);
    const float shoulderWidth = std::max(gap(kUpperArmL, kUpperArmR, hipWidth * 1.3f), 0.1f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);

    // A limb runs from its bone to the next bone down the chain; the last one of a chain
    // continues the direction of the one above it.
    const auto limbEnd = [&](int i, int child, int parentLimb, float lengthScale) {
        if (child >= 0 && bones[child])
            return at(child);
        // With shoulder and elbow 0.3 apart and a scale of 0.9, the forearm runs 0.27 past the
        // elbow. With neither neighbour present the limb points 0.3 straight down.
        if (parentLimb >= 0 && bones[parentLimb]) {
            const glm::vec3 d = at(i) - at(parentLimb);
            return at(i) + d * lengthScale;
        }
        return at(i) - up * 0.3f;
    };

    // Indexed by Bone while building, so missing bones leave empty entries that are dropped at the
    // end.
    std::vector<Part> parts(kBoneCount);
    for (int i = 0; i < kBoneCount; ++i) {
        SceneObject* bone = bones[i];
        if (!bone)
            continue;
        Transform& t = bone->transform();
        Part& part = parts[i];
        part.bone = bone;
        part.body = bone->AddComponent<RigidBody>();
        part.body->SetKinematic(true);
        part.body->SetMass(totalMass * kSpecs[i].massShare);
        const glm::vec3 origin = at(i);
        switch (i) {
            case kHips:
            case kSpine: {
                const int next = i == kHips ? kSpine : kHead;
                const glm::vec3 end = bones[next] ? at(next) : origin + up * 0.3f;
                const float height = std::max(glm::distance(origin, end), 0.05f);
                const float width = i == kHips ? hipWidth * 1.4f : shoulderWidth * 0.8f;
                auto* box = bone->AddComponent<BoxCollider>();
                // The midpoint is computed in world space, while a collider's centre is local to
                // its bone.
                box->center = t.InverseTransformPoint((origin + end) * 0.5f);
                box->size = LocalExtents(t, {width, height, hipWidth * 0.8f});
                part.collider = box;
                break;
            }
            case kHead: {
                const float neck = bones[kSpine] ? glm::distance(origin, at(kSpine)) : 0.4f;
                // A distance of 0.25 to the spine bone gives radius 0.1. The centre sits one
                // radius above the bone, so the sphere rests on it.
                const float radius = std::clamp(neck * 0.4f, 0.05f, 0.5f);
                auto* sphere = bone->AddComponent<SphereCollider>();
                sphere->radius = radius;
                sphere->center = t.InverseTransformPoint(origin + up * radius);
                part.collider = sphere;
                break;
            }
            default: {
                const bool arm = i <= kLowerArmR;
                const bool upper =
                    i == kUpperArmL || i == kUpperArmR || i == kUpperLegL || i == kUpperLegR;
                // Adding or subtracting 1 moves between the upper and lower halves of one limb, as
                // the enum order allows.
                const int child = upper ? i + 1 : -1;
                const int parentLimb = upper ? -1 : i - 1;
                const glm::vec3 end = limbEnd(i, child, parentLimb, arm ? 0.9f : 1.0f);
                const float length = std::max(glm::distance(origin, end), 0.05f);
                const glm::vec3 localDir = t.InverseTransformDirection(end - origin);
                auto* capsule = bone->AddComponent<CapsuleCollider>();
                // A capsule can only lie along a local axis, so a slanted limb gets the closest
                // one.
                capsule->direction = LargestAxis(localDir);
                capsule->height = length;
                capsule->radius = length * (arm ? 0.18f : 0.2f);
                capsule->center = t.InverseTransformPoint((origin + end) * 0.5f);
                part.collider = capsule;
                break;
            }
        }
        // Parts start out of the world: they only follow the pose.
        part.collider->SetEnabled(false);
    }
    // Each part hangs from the nearest part above it in the bone tree.
    for (int i = 0; i < kBoneCount; ++i) {
        if (!bones[i] || i == kHips)
            continue;
        RigidBody* parentBody = nullptr;
        // Bones between two parts are skipped by climbing until an ancestor is itself a part. If
        // none is, the hips stand in; without hips the part stays unjointed.
        for (SceneObject* p = bones[i]->parentObject(); p && !parentBody; p = p->parentObject())
            for (int k = 0; k < kBoneCount; ++k)
                if (bones[k] == p)
                    parentBody = parts[k].body;
        if (!parentBody && bones[kHips])
            parentBody = parts[kHips].body;
        if (!parentBody)
            continue;
        auto* joint = bones[i]->AddComponent<CharacterJoint>();
        joint->connectedBody = parentBody;
        joint->swingLimitDegrees = kSpecs[i].swingDegrees;
        joint->twistLimitDegrees = kSpecs[i].twistDegrees;
        parts[i].joint = joint;
    }
    hips_ = bones[kHips] ? parts[kHips].body : nullptr;
    // Only parts with a bone are kept, and each share is pushed with its part so that SetKinematic
    // can pair them by index.
    for (int i = 0; i < kBoneCount; ++i) {
        if (parts[i].bone) {
            parts_.push_back(parts[i]);
            massShares_.push_back(kSpecs[i].massShare);
        }
    }
}

void Ragdoll::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    // Before Build succeeds parts_ is empty, so only the flag changes.
    for (size_t i = 0; i < parts_.size(); ++i) {
        Part& p = parts_[i];
        if (!kinematic) {
            p.body->SetMass(totalMass * massShares_[i]);  // totalMass may be set after Build
            p.body->SetUseGravity(true);
        }
        // Mass and gravity are set before the body turns dynamic. Colliders are on only while the
        // parts are simulated.
        p.body->SetKinematic(kinematic);
        p.collider->SetEnabled(!kinematic);
    }
}

}  // namespace engine

#pragma once
// The rigid-part humanoid skeleton as physics: finds the named bones under its object
// and gives each a body, a collider and a joint to the nearest part above it. Parts
// start kinematic with their colliders off, so they follow the animated pose outside
// the world; SetKinematic(false) drops them into the world as a ragdoll.
#include "engine/core/Component.h"

#include <array>
#include <string_view>
#include <vector>

namespace engine {

class Collider;
class CharacterJoint;
class RigidBody;
class SceneObject;

class Ragdoll : public Component {
public:
    static constexpr std::array<std::string_view, 11> kBoneNames = {
        "Hips",       "Spine",      "Head",       "UpperArm.L", "LowerArm.L", "UpperArm.R",
        "LowerArm.R", "UpperLeg.L", "LowerLeg.L", "UpperLeg.R", "LowerLeg.R"};

    struct Part {
        SceneObject* bone = nullptr;
        RigidBody* body = nullptr;
        Collider* collider = nullptr;
        CharacterJoint* joint = nullptr;  // none on the hips
    };

    /// Shared by the parts in the usual proportions when they turn dynamic.
    float totalMass = 20.0f;

    void Awake() override;
    /// Adds the parts (once). Awake calls it; call it earlier to reach mainBody() while
    /// building a template. Missing bones are skipped with a warning.
    void Build();
    /// Kinematic: parts follow the pose, out of the world. Dynamic: gravity on, colliders
    /// on, the parts fall as a ragdoll.
    void SetKinematic(bool kinematic);
    bool isKinematic() const { return isKinematic_; }

    /// The hips' body: the one a launch pushes.
    RigidBody* mainBody() const { return hips_; }
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
    std::vector<float> massShares_;  // per part
    RigidBody* hips_ = nullptr;
    bool built_ = false;
    bool isKinematic_ = true;
};

}  // namespace engine

/*
 * Builds a tree of bone objects from the hips outward and records each one in a table indexed by
 * HumanBone. Parents are made before their children, because each position is local to the parent
 * joint. A change to one joint therefore carries down to the whole limb below it.
 */
#include "engine/anim/Humanoid.h"

#include "engine/core/SceneObject.h"

namespace engine {

HumanoidBones BuildHumanoid(SceneObject& root, const HumanoidProportions& p) {
    HumanoidBones b;
    auto make = [&](HumanBone bone, SceneObject& parent, const glm::vec3& local) {
        SceneObject& o =
            parent.CreateChild(std::string(kHumanBoneNames[static_cast<size_t>(bone)]));
        o.transform().SetLocalPosition(local);
        b.bones[static_cast<size_t>(bone)] = &o;
        return &o;
    };
    // With the default proportions the hips sit at 0.42 + 0.42 + 0.06 = 0.90, the knees at 0.48,
    // and 0.06 is left below the lower legs.
    SceneObject* hips = make(HumanBone::Hips, root, {0.0f, p.hipsHeight(), 0.0f});
    SceneObject* spine = make(HumanBone::Spine, *hips, {0.0f, 0.05f, 0.0f});
    make(HumanBone::Head, *spine, {0.0f, p.spineLength, 0.0f});
    // Shoulders sit a little below the head joint: a spine of 0.5 puts them 0.44 above the spine's
    // origin.
    const float shoulderY = p.spineLength * 0.88f;
    SceneObject* upperArmL =
        make(HumanBone::UpperArmL, *spine, {-p.shoulderWidth * 0.5f, shoulderY, 0.0f});
    make(HumanBone::LowerArmL, *upperArmL, {0.0f, -p.upperArmLength, 0.0f});
    SceneObject* upperArmR =
        make(HumanBone::UpperArmR, *spine, {p.shoulderWidth * 0.5f, shoulderY, 0.0f});
    make(HumanBone::LowerArmR, *upperArmR, {0.0f, -p.upperArmLength, 0.0f});
    SceneObject* upperLegL = make(HumanBone::UpperLegL, *hips, {-p.hipWidth * 0.5f, 0.0f, 0.0f});
    make(HumanBone::LowerLegL, *upperLegL, {0.0f, -p.upperLegLength, 0.0f});
    SceneObject* upperLegR = make(HumanBone::UpperLegR, *hips, {p.hipWidth * 0.5f, 0.0f, 0.0f});
    make(HumanBone::LowerLegR, *upperLegR, {0.0f, -p.upperLegLength, 0.0f});
    return b;
}

}  // namespace engine

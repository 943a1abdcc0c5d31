#pragma once
// Builds the rigid-part skeleton under a character's root object: child scene objects named
// "Hips", "Spine", "Head", "UpperArm.L", … "LowerLeg.R" (see kHumanBoneNames). Each bone's
// origin is its joint; arms and legs hang along −y, the spine and head rise along +y, the
// character faces +z with its feet at the root's origin. Its drawn body is in
// engine/render/HumanoidBody.h.
#include "engine/anim/AnimationClip.h"

#include <glm/vec3.hpp>

#include <array>

namespace engine {

class SceneObject;

struct HumanoidProportions {
    float upperLegLength = 0.42f;
    float lowerLegLength = 0.42f;
    float hipWidth = 0.22f;
    float spineLength = 0.5f;
    float shoulderWidth = 0.44f;
    float upperArmLength = 0.3f;
    float lowerArmLength = 0.3f;
    float headRadius = 0.17f;
    float limbRadius = 0.075f;
    float torsoRadius = 0.17f;

    float hipsHeight() const { return upperLegLength + lowerLegLength + 0.06f; }
    float height() const { return hipsHeight() + 0.05f + spineLength + 2.0f * headRadius + 0.04f; }
};

struct HumanoidBones {
    std::array<SceneObject*, kHumanBoneCount> bones{};
    SceneObject* operator[](HumanBone b) const { return bones[static_cast<size_t>(b)]; }
};

/// Makes the eleven bone objects under `root` in their rest pose.
HumanoidBones BuildHumanoid(SceneObject& root, const HumanoidProportions& p = {});

}  // namespace engine

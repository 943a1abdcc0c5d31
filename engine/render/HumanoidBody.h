#pragma once
// The drawn body of a humanoid skeleton: one primitive per bone, skinned to the bones.
#include "engine/anim/Humanoid.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class Material;
class SkinnedMeshRenderer;

/// The drawn part of a bone, in the bone's local space (a capsule along the limb, a sphere
/// for the head, a box for the hips).
struct HumanoidPartShape {
    MeshPrimitive primitive = MeshPrimitive::Capsule;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
};
HumanoidPartShape PartShape(HumanBone bone, const HumanoidProportions& p);

/// Adds a SkinnedMeshRenderer to `root` with one part per bone. Material slot 0 is the skin
/// (torso, limbs, head) and slot 1 the lower body (hips and legs), both set to `skin` unless
/// `trousers` is given.
SkinnedMeshRenderer* AddHumanoidBody(SceneObject& root, const HumanoidBones& bones,
                                     const HumanoidProportions& p, Material* skin,
                                     Material* trousers = nullptr);

}  // namespace engine

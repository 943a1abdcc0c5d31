/*
 * Builds a visible body from simple primitives, one for each bone that exists. PartShape turns the
 * skeleton's proportions into a primitive, size and centre in bone space; AddHumanoidBody walks
 * the bones, copies each result into a MeshShape and attaches it to that bone's transform on a
 * single skinned renderer.
 */
#include "engine/render/HumanoidBody.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

HumanoidPartShape PartShape(HumanBone bone, const HumanoidProportions& p) {
    HumanoidPartShape s;
    // A capsule primitive is 2 tall and 1 across: scale y by half the wanted length.
    auto limb = [&](float length, float radius) {
        s.primitive = MeshPrimitive::Capsule;
        s.size = {radius * 2.0f, length * 0.5f, radius * 2.0f};
        // The limb hangs down from its joint: length 0.4 and radius 0.05 give size (0.1, 0.2, 0.1)
        // and centre y -0.2, so it spans y 0 to -0.4.
        s.center = {0.0f, -length * 0.5f, 0.0f};
    };
    switch (bone) {
        case HumanBone::Hips:
            s.primitive = MeshPrimitive::Box;
            s.size = {p.hipWidth + p.limbRadius * 2.0f, 0.16f, p.torsoRadius * 1.4f};
            s.center = {0.0f, 0.0f, 0.0f};
            break;
        case HumanBone::Spine:
            s.primitive = MeshPrimitive::Capsule;
            // Unlike the limbs, the torso rises from its bone, and its width and depth come from
            // different proportions, so its cross-section is generally not round.
            s.size = {p.shoulderWidth * 0.85f, p.spineLength * 0.5f, p.torsoRadius * 1.5f};
            s.center = {0.0f, p.spineLength * 0.5f, 0.0f};
            break;
        case HumanBone::Head:
            s.primitive = MeshPrimitive::Sphere;
            s.size = glm::vec3(p.headRadius * 2.0f);
            // Raising the centre by the radius plus 0.04 leaves the sphere's lowest point 0.04
            // above the bone's origin.
            s.center = {0.0f, p.headRadius + 0.04f, 0.0f};
            break;
        case HumanBone::UpperArmL:
        case HumanBone::UpperArmR:
            limb(p.upperArmLength, p.limbRadius);
            break;
        case HumanBone::LowerArmL:
        case HumanBone::LowerArmR:
            limb(p.lowerArmLength, p.limbRadius * 0.9f);
            break;
        case HumanBone::UpperLegL:
        case HumanBone::UpperLegR:
            limb(p.upperLegLength, p.limbRadius * 1.2f);
            break;
        case HumanBone::LowerLegL:
        case HumanBone::LowerLegR:
            limb(p.lowerLegLength, p.limbRadius);
            break;
        // Not a real bone; it keeps the default unit capsule of HumanoidPartShape.
        case HumanBone::Count:
            break;
    }
    return s;
}

SkinnedMeshRenderer* AddHumanoidBody(SceneObject& root, const HumanoidBones& bones,
                                     const HumanoidProportions& p, Material* skin,
                                     Material* trousers) {
    auto* body = root.AddComponent<SkinnedMeshRenderer>();
    // Both slots are filled even without trousers, so the slot index 1 used for the lower parts
    // has a material in either case.
    body->SetSharedMaterials({skin, trousers ? trousers : skin});
    for (size_t i = 0; i < kHumanBoneCount; ++i) {
        // A skeleton may lack bones; a null entry gets no part and the rest are still drawn.
        if (!bones.bones[i])
            continue;
        const auto bone = static_cast<HumanBone>(i);
        const HumanoidPartShape s = PartShape(bone, p);
        MeshShape shape;
        shape.primitive = s.primitive;
        shape.size = s.size;
        shape.center = s.center;
        const bool lower = bone == HumanBone::Hips || bone == HumanBone::UpperLegL ||
                           bone == HumanBone::LowerLegL || bone == HumanBone::UpperLegR ||
                           bone == HumanBone::LowerLegR;
        body->AddPart(&bones.bones[i]->transform(), shape, lower ? 1 : 0);
    }
    return body;
}

}  // namespace engine

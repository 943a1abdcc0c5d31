/*
 * Builds the visible body of a fighter from a look name and a list of skins. The look gives the
 * proportions and the coverage by the outfit; from these come the bones, one skinned mesh with an
 * outfit slot and a bare-skin slot, and simple shapes hung on the bones as hair, armour and the
 * like. Renderers that wear the outfit are gathered in one list, so a change of skin can reach
 * them all. Bones and materials must exist before the mesh parts and the pieces that use them.
 */
#include "game/content/Characters.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/content/GeneratedTextures.h"

#include <string>

namespace game::content {

namespace {

using engine::HumanBone;
using P = engine::MeshPrimitive;

// Material slots of a body: the outfit takes the skin (slot 0, the one painted), the rest is
// bare skin.
constexpr int kOutfitSlot = 0;
// Slot numbers are positions in the material list given to the body, so they must follow the order
// used in BuildCharacter: outfit first, skin second.
constexpr int kSkinSlot = 1;

// What differs between the looks before anything is built; the pieces worn on top are chosen
// separately in Dress, by the same name.
struct Look {
    engine::HumanoidProportions body;
    glm::vec4 skinTone;
    bool sleeves;  // arms in the outfit (else bare)
    bool hood;     // the head in the outfit
};

// Starts from default proportions, a light skin tone and bare arms and head, and changes only what
// a look needs. "rookie" has no branch and keeps the defaults, as does a name that is not known.
Look LookFor(const std::string& name) {
    Look l{{}, {0.95f, 0.75f, 0.55f, 1.0f}, false, false};
    engine::HumanoidProportions& b = l.body;
    if (name == "bruiser") {  // broad and heavy, short legs, bare arms
        b.upperLegLength = b.lowerLegLength = 0.4f;
        b.shoulderWidth = 0.6f;
        b.spineLength = 0.55f;
        b.torsoRadius = 0.24f;
        b.limbRadius = 0.1f;
        b.hipWidth = 0.28f;
        b.headRadius = 0.16f;
        l.skinTone = {0.62f, 0.42f, 0.3f, 1.0f};
    } else if (name == "ninja") {  // slim and long-limbed, covered from head to foot
        b.upperLegLength = b.lowerLegLength = 0.45f;
        b.upperArmLength = b.lowerArmLength = 0.32f;
        b.shoulderWidth = 0.4f;
        b.limbRadius = 0.062f;
        b.torsoRadius = 0.145f;
        b.hipWidth = 0.2f;
        l.skinTone = {0.9f, 0.72f, 0.58f, 1.0f};
        l.sleeves = l.hood = true;
    } else if (name == "knight") {  // armoured: sleeves of mail, a helmet and pauldrons
        // The hood stays false: the helmet is a piece added by Dress, over a head that keeps its
        // skin tone.
        b.shoulderWidth = 0.5f;
        b.torsoRadius = 0.19f;
        b.limbRadius = 0.085f;
        l.skinTone = {0.88f, 0.68f, 0.52f, 1.0f};
        l.sleeves = true;
    }
    return l;
}

// The name identifies the material, so names that depend on a character carry its id. Fixed names
// such as "steel" come with a fixed colour, and asking again just sets the same value.
engine::Material* Paint(const std::string& name, glm::vec4 colour) {
    engine::Material* m = engine::Material::Shared("character/" + name);
    m->SetColor(colour);
    return m;
}

// Hangs a shape on a bone as a child object, so it follows the animation without further work.
// Position and rotation are in the bone's own space. The renderer is returned for callers that add
// it to the painted list.
engine::MeshRenderer& Piece(engine::SceneObject& bone, const char* name, P primitive,
                            glm::vec3 position, glm::vec3 size, engine::Material* material,
                            glm::vec3 eulerDegrees = glm::vec3{0.0f}) {
    engine::SceneObject& o = bone.CreateChild(name);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalRotation(engine::EulerToQuat(eulerDegrees));
    auto* r = o.AddComponent<engine::MeshRenderer>(engine::MeshShape{primitive, size}, material);
    return *r;
}

/// What sits on the head and shoulders: hair, a mohawk, a hood's mask, a helmet.
void Dress(const std::string& look, const engine::HumanoidBones& bones,
           const engine::HumanoidProportions& b, engine::Material* outfit,
           std::vector<engine::Renderer*>& painted) {
    engine::SceneObject& head = *bones[HumanBone::Head];
    const float r = b.headRadius;
    // The middle of the head, measured up from the head bone. The pieces are placed and sized from
    // it in multiples of the radius, so they fit a head of another size: for the bruiser r is
    // 0.16, the centre 0.2 and the mohawk sits at 0.2 + 0.136 = 0.336.
    const float centre = r + 0.04f;
    if (look == "rookie") {
        // The hair is 2.1 radii wide, a little over the head's diameter, and the headband 2.12, so
        // that it shows outside the hair.
        engine::Material* hair = Paint("hair-black", {0.12f, 0.08f, 0.06f, 1.0f});
        Piece(head, "Hair", P::Sphere, {0.0f, centre + r * 0.3f, -r * 0.12f},
              {r * 2.1f, r * 1.4f, r * 2.1f}, hair);
        Piece(head, "Fringe", P::Box, {0.0f, centre + r * 0.62f, r * 0.62f},
              {r * 1.5f, r * 0.35f, r * 0.5f}, hair, {-20.0f, 0.0f, 0.0f});
        // A headband in the outfit's colour, so it follows the skin.
        painted.push_back(&Piece(head, "Headband", P::Cylinder, {0.0f, centre + r * 0.35f, 0.0f},
                                 {r * 2.12f, r * 0.14f, r * 2.12f}, outfit));
    } else if (look == "bruiser") {
        Piece(head, "Mohawk", P::Box, {0.0f, centre + r * 0.85f, -r * 0.1f},
              {r * 0.35f, r * 0.6f, r * 1.9f}, Paint("mohawk", {0.9f, 0.25f, 0.1f, 1.0f}));
        Piece(head, "Beard", P::Sphere, {0.0f, centre - r * 0.55f, r * 0.45f},
              {r * 1.3f, r * 0.9f, r * 0.9f}, Paint("beard", {0.2f, 0.12f, 0.08f, 1.0f}));
        // Wrist wraps and a belt that take the skin.
        for (HumanBone arm : {HumanBone::LowerArmL, HumanBone::LowerArmR})
            painted.push_back(&Piece(*bones[arm], "Wrap", P::Cylinder,
                                     {0.0f, -b.lowerArmLength * 0.8f, 0.0f},
                                     {b.limbRadius * 2.4f, 0.06f, b.limbRadius * 2.4f}, outfit));
    } else if (look == "ninja") {
        // The hood is the head itself (painted with the outfit); a dark band leaves the
        // eyes showing, and the knot's tails hang behind.
        Piece(head, "EyeSlit", P::Box, {0.0f, centre + r * 0.1f, r * 0.82f},
              {r * 1.5f, r * 0.3f, r * 0.4f}, Paint("slit", {0.95f, 0.8f, 0.65f, 1.0f}));
        // Band and tails share this red and are not in the painted list, so they stay the same in
        // every skin.
        engine::Material* knot = Paint("knot", {0.75f, 0.1f, 0.12f, 1.0f});
        Piece(head, "Band", P::Cylinder, {0.0f, centre + r * 0.45f, 0.0f},
              {r * 2.1f, r * 0.12f, r * 2.1f}, knot);
        Piece(head, "TailL", P::Box, {-r * 0.2f, centre + r * 0.1f, -r * 1.2f},
              {r * 0.25f, r * 0.9f, r * 0.08f}, knot, {-35.0f, 0.0f, 10.0f});
        Piece(head, "TailR", P::Box, {r * 0.2f, centre + r * 0.05f, -r * 1.2f},
              {r * 0.25f, r * 0.9f, r * 0.08f}, knot, {-35.0f, 0.0f, -10.0f});
    } else if (look == "knight") {
        // The chestplate keeps this steel whatever the skin; helmet and pauldrons take the outfit
        // instead and go into the painted list.
        engine::Material* steel = Paint("steel", {0.72f, 0.74f, 0.78f, 1.0f});
        painted.push_back(&Piece(head, "Helmet", P::Cylinder, {0.0f, centre + r * 0.15f, 0.0f},
                                 {r * 2.25f, r * 1.05f, r * 2.25f}, outfit));
        Piece(head, "Visor", P::Box, {0.0f, centre + r * 0.05f, r * 1.05f},
              {r * 1.6f, r * 0.22f, r * 0.2f}, Paint("visor", {0.08f, 0.08f, 0.1f, 1.0f}));
        Piece(head, "Plume", P::Cone, {0.0f, centre + r * 1.45f, -r * 0.2f},
              {r * 0.7f, r * 1.1f, r * 0.7f}, Paint("plume", {0.85f, 0.1f, 0.15f, 1.0f}));
        for (HumanBone arm : {HumanBone::UpperArmL, HumanBone::UpperArmR})
            painted.push_back(&Piece(*bones[arm], "Pauldron", P::Sphere, {0.0f, -0.02f, 0.0f},
                                     glm::vec3{b.limbRadius * 3.2f}, outfit));
        Piece(*bones[HumanBone::Spine], "Chestplate", P::Box,
              {0.0f, b.spineLength * 0.6f, b.torsoRadius * 0.7f},
              {b.shoulderWidth * 0.6f, b.spineLength * 0.45f, 0.05f}, steel);
    }
}

}  // namespace

// These names must match the strings tested in LookFor and Dress. A name added only here would
// give a default body without any pieces.
const std::vector<std::string>& Looks() {
    static const std::vector<std::string> looks = {"rookie", "bruiser", "ninja", "knight"};
    return looks;
}

CharacterParts BuildCharacter(engine::SceneObject& fighter, const std::string& id,
                              const std::string& lookName, const std::vector<SkinColours>& skins,
                              int index) {
    CharacterParts parts;
    engine::SceneObject& root = fighter.CreateChild("Character" + std::to_string(index));
    parts.root = &root;
    const Look look = LookFor(lookName);
    parts.bones = engine::BuildHumanoid(root, look.body);
    const engine::HumanoidBones& bones = parts.bones;

    // One material per skin: white, with the outfit's colour and the accent's bands drawn
    // into its texture.
    for (size_t i = 0; i < skins.size(); ++i) {
        // White leaves the colours of the texture unchanged, as the outfit and accent are already
        // drawn into it.
        engine::Material* m = Paint(id + "Skin" + std::to_string(i), {1.0f, 1.0f, 1.0f, 1.0f});
        // Each character gets a block of 16 numbers: index 1 with skin 2 gives 18. They stay
        // distinct only while a character has at most 16 skins.
        m->SetMainTexture(textures::SkinAlbedo(index * 16 + static_cast<int>(i), skins[i].color,
                                               skins[i].accent));
        parts.skins.push_back(m);
    }
    // Without skins a plain grey one takes their place, because the code below takes the front of
    // the list, which must not be empty.
    if (parts.skins.empty())
        parts.skins.push_back(Paint(id + "Skin0", {0.5f, 0.5f, 0.5f, 1.0f}));
    engine::Material* skinTone = Paint(id + "Tone", look.skinTone);

    auto* body = root.AddComponent<engine::SkinnedMeshRenderer>();
    parts.body = body;
    body->SetSharedMaterials({parts.skins.front(), skinTone});
    // The index serves both as the enum value and as the position in the bone array, so the two
    // must keep the same order.
    for (size_t i = 0; i < engine::kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBone>(i);
        const engine::HumanoidPartShape shape = engine::PartShape(bone, look.body);
        const bool arm = bone == HumanBone::UpperArmL || bone == HumanBone::UpperArmR ||
                         bone == HumanBone::LowerArmL || bone == HumanBone::LowerArmR;
        // Only arms and head can be bare; other parts are always in the outfit. For the knight the
        // arms are covered and the head is not, for the ninja both are covered, and for the rookie
        // and bruiser neither is.
        const bool bare = (arm && !look.sleeves) || (bone == HumanBone::Head && !look.hood);
        engine::MeshShape mesh;
        mesh.primitive = shape.primitive;
        mesh.size = shape.size;
        mesh.center = shape.center;
        body->AddPart(&bones.bones[i]->transform(), mesh, bare ? kSkinSlot : kOutfitSlot);
    }
    // The body goes in first, ahead of the pieces Dress appends. Both start in the first skin, so
    // body and pieces match from the outset.
    parts.painted.push_back(body);
    Dress(lookName, bones, look.body, parts.skins.front(), parts.painted);
    return parts;
}

}  // namespace game::content

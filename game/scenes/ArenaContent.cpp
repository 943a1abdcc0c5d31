#include "game/scenes/ArenaContent.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Ragdoll.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Icons.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenFit.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIContainer.h"
#include "game/arena/ArenaBounds.h"
#include "game/arena/CreateFloors.h"
#include "game/arena/EnemyHealthUI.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelProgress.h"
#include "game/arena/MaterialRandom.h"
#include "game/arena/OnTigger.h"
#include "game/arena/OnTiggerStay.h"
#include "game/arena/Rotate.h"
#include "game/content/BrawlerClips.h"
#include "game/player/HitEffect.h"
#include "game/scenes/GameConfig.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/Layers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {
namespace {

const char* const kEnemyNames[] = {"EnemyPunch",  "EnemyClub",  "EnemyBoss",  "EnemyAxe",
                                   "EnemyHammer", "EnemySpear", "EnemyStaff", "EnemySword"};
static_assert(std::size(kEnemyNames) == static_cast<size_t>(EnemyKind::Count));

engine::Material* Paint(const std::string& name, glm::vec4 color, glm::vec4 glow = {0, 0, 0, 1}) {
    engine::Material* m = engine::Material::Shared("arena/" + name);
    m->SetColor(color);
    m->SetColor(engine::Material::kEmissionColor, glow);
    return m;
}

}  // namespace

engine::MeshRenderer& Shape(engine::SceneObject& parent, const std::string& name,
                            engine::MeshPrimitive primitive, glm::vec3 position, glm::vec3 size,
                            engine::Material* material, glm::vec3 eulerDegrees) {
    engine::SceneObject& o = parent.CreateChild(name);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalRotation(engine::EulerToQuat(eulerDegrees));
    auto* r = o.AddComponent<engine::MeshRenderer>();
    r->mesh.primitive = primitive;
    r->mesh.size = size;
    r->SetSharedMaterial(material);
    return *r;
}

namespace {

/// Points on a circle of `radius`, `count` of them, starting at `phaseDegrees`.
glm::vec3 OnCircle(float radius, int i, int count, float phaseDegrees = 0.0f) {
    const float a = glm::radians(phaseDegrees + 360.0f * static_cast<float>(i) / count);
    return {radius * std::cos(a), 0.0f, radius * std::sin(a)};
}

struct EnemyLook {
    glm::vec4 skin, trousers;
    float scale;  // the heavy is bigger
};
const EnemyLook kLooks[] = {
    {{0.86f, 0.62f, 0.48f, 1}, {0.2f, 0.3f, 0.7f, 1}, 1.0f},    // bare fists
    {{0.75f, 0.55f, 0.4f, 1}, {0.45f, 0.3f, 0.15f, 1}, 1.0f},   // club
    {{0.6f, 0.42f, 0.32f, 1}, {0.15f, 0.15f, 0.15f, 1}, 1.3f},  // heavy
    {{0.9f, 0.7f, 0.55f, 1}, {0.55f, 0.1f, 0.1f, 1}, 1.0f},     // axe
    {{0.7f, 0.5f, 0.38f, 1}, {0.3f, 0.45f, 0.2f, 1}, 1.05f},    // hammer
    {{0.82f, 0.6f, 0.45f, 1}, {0.6f, 0.5f, 0.1f, 1}, 1.0f},     // spear
    {{0.78f, 0.58f, 0.5f, 1}, {0.4f, 0.2f, 0.5f, 1}, 1.0f},     // staff
    {{0.88f, 0.66f, 0.52f, 1}, {0.12f, 0.35f, 0.4f, 1}, 1.0f},  // sword
};
static_assert(std::size(kLooks) == static_cast<size_t>(EnemyKind::Count));

/// What the right hand holds, pointing forward from the fist.
void ArmWeapon(engine::SceneObject& hand, EnemyKind kind) {
    using P = engine::MeshPrimitive;
    engine::Material* wood = Paint("wood", {0.45f, 0.28f, 0.12f, 1});
    engine::Material* steel = Paint("blade", {0.78f, 0.8f, 0.85f, 1});
    engine::SceneObject& grip = hand.CreateChild("Weapon");
    grip.transform().SetLocalRotation(engine::EulerToQuat({90.0f, 0.0f, 0.0f}));  // +y to +z
    switch (kind) {
        case EnemyKind::Punch:
        case EnemyKind::Heavy:
            Shape(hand, "Glove", P::Sphere, {0, 0, 0}, glm::vec3{0.2f},
                  Paint("glove", {0.8f, 0.1f, 0.1f, 1}));
            break;
        case EnemyKind::Club:
            Shape(grip, "Club", P::Capsule, {0, 0.35f, 0}, {0.12f, 0.4f, 0.12f}, wood);
            break;
        case EnemyKind::Axe:
            Shape(grip, "Handle", P::Cylinder, {0, 0.3f, 0}, {0.05f, 0.35f, 0.05f}, wood);
            Shape(grip, "Blade", P::Box, {0.1f, 0.58f, 0}, {0.22f, 0.2f, 0.03f}, steel);
            break;
        case EnemyKind::Hammer:
            Shape(grip, "Handle", P::Cylinder, {0, 0.3f, 0}, {0.05f, 0.35f, 0.05f}, wood);
            Shape(grip, "Head", P::Box, {0, 0.62f, 0}, {0.32f, 0.16f, 0.16f},
                  Paint("iron", {0.3f, 0.3f, 0.33f, 1}));
            break;
        case EnemyKind::Spear:
            Shape(grip, "Shaft", P::Cylinder, {0, 0.4f, 0}, {0.04f, 0.8f, 0.04f}, wood);
            Shape(grip, "Tip", P::Cone, {0, 1.3f, 0}, {0.1f, 0.22f, 0.1f}, steel);
            break;
        case EnemyKind::Staff:
            Shape(grip, "Staff", P::Cylinder, {0, 0.1f, 0}, {0.05f, 0.9f, 0.05f},
                  Paint("staff", {0.3f, 0.2f, 0.1f, 1}));
            Shape(grip, "Orb", P::Sphere, {0, 1.0f, 0}, glm::vec3{0.14f},
                  Paint("orb", {0.5f, 0.8f, 1.0f, 1}, {0.3f, 0.5f, 0.9f, 1}));
            break;
        case EnemyKind::Sword:
            Shape(grip, "Guard", P::Box, {0, 0.08f, 0}, {0.24f, 0.03f, 0.05f},
                  Paint("guard", {0.85f, 0.7f, 0.2f, 1}));
            Shape(grip, "Blade", P::Box, {0, 0.5f, 0}, {0.06f, 0.8f, 0.02f}, steel);
            break;
        case EnemyKind::Count:
            break;
    }
}

/// The flash every enemy body shows when hit: one asset shared by all of them.
HitEffect& EnemyHitFlash() {
    static HitEffect flash = [] {
        HitEffect f;
        f.Time = 0.18f;
        f.EndColor = {2.6f, 2.3f, 2.2f, 1.0f};
        return f;
    }();
    return flash;
}

void BuildEnemy(engine::SceneObject& root, EnemyKind kind, bool dummy,
                const EnemyKindData& data = {}) {
    const EnemyLook& look = kLooks[static_cast<int>(kind)];
    root.tag = "Enemy";
    root.layer = layers::kEnemy;
    engine::HumanoidProportions body;
    const float s = look.scale;
    for (float* f : {&body.upperLegLength, &body.lowerLegLength, &body.hipWidth, &body.spineLength,
                     &body.shoulderWidth, &body.upperArmLength, &body.lowerArmLength,
                     &body.headRadius, &body.limbRadius, &body.torsoRadius})
        *f *= s;
    if (kind == EnemyKind::Heavy)
        body.torsoRadius *= 1.3f;
    const engine::HumanoidBones bones = engine::BuildHumanoid(root, body);
    const std::string name = dummy ? "dummy" : std::to_string(static_cast<int>(kind));
    engine::SkinnedMeshRenderer* skin = engine::AddHumanoidBody(
        root, bones, body,
        Paint("enemyskin" + name, dummy ? glm::vec4{0.85f, 0.75f, 0.45f, 1} : look.skin),
        Paint("enemytrousers" + name, dummy ? glm::vec4{0.6f, 0.5f, 0.3f, 1} : look.trousers));
    if (!dummy) {
        engine::SceneObject& hand = bones[engine::HumanBone::LowerArmR]->CreateChild("Hand.R");
        hand.transform().SetLocalPosition({0.0f, -body.lowerArmLength, 0.0f});
        ArmWeapon(hand, kind);
    }
    for (engine::SceneObject* bone : bones.bones) {
        bone->layer = layers::kRagdoll;
        bone->tag = "Enemy";  // the floor column's triggers count the flying body's parts
    }

    auto* mover = root.AddComponent<engine::CharacterMover>();
    mover->radius = 0.35f * s;
    mover->height = body.height();
    mover->center = {0.0f, body.height() * 0.5f, 0.0f};
    // What the hand holds decides the strike: a weapon with a head is swung down, fists,
    // the spear and the staff are thrust forward.
    const bool swings = !dummy && (kind == EnemyKind::Club || kind == EnemyKind::Axe ||
                                   kind == EnemyKind::Hammer || kind == EnemyKind::Sword);
    root.AddComponent<engine::Animator>()->SetController(
        swings ? &game::brawler::EnemySwingController() : &game::brawler::EnemyController());

    // Kinematic ragdoll parts: out of the world until the final blow drops them in.
    auto* ragdoll = root.AddComponent<engine::Ragdoll>();
    ragdoll->totalMass = kind == EnemyKind::Heavy ? 40.0f : 25.0f;
    ragdoll->Build();

    // The counter cue: yellow sparks around the head while it winds up.
    engine::SceneObject& cueObject = bones[engine::HumanBone::Head]->CreateChild("CounterCue");
    auto* cue = cueObject.AddComponent<engine::ParticleSystem>();
    cue->looping = true;
    cue->rateOverTime = 40.0f;
    cue->startLifetimeMin = 0.2f;
    cue->startLifetimeMax = 0.4f;
    cue->startSpeedMin = 0.5f;
    cue->startSpeedMax = 1.5f;
    cue->startSizeMin = 0.08f;
    cue->startSizeMax = 0.16f;
    cue->shapeRadius = 0.35f;
    cue->additive = true;
    cue->colorOverLifetime.keys = {{0.0f, {1.0f, 0.9f, 0.2f, 1.0f}},
                                   {1.0f, {1.0f, 0.5f, 0.0f, 0.0f}}};

    auto* enemy = root.AddComponent<EnemyScript>();
    enemy->isDummy = dummy;
    data.ApplyTo(*enemy);
    enemy->counterParticle = cue;
    enemy->rb = ragdoll->mainBody();
    // Every blow it takes flashes its body white-hot for a moment.
    enemy->OnDamage.AddListener([skin](EnemyScript*) { EnemyHitFlash().PlayEffect(skin); });
    root.AddComponent<FightCameraMember>();
}

// Four looks for the ring: a dojo with ropes, a night street, a beach, a lava pit. The
// ground is a wide box whose top sits at y = 0, where movers and fallen bodies rest.
void BuildArena(engine::SceneObject& arena, int variant) {
    using P = engine::MeshPrimitive;
    engine::SceneObject& ground = arena.CreateChild("Ground");
    ground.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
    auto* box = ground.AddComponent<engine::BoxCollider>();
    box->size = {60.0f, 1.0f, 60.0f};
    const glm::vec4 floorColors[] = {{0.62f, 0.44f, 0.27f, 1},
                                     {0.25f, 0.26f, 0.3f, 1},
                                     {0.93f, 0.83f, 0.6f, 1},
                                     {0.18f, 0.14f, 0.13f, 1}};
    auto* floor = ground.AddComponent<engine::MeshRenderer>();
    floor->mesh.primitive = P::Box;
    floor->mesh.size = {60.0f, 1.0f, 60.0f};
    engine::Material* floorPaint = Paint("floor" + std::to_string(variant), floorColors[variant]);
    // Its ink shell would be rasterised under the whole picture each frame for one line at
    // the horizon, where the sky already sets it apart.
    floorPaint->SetFloat("_NoOutline", 1.0f);
    floor->SetSharedMaterial(floorPaint);

    engine::MeshRenderer* accent = nullptr;  // recoloured per level
    switch (variant) {
        case 0: {  // dojo: red mat, corner posts and ropes
            accent = &Shape(arena, "Mat", P::Cylinder, {0, 0.01f, 0}, {16.0f, 0.01f, 16.0f},
                            Paint("mat", {0.75f, 0.12f, 0.1f, 1}));
            engine::Material* post = Paint("post", {0.9f, 0.9f, 0.85f, 1});
            engine::Material* rope = Paint("rope", {0.95f, 0.8f, 0.2f, 1});
            for (int i = 0; i < 4; ++i) {
                const glm::vec3 c = OnCircle(11.3f, i, 4, 45.0f);
                Shape(arena, "Post", P::Cylinder, c + glm::vec3{0, 0.8f, 0}, {0.3f, 0.8f, 0.3f},
                      post);
                // Each rope in pieces: the final-blow shot fades the stretch in its way, not
                // the whole side of the ring.
                const glm::vec3 side = OnCircle(8.0f, i, 4);
                const float yaw = 90.0f * static_cast<float>(i);
                const glm::vec3 along{std::sin(glm::radians(yaw)), 0.0f,
                                      std::cos(glm::radians(yaw))};
                constexpr float kRopeLength = 16.0f;
                constexpr int kRopePieces = 4;
                constexpr float kPiece = kRopeLength / kRopePieces;
                for (float h : {0.6f, 1.1f})
                    for (int k = 0; k < kRopePieces; ++k) {
                        const float at = kPiece * (static_cast<float>(k) + 0.5f) - kRopeLength / 2;
                        Shape(arena, "Rope", P::Box, side + along * at + glm::vec3{0, h, 0},
                              {0.06f, 0.06f, kPiece}, rope, {0.0f, yaw, 0.0f});
                    }
            }
            break;
        }
        case 1: {  // street: painted circle, crates and lamp posts
            accent = &Shape(arena, "Paint", P::Cylinder, {0, 0.01f, 0}, {15.0f, 0.01f, 15.0f},
                            Paint("line", {0.95f, 0.85f, 0.1f, 1}));
            Shape(arena, "Asphalt", P::Cylinder, {0, 0.02f, 0}, {14.4f, 0.01f, 14.4f},
                  Paint("asphalt", {0.22f, 0.22f, 0.25f, 1}));
            engine::Material* crate = Paint("crate", {0.55f, 0.36f, 0.16f, 1});
            engine::Material* lamp = Paint("lamp", {1.0f, 0.95f, 0.7f, 1}, {1.0f, 0.9f, 0.5f, 1});
            for (int i = 0; i < 6; ++i) {
                const glm::vec3 c = OnCircle(10.5f, i, 6, 15.0f);
                Shape(arena, "Crate", P::Box, c + glm::vec3{0, 0.5f, 0}, glm::vec3{1.0f}, crate,
                      {0.0f, 20.0f * static_cast<float>(i), 0.0f});
                const glm::vec3 l = OnCircle(12.5f, i, 6, 45.0f);
                Shape(arena, "LampPost", P::Cylinder, l + glm::vec3{0, 2.0f, 0},
                      {0.15f, 2.0f, 0.15f}, Paint("steel", {0.4f, 0.42f, 0.45f, 1}));
                Shape(arena, "Lamp", P::Sphere, l + glm::vec3{0, 4.1f, 0}, glm::vec3{0.5f}, lamp);
            }
            break;
        }
        case 2: {  // beach: sea around the sand, palms
            // Its top well under the sand's: level with it, the two faces fight for depth.
            accent = &Shape(arena, "Sea", P::Box, {0, -0.35f, 0}, {200.0f, 0.1f, 200.0f},
                            Paint("sea", {0.15f, 0.55f, 0.8f, 1}));
            engine::Material* trunk = Paint("trunk", {0.5f, 0.35f, 0.2f, 1});
            engine::Material* leaves = Paint("leaves", {0.2f, 0.65f, 0.25f, 1});
            for (int i = 0; i < 5; ++i) {
                const glm::vec3 c = OnCircle(12.0f, i, 5, 10.0f);
                Shape(arena, "Trunk", P::Cylinder, c + glm::vec3{0, 2.0f, 0}, {0.35f, 2.0f, 0.35f},
                      trunk, {8.0f, 0.0f, 6.0f});
                Shape(arena, "Crown", P::Sphere, c + glm::vec3{0.4f, 4.2f, 0.3f},
                      {2.2f, 0.9f, 2.2f}, leaves);
            }
            break;
        }
        default: {  // lava pit: glowing rocks and dark spires
            accent = &Shape(arena, "Embers", P::Cylinder, {0, 0.01f, 0}, {15.0f, 0.01f, 15.0f},
                            Paint("embers", {0.35f, 0.08f, 0.03f, 1}, {0.25f, 0.05f, 0.0f, 1}));
            engine::Material* rock =
                Paint("lavarock", {1.0f, 0.35f, 0.05f, 1}, {0.9f, 0.3f, 0.0f, 1});
            engine::Material* spire = Paint("spire", {0.25f, 0.2f, 0.22f, 1});
            for (int i = 0; i < 8; ++i) {
                const glm::vec3 c = OnCircle(10.0f + static_cast<float>(i % 2) * 2.5f, i, 8, 20.0f);
                Shape(arena, "Rock", P::Sphere, c + glm::vec3{0, 0.2f, 0}, {1.4f, 0.6f, 1.2f},
                      rock);
                Shape(arena, "Spire", P::Cone, c * 1.25f + glm::vec3{0, 1.5f, 0},
                      {1.2f, 3.0f, 1.2f}, spire);
            }
            break;
        }
    }
    // The centre piece takes one of three tones, chosen by the level number.
    static const glm::vec4 kTones[4][3] = {
        {{0.75f, 0.12f, 0.1f, 1}, {0.12f, 0.3f, 0.7f, 1}, {0.15f, 0.55f, 0.25f, 1}},
        {{0.95f, 0.85f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.95f, 0.45f, 0.1f, 1}},
        {{0.15f, 0.55f, 0.8f, 1}, {0.1f, 0.65f, 0.6f, 1}, {0.1f, 0.35f, 0.65f, 1}},
        {{0.35f, 0.08f, 0.03f, 1}, {0.45f, 0.2f, 0.02f, 1}, {0.3f, 0.02f, 0.1f, 1}}};
    auto* tone = arena.AddComponent<MaterialRandom>();
    tone->Meshes = {accent};
    for (int i = 0; i < 3; ++i)
        tone->Materials.push_back(
            Paint("tone" + std::to_string(variant) + "-" + std::to_string(i), kTones[variant][i]));
}

engine::Prefab FloorPrefab() {
    return {"Floor", [](engine::SceneObject& root) {
                auto* slab = root.AddComponent<engine::MeshRenderer>();
                slab->mesh.primitive = engine::MeshPrimitive::Box;
                slab->mesh.size = {3.0f, 0.25f, 3.0f};
                slab->SetSharedMaterial(Paint("floorslab", {0.85f, 0.9f, 1.0f, 0.6f}));
                engine::SceneObject& label = root.CreateChild("Label");
                label.transform().SetLocalPosition({0.0f, 0.2f, -1.6f});
                label.transform().SetLocalScale(glm::vec3{0.01f});
                auto* text = label.AddComponent<engine::ui::TextLabel>();
                text->font = "BebasNeue";
                text->fontSize = 72.0f;
                // The launched body lights each floor it flies past, so the height it
                // reached reads off the column. Thicker than the slab: a fast body never
                // skips it between two physics steps.
                auto* volume = root.AddComponent<engine::BoxCollider>();
                volume->isTrigger = true;
                volume->size = {3.0f, 1.2f, 3.0f};
                auto* passed = root.AddComponent<OnTigger>();
                engine::Transform* labelTransform = &label.transform();
                passed->OnEnter.AddListener([slab, labelTransform] {
                    slab->SetSharedMaterial(
                        Paint("floorslab-lit", {1.0f, 0.85f, 0.3f, 0.9f}, {0.9f, 0.6f, 0.1f, 1}));
                    engine::tween::Scale(*labelTransform, 0.016f, 0.15f)
                        .SetEase(engine::tween::Ease::OutBack)
                        .OnComplete([labelTransform] {
                            engine::tween::Scale(*labelTransform, 0.012f, 0.3f);
                        });
                });
            }};
}

/// The column's base and top: dust thrown up where the last body lies, and a prize that
/// spins above the highest floor.
void DressFloors(engine::SceneObject& floors, float height) {
    engine::SceneObject& base = floors.CreateChild("Landing");
    base.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    auto* zone = base.AddComponent<engine::BoxCollider>();
    zone->isTrigger = true;
    zone->size = {3.0f, 1.0f, 3.0f};
    auto* dust = base.AddComponent<engine::ParticleSystem>();
    dust->duration = 0.4f;
    dust->startLifetimeMin = 0.4f;
    dust->startLifetimeMax = 0.9f;
    dust->startSpeedMin = 1.0f;
    dust->startSpeedMax = 3.0f;
    dust->startSizeMin = 0.15f;
    dust->startSizeMax = 0.35f;
    dust->shapeRadius = 1.2f;
    dust->bursts = {{0.0f, 24}};
    dust->startColor = {0.8f, 0.75f, 0.65f, 0.8f};
    dust->playOnAwake = false;
    auto* landed = base.AddComponent<OnTiggerStay>();
    landed->OnStay.AddListener([dust] { dust->Play(); });

    engine::SceneObject& prize = floors.CreateChild("Prize");
    prize.transform().SetLocalPosition({0.0f, height + 1.0f, 0.0f});
    Shape(prize, "Gem", engine::MeshPrimitive::Box, {0, 0, 0}, glm::vec3{0.7f},
          Paint("prize", {1.0f, 0.8f, 0.2f, 1}, {0.8f, 0.5f, 0.1f, 1}), {45.0f, 0.0f, 45.0f});
    prize.AddComponent<Rotate>();
}

}  // namespace

engine::Prefab EnemyTemplate(EnemyKind kind, const EnemyKindData& data) {
    return {kEnemyNames[static_cast<int>(kind)],
            [kind, data](engine::SceneObject& root) { BuildEnemy(root, kind, false, data); }};
}

engine::Prefab DummyTemplate() {
    return {"Dummy", [](engine::SceneObject& root) { BuildEnemy(root, EnemyKind::Heavy, true); }};
}

void BuildArenaContent(engine::Scene& scene, GameSceneRefs& refs) {
    refs.levelProgress = scene.CreateObject("LevelProgress").AddComponent<LevelProgress>();

    engine::SceneObject& arenas = scene.CreateObject("Arenas");
    std::vector<engine::SceneObject*> variants;
    for (int i = 0; i < kArenaVariantCount; ++i) {
        engine::SceneObject& arena = arenas.CreateChild("Arena" + std::to_string(i));
        BuildArena(arena, i);
        variants.push_back(&arena);
    }
    // The campaign's order: a variant may come round again.
    std::vector<engine::SceneObject*> arenaList;
    for (int v : refs.config.ArenaOrder)
        arenaList.push_back(variants[static_cast<size_t>(v)]);

    // The column of multiplier floors; the last enemy's death moves it under the body.
    engine::SceneObject& floors = scene.CreateObject("Floors");
    refs.floors = floors.AddComponent<CreateFloors>();
    refs.floors->Difference = refs.config.FloorDifference;
    refs.floors->NoOfFloors = refs.config.NoOfFloors;
    refs.floors->FloorPrefab = FloorPrefab();
    refs.floors->FloorTemplate = &engine::Instantiate(refs.floors->FloorPrefab, {0.0f, 0.0f, 0.0f},
                                                      {1, 0, 0, 0}, &floors.transform());
    refs.floors->Create();
    DressFloors(floors, refs.floors->Difference * static_cast<float>(refs.floors->NoOfFloors));
    auto* pins = floors.AddComponent<WorldLabelPins>();
    for (engine::Transform* floor : refs.floors->AllFloors)
        if (floor->childCount() > 0)
            if (auto* label =
                    floor->GetChild(0)->gameObject().GetComponent<engine::ui::TextLabel>())
                pins->Add(*label, refs.worldLabels->labels());

    // The ring every arena variant shares: the fight stays inside it, on the ground.
    scene.CreateObject("ArenaBounds").AddComponent<ArenaBounds>();

    engine::SceneObject& director = scene.CreateObject("EnemyManager");
    auto* roster = director.AddComponent<LevelDataAsset>();
    roster->data.NPC_Spawn = refs.config.NPC_Spawn;
    roster->data.NPC_Type = refs.config.NPC_Type;
    refs.levelData = &roster->data;
    EnemyManager* m = director.AddComponent<EnemyManager>();
    engine::Prefab* templates[] = {&m->EnemyPunch,  &m->EnemyClub,  &m->EnemyBoss,  &m->EnemyAxe,
                                   &m->EnemyHammer, &m->EnemySpear, &m->EnemyStaff, &m->EnemySword};
    static_assert(std::size(templates) == kEnemyKindCount);
    for (int k = 0; k < kEnemyKindCount; ++k)
        *templates[k] = EnemyTemplate(static_cast<EnemyKind>(k),
                                      refs.config.EnemyKinds[static_cast<size_t>(k)]);
    m->levelData = refs.levelData;
    m->allArenas = arenaList;
    m->ArenaChangeRate = refs.config.ArenaChangeRate;
    m->EnemyWaitTime = refs.config.EnemyWaitTime;
    m->Floors = &floors.transform();
    refs.enemyManager = m;
    // The column's triggers only matter once it stands under the last body: kept out of the
    // physics world for the fight, they cost nothing there.
    std::vector<engine::BoxCollider*> volumes;
    floors.GetComponentsInChildren(volumes, true);
    for (engine::BoxCollider* v : volumes)
        v->SetEnabled(false);
    // Hidden for the fight: the fight camera turns, and a parked column could stand in its
    // shot. The last death moves it under the body.
    floors.SetActive(false);
    m->OnLevelWon.AddListener([volumes, &floors] {
        floors.SetActive(true);
        for (engine::BoxCollider* v : volumes)
            v->SetEnabled(true);
    });

    // The floating bar lives in the world, not on the HUD canvas: a dark slab with a red
    // slab that WorldFillBar scales by the image's fill amount.
    engine::SceneObject& bar = scene.CreateObject("EnemyHealthBar");
    engine::MeshRenderer& frame =
        Shape(bar, "Frame", engine::MeshPrimitive::Box, {0, 0, 0.01f}, {1.0f, 0.14f, 0.02f},
              Paint("healthframe", {0.08f, 0.08f, 0.1f, 1}));
    engine::MeshRenderer& fill =
        Shape(bar, "Fill", engine::MeshPrimitive::Box, {0, 0, 0}, {0.96f, 0.1f, 0.03f},
              Paint("healthfill", {0.9f, 0.15f, 0.1f, 1}));
    auto* fillImage = bar.AddComponent<engine::ui::Image>();
    fillImage->type = engine::ui::ImageType::Filled;
    fillImage->raycastTarget = false;  // never in the way of taps on the menus
    refs.enemyHealthUI = bar.AddComponent<EnemyHealthUI>();
    refs.enemyHealthUI->HealthImage = fillImage;
    refs.enemyHealthUI->PosOffset = refs.config.HealthBarOffset;
    bar.AddComponent<WorldFillBar>()->Init(refs.enemyHealthUI, &frame, &fill);
}

void WorldFillBar::Init(const EnemyHealthUI* ui, engine::MeshRenderer* frame,
                        engine::MeshRenderer* fill) {
    ui_ = ui;
    frame_ = frame;
    fill_ = fill;
    width_ = fill->mesh.size.x;
    frame_->visible = fill_->visible = false;
}

void WorldFillBar::LateUpdate() {
    // Filled from the left, facing the main camera's way so it reads from the fight shot.
    const float f = ui_->HealthImage->fillAmount();
    frame_->visible = ui_->Target != nullptr;
    fill_->visible = frame_->visible && f > 0.0f;
    fill_->mesh.size.x = width_ * f;
    fill_->mesh.center.x = -0.5f * width_ * (1.0f - f);
    if (camera_)
        transform().SetRotation(engine::LookRotation(camera_->forward()));
}

void WorldFillBar::Start() {
    // Looked up once: finding the main camera walks every component of the scene.
    camera_ = engine::Camera::main();
}

void WorldLabelPins::Add(const engine::ui::TextLabel& world, engine::SceneObject& canvas) {
    engine::SceneObject& o = engine::ui::CreateElement(canvas, "Pinned" + world.gameObject().name);
    Pin pin{&world, o.AddComponent<engine::ui::TextLabel>(), &engine::ui::RectOf(o)};
    pin.screen->font = world.font;
    pin.screen->color = world.color;
    pin.screen->SetEnabled(false);
    pins_.push_back(pin);
}

void WorldLabelPins::Start() {
    camera_ = engine::Camera::main();
    if (!pins_.empty())
        canvas_ = pins_.front().screen->gameObject().GetComponentInParent<engine::ui::Canvas>();
}

void WorldLabelPins::LateUpdate() {
    const glm::vec3 cameraUp = camera_ ? camera_->up() : glm::vec3{0.0f, 1.0f, 0.0f};
    if (camera_) {
        const CameraKey key{camera_->transform().worldVersion(), camera_->fieldOfView,
                            camera_->aspect(), camera_->nearClipPlane, camera_->farClipPlane};
        if (!(key == cameraKey_)) {
            cameraKey_ = key;
            projected_.assign(pins_.size(), Projected{});
        }
    }
    projected_.resize(pins_.size());
    for (size_t i = 0; i < pins_.size(); ++i) {
        const Pin& pin = pins_[i];
        bool show = camera_ && canvas_ && pin.world->gameObject().activeInHierarchy() &&
                    !pin.world->text.empty();
        if (show) {
            Projected& seen = projected_[i];
            const engine::Transform& t = pin.world->transform();
            if (seen.version == 0 || seen.version != t.worldVersion() ||
                seen.fontSize != pin.world->fontSize) {
                const glm::vec3 at = t.position();
                seen.at = camera_->WorldToViewportPoint(at);
                // The glyph height in the world, measured on screen along the camera's up.
                const float tall = pin.world->fontSize * t.lossyScale().y;
                seen.top = camera_->WorldToViewportPoint(at + cameraUp * tall);
                seen.version = t.worldVersion();
                seen.fontSize = pin.world->fontSize;
            }
            const glm::vec3 v = seen.at;
            const glm::vec3 top = seen.top;
            const float px = (top.y - v.y) * canvas_->size().y;
            show = v.z > camera_->nearClipPlane && v.x > -0.1f && v.x < 1.1f && v.y > -0.1f &&
                   v.y < 1.1f && px > 8.0f;
            if (show) {
                pin.rect->anchorMin = pin.rect->anchorMax = glm::vec2{v.x, v.y};
                pin.rect->sizeDelta = {px * 4.0f, px * 1.3f};
                pin.screen->fontSize = px;
                pin.screen->text = pin.world->text;
                pin.screen->color = pin.world->color;  // a label may fade
            }
        }
        pin.screen->SetEnabled(show);
    }
}

WorldLabelLayer& WorldLabelLayer::Build(engine::SceneObject& canvas) {
    engine::SceneObject& layer = engine::ui::CreateElement(canvas, "WorldLabels");
    engine::ui::RectOf(layer).Stretch();
    auto* l = layer.AddComponent<WorldLabelLayer>();
    // The pins place labels by viewport point: the whole screen, not the safe area.
    l->labels_ = &engine::ui::CreateElement(layer, "Labels");
    engine::ui::RectOf(*l->labels_).Stretch();
    return *l;
}

bool WorldLabelLayer::covered() const {
    return std::any_of(covers_.begin(), covers_.end(), [](const engine::ui::UIContainer* c) {
        return c->visible() || c->alpha() > 0.0f;
    });
}

void WorldLabelLayer::LateUpdate() {
    const bool show = !covered();
    if (labels_->activeSelf() != show)
        labels_->SetActive(show);
}

void BuildArenaHud(engine::Scene&, GameSceneRefs& refs) {
    using engine::ui::RectOf;
    engine::SceneObject& canvas = *refs.canvas;

    // Level bar across the top: current level, the bar of defeated enemies, next level. It
    // belongs with the fight's controls; upright it moves under the health and the wallet.
    engine::SceneObject* hud = canvas.FindInChildren("Hud");
    engine::SceneObject& bar =
        engine::ui::CreateElement(hud ? *hud : canvas, "LevelBar", {500.0f, 36.0f});
    RectOf(bar).anchorMin = RectOf(bar).anchorMax = {0.5f, 1.0f};
    auto* oriented = bar.AddComponent<engine::ui::OrientedPosition>();
    oriented->landscape = {0.0f, -60.0f};
    oriented->portrait = {0.0f, -200.0f};
    oriented->Apply();
    bar.AddComponent<engine::ui::Image>()->color = {0.12f, 0.12f, 0.16f, 0.85f};
    engine::SceneObject& fill = engine::ui::CreateElement(bar, "Fill", {492.0f, 28.0f});
    auto* fillImage = fill.AddComponent<engine::ui::Image>();
    fillImage->type = engine::ui::ImageType::Filled;
    fillImage->color = {1.0f, 0.78f, 0.15f, 1.0f};
    fillImage->SetFillAmount(0.0f);
    auto* progressor = bar.AddComponent<engine::ui::Progressor>();
    progressor->animateInRealTime = false;
    progressor->onProgressChanged.AddListener(
        [fillImage](float p) { fillImage->SetFillAmount(p); });
    auto label = [&](const char* name, float x) {
        engine::SceneObject& o = engine::ui::CreateElement(bar, name, {90.0f, 64.0f});
        RectOf(o).anchoredPosition = {x, 0.0f};
        auto* text = o.AddComponent<engine::ui::TextLabel>();
        text->font = "BebasNeue";
        text->fontSize = 56.0f;
        return text;
    };
    refs.levelProgress->CurrentText = label("CurrentLevel", -300.0f);
    refs.levelProgress->NextText = label("NextLevel", 300.0f);
    refs.levelProgress->progressor = progressor;

    // Warning flash when an enemy starts its attack; the director restarts it. A red
    // rounded badge with a soft shadow carrying the icon font's warning sign; the sign
    // fades with the badge.
    engine::SceneObject& warning =
        engine::ui::CreateElement(canvas, "WarningImage", {220.0f, 220.0f});
    RectOf(warning).anchoredPosition = {0.0f, 180.0f};
    auto* image = warning.AddComponent<engine::ui::Image>();
    image->sprite = "rounded";
    image->shadow = true;
    image->color = {0.85f, 0.12f, 0.1f, 0.0f};
    image->raycastTarget = false;
    engine::SceneObject& sign = engine::ui::CreateElement(warning, "Sign", {180.0f, 180.0f});
    RectOf(sign).anchoredPosition = {0.0f, 8.0f};  // the triangle's weight sits low
    auto* icon = sign.AddComponent<engine::ui::TextLabel>();
    icon->font = engine::ui::icons::kFont;
    icon->text = engine::ui::icons::kWarning;
    icon->fontSize = 140.0f;
    icon->color = {1.0f, 0.92f, 0.8f, 0.0f};
    auto* flash = warning.AddComponent<engine::ui::TweenAnimation>();
    flash->animationType = engine::ui::TweenAnimationType::Fade;
    flash->useStartValue = true;
    flash->startValue = glm::vec3{1.0f};
    flash->endValue = glm::vec3{0.0f};
    flash->durationSeconds = 0.8f;
    flash->autoPlay = false;
    flash->onUpdate.AddListener([image, icon] { icon->color.a = image->color.a; });
    refs.warningImage = flash;
    refs.enemyManager->WarningImage = flash;
}

}  // namespace game

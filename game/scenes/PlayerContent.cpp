/*
 * Assembles the player for a fight scene and hands its parts to the rest of the scene through
 * GameSceneRefs. It builds one body per GameData entry, then fills the trail and the hit flash
 * with the limbs and mesh of the first body, so the bodies have to exist before those components
 * are set up. The camera, canvas, target groups, impulse source and config are read from refs and
 * must be set beforehand; the player, its characters, movement, detection and combat are written
 * back there.
 */
#include "game/scenes/PlayerContent.h"

#include "engine/anim/Animator.h"
#include "engine/anim/FloatVariable.h"
#include "engine/anim/Humanoid.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/physics/CharacterMover.h"
#include "engine/render/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/content/BrawlerClips.h"
#include "game/content/Characters.h"
#include "game/content/GameSounds.h"
#include "game/player/AttackTrailController.h"
#include "game/player/BodyHitEffect.h"
#include "game/player/CharacterBody.h"
#include "game/player/CharacterSkinController.h"
#include "game/player/CombatScript.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/player/ParticleSystemScript.h"
#include "game/progression/GameData.h"
#include "game/progression/PlayerData.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/Layers.h"

namespace game {

namespace {

// Gives the object an additive burst of count particles at time 0, simulated in world space. The
// values are a starting set: the trail and the canvas copy overwrite several of them through the
// returned reference.
engine::ParticleSystem& Burst(engine::SceneObject& obj, glm::vec4 colour, int count) {
    auto* p = obj.AddComponent<engine::ParticleSystem>();
    p->duration = 0.3f;
    p->startLifetimeMin = 0.2f;
    p->startLifetimeMax = 0.45f;
    p->startSpeedMin = 2.0f;
    p->startSpeedMax = 5.0f;
    p->startSizeMin = 0.08f;
    p->startSizeMax = 0.18f;
    p->startColor = colour;
    p->simulationSpace = engine::ParticleSimulationSpace::World;
    p->bursts = {{0.0f, count}};
    p->additive = true;
    return *p;
}

/// A hit burst in the world with its copy in the UI layer, pinned to the same screen spot
/// over the fight so the spark reads even where the HUD covers the fighters.
ParticleSystemScript* HitParticle(engine::Scene& scene, const GameSceneRefs& refs, const char* name,
                                  glm::vec4 colour, int count) {
    engine::SceneObject& obj = scene.CreateObject(name);
    Burst(obj, colour, count);
    auto* script = obj.AddComponent<ParticleSystemScript>();
    script->MainCamera = refs.mainCamera;
    // Without a canvas there is only the world burst, and CanvasParticle keeps its default.
    if (refs.canvas) {
        engine::SceneObject& flash =
            engine::ui::CreateElement(*refs.canvas, std::string(name) + "UI", {8.0f, 8.0f});
        // The copy gets half the particles, rounded down: 14 become 7 and 30 become 15. Its speeds
        // and sizes are replaced because canvas units are much finer than world units, so a speed
        // of 2 to 5 becomes 150 to 420.
        engine::ParticleSystem& ui = Burst(flash, colour, count / 2);
        ui.renderSpace = engine::ParticleRenderSpace::UI;
        ui.simulationSpace = engine::ParticleSimulationSpace::Local;
        ui.startSpeedMin = 150.0f;
        ui.startSpeedMax = 420.0f;
        ui.startSizeMin = 10.0f;
        ui.startSizeMax = 26.0f;
        script->CanvasParticle = &ui;
    }
    return script;
}

/// One body of the character list, with its skins (PlayerData) and the hook that points the
/// fighter at it when it is shown (CharacterBody).
engine::SceneObject& BuildPlayableCharacter(engine::SceneObject& fighter,
                                            const CharacterEntry& entry, int index) {
    std::vector<content::SkinColours> colours;
    for (const CharacterSkin& s : entry.Skins)
        colours.push_back({s.Color, s.Accent});
    const content::CharacterParts parts =
        content::BuildCharacter(fighter, entry.PlayerID, entry.Look, colours, index);
    auto* data = parts.root->AddComponent<PlayerData>();
    data->PlayerID = entry.PlayerID;
    data->Skins = parts.skins;
    // Colors follows the order of entry.Skins, the same order in which the builder received its
    // colour pairs, so an index here is the index of the skin in the entry.
    for (const CharacterSkin& s : entry.Skins)
        data->Colors.push_back(s.Color);
    data->MeshesToPaint = parts.painted;
    auto* hook = parts.root->AddComponent<CharacterBody>();
    hook->body = parts.body;
    // The limb points are the lower arm and lower leg bones. All four are dereferenced unchecked,
    // so every body has to come with them.
    hook->rightHand = &parts.bones[engine::HumanBone::LowerArmR]->transform();
    hook->leftHand = &parts.bones[engine::HumanBone::LowerArmL]->transform();
    hook->rightFoot = &parts.bones[engine::HumanBone::LowerLegR]->transform();
    hook->leftFoot = &parts.bones[engine::HumanBone::LowerLegL]->transform();
    return *parts.root;
}

}  // namespace

void BuildPlayerContent(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject& player = scene.CreateObject("Player");
    player.tag = "Player";
    player.layer = layers::kPlayer;
    refs.player = &player;

    // Bodies: one child per playable character, each with its own skeleton; the character
    // browser leaves the chosen one active and it points the animator, the trail and the
    // flash at itself. Only the first is active until the browser starts, so it is the one
    // bound at first.
    const engine::HumanoidProportions body;
    const GameData& characters = GameData::Current();
    for (size_t i = 0; i < characters.Players.size(); ++i) {
        engine::SceneObject& c =
            BuildPlayableCharacter(player, characters.Players[i], static_cast<int>(i));
        c.SetActive(i == 0);
        refs.characters.push_back(&c);
    }
    // front() needs at least one character in GameData, and that body must carry a CharacterBody,
    // since first is dereferenced below for the limbs and the mesh.
    const CharacterBody* first = refs.characters.front()->GetComponent<CharacterBody>();
    auto* mover = player.AddComponent<engine::CharacterMover>();
    mover->radius = 0.4f;
    mover->height = body.height();
    // The centre sits at half the height, which puts the bottom of the shape at the player's
    // origin: a height of 1.8 would give a centre at 0.9.
    mover->center = {0.0f, body.height() * 0.5f, 0.0f};
    player.AddComponent<engine::Animator>(&game::brawler::PlayerController());

    MovementInput* movement = player.AddComponent<MovementInput>();
    movement->movementSpeed = refs.config.movementSpeed;
    refs.movementInput = movement;

    engine::SceneObject& detector = player.CreateChild("EnemyDetection");
    detector.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    EnemyDetection* detection = detector.AddComponent<EnemyDetection>();
    detection->layerMask = engine::LayerMask::Layer(layers::kEnemy);
    // The marker is an object of the scene, not a child of the player, so it does not follow the
    // player's transform.
    engine::SceneObject& marker = scene.CreateObject("Target");
    detection->Target = &marker.transform();
    refs.enemyDetection = detection;

    // The strike trail rides on whichever limb the attack clip names.
    engine::SceneObject& trail = player.CreateChild("Trail");
    // A count of 0 empties the opening burst; the particles come from rateOverTime instead, 60 a
    // second for as long as the system loops.
    auto& trailParticle = Burst(trail, {1.0f, 0.9f, 0.5f, 1.0f}, 0);
    trailParticle.looping = true;
    trailParticle.rateOverTime = 60.0f;
    // With no speed of their own, the world-space particles stay where they were emitted, so a
    // moving limb draws a line behind it.
    trailParticle.startSpeedMin = trailParticle.startSpeedMax = 0.0f;
    engine::SceneObject& punch = player.CreateChild("PunchPosition");
    // This one point serves both the trail controller and the combat script, so moving it shifts
    // both.
    punch.transform().SetLocalPosition({0.0f, 1.2f, 0.6f});
    auto* trails = player.AddComponent<AttackTrailController>();
    trails->trail = &trail.transform();
    trails->PunchPos = &punch.transform();
    trails->rightHand = first->rightHand;
    trails->leftHand = first->leftHand;
    trails->rightFoot = first->rightFoot;
    trails->leftFoot = first->leftFoot;

    // The damage listener below captures this pointer raw. That holds because the flash and the
    // combat script sit on the same object.
    auto* flash = player.AddComponent<BodyHitEffect>();
    flash->skinnedMeshRenderer = first->body;
    flash->Time = engine::FloatVariable::Shared("HitFlashSeconds");
    // The duration is a shared variable, so a positive value that is already there is kept and 0.2
    // only fills in for a missing one.
    if (flash->Time->Value <= 0.0f)
        flash->Time->Value = 0.2f;
    flash->skinEmissionColor = {2.0f, 0.6f, 0.6f, 1.0f};
    player.AddComponent<CharacterSkinController>();

    CombatScript* combat = player.AddComponent<CombatScript>();
    combat->attackCooldown = refs.config.attackCooldown;
    combat->punchPosition = &punch.transform();
    combat->punchParticle =
        HitParticle(scene, refs, "PunchParticle", {1.0f, 0.85f, 0.4f, 1.0f}, 14);
    combat->CriticalParticle =
        HitParticle(scene, refs, "CriticalParticle", {1.0f, 0.3f, 0.1f, 1.0f}, 30);
    combat->audioSource = player.AddComponent<engine::AudioSource>();
    combat->HitSounds = game::sounds::MakeGameSounds().hits;
    // These are copies of the pointers in refs at this moment; filling refs in later would not
    // reach the combat script.
    combat->lastHitCamera = refs.lastHitCamera;
    combat->lastHitFocusObject = refs.lastHitFocusObject;
    combat->lastHittargetGroup = refs.lastHitTargetGroup;
    combat->PlayerTargetGroup = refs.playerTargetGroup;
    combat->impulseSource = refs.impulseSource;
    // Taking damage flashes the body.
    combat->OnDmage.AddListener([flash] { flash->PlayEffect(); });
    refs.combat = combat;
}

}  // namespace game

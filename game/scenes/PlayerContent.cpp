#include "game/scenes/PlayerContent.h"

#include "engine/core/Scene.h"
#include "game/player/CombatScript.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/player/ParticleSystemScript.h"
#include "game/scenes/GameSceneRefs.h"

namespace game {

void BuildPlayerContent(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject& player = scene.CreateObject("Player");
    player.tag = "Player";
    refs.player = &player;

    MovementInput* movement = player.AddComponent<MovementInput>();
    movement->movementSpeed = refs.config.movementSpeed;
    refs.movementInput = movement;

    engine::SceneObject& detector = player.CreateChild("EnemyDetection");
    detector.transform().localPosition = {0.0f, 1.0f, 0.0f};
    EnemyDetection* detection = detector.AddComponent<EnemyDetection>();
    engine::SceneObject& marker = scene.CreateObject("Target");
    detection->Target = &marker.transform();
    refs.enemyDetection = detection;

    engine::SceneObject& punch = player.CreateChild("PunchPosition");
    punch.transform().localPosition = {0.0f, 1.2f, 0.6f};

    CombatScript* combat = player.AddComponent<CombatScript>();
    combat->attackCooldown = refs.config.attackCooldown;
    combat->punchPosition = &punch.transform();
    combat->punchParticle =
        scene.CreateObject("PunchParticle").AddComponent<ParticleSystemScript>();
    combat->CriticalParticle =
        scene.CreateObject("CriticalParticle").AddComponent<ParticleSystemScript>();
    combat->lastHitCamera = refs.lastHitCamera;
    combat->lastHitFocusObject = refs.lastHitFocusObject;
    combat->lastHittargetGroup = refs.lastHitTargetGroup;
    combat->PlayerTargetGroup = refs.playerTargetGroup;
    combat->impulseSource = refs.impulseSource;
    refs.combat = combat;
}

}  // namespace game

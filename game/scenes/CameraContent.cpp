#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ImpulseSource.h"
#include "engine/render/VirtualCamera.h"
#include "game/arena/EnemyManager.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/GameSceneRefs.h"

namespace game {

void BuildCameraContent(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject& main = scene.CreateObject("Main Camera");
    main.tag = "MainCamera";
    main.transform().SetPosition({0.0f, 7.0f, -9.0f});
    refs.mainCamera = main.AddComponent<engine::Camera>();
    main.AddComponent<engine::CameraBrain>()->defaultBlendSeconds = 0.6f;

    engine::SceneObject& fightGroup = scene.CreateObject("PlayerTargetGroup");
    refs.playerTargetGroup = fightGroup.AddComponent<engine::CameraTargetGroup>();

    // The fight shot: high behind the player, framing everyone still in the group.
    engine::SceneObject& fight = scene.CreateObject("CM Fight");
    refs.cam = fight.AddComponent<engine::VirtualCamera>();
    refs.cam->Priority = 10;
    refs.cam->followGroup = refs.playerTargetGroup;
    refs.cam->followOffset = {0.0f, 7.0f, -9.0f};
    // The ring lies flat under a tilted view, so a tighter margin than the sphere needs still
    // keeps everyone in the picture and the fighters big enough to read.
    refs.cam->framingMargin = 0.85f;

    // After the final blow: wider and lower, watching the launched body rise past the floors.
    engine::SceneObject& after = scene.CreateObject("CM AfterLast");
    refs.camAfterLast = after.AddComponent<engine::VirtualCamera>();
    refs.camAfterLast->Priority = 11;
    refs.camAfterLast->followGroup = refs.playerTargetGroup;
    refs.camAfterLast->followOffset = {0.0f, 3.0f, -14.0f};
    refs.camAfterLast->damping = 0.6f;
    refs.camAfterLast->fieldOfView = 50.0f;
    after.SetActive(false);

    // The final-blow close-up: its object is switched on only while the blow plays.
    engine::SceneObject& focus = scene.CreateObject("LastHitFocus");
    refs.lastHitFocusObject = &focus.transform();
    engine::SceneObject& closeGroup = scene.CreateObject("LastHitTargetGroup");
    refs.lastHitTargetGroup = closeGroup.AddComponent<engine::CameraTargetGroup>();
    refs.lastHitTargetGroup->AddMember(refs.lastHitFocusObject, 1.0f, 1.0f);
    engine::SceneObject& close = scene.CreateObject("CM LastHit");
    auto* closeCam = close.AddComponent<engine::VirtualCamera>();
    closeCam->Priority = 20;
    closeCam->followGroup = refs.lastHitTargetGroup;
    closeCam->LookAt = refs.lastHitFocusObject;
    closeCam->followOffset = {2.2f, 1.4f, -2.6f};
    closeCam->framingMargin = 1.6f;
    closeCam->damping = 0.1f;
    closeCam->fieldOfView = 45.0f;
    refs.lastHitCamera = &close;
    close.SetActive(false);

    engine::SceneObject& shake = scene.CreateObject("ImpulseSource");
    refs.impulseSource = shake.AddComponent<engine::ImpulseSource>();
    refs.impulseSource->impulseDefinition.durationSeconds = 0.2f;
    refs.impulseSource->defaultVelocity = {0.0f, -0.04f, 0.0f};
}

void WireArena(GameSceneRefs& refs) {
    EnemyManager* m = refs.enemyManager;
    m->targetGroup = refs.playerTargetGroup;
    m->cam = refs.cam;
    m->camAfterLast = refs.camAfterLast;
    if (refs.player)
        refs.playerTargetGroup->AddMember(&refs.player->transform(), 1.0f, 1.0f);
}

void FightCameraMember::Start() {
    if (EnemyManager::Instance && EnemyManager::Instance->targetGroup)
        EnemyManager::Instance->targetGroup->AddMember(&transform(), 0.5f, 1.0f);
}

}  // namespace game

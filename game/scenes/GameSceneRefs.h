#pragma once
// The game scene's key components, filled in by the content builders in the order
// GameScene.cpp calls them, so later builders can wire themselves to earlier ones.
//
// Scene events other builders bind to:
// - `enemyManager->OnLevelWon` (engine::Event<>): raised once, when the level's last enemy
//   dies (or at once when the level has nothing to spawn). LevelComplete.ShowLevelComplete
//   belongs on it.
#include "game/scenes/GameConfig.h"

#include <vector>
#include "game/scenes/Scenes.h"

namespace engine {
class Scene;
class SceneObject;
class Transform;
class Camera;
class VirtualCamera;
class CameraTargetGroup;
class ImpulseSource;
}  // namespace engine
namespace engine::ui {
class TweenAnimation;
}

namespace game {

class EnemyManager;
class EnemyHealthUI;
class LevelProgress;
class LevelData;
class CreateFloors;
class CombatScript;
class MovementInput;
class EnemyDetection;
class HitManager;
class PlayerHealth;
class Timer;
class WorldLabelLayer;

struct GameSceneRefs {
    GameConfig config;
    SceneOptions options;

    // Arena content (ArenaContent.cpp): arenas, floors, director, level counter, roster.
    EnemyManager* enemyManager = nullptr;
    LevelProgress* levelProgress = nullptr;
    LevelData* levelData = nullptr;
    CreateFloors* floors = nullptr;
    EnemyHealthUI* enemyHealthUI = nullptr;

    // Cameras (CameraContent.cpp).
    engine::Camera* mainCamera = nullptr;
    engine::VirtualCamera* cam = nullptr;           // the fight camera
    engine::VirtualCamera* camAfterLast = nullptr;  // after the final blow
    engine::SceneObject* lastHitCamera = nullptr;   // holds the final-blow camera; inactive
    engine::Transform* lastHitFocusObject = nullptr;
    engine::CameraTargetGroup* playerTargetGroup = nullptr;   // framed by `cam`
    engine::CameraTargetGroup* lastHitTargetGroup = nullptr;  // framed by the final-blow camera
    engine::ImpulseSource* impulseSource = nullptr;

    // UI root that HUD and menus build under (GameScene.cpp), and the arena's HUD parts.
    engine::SceneObject* canvas = nullptr;
    // The canvas's first layer, under the HUD: world labels pinned to the screen
    // (WorldLabelPins) live here, beneath the fight's controls and every view.
    WorldLabelLayer* worldLabels = nullptr;
    engine::ui::TweenAnimation* warningImage = nullptr;

    // Player content (PlayerContent.cpp) and HUD (HudContent.cpp).
    engine::SceneObject* player = nullptr;
    std::vector<engine::SceneObject*> characters;  // the player's bodies, browse order
    CombatScript* combat = nullptr;
    MovementInput* movementInput = nullptr;
    EnemyDetection* enemyDetection = nullptr;
    HitManager* hitManager = nullptr;
    PlayerHealth* playerHealth = nullptr;
    Timer* levelTimer = nullptr;  // the fight's clock on the HUD
};

}  // namespace game

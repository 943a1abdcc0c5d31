/*
 * Assembles the game scene by running the content builders in a fixed sequence. They share one
 * GameSceneRefs, which carries the configuration, the options and pointers to the parts already
 * built, so a builder moved too early finds null pointers there. The refs live only for the
 * duration of the build.
 */
#include "game/scenes/GameScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/arena/LevelProgress.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/FightCues.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/GrassContent.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/PlayerContent.h"
#include "game/scenes/PromoContent.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/NotificationsManager.h"
#include "game/services/RemoteConfigManager.h"
#include "game/shell/SaveWarning.h"

namespace game {

namespace {

/// Analytics, remote values and reminders, first in the scene so that every report made
/// while the rest starts up has somewhere to go.
void BuildServices(engine::Scene& scene) {
    engine::SceneObject& services = scene.CreateObject("Services");
    auto* analytics = services.AddComponent<AnalyticsManager>();
    analytics->currentLevel = [] {
        // Looked up at each call, because the level counter does not exist yet when the services
        // are built; until it does, the level reads 0.
        return LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 0;
    };
    services.AddComponent<RemoteConfigManager>();
    services.AddComponent<NotificationsManager>();
}

}  // namespace

void BuildGameScene(engine::Scene& scene, const SceneOptions& options) {
    GameSceneRefs refs;
    refs.config = GameConfig::Current();
    refs.options = options;
    BuildServices(scene);
    refs.canvas = &scene.CreateObject("Canvas");
    refs.canvas->AddComponent<engine::ui::Canvas>();
    // Added before any HUD or menu element, which makes it the canvas's first layer.
    refs.worldLabels = &WorldLabelLayer::Build(*refs.canvas);
    BuildArenaContent(scene, refs);
    BuildCameraContent(scene, refs);
    BuildPlayerContent(scene, refs);
    // Needs the player's combat and movement from refs: when they are null, the stick and fight
    // buttons get no listeners.
    BuildHudContent(scene, refs);
    BuildArenaHud(scene, refs);
    WireArena(refs);
    BuildGrassContent(scene, refs);
    BuildMenuContent(scene, refs);
    BuildFightCues(scene, refs);
    SaveWarning::Build(*refs.canvas);
    BuildPromoContent(scene, refs);
}

}  // namespace game

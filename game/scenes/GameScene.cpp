#include "game/scenes/GameScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/GrassContent.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/PlayerContent.h"
#include "game/shell/SaveWarning.h"

namespace game {

void BuildGameScene(engine::Scene& scene, const SceneOptions& options) {
    GameSceneRefs refs;
    refs.config = GameConfig::Current();
    refs.options = options;
    refs.canvas = &scene.CreateObject("Canvas");
    refs.canvas->AddComponent<engine::ui::Canvas>();
    BuildArenaContent(scene, refs);
    BuildCameraContent(scene, refs);
    BuildPlayerContent(scene, refs);
    BuildHudContent(scene, refs);
    BuildArenaHud(scene, refs);
    WireArena(refs);
    BuildGrassContent(scene, refs);
    BuildMenuContent(scene, refs);
    SaveWarning::Build(*refs.canvas);
}

}  // namespace game

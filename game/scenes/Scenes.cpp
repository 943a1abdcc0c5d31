/*
 * Registers the loading and game scene builders; the game's lambda copies the options, so it can
 * run after the caller's have gone.
 */
#include "game/scenes/Scenes.h"

#include "engine/core/SceneManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LoadingScene.h"

namespace game {

void RegisterScenes(engine::SceneManager& scenes, const SceneOptions& options) {
    scenes.Register(kLoadingSceneIndex, "Loading", BuildLoadingScene);
    scenes.Register(kGameSceneIndex, "Game",
                    [options](engine::Scene& scene) { BuildGameScene(scene, options); });
}

}  // namespace game

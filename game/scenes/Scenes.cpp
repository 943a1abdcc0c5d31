#include "game/scenes/Scenes.h"

#include "engine/core/SceneManager.h"
#include "game/scenes/GameScene.h"

namespace game {

void RegisterScenes(engine::SceneManager& scenes, const SceneOptions& options) {
    auto game = [options](engine::Scene& scene) { BuildGameScene(scene, options); };
    // The loading scene is not built yet; both indices open the game scene for now.
    scenes.Register(kLoadingSceneIndex, "Loading", game);
    scenes.Register(kGameSceneIndex, "Game", game);
}

}  // namespace game

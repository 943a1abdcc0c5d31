#include "game/scenes/Scenes.h"

#include "engine/core/SceneManager.h"
#include "game/scenes/GameScene.h"

namespace game {

void RegisterScenes(engine::SceneManager& scenes) {
    // The loading scene is not built yet; both indices open the game scene for now.
    scenes.Register(kLoadingSceneIndex, "Loading", BuildGameScene);
    scenes.Register(kGameSceneIndex, "Game", BuildGameScene);
}

}  // namespace game

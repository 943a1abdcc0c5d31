#pragma once

namespace engine {
class SceneManager;
}

namespace game {

/// Build indices of the game's scenes.
constexpr int kLoadingSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

/// Registers every scene builder of the game with the scene manager.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace game

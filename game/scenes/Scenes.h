#pragma once

namespace engine {
class SceneManager;
}

namespace game {

/// Build indices of the game's scenes.
constexpr int kLoadingSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

/// How the scenes are built for this run.
struct SceneOptions {
    /// Developer aids in the game scene (time-scale keys, restart); never in a release run.
    bool devTools = false;
};

/// Registers every scene builder of the game with the scene manager.
void RegisterScenes(engine::SceneManager& scenes, const SceneOptions& options = {});

}  // namespace game

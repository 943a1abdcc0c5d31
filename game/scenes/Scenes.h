#pragma once
#include "game/foundation/SceneIndex.h"

namespace engine {
class SceneManager;
}

namespace game {

/// How the scenes are built for this run.
struct SceneOptions {
    /// Developer aids in the game scene (time-scale keys, restart); never in a release run.
    bool devTools = false;
};

/// Registers every scene builder of the game under the indices of SceneIndex.h.
void RegisterScenes(engine::SceneManager& scenes, const SceneOptions& options = {});

}  // namespace game

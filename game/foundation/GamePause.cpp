/*
 * Keeps a pause flag and the time scale to give back beside the engine's global scale.
 */
#include "game/foundation/GamePause.h"

#include "engine/core/Time.h"

namespace game::GamePause {
namespace {
bool paused = false;
float heldScale = 1.0f;
}  // namespace

void Pause() {
    // A repeated Pause must not store the zero set by the first.
    if (!paused) {
        heldScale = engine::Time::timeScale;
        paused = true;
    }
    engine::Time::timeScale = 0.0f;
}

void Resume() {
    if (!paused)
        return;
    paused = false;
    engine::Time::timeScale = heldScale;
}

bool IsPaused() {
    return paused;
}

void SetTimeScale(float scale) {
    if (paused)
        heldScale = scale;
    else
        engine::Time::timeScale = scale;
}

// Leaves the engine's current scale untouched.
void Reset() {
    paused = false;
    heldScale = 1.0f;
}

}  // namespace game::GamePause

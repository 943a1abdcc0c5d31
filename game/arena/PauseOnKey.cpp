/*
 * Polls four digit keys each frame and writes the global time scale, which keeps its value after
 * release; with several held, the last check wins.
 */
#include "game/arena/PauseOnKey.h"

#include "engine/core/Time.h"
#include "engine/platform/Input.h"

namespace game {

void PauseOnKey::Update() {
    using engine::Input;
    using engine::Key;
    if (Input::GetKey(Key::Digit0))
        engine::Time::timeScale = 0.0f;
    if (Input::GetKey(Key::Digit9))
        engine::Time::timeScale = 0.1f;
    if (Input::GetKey(Key::Digit8))
        engine::Time::timeScale = 0.5f;
    if (Input::GetKey(Key::Digit7))
        engine::Time::timeScale = 1.0f;
}

}  // namespace game

#pragma once
// Keyboard play on the desktop: WASD or the arrows move the on-screen stick, J attacks,
// K counters, L fires the special attack, Esc pauses and resumes. Each key presses the HUD
// button a finger would, and only when that button is on screen and not covered, so a key
// can never do what a tap could not.
#include "engine/core/Engine.h"

#include <glm/vec2.hpp>

namespace app {

class KeyboardPlay : public engine::System {
public:
    KeyboardPlay() : System(engine::SystemOrder::Input) {}
    void Input() override;
    void Render() override;
    void Reset() override { lastStick_ = glm::vec2(0.0f); }

private:
    glm::vec2 lastStick_{0.0f};
};

}  // namespace app

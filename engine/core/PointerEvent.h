#pragma once
// One finger or the mouse on the screen: what the window, a replay, the bot and the tests
// hand the UI, and what the UI dispatches.
#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

// In the order of InputEvent's pointer kinds (Press, Drag, Release).
enum class PointerPhase : uint8_t { Press, Drag, Release };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    glm::vec2 screen{0.0f};  // pixels of the drawable, origin bottom-left
    int pointerId = 0;       // 0 the mouse, 1 and up fingers; bots and keys use their own
};

}  // namespace engine

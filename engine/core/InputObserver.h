#pragma once
// The one place that sees every input reaching the game from outside between two frames:
// pointer events queued for the UI (window, touch, bot), key changes, released keys, and
// the application's pause and resume. The input recorder observes here; a replay delivers
// the same events through the same entry points. Input made inside a frame (a keyboard key
// turned into a tap) follows from what was observed and is not reported.
#include "engine/core/PointerEvent.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

struct InputEvent {
    enum class Kind : uint8_t {
        Press,
        Drag,
        Release,
        KeyDown,
        KeyUp,
        KeysReleased,  // every key let go at once (the window lost the focus)
        Pause,
        Resume,
        Resize,  // the screen's new size in `screen` (noted by the recorder itself)
    };
    Kind kind = Kind::Press;
    int pointerId = 0;
    glm::vec2 screen{0.0f};  // pointer position in pixels, origin bottom-left
    uint8_t key = 0;         // engine::Key
};

// A pointer kind is its PointerPhase, so the recorder and a replay convert by a cast.
static_assert(static_cast<int>(InputEvent::Kind::Press) == static_cast<int>(PointerPhase::Press));
static_assert(static_cast<int>(InputEvent::Kind::Drag) == static_cast<int>(PointerPhase::Drag));
static_assert(static_cast<int>(InputEvent::Kind::Release) ==
              static_cast<int>(PointerPhase::Release));

class InputObserver {
public:
    virtual ~InputObserver() = default;
    /// May move a pointer event's position: the recorder stores canvas units and hands back
    /// exactly the position a replay will deliver, so both runs see the same numbers.
    virtual void OnInput(InputEvent& event) = 0;

    /// The observer, null when none (the usual case).
    static InputObserver* current;
    static void Report(InputEvent& event) {
        if (current)
            current->OnInput(event);
    }
};

}  // namespace engine

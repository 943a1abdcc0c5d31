#pragma once
// Size of the drawable surface in pixels, for the camera's viewport maths. It reads the one
// size the window backend writes (the UI's screen), so the two never disagree.
#include "engine/ui/Rect.h"

namespace engine {

struct Screen {
    static int width() { return static_cast<int>(ui::Screen::size.x); }
    static int height() { return static_cast<int>(ui::Screen::size.y); }
    static float aspect() {
        return ui::Screen::size.y > 0.0f ? ui::Screen::size.x / ui::Screen::size.y : 1.0f;
    }
};

}  // namespace engine

#pragma once
// Keyboard state for game code, free of any window library. The window backend (or a
// test) reports key changes; queries answer for the current frame of the loop.
#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

enum class Key : uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Space,
    Return,
    Tab,
    Backspace,
    LeftShift,
    F1,
    F2,
    F3,
    F4,
    Count
};

class Input {
public:
    /// Held down now.
    static bool GetKey(Key key);
    /// Went down during this frame (a change reported between frames counts for the next).
    static bool GetKeyDown(Key key);
    /// Went up during this frame.
    static bool GetKeyUp(Key key);
    /// The keyboard stick: WASD or the arrows, each axis in -1..1, diagonals normalised.
    static glm::vec2 KeyboardStick();

    /// Backend side: a key changed. Repeats of the same state are ignored.
    static void SetKey(Key key, bool down);
    /// Releases every key and forgets every edge (tests, focus loss).
    static void Reset();
};

}  // namespace engine

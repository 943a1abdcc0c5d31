#include "engine/platform/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/InputObserver.h"
#include "engine/core/Time.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// Edges are stamped with the frame they belong to instead of being cleared each frame, so
// the queries stay right whether or not a backend runs between frames.
struct KeyState {
    bool down = false;
    int64_t downFrame = -1;
    int64_t upFrame = -1;
};

std::array<KeyState, static_cast<size_t>(Key::Count)> gKeys;

KeyState& State(Key key) {
    return gKeys[static_cast<size_t>(key)];
}

int64_t EdgeFrame() {
    // Inside a frame the change belongs to it; between frames, to the one that comes next.
    return Engine::Get().inFrame() ? Time::frameCount : Time::frameCount + 1;
}

}  // namespace

bool Input::GetKey(Key key) {
    return key < Key::Count && State(key).down;
}

bool Input::GetKeyDown(Key key) {
    return key < Key::Count && State(key).downFrame == Time::frameCount;
}

bool Input::GetKeyUp(Key key) {
    return key < Key::Count && State(key).upFrame == Time::frameCount;
}

glm::vec2 Input::KeyboardStick() {
    glm::vec2 v{0.0f};
    if (GetKey(Key::A) || GetKey(Key::Left))
        v.x -= 1.0f;
    if (GetKey(Key::D) || GetKey(Key::Right))
        v.x += 1.0f;
    if (GetKey(Key::W) || GetKey(Key::Up))
        v.y += 1.0f;
    if (GetKey(Key::S) || GetKey(Key::Down))
        v.y -= 1.0f;
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1.0f ? v / len : v;
}

void Input::SetKey(Key key, bool down) {
    if (key >= Key::Count)
        return;
    KeyState& s = State(key);
    if (s.down == down)
        return;
    s.down = down;
    (down ? s.downFrame : s.upFrame) = EdgeFrame();
    InputEvent e{down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp};
    e.key = static_cast<uint8_t>(key);
    InputObserver::Report(e);
}

void Input::Reset() {
    gKeys.fill(KeyState{});
    InputEvent e{InputEvent::Kind::KeysReleased};
    InputObserver::Report(e);
}

}  // namespace engine

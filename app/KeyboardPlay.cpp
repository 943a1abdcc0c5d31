#include "app/KeyboardPlay.h"

#include "engine/platform/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"

namespace app {
namespace {

// Pointer ids of keyboard taps, apart from the mouse (0) and fingers (1 and up).
constexpr int kKeyPointer = 1 << 30;

}  // namespace

void KeyboardPlay::Input() {
    using engine::Input;
    using engine::Key;
    engine::ui::UiSystem& ui = engine::ui::Ui();
    if (Input::GetKeyDown(Key::J))
        ui.TapIfReachable(game::hud::kAttackButton, kKeyPointer + 1);
    if (Input::GetKeyDown(Key::K))
        ui.TapIfReachable(game::hud::kCounterButton, kKeyPointer + 2);
    if (Input::GetKeyDown(Key::L))
        ui.TapIfReachable(game::hud::kSpecialAttackButton, kKeyPointer + 3);
    if (Input::GetKeyDown(Key::Escape) &&
        !ui.TapIfReachable(game::menu::kPauseButton, kKeyPointer + 4))
        ui.TapIfReachable(game::menu::kResumeButton, kKeyPointer + 4);

    // The stick: the keys speak only while they change something, so a finger on the
    // on-screen stick is never overridden by idle keys. A stick no finger could reach (the
    // HUD hidden in the menus, a dialog over it) takes no keys either; letting go always
    // reaches it.
    const glm::vec2 keys = Input::KeyboardStick();
    for (engine::ui::Joystick* stick :
         engine::Engine::Get().FindObjectsOfType<engine::ui::Joystick>()) {
        if (stick->value() != glm::vec2(0.0f))
            continue;  // a finger holds it
        const bool reached = keys == glm::vec2(0.0f) ||
                             ui.ReachablePointAsLastFrameLeft(stick->gameObject()).has_value();
        const glm::vec2 v = reached ? keys : glm::vec2(0.0f);
        if (v == lastStick_)
            continue;
        lastStick_ = v;
        stick->onValueChanged.Invoke(v);
    }
}

void KeyboardPlay::Render() {
    // A held key asks again next frame: the UI listed here serves it, and the window
    // paints from the same list.
    if (engine::Input::KeyboardStick() != glm::vec2(0.0f))
        engine::ui::Ui().ListAtFrameEnd();
}

}  // namespace app

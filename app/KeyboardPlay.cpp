#include "app/KeyboardPlay.h"

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"

namespace app {
namespace {

// Pointer ids of keyboard taps, apart from the mouse (0) and fingers (1 and up).
constexpr int kKeyPointer = 1 << 30;

/// Taps the named button if a tap on its centre would reach it now.
bool TapIfReachable(const char* name, int pointer) {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    engine::SceneObject* obj = scene ? scene->Find(name) : nullptr;
    auto* button = obj ? obj->GetComponent<engine::ui::UIButton>() : nullptr;
    auto* rect = obj ? obj->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!button || !rect || !obj->activeInHierarchy())
        return false;
    const glm::vec2 centre = rect->worldRect().center();
    engine::ui::Ui().BuildDrawList();  // the UI as it stands now, not as last drawn
    if (engine::ui::Ui().HitTest(centre) != button)
        return false;
    engine::ui::Ui().Tap(centre, pointer);
    return true;
}

}  // namespace

void KeyboardPlay::Input() {
    using engine::Input;
    using engine::Key;
    if (Input::GetKeyDown(Key::J))
        TapIfReachable(game::hud::kAttackButton, kKeyPointer + 1);
    if (Input::GetKeyDown(Key::K))
        TapIfReachable(game::hud::kCounterButton, kKeyPointer + 2);
    if (Input::GetKeyDown(Key::L))
        TapIfReachable(game::hud::kSpecialAttackButton, kKeyPointer + 3);
    if (Input::GetKeyDown(Key::Escape) &&
        !TapIfReachable(game::menu::kPauseButton, kKeyPointer + 4))
        TapIfReachable(game::menu::kResumeButton, kKeyPointer + 4);

    // The stick: the keys speak only while they change something, so a finger on the
    // on-screen stick is never overridden by idle keys.
    const glm::vec2 v = Input::KeyboardStick();
    if (v == lastStick_)
        return;
    lastStick_ = v;
    for (engine::ui::Joystick* stick :
         engine::Engine::Get().FindObjectsOfType<engine::ui::Joystick>())
        if (stick->value() == glm::vec2(0.0f))
            stick->onValueChanged.Invoke(v);
}

}  // namespace app

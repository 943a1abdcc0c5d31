#pragma once
// A finger on the active scene's controls: taps a named button at its centre through the
// UI's pointer queue, only when the tap would land on it (not hidden, covered or fading).
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"

namespace testing_support {

/// True when the tap was queued; it is handled in the next frame's input step.
inline bool TapButton(const char* name) {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    engine::SceneObject* obj = scene ? scene->Find(name) : nullptr;
    if (!obj || !obj->activeInHierarchy())
        return false;
    engine::ui::Ui().BuildDrawList();
    const glm::vec2 at = engine::ui::RectOf(*obj).worldRect().center();
    if (engine::ui::Ui().HitTest(at) != obj->GetComponent<engine::ui::UIButton>())
        return false;
    engine::ui::Ui().Tap(at);
    return true;
}

}  // namespace testing_support

#include "game/shell/SaveWarning.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/foundation/SaveSystem.h"

namespace game {

namespace ui = engine::ui;

SaveWarning& SaveWarning::Build(engine::SceneObject& canvas) {
    engine::SceneObject& holder = ui::CreateElement(canvas, "SaveWarning");
    ui::RectOf(holder).Stretch();
    auto* warning = holder.AddComponent<SaveWarning>();
    engine::SceneObject& banner = ui::CreateElement(holder, "Banner", {1100.0f, 64.0f});
    ui::RectTransform& rect = ui::RectOf(banner);
    // Along the bottom edge, below the buttons of the menu and of the fight, so it hides
    // neither the level bar nor a control.
    rect.SetAnchors(ui::anchors::kBottomCentre, ui::anchors::kBottomCentre);
    rect.anchoredPosition = {0.0f, 40.0f};
    auto* back = banner.AddComponent<ui::Image>();
    back->color = {0.55f, 0.05f, 0.05f, 0.92f};
    back->raycastTarget = false;  // never in the way of a button
    engine::SceneObject& text = ui::CreateElement(banner, "Text", {1080.0f, 56.0f});
    auto* label = text.AddComponent<ui::TextLabel>();
    label->fontSize = 30.0f;
    label->color = {1.0f, 1.0f, 1.0f, 1.0f};
    warning->Label = label;
    warning->Banner = &banner;
    banner.SetActive(false);
    return *warning;
}

void SaveWarning::Update() {
    if (!Label || !Banner)
        return;
    const bool failing = !SaveSystem::AllSaved();
    if (failing)
        Label->text = kPrefix + SaveSystem::SaveError();
    if (Banner->activeSelf() != failing)
        Banner->SetActive(failing);
}

void SaveWarning::OnApplicationPause(bool pause) {
    if (pause)
        SaveSystem::Checkpoint();
}

}  // namespace game

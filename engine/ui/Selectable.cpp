/*
 * Lists the element among its rectangle's parts while it lives, and on destruction removes it
 * there and from the UI system.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

void Selectable::Awake() {
    RectOf(gameObject()).AddPart(RectTransform::PartKind::Selectable, this);
}

void Selectable::OnDestroy() {
    if (auto* r = gameObject().GetComponent<RectTransform>())
        r->RemovePart(this);
    Ui().Forget(this);
}

}  // namespace engine::ui

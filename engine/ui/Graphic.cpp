#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::Awake() {
    RectOf(gameObject()).AddPart(RectTransform::PartKind::Graphic, this);
}

void Graphic::OnDestroy() {
    if (auto* r = gameObject().GetComponent<RectTransform>())
        r->RemovePart(this);
    // Tweens that write into this component must not outlive it.
    tween::Scheduler().Kill(this);
}

}  // namespace engine::ui

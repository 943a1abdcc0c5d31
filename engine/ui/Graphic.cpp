#include "engine/ui/Graphic.h"

#include "engine/tween/TweenScheduler.h"

namespace engine::ui {

void Graphic::OnDestroy() {
    // Tweens that write into this component must not outlive it.
    tween::Scheduler().Kill(this);
}

}  // namespace engine::ui

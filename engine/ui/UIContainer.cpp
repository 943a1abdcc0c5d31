/*
 * Shows and hides a panel by driving one number, alpha_, between 0 and 1, from which Apply also
 * derives the rect's view scale. Show and Hide both go through Animate, which fires the started
 * event and then either applies the end state at once or tweens towards it. Awake registers the
 * panel as a part of its RectTransform; OnDestroy takes it out again and kills its tweens.
 */
#include "engine/ui/UIContainer.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void UIContainer::Awake() {
    RectOf(gameObject()).AddPart(RectTransform::PartKind::Container, this);
    if (startHidden) {
        visible_ = false;
        Apply(0.0f);
    }
}

void UIContainer::OnDestroy() {
    if (auto* r = gameObject().GetComponent<RectTransform>())
        r->RemovePart(this);
    tween::Scheduler().Kill(this);
}

void UIContainer::Show(bool instant) {
    Animate(true, instant);
}

void UIContainer::Hide(bool instant) {
    Animate(false, instant);
}

void UIContainer::Apply(float alpha) {
    alpha_ = alpha;
    // With hiddenScale 0.9, an alpha of 0.5 gives a scale of 0.95.
    if (RectTransform* r = gameObject().GetComponent<RectTransform>())
        r->viewScale = hiddenScale + (1.0f - hiddenScale) * alpha;
}

void UIContainer::Animate(bool show, bool instant) {
    anim_.Kill();  // a new request replaces the running one; its end event does not fire
    // Set before the started event, so its handlers already see the new state.
    visible_ = show;
    (show ? onShowStarted : onHideStarted).Invoke();
    const float end = show ? 1.0f : 0.0f;
    const float duration = show ? showDurationSeconds : hideDurationSeconds;
    if (instant || duration <= 0.0f) {
        Apply(end);
        (show ? onShown : onHidden).Invoke();
        return;
    }
    // Starting from the present alpha avoids a jump: a Hide at 0.4 fades from 0.4 to 0, still over
    // the full duration.
    const float from = alpha_;
    anim_ =
        tween::Scheduler()
            .Create(duration, [this, from, end](float p, bool) { Apply(from + (end - from) * p); })
            .SetRealTime()
            .SetTarget(this)
            .SetLink(&gameObject())
            .OnComplete([this, show] { (show ? onShown : onHidden).Invoke(); });
}

}  // namespace engine::ui

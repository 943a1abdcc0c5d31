/*
 * Plays one configured tween on the component's own object. Create builds the tween, and its steps
 * go through Write, which stores the value in current_ and pushes it to the property that
 * animationType selects; Read goes the other way and supplies the start value when none is
 * configured. Start, Play and Restart all lead to Create, with created_ and killed_ deciding
 * whether they may. The tween's callbacks capture this, so OnDestroy kills by target.
 */
#include "engine/ui/TweenAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A missing component gives a neutral value instead of failing: position zero, full alpha or full
// fill. One-value kinds are spread over all three components, so an alpha of 0.5 reads as (0.5,
// 0.5, 0.5), and Write takes x back.
glm::vec3 TweenAnimation::Read() const {
    SceneObject& obj = gameObject();
    switch (animationType) {
        case TweenAnimationType::AnchoredPosition:
            if (auto* r = obj.GetComponent<RectTransform>())
                return {r->anchoredPosition, 0.0f};
            return glm::vec3(0.0f);
        case TweenAnimationType::LocalScale:
            return obj.transform().localScale();
        case TweenAnimationType::LocalRotation:
            return obj.transform().localEulerAngles();
        case TweenAnimationType::Fade:
            if (auto* g = obj.GetComponent<Graphic>())
                return glm::vec3(g->color.a);
            return glm::vec3(1.0f);
        case TweenAnimationType::Fill:
            if (auto* i = obj.GetComponent<Image>())
                return glm::vec3(i->fillAmount());
            return glm::vec3(1.0f);
        case TweenAnimationType::Value:
            return current_;
    }
    return glm::vec3(0.0f);
}

void TweenAnimation::Write(glm::vec3 v) {
    // Stored before the switch, so value() follows the tween even when the component to write to
    // is missing.
    current_ = v;
    SceneObject& obj = gameObject();
    switch (animationType) {
        case TweenAnimationType::AnchoredPosition:
            if (auto* r = obj.GetComponent<RectTransform>())
                r->anchoredPosition = glm::vec2(v);
            break;
        case TweenAnimationType::LocalScale:
            obj.transform().SetLocalScale(v);
            break;
        case TweenAnimationType::LocalRotation:
            obj.transform().SetLocalEulerAngles(v);
            break;
        case TweenAnimationType::Fade:
            if (auto* g = obj.GetComponent<Graphic>())
                g->color.a = v.x;
            break;
        case TweenAnimationType::Fill:
            if (auto* i = obj.GetComponent<Image>())
                i->SetFillAmount(v.x);
            break;
        case TweenAnimationType::Value:
            break;
    }
}

void TweenAnimation::Create() {
    // Otherwise a tween still running would go on writing the same property beside the new one.
    tween_.Kill();
    // The start is captured once: a move that began at x = 0 and is restarted at x = 80 begins
    // from 0 again.
    if (!created_) {
        firstStart_ = useStartValue ? startValue : Read();
        created_ = true;
    }
    const glm::vec3 from = useStartValue ? startValue : firstStart_;
    const glm::vec3 to = endValue;
    // Written at once, so the object already shows the start value during the delay.
    Write(from);
    // p is the progress handed in by the tween: from 10 to 30, p = 0.25 writes 15.
    tween_ = tween::Scheduler()
                 .Create(durationSeconds,
                         [this, from, to](float p, bool) { Write(from + (to - from) * p); })
                 .SetEase(ease)
                 .SetDelay(delaySeconds)
                 .SetLoops(loops, loopType)
                 .SetRealTime(realTime)
                 .SetTarget(this)
                 .SetLink(&gameObject())
                 .OnUpdate([this] { onUpdate.Invoke(); })
                 .OnComplete([this] { onComplete.Invoke(); });
}

void TweenAnimation::Start() {
    // Play or Restart may have run before Start; creating again here would begin their tween anew.
    if (autoPlay && !created_ && !killed_)
        Create();
}

void TweenAnimation::Restart() {
    killed_ = false;
    Create();
}

void TweenAnimation::Play() {
    if (killed_)
        return;
    // Once created_ is set and the tween is no longer active, Play does nothing; Restart is the
    // way to make a new one.
    if (tween_.IsActive())
        tween_.Play();
    else if (!created_)
        Create();
}

void TweenAnimation::Pause() {
    tween_.Pause();
}

void TweenAnimation::Kill() {
    // Set even when no tween exists yet, so a Kill before Start also holds back autoPlay.
    killed_ = true;
    tween_.Kill();
}

void TweenAnimation::OnDestroy() {
    tween::Scheduler().Kill(this);
}

}  // namespace engine::ui

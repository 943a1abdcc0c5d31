/*
 * Compares the label's text with the copy kept from the previous look and scales each differing
 * position to CharScale, then back to 1. With Auto on, a polling loop does the looking;
 * GetChangedIndex is the route for outside calls and works only while IsActive is set. The tweener
 * must be bound to the same label as Target, which Start and SetTweenText see to.
 */
#include "game/shell/SingleDigitTween.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextLabel.h"

namespace game {

void SingleDigitTween::Start() {
    if (!Target)
        Target = GetComponent<engine::ui::TextLabel>();
    _tweener = engine::ui::CharTweener(Target);
    chars.clear();
    // Text already present at the start counts as seen, so it does not pop.
    if (Target)
        chars.assign(Target->text.begin(), Target->text.end());
    temp.clear();
    waitforSeconds = engine::WaitForSecondsRealtime{checkTime};
    if (Auto)
        StartRoutine(CheckIfChange());
}

void SingleDigitTween::OnDisable() {
    // The look loop dies with the object's activity, not with the component's flag.
    if (!gameObject().activeInHierarchy())
        isPolling = false;
}

void SingleDigitTween::Visible() {
    IsActive = true;
    // The flag prevents a second loop beside a running one.
    if (Auto && !isPolling)
        StartRoutine(CheckIfChange());
}

void SingleDigitTween::NotVisible() {
    // A running loop does not read IsActive and carries on.
    IsActive = false;
}

void SingleDigitTween::SetTweenText(engine::ui::TextLabel* tMP_Text) {
    Target = tMP_Text;
    _tweener = engine::ui::CharTweener(Target);
}

void SingleDigitTween::GetChangedIndex(engine::SceneObject* /*text*/) {
    if (IsActive && Target && !Target->text.empty())
        Look();
}

void SingleDigitTween::Look() {
    // A missing label is a scene error; the look simply finds nothing.
    if (!Target || Target->text.empty())
        return;
    temp.assign(Target->text.begin(), Target->text.end());
    const int n = static_cast<int>(temp.size());
    const int m = static_cast<int>(chars.size());
    // Positions count from the left: 99 to 100 pops all three digits, 100 to 99 pops both.
    for (int index = n - 1; index >= 0; --index)
        if (index >= m || chars[static_cast<size_t>(index)] != temp[static_cast<size_t>(index)])
            ScaleSingleDigits(index);
    chars.assign(Target->text.begin(), Target->text.end());
}

void SingleDigitTween::PlayAnimation() {
    ScaleSingleDigits(0);
}

void SingleDigitTween::ScaleSingleDigits(int index) {
    // Also covers PlayAnimation on an empty label, where index 0 does not exist.
    if (index < 0 || index >= _tweener.characterCount())
        return;
    // The second half starts after TimeIn, so it uses copies and never touches this component.
    const engine::ui::CharTweener tweener = _tweener;
    const engine::tween::Easing back = EaseOut == engine::tween::Ease::OutElastic
                                           ? engine::tween::Easing::Elastic(Amp, Per)
                                           : engine::tween::Easing(EaseOut);
    const float timeOut = TimeOut;
    // Both halves run in real time: counters keep popping while the game is paused.
    _tweener.ScaleChar(index, CharScale, TimeIn)
        .SetEase(EaseIn)
        .SetRealTime()
        .OnComplete([tweener, index, timeOut, back] {
            tweener.ScaleChar(index, 1.0f, timeOut).SetEase(back).SetRealTime();
        });
}

engine::Routine SingleDigitTween::CheckIfChange() {
    isPolling = true;
    for (;;) {
        Look();
        co_await waitforSeconds;
    }
}

}  // namespace game

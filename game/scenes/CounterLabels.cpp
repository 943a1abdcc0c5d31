/*
 * Fits a number label with a digit tween aimed at the label itself and a text tweener, and returns
 * the digit tween so the caller can adjust it.
 */
#include "game/scenes/CounterLabels.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/shell/SingleDigitTween.h"
#include "game/shell/TextTweener.h"

namespace game {

// Call it once for a label: it adds both components without looking for earlier ones.
SingleDigitTween& PopChangedDigits(engine::ui::TextLabel& label) {
    engine::SceneObject& obj = label.gameObject();
    auto* pop = obj.AddComponent<SingleDigitTween>();
    pop->Target = &label;
    pop->CharScale = {1.45f, 1.45f, 1.0f};
    pop->TimeIn = 0.12f;
    pop->TimeOut = 0.45f;
    obj.AddComponent<TextTweener>();
    return *pop;
}

}  // namespace game

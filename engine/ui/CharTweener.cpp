/*
 * Checks the index against the label's current character count before passing the work to
 * CharScaleTo; without a label or with a bad index it returns a default handle, whose generation 0
 * names no tween.
 */
#include "engine/ui/CharTweener.h"

#include "engine/ui/TextLabel.h"
#include "engine/ui/UiTweens.h"

namespace engine::ui {

int CharTweener::characterCount() const {
    return label_ ? label_->characterCount() : 0;
}

tween::Tween CharTweener::ScaleChar(int index, glm::vec3 scale, float durationSeconds) const {
    if (!label_ || index < 0 || index >= label_->characterCount())
        return {};
    return CharScaleTo(*label_, index, scale, durationSeconds);
}

tween::Tween CharTweener::ScaleChar(int index, float scale, float durationSeconds) const {
    return ScaleChar(index, glm::vec3(scale), durationSeconds);
}

}  // namespace engine::ui

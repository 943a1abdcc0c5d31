#pragma once
// Animates single rendered characters of one text label.
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

namespace engine::ui {

class TextLabel;

class CharTweener {
public:
    CharTweener() = default;
    explicit CharTweener(TextLabel* label) : label_(label) {}

    TextLabel* label() const { return label_; }
    /// Rendered characters of the label (0 without one).
    int characterCount() const;
    /// Scale of character `index` to `scale`; an index outside the rendered characters gives
    /// an inert tween that never runs.
    tween::Tween ScaleChar(int index, glm::vec3 scale, float durationSeconds) const;
    tween::Tween ScaleChar(int index, float scale, float durationSeconds) const;

private:
    TextLabel* label_ = nullptr;
};

}  // namespace engine::ui

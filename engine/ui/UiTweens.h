#pragma once
// Tweens of UI values. Each targets the component it writes (Kill(&component) stops it)
// and dies with the component's object.
#include "engine/tween/Tweens.h"

namespace engine::ui {

class Graphic;
class Image;
class Slider;
class Progressor;
class TextLabel;
class RectTransform;

/// The fill amount, kept within 0..1 whatever the ease does.
tween::Tween FillTo(Image& image, float fill, float durationSeconds);
tween::Tween FadeTo(Graphic& graphic, float alpha, float durationSeconds);
/// The slider's value; each step sets it as a player would, so change events fire.
tween::Tween SliderTo(Slider& slider, float value, float durationSeconds);
/// The progress indicator's value, set at once on every step (its own animation unused).
tween::Tween ProgressorTo(Progressor& progressor, float value, float durationSeconds);
tween::Tween AnchorPosTo(RectTransform& rect, glm::vec2 position, float durationSeconds);
/// Scale of one rendered character of a label; an index beyond the rendered characters
/// writes nothing.
tween::Tween CharScaleTo(TextLabel& label, int index, glm::vec3 scale, float durationSeconds);
tween::Tween CharScaleTo(TextLabel& label, int index, float scale, float durationSeconds);

}  // namespace engine::ui

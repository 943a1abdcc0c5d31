/*
 * Builds ready-made tweens for common UI properties, each from a getter, a setter, an end value
 * and a duration d handed to tween::To. Bind then sets the component as the tween's target and its
 * object as the link, so a kill by target reaches these tweens too. The lambdas hold the component
 * by reference and must not run once it is gone.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace engine::ui {

namespace {
tween::Tween Bind(tween::Tween t, Component& c) {
    t.SetTarget(&c).SetLink(&c.gameObject());
    return t;
}
}  // namespace

tween::Tween FillTo(Image& image, float fill, float d) {
    return Bind(tween::To([&image] { return image.fillAmount(); },
                          [&image](float v) { image.SetFillAmount(v); }, fill, d),
                image);
}

tween::Tween FadeTo(Graphic& g, float alpha, float d) {
    return Bind(tween::To([&g] { return g.color.a; }, [&g](float v) { g.color.a = v; }, alpha, d),
                g);
}

tween::Tween SliderTo(Slider& slider, float value, float d) {
    return Bind(tween::To([&slider] { return slider.value(); },
                          [&slider](float v) { slider.SetValue(v); }, value, d),
                slider);
}

tween::Tween ProgressorTo(Progressor& p, float value, float d) {
    return Bind(
        tween::To([&p] { return p.currentValue(); }, [&p](float v) { p.SetValueAt(v); }, value, d),
        p);
}

tween::Tween AnchorPosTo(RectTransform& rect, glm::vec2 position, float d) {
    return Bind(tween::To([&rect] { return rect.anchoredPosition; },
                          [&rect](const glm::vec2& v) { rect.anchoredPosition = v; }, position, d),
                rect);
}

// The index counts rendered characters, so in "<b>Hi</b>" index 0 is the H. An index out of range
// reads as scale 1 and its writes are ignored, so the tween runs without effect.
tween::Tween CharScaleTo(TextLabel& label, int index, glm::vec3 scale, float d) {
    return Bind(
        tween::To([&label, index] { return label.charScale(index); },
                  [&label, index](const glm::vec3& v) { label.SetCharScale(index, v); }, scale, d),
        label);
}

// Scales all axes alike: 1.5 becomes (1.5, 1.5, 1.5).
tween::Tween CharScaleTo(TextLabel& label, int index, float scale, float d) {
    return CharScaleTo(label, index, glm::vec3(scale), d);
}

}  // namespace engine::ui

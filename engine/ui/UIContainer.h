#pragma once
// A panel that shows and hides with a short fade-and-scale in real time (menus animate
// while the game is paused). Hidden containers are not drawn and take no pointer events;
// their objects stay active.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace engine::ui {

class UIContainer : public Component {
public:
    float showDurationSeconds = 0.25f;
    float hideDurationSeconds = 0.25f;
    /// Scale at the hidden end of the animation.
    float hiddenScale = 0.9f;
    /// Set before the object wakes: starts hidden without animating.
    bool startHidden = false;

    Action onShowStarted;
    Action onShown;
    Action onHideStarted;
    Action onHidden;

    void Show(bool instant = false);
    void Hide(bool instant = false);
    /// Shown or on its way in; false from the moment a hide starts.
    bool visible() const { return visible_; }
    bool isAnimating() const { return anim_.IsActive(); }
    /// Opacity the renderer multiplies into everything inside.
    float alpha() const { return alpha_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Animate(bool show, bool instant);
    void Apply(float alpha);

    bool visible_ = true;
    float alpha_ = 1.0f;
    tween::Tween anim_;
};

}  // namespace engine::ui

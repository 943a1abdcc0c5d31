#pragma once
// A tween set up in the scene and played by the component: what it animates, between
// which values, for how long, how it loops. Restart always begins again from the first
// start value, even after the tween has finished or been killed.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

namespace engine::ui {

enum class TweenAnimationType {
    AnchoredPosition,  // x, y of the RectTransform
    LocalScale,        // the transform's local scale
    LocalRotation,     // local Euler angles in degrees
    Fade,              // x: alpha of the graphic on the object
    Fill,              // x: fill amount of the image on the object
    Value,             // x: a bare value, for the update event only
};

class TweenAnimation : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::LocalScale;
    glm::vec3 endValue{1.0f};
    /// false: starts from the value the object has when the tween is first made.
    bool useStartValue = false;
    glm::vec3 startValue{0.0f};
    float durationSeconds = 1.0f;
    float delaySeconds = 0.0f;
    tween::Easing ease = tween::Ease::OutQuad;
    int loops = 1;  // -1: for ever
    tween::LoopType loopType = tween::LoopType::Restart;
    bool realTime = false;
    bool autoPlay = true;

    Action onUpdate;
    Action onComplete;

    void Restart();
    /// Resumes a paused tween, or starts it when it never ran. Does nothing after Kill.
    void Play();
    void Pause();
    void Kill();
    bool isPlaying() const { return tween_.IsPlaying(); }
    /// The animated value now (x only for the one-value kinds).
    glm::vec3 value() const { return current_; }

    void Start() override;
    void OnDestroy() override;

private:
    glm::vec3 Read() const;
    void Write(glm::vec3 v);
    void Create();

    tween::Tween tween_;
    glm::vec3 current_{0.0f};
    glm::vec3 firstStart_{0.0f};
    bool created_ = false;
    bool killed_ = false;
};

}  // namespace engine::ui

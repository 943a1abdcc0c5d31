#pragma once
// Handle to a scheduled tween. It stays safe to use after the tween has ended: every call
// on an ended tween does nothing, so holders never need to track completion themselves.
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {
class SceneObject;
}

namespace engine::tween {

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    Tween() = default;

    /// Scheduled and neither completed nor killed (a paused tween is active).
    bool IsActive() const;
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Easing easing);
    /// Progress at elapsed fraction f = curve(f × time of the curve's last key).
    Tween& SetEase(AnimationCurve curve);
    Tween& SetDelay(float seconds);
    /// true: advances in real time, unaffected by the game time scale.
    Tween& SetRealTime(bool realTime = true);
    /// What Kill(target) matches.
    Tween& SetTarget(const void* target);
    /// The tween dies with this scene object (without its completion).
    Tween& SetLink(SceneObject* owner);
    /// loops < 0 repeats for ever. Completion runs after the last loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    /// Ends the tween where it is; its completion does not run.
    void Kill();
    void Pause();
    void Play();
    /// Back to the first frame (start values kept), delay included, and playing.
    void Restart();

    float elapsedSeconds() const;
    float durationSeconds() const;
    uint64_t id() const { return (uint64_t(generation_) << 32) | slot_; }

private:
    friend class TweenScheduler;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names a tween
};

}  // namespace engine::tween

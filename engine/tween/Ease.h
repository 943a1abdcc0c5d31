#pragma once
// Easing functions: map the elapsed fraction t in [0, 1] of a tween to its progress.
namespace engine::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBounce, OutBack, OutElastic };

/// An ease with the parameters the elastic and back shapes take.
struct Easing {
    Ease type = Ease::OutQuad;
    float amplitude = 1.0f;      // out-elastic; values below 1 act as 1
    float period = 0.0f;         // out-elastic, in seconds; 0 picks 0.3 × duration
    float overshoot = 1.70158f;  // out-back

    Easing() = default;
    Easing(Ease t) : type(t) {}  // NOLINT: an ease reads naturally where an Easing is asked
    static Easing Elastic(float amplitude, float period) {
        Easing e(Ease::OutElastic);
        e.amplitude = amplitude;
        e.period = period;
        return e;
    }

    /// Progress at elapsed fraction `t` (clamped to 0..1) of a tween of `durationSeconds`.
    float Evaluate(float t, float durationSeconds = 1.0f) const;
};

/// Shorthand for an ease without parameters (elastic uses amplitude 1, period 0.3 × d).
float EaseValue(Ease ease, float t, float durationSeconds = 1.0f);

}  // namespace engine::tween

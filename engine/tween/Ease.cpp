/*
 * Turns a tween's elapsed fraction into eased progress. Evaluate clamps the fraction to 0..1
 * before it picks a formula by type, so the two helpers rely on that range. Only out-elastic also
 * depends on the duration; no state is kept between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    // Each later piece is the same parabola, moved to its own centre and raised. For t = 0.5: t
    // becomes about -0.045, and 7.5625 × t² + 0.75 gives about 0.766.
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's out-elastic: the period is in seconds of the tween, so the same period gives
// the same wobble whatever the duration.
float OutElastic(float t, float d, float a, float p) {
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    if (d <= 0.0f)
        return 1.0f;
    if (p <= 0.0f)
        p = 0.3f * d;
    a = std::max(a, 1.0f);
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    // The phase makes the curve begin at 0: at t = 0 the sine term is a × -1/a = -1, and the final
    // + 1 cancels it. asin needs 1/a within 1, hence the clamp of a.
    const float s = p / twoPi * std::asin(1.0f / a);
    return a * std::exp2(-10.0f * t) * std::sin((t * d - s) * twoPi / p) + 1.0f;
}

}  // namespace

float Easing::Evaluate(float t, float d) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (type) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
        }
        case Ease::OutElastic:
            return OutElastic(t, d, amplitude, period);
    }
    return t;
}

float EaseValue(Ease ease, float t, float d) {
    return Easing(ease).Evaluate(t, d);
}

}  // namespace engine::tween

/*
 * Compares the easing functions and the keyframe curve with values worked out by hand. Inner
 * points are allowed a small tolerance, while the ends of each ease must be exact so that a
 * finished tween lands on its target.
 */
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using engine::tween::AnimationCurve;
using engine::tween::Ease;
using engine::tween::Easing;

TEST(Ease, MatchesReferenceValues) {
    struct Case {
        const char* name;
        Easing ease;
        // A fraction of the whole run, not seconds: elastic multiplies it by the duration, because
        // its period is given in seconds.
        float t;
        float duration;
        float expected;
    };
    const Case cases[] = {
        {"linear", Ease::Linear, 0.25f, 1.0f, 0.25f},
        {"in-quad", Ease::InQuad, 0.5f, 1.0f, 0.25f},
        {"out-quad", Ease::OutQuad, 0.5f, 1.0f, 0.75f},
        {"in-out-quad low", Ease::InOutQuad, 0.25f, 1.0f, 0.125f},
        {"in-out-quad high", Ease::InOutQuad, 0.75f, 1.0f, 0.875f},
        {"out-cubic", Ease::OutCubic, 0.5f, 1.0f, 0.875f},
        {"out-bounce", Ease::OutBounce, 0.5f, 1.0f, 0.765625f},
        {"out-back", Ease::OutBack, 0.5f, 1.0f, 1.0876975f},
        // a = 2, p = 0.2 s over 0.5 s: s = p / 12, 2^-5 × sin(pi / 3) × 2 + 1
        {"out-elastic", Easing::Elastic(2.0f, 0.2f), 0.5f, 0.5f, 1.0541266f},
        // amplitude below 1 acts as 1: s = p / 4, 2^-2 × sin(pi / 2) + 1
        {"out-elastic a<1", Easing::Elastic(0.5f, 0.4f), 0.2f, 1.0f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.ease.Evaluate(c.t, c.duration), c.expected, 1e-5f);
    }
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    const Easing eases[] = {
        Ease::Linear,   Ease::InQuad,    Ease::OutQuad, Ease::InOutQuad,
        Ease::OutCubic, Ease::OutBounce, Ease::OutBack, Easing::Elastic(2.0f, 0.2f)};
    for (const Easing& e : eases) {
        SCOPED_TRACE(static_cast<int>(e.type));
        EXPECT_EQ(e.Evaluate(0.0f, 0.5f), 0.0f);
        // Needs its own handling for elastic: with these settings the bare formula still swings by
        // 2^-10 × 2 × sin(5 pi / 6), about 0.001, at the end.
        EXPECT_EQ(e.Evaluate(1.0f, 0.5f), 1.0f);
        EXPECT_EQ(e.Evaluate(-3.0f, 0.5f), 0.0f);  // clamped
        EXPECT_EQ(e.Evaluate(7.0f, 0.5f), 1.0f);
    }
}

TEST(AnimationCurve, DefaultCurveIsSmoothstep) {
    const AnimationCurve curve;
    // Two keys with flat tangents give 3t² - 2t³, for example 0.15625 at 0.25.
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f) << t;
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
    EXPECT_EQ(curve.lastKeyTime(), 1.0f);
}

TEST(AnimationCurve, HermiteUsesTangentsAndKeyOrder) {
    // A straight line through three keys added out of order stays straight.
    AnimationCurve line({{2.0f, 4.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f, 2.0f}});
    // Each key holds time, value, arriving slope and leaving slope. This one belongs between the
    // other two, so the curve must sort it in; with slope 2 throughout, the value is twice the
    // time.
    line.AddKey({1.0f, 2.0f, 2.0f, 2.0f});
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(line.Evaluate(1.5f), 3.0f, 1e-6f);
    EXPECT_EQ(line.lastKeyTime(), 2.0f);
    // A steep leaving tangent overshoots early in the segment.
    AnimationCurve steep({{0.0f, 0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    // The leaving slope of 4 adds 4 × 0.140625 to the smoothstep's 0.15625, giving 0.71875.
    EXPECT_GT(steep.Evaluate(0.25f), AnimationCurve().Evaluate(0.25f));
    // The empty list is spelled out because the default constructor builds the smoothstep. Without
    // keys the result is 0.
    EXPECT_EQ(AnimationCurve(std::vector<engine::tween::Keyframe>{}).Evaluate(0.3f), 0.0f);
}

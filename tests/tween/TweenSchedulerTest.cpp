#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialTween.h"
#include "engine/tween/Tweens.h"

#include "common/SceneFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

using engine::Time;
namespace tw = engine::tween;

namespace {

class TweenTest : public testing_support::SceneFixture {
protected:
    tw::TweenScheduler& sched = tw::Scheduler();
    // 0.1 s frames make durations land exactly on frame boundaries.
    void Step(int frames = 1) { engine::Engine::Get().StepFrames(frames, 0.1f); }
};

TEST_F(TweenTest, RunsWithDefaultOutQuadAndCompletesOnce) {
    float v = -1.0f;
    int applied = 0, completed = 0;
    tw::Tween t = tw::Value(0.0f, 10.0f, 1.0f, [&](float x) {
                      v = x;
                      ++applied;
                  }).OnComplete([&] { ++completed; });
    Step(5);
    EXPECT_NEAR(v, 7.5f, 1e-4f);  // out-quad at one half
    EXPECT_TRUE(t.IsActive());
    Step(5);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    Step(5);
    EXPECT_EQ(applied, 10);  // never stepped after completing
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(sched.activeCount(), 0);
}

TEST_F(TweenTest, KillByTargetSkipsCompletionAndSparesOthers) {
    int a = 0, b = 0, doneA = 0, doneB = 0;
    tw::Value(0, 1, 1.0f, [&](float) { ++a; }).SetTarget(&a).OnComplete([&] { ++doneA; });
    tw::Value(0, 1, 1.0f, [&](float) { ++a; }).SetTarget(&a).OnComplete([&] { ++doneA; });
    tw::Value(0, 1, 1.0f, [&](float) { ++b; }).SetTarget(&b).OnComplete([&] { ++doneB; });
    Step(2);
    EXPECT_TRUE(sched.IsTweening(&a));
    EXPECT_EQ(sched.Kill(&a), 2);
    EXPECT_FALSE(sched.IsTweening(&a));
    Step(20);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(doneB, 1);
    // A handle to a killed tween is inert.
    tw::Tween dead;
    dead.Kill();
    dead.SetDelay(3).OnComplete([] { FAIL(); });
    EXPECT_FALSE(dead.IsActive());
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsStopped) {
    float scaled = 0, real = 0;
    tw::Value(0, 1, 1.0f, [&](float x) { scaled = x; }).SetEase(tw::Ease::Linear);
    tw::Value(0, 1, 1.0f, [&](float x) { real = x; }).SetEase(tw::Ease::Linear).SetRealTime();
    Time::timeScale = 0.0f;
    Step(5);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-5f);
    Time::timeScale = 0.5f;
    Step(2);
    EXPECT_NEAR(scaled, 0.1f, 1e-5f);
    EXPECT_NEAR(real, 0.7f, 1e-5f);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItEnds) {
    float value = 5.0f;
    tw::To([&] { return value; }, [&](float x) { value = x; }, 10.0f, 1.0f)
        .SetEase(tw::Ease::Linear)
        .SetDelay(0.5f);
    Step(3);
    value = 8.0f;  // changed during the delay: the tween starts from here
    Step(2);
    EXPECT_NEAR(value, 8.0f, 1e-4f);
    Step(5);
    EXPECT_NEAR(value, 9.0f, 1e-4f);
    Step(5);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensSafely) {
    std::vector<std::string> log;
    tw::Tween later;
    tw::Tween self;
    // The first tween, on its first step, kills itself, kills a tween further on in the
    // same step and starts enough new tweens to grow the storage.
    self = tw::Value(0, 1, 1.0f, [&](float) {
        log.push_back("first");
        self.Kill();
        later.Kill();
        for (int i = 0; i < 600; ++i)
            tw::Value(0, 1, 0.1f, [](float) {});
        tw::Value(0, 1, 0.1f, [&](float) { log.push_back("started"); }).OnComplete([&] {
            log.push_back("chained done");
        });
    });
    later = tw::Value(0, 1, 1.0f, [&](float) { log.push_back("later"); });
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));  // new ones wait for the next step
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "started", "chained done"}));
    EXPECT_EQ(sched.activeCount(), 0);

    // A completion that restarts a tween on the same target, and one that kills that target.
    int chains = 0;
    std::function<void()> again = [&] {
        if (++chains < 3)
            tw::Value(0, 1, 0.1f, [](float) {}).SetTarget(&chains).OnComplete(again);
    };
    tw::Value(0, 1, 0.1f, [](float) {}).SetTarget(&chains).OnComplete(again);
    Step(10);
    EXPECT_EQ(chains, 3);
    int killedDone = 0;
    tw::Value(0, 1, 0.1f, [](float) {}).OnComplete([&] { sched.Kill(&killedDone); });
    tw::Value(0, 1, 0.3f, [](float) {}).SetTarget(&killedDone).OnComplete([&] { ++killedDone; });
    Step(5);
    EXPECT_EQ(killedDone, 0);
}

TEST_F(TweenTest, DestroyedObjectTakesItsTweensAlong) {
    engine::SceneObject* obj = nullptr;
    LoadScene([&](engine::Scene& s) { obj = &s.CreateObject("mover"); });
    engine::SceneObject& child = obj->CreateChild("child");
    int completed = 0;
    tw::Move(obj->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    tw::Scale(child.transform(), 2.0f, 1.0f).OnComplete([&] { ++completed; });
    Step(2);
    EXPECT_EQ(sched.activeCount(), 2);
    engine::Destroy(obj);
    Step(20);  // the sanitizer build catches any write through a dangling transform
    EXPECT_EQ(sched.activeCount(), 0);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, ResetClearsEveryTween) {
    int completed = 0;
    tw::Value(0, 1, 1.0f, [](float) {}).OnComplete([&] { ++completed; });
    engine::Engine::Get().Reset(1);
    EXPECT_EQ(sched.activeCount(), 0);
    Step(20);
    EXPECT_EQ(completed, 0);
    // Still registered after the reset.
    float v = 0;
    tw::Value(0, 1, 0.1f, [&](float x) { v = x; });
    Step();
    EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTest, LoopsPauseAndRestart) {
    float v = 0;
    int done = 0;
    tw::Tween yoyo = tw::Value(0, 1, 1.0f, [&](float x) { v = x; })
                         .SetEase(tw::Ease::Linear)
                         .SetLoops(2, tw::LoopType::Yoyo)
                         .OnComplete([&] { ++done; });
    Step(13);
    EXPECT_NEAR(v, 0.7f, 1e-4f);  // on its way back
    yoyo.Pause();
    Step(5);
    EXPECT_NEAR(v, 0.7f, 1e-4f);
    yoyo.Play();
    Step(7);
    EXPECT_NEAR(v, 0.0f, 1e-4f);
    EXPECT_EQ(done, 1);

    float w = 3.0f;
    tw::Tween t =
        tw::To([&] { return w; }, [&](float x) { w = x; }, 5.0f, 1.0f).SetEase(tw::Ease::Linear);
    Step(5);
    t.Restart();
    EXPECT_FLOAT_EQ(w, 3.0f);  // back to its start value, not to where it was
    Step(5);
    EXPECT_NEAR(w, 4.0f, 1e-4f);
}

TEST_F(TweenTest, CurveEaseSpansTheLastKeyTime) {
    float v = 0;
    tw::AnimationCurve curve({{0, 0, 0, 0}, {2, 1, 0, 0}});  // smoothstep over 0..2
    tw::Value(0, 1, 1.0f, [&](float x) { v = x; }).SetEase(curve);
    Step(3);
    EXPECT_NEAR(v, 3 * 0.09f - 2 * 0.027f, 1e-4f);  // curve(0.3 × 2)
}

TEST_F(TweenTest, LookAtComputesItsEndRotationWhenItStarts) {
    engine::SceneObject* obj = nullptr;
    LoadScene([&](engine::Scene& s) { obj = &s.CreateObject("turner"); });
    engine::Transform& t = obj->transform();
    tw::LookAt(t, {0, 0, -5}, 0.5f).SetDelay(0.2f);
    Step();
    t.SetPosition({0, 0, -10});  // moved before the start: now the point lies ahead (+z)
    Step(10);
    EXPECT_NEAR(t.forward().z, 1.0f, 1e-4f);

    tw::LookAt(t, {10, 0, -10}, 0.5f);
    Step(5);
    EXPECT_NEAR(t.forward().x, 1.0f, 1e-4f);
    // Degenerate: a point at its own position leaves the rotation alone.
    tw::LookAt(t, t.position(), 0.5f);
    Step(5);
    EXPECT_NEAR(t.forward().x, 1.0f, 1e-4f);
}

TEST_F(TweenTest, MaterialColourByNameFollowsTheCurve) {
    engine::Material m;
    m.SetColor("_emission", glm::vec4(1));
    int done = 0;
    tw::Color(m, "_emission", glm::vec4(0, 0, 0, 1), 1.0f)
        .SetEase(tw::AnimationCurve())
        .OnComplete([&] { ++done; });
    Step(5);
    EXPECT_NEAR(m.GetColor("_emission").r, 0.5f, 1e-4f);  // smoothstep at one half
    EXPECT_EQ(sched.Kill(&m), 1);
    EXPECT_EQ(done, 0);
}

}  // namespace

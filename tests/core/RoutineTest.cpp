/*
 * Checks coroutines that components start: when each step runs, which clock a wait counts, and
 * what ends a routine early. The fixture builds one scene with a single owner, whose routines
 * leave marks in its trace or tick counter; tests start them, let frames or seconds pass, and read
 * the marks along with the scheduler's count. The first step runs inside the starting call, so
 * counters are one ahead of the frames passed. Stopping, deactivating, destroying and unloading
 * must each remove a routine for good.
 */
#include "common/SceneFixture.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Owner : engine::Component {
    std::vector<std::string> trace;
    int ticks = 0;
    bool flag = false;
    engine::RoutineHandle handle;

    // The waits cut this into three steps, and each entry shows that its step has been reached.
    engine::Routine Steps() {
        trace.push_back("first");
        co_await engine::NextFrame{};
        trace.push_back("second");
        co_await engine::WaitForSeconds{1.0f};
        trace.push_back("third");
    }
    engine::Routine Ticking() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
    engine::Routine AfterSeconds(float s) {
        co_await engine::WaitForSeconds{s};
        trace.push_back("done");
    }
    engine::Routine AfterRealSeconds(float s) {
        co_await engine::WaitForSecondsRealtime{s};
        trace.push_back("done");
    }
    // Repeats by starting a fresh copy of itself at its end.
    engine::Routine Repeat() {
        ++ticks;
        co_await engine::NextFrame{};
        // The old copy is still running here. The new one runs only to its first wait before this
        // call returns, so the restarts don't nest deeper from frame to frame.
        handle = StartRoutine(Repeat());
    }
};

class Routines : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            obj = &s.CreateObject("owner");
            owner = obj->AddComponent<Owner>();
        });
    }
    engine::SceneObject* obj = nullptr;
    Owner* owner = nullptr;
    engine::RoutineScheduler& routines() { return engine::Engine::Get().routines(); }
};

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
    const auto h = owner->StartRoutine(owner->Steps());
    EXPECT_EQ(owner->trace, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(routines().IsRunning(h));
    Frames(1);
    EXPECT_EQ(owner->trace.back(), "second");
    // The one-second wait began in the frame that logged "second": 0.9 s is too short, and 0.9 +
    // 0.2 = 1.1 s is enough.
    Seconds(0.9f);
    EXPECT_EQ(owner->trace.size(), 2u);
    Seconds(0.2f);
    EXPECT_EQ(owner->trace.back(), "third");
    EXPECT_FALSE(routines().IsRunning(h));
    EXPECT_EQ(routines().Count(), 0u);
}

TEST_F(Routines, WaitsCountTheirOwnClock) {
    struct Case {
        const char* name;
        bool realtime;
        float timeScale;
        // For scaled waits this is multiplied by the scale: 1.9 s at 0.5 gives 0.95 s, short of
        // the one second waited for, while 2.05 s gives 1.025 s.
        float seconds;  // of real frame time that pass
        bool done;
    };
    const Case cases[] = {
        {"scaled, at scale 1", false, 1.0f, 1.05f, true},
        {"scaled, at scale 0.5, too early", false, 0.5f, 1.9f, false},
        {"scaled, at scale 0.5", false, 0.5f, 2.05f, true},
        {"scaled, at scale 0", false, 0.0f, 30.0f, false},
        {"real, at scale 0", true, 0.0f, 1.05f, true},
        {"real, too early", true, 0.0f, 0.95f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->trace.clear();
        engine::Time::timeScale = c.timeScale;
        const auto h =
            owner->StartRoutine(c.realtime ? owner->AfterRealSeconds(1) : owner->AfterSeconds(1));
        Seconds(c.seconds);
        EXPECT_EQ(!owner->trace.empty(), c.done);
        // A routine still waiting would otherwise log "done" into the trace of a later case.
        owner->StopRoutine(h);
    }
}

TEST_F(Routines, WaitUntilIsTestedOncePerFrameFromTheNextFrame) {
    int tests = 0;
    // A lambda coroutine reads its captures through the lambda object, so the lambda is a named
    // local that outlives the routine; a temporary would leave the captures dangling after the
    // first wait.
    auto routine = [&]() -> engine::Routine {
        co_await engine::WaitUntil{[&] {
            ++tests;
            return owner->flag;
        }};
        owner->trace.push_back("done");
    };
    owner->flag = true;
    owner->StartRoutine(routine());
    // The flag is already true, yet the starting call doesn't test the predicate.
    EXPECT_EQ(tests, 0);
    EXPECT_TRUE(owner->trace.empty());
    Frames(1);
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(owner->trace.size(), 1u);
    owner->flag = false;
    owner->StartRoutine(routine());
    Frames(5);
    // One test from the first routine plus five frames of the second.
    EXPECT_EQ(tests, 6);
    owner->flag = true;
    Frames(1);
    EXPECT_EQ(owner->trace.size(), 2u);
}

TEST_F(Routines, KeepRunningOnADisabledComponentAndStartThere) {
    owner->StartRoutine(owner->Ticking());
    owner->SetEnabled(false);
    Frames(3);
    // One tick in the starting call and one in each of three frames.
    EXPECT_EQ(owner->ticks, 4);
    owner->StartRoutine(owner->AfterSeconds(0.5f));
    Seconds(0.6f);
    EXPECT_EQ(owner->trace, (std::vector<std::string>{"done"}));
}

TEST_F(Routines, DeactivatingTheObjectStopsThemForGood) {
    engine::SceneObject& child = obj->CreateChild("child");
    auto* inner = child.AddComponent<Owner>();
    inner->StartRoutine(inner->Ticking());
    owner->StartRoutine(owner->AfterSeconds(1.0f));
    Seconds(0.5f);
    const int ticks = inner->ticks;
    obj->SetActive(false);  // the parent: the child leaves the hierarchy too
    EXPECT_EQ(routines().Count(), 0u);
    obj->SetActive(true);
    // Well past the half second that was left of the owner's wait, so a routine that had merely
    // been paused would have finished by now.
    Seconds(2.0f);
    EXPECT_EQ(inner->ticks, ticks);
    EXPECT_TRUE(owner->trace.empty());
}

TEST_F(Routines, NotStartedOnAnInactiveObject) {
    obj->SetActive(false);
    const auto h = owner->StartRoutine(owner->Steps());
    // An empty handle tells the caller that nothing was started; not even the first step ran.
    EXPECT_FALSE(h);
    EXPECT_TRUE(owner->trace.empty());
    obj->SetActive(true);
    Frames(100);
    EXPECT_TRUE(owner->trace.empty());
}

TEST_F(Routines, DestroyAndSceneUnloadStopThem) {
    engine::SceneObject& other = obj->scene().CreateObject("other");
    auto* victim = other.AddComponent<Owner>();
    victim->StartRoutine(victim->Ticking());
    owner->StartRoutine(owner->Ticking());
    engine::Destroy(&other);
    // The count drops at the Destroy call, before another frame; the owner's own ticking routine
    // is the one left.
    EXPECT_EQ(routines().Count(), 1u);
    Frames(2);  // ASan: the freed owner's routine is never resumed

    // Destroyed from inside another routine's step, in the same frame.
    engine::SceneObject& third = obj->scene().CreateObject("third");
    auto* late = third.AddComponent<Owner>();
    late->StartRoutine(late->Ticking());
    auto killer = [&]() -> engine::Routine {
        co_await engine::NextFrame{};
        engine::Destroy(&third);
    };
    owner->StartRoutine(killer());
    Frames(2);
    // The killer has ended and its victim's routine went with the object, which leaves the
    // owner's.
    EXPECT_EQ(routines().Count(), 1u);

    engine::Engine::Get().scenes().Register(5, "empty", [](engine::Scene&) {});
    engine::Engine::Get().scenes().LoadScene(5);
    // Outside a frame the load takes effect at once. From here on, obj and owner point into the
    // unloaded scene and must not be used.
    EXPECT_EQ(routines().Count(), 0u);
    Frames(2);
}

TEST_F(Routines, StopByHandle) {
    const auto a = owner->StartRoutine(owner->Ticking());
    owner->StartRoutine(owner->AfterSeconds(0.1f));
    owner->StopRoutine(a);
    // A handle already stopped and an empty one are both accepted, and neither may touch the other
    // routine.
    owner->StopRoutine(a);
    owner->StopRoutine({});
    Seconds(0.5f);
    EXPECT_EQ(owner->ticks, 1);
    EXPECT_EQ(owner->trace, (std::vector<std::string>{"done"}));  // the other one ran on

    // A routine can stop itself; its rest never runs.
    engine::RoutineHandle self;
    auto selfStopping = [&]() -> engine::Routine {
        co_await engine::NextFrame{};
        owner->StopRoutine(self);
        co_await engine::NextFrame{};
        owner->trace.push_back("never");
    };
    // The handle is assigned only once the first step has returned. The routine waits a frame
    // before reading it, so it finds its own handle there.
    self = owner->StartRoutine(selfStopping());
    Frames(3);
    EXPECT_EQ(owner->trace.back(), "done");
}

TEST_F(Routines, ARoutineRestartingItselfRunsForeverInConstantMemory) {
    owner->handle = owner->StartRoutine(owner->Repeat());
    for (int i = 0; i < 10000; ++i) {
        Frames(1);
        ASSERT_EQ(routines().Count(), 1u) << "frame " << i;
    }
    // One tick from the starting call plus 10000 frames.
    EXPECT_EQ(owner->ticks, 10001);
    EXPECT_TRUE(routines().IsRunning(owner->handle));
}

TEST_F(Routines, StartedFromAWaitPredicateWithoutDisturbingTheStep) {
    // A predicate may start routines (even ones that end at once) while the step walks.
    auto endsAtOnce = []() -> engine::Routine { co_return; };
    int resumed = 0;
    auto counting = [&]() -> engine::Routine {
        co_await engine::NextFrame{};
        ++resumed;
    };
    auto starter = [&]() -> engine::Routine {
        co_await engine::WaitUntil{[&] {
            owner->StartRoutine(endsAtOnce());
            return true;
        }};
    };
    owner->StartRoutine(counting());
    owner->StartRoutine(counting());
    // Started third of four, so the predicate adds routines while the walk has others both behind
    // it and still ahead.
    owner->StartRoutine(starter());
    owner->StartRoutine(counting());
    Frames(1);
    EXPECT_EQ(resumed, 3);
    EXPECT_EQ(routines().Count(), 0u);
}

TEST_F(Routines, ThoseDueTogetherResumeInStartOrder) {
    std::vector<int> order;
    auto tagged = [&](int tag, float wait) -> engine::Routine {
        co_await engine::WaitForSeconds{wait};
        order.push_back(tag);
    };
    owner->StartRoutine(tagged(1, 0.1f));
    owner->StartRoutine(tagged(2, 0.01f));
    owner->StartRoutine(tagged(3, 0.05f));
    owner->StartRoutine(tagged(7, 0.0f));
    owner->StartRoutine(tagged(5, 0.0f));
    Seconds(0.2f);
    // A frame lasts 1/60 s, about 0.017 s, so the waits of 0.01 and 0 all fall due in the first
    // one: 2, 7 and 5 resume as started, not by length of wait. Then come 0.05 s and 0.1 s.
    EXPECT_EQ(order, (std::vector<int>{2, 7, 5, 3, 1}));
}

}  // namespace

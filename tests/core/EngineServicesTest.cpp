// Named delayed calls, events and the random stream.
#include "common/SceneFixture.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Two operations with separate counts, so a test can tell which name was run.
struct Caller : engine::Component {
    int breaks = 0, others = 0;
    Caller() {
        RegisterOperation("BreakOff", [this] { ++breaks; });
        RegisterOperation("Other", [this] { ++others; });
    }
};

class NamedCalls : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The base set-up resets the engine, so it has to come before the scene is loaded.
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            obj = &s.CreateObject("caller");
            caller = obj->AddComponent<Caller>();
        });
    }
    engine::SceneObject* obj = nullptr;
    Caller* caller = nullptr;
};

// At half speed the 1 s delay takes 2 s of stepped time. After 1.9 s, 114 frames, only 0.95 s of
// game time has passed; the next 9 frames bring it to 1.025 s and the call runs.
TEST_F(NamedCalls, RunOnceAfterTheirDelayInGameTime) {
    caller->Invoke("BreakOff", 1.0f);
    EXPECT_TRUE(caller->IsInvoking("BreakOff"));
    EXPECT_FALSE(caller->IsInvoking("Other"));
    engine::Time::timeScale = 0.5f;
    Seconds(1.9f);
    EXPECT_EQ(caller->breaks, 0);
    Seconds(0.15f);
    EXPECT_EQ(caller->breaks, 1);
    EXPECT_FALSE(caller->IsInvoking("BreakOff"));
    // Another 1.5 s of game time is longer than the delay, so a repeating call would show here.
    Seconds(3.0f);
    EXPECT_EQ(caller->breaks, 1);
}

// Two calls are pending under the same name, and a single cancel has to remove both.
TEST_F(NamedCalls, CancelByNameLeavesTheOthers) {
    caller->Invoke("BreakOff", 0.5f);
    caller->Invoke("BreakOff", 0.6f);
    caller->Invoke("Other", 0.5f);
    caller->CancelInvoke("BreakOff");
    EXPECT_FALSE(caller->IsInvoking("BreakOff"));
    Seconds(1.0f);
    EXPECT_EQ(caller->breaks, 0);
    EXPECT_EQ(caller->others, 1);
}

TEST_F(NamedCalls, NeverFireOnADestroyedComponent) {
    // The calls count into this test's memory, so a call on a freed component shows in
    // every build (and ASan also sees the entry of the freed component never followed).
    int fired = 0;
    // The lambdas copy the pointer to the counter, not the component's address, so counting stays
    // valid even if a call comes too late.
    struct Counting : engine::Component {
        explicit Counting(int* fired) {
            RegisterOperation("BreakOff", [fired] { ++*fired; });
            RegisterOperation("Other", [fired] { ++*fired; });
        }
    };
    auto* first = obj->AddComponent<Counting>(&fired);
    first->Invoke("BreakOff", 0.1f);
    // The first half destroys the whole object while a call is pending; obj and caller must not be
    // used after this.
    engine::Destroy(obj);
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
    auto& again = engine::Engine::Get().scenes().ActiveScene()->CreateObject("again");
    auto* c = again.AddComponent<Counting>(&fired);
    c->Invoke("Other", 0.1f);
    // Here only the component goes and its object stays, so the pending call has to end with the
    // component itself.
    engine::Destroy(c);
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
}

// Lower order numbers run first and equal ones run in the order added. So "c", added last with the
// default order, still runs before "last", which has order 1.
TEST(Event, ListenersRunByOrderThenAsAddedAndLeaveThroughTheirConnection) {
    engine::Event<int> e;
    std::vector<std::string> calls;
    e.AddListener([&](int v) { calls.push_back("a:" + std::to_string(v)); });
    engine::Connection b = e.AddListener([&](int) { calls.push_back("b"); });
    e.AddListener([&](int) { calls.push_back("last"); }, 1);
    e.AddListener([&](int) { calls.push_back("first"); }, -1);
    e.AddListener([&](int) { calls.push_back("c"); });
    e.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "a:7", "b", "c", "last"}));

    calls.clear();
    EXPECT_TRUE(b.connected());
    // Both handles name one listener, so disconnecting through either shows in the other.
    engine::Connection copy = b;
    b.Disconnect();
    b.Disconnect();
    copy.Disconnect();  // the same listener: already gone
    EXPECT_FALSE(copy.connected());
    {
        // Four listeners remain after "b" left, and this one makes five until the block ends and
        // its connection drops it.
        engine::ScopedConnection scoped = e.AddListener([&](int) { calls.push_back("scoped"); });
        EXPECT_EQ(e.ListenerCount(), 5);
    }
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "a:1", "c", "last"}));
    EXPECT_EQ(e.ListenerCount(), 4);

    // The event may go first: its connections then do nothing.
    auto gone = std::make_unique<engine::Event<>>();
    engine::ScopedConnection outlives = gone->AddListener([] {});
    gone.reset();
    EXPECT_FALSE(outlives.connected());
    outlives.Disconnect();
}

TEST(Event, ChangesDuringAnInvokeTakeEffectSafely) {
    engine::Event<> e;
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference and uses it only once
    // the event is invoked, after it has been assigned.
    engine::Connection second;
    e.AddListener([&] {
        calls.push_back("first");
        second.Disconnect();                                   // skipped in this invoke
        e.AddListener([&] { calls.push_back("added"); }, -1);  // first runs next time
    });
    second = e.AddListener([&] { calls.push_back("second"); });
    engine::Connection self = e.AddListener([&] { calls.push_back("self"); });
    e.AddListener([&] {
        calls.push_back("remover");
        // "self" has already run by this point in the first pass, so its removal shows only in the
        // second.
        self.Disconnect();
    });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "remover"}));
    calls.clear();
    // The listener added during the first pass now runs, ahead of "first" because of its order.
    // "first" adds one more on every pass, so a third invoke would run "added" twice.
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "first", "remover"}));
}

// Subscribes in Awake and hands the connection to Keep, which ties it to the component's life. The
// listener captures this, so it must not stay in the event after the component is gone.
struct Listening : engine::Component {
    Listening(engine::Event<>* e, int* h) : event(e), heard(h) {}
    engine::Event<>* event;
    int* heard;
    void Awake() override {
        Keep(event->AddListener([this] { ++*heard; }));
    }
};

TEST_F(NamedCalls, AKeptListenerLeavesWhenItsComponentIsDestroyed) {
    // The event belongs to something that outlives the listener (a kept-alive service).
    engine::Event<> event;
    int heard = 0;
    obj->AddComponent<Listening>(&event, &heard);
    event.Invoke();
    EXPECT_EQ(heard, 1);
    engine::Destroy(obj);
    // A frame is stepped after Destroy before the listener is expected to be gone.
    Frames(1);
    EXPECT_EQ(event.ListenerCount(), 0);
    event.Invoke();
    EXPECT_EQ(heard, 1);
}

// Integer ranges leave out the upper end, while the float checks accept both ends. The seed is
// fixed, so the draws repeat from run to run.
TEST(Random, RangesHaveTheRightEnds) {
    engine::Random::Seed(42);
    std::set<int> ints;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const int v = engine::Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);  // half-open
        ints.insert(v);
        const float f = engine::Random::Range(30000.0f, 60000.0f);
        ASSERT_GE(f, 30000.0f);
        ASSERT_LE(f, 60000.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        const float u = engine::Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2}));
    // The float range is 30000 wide, so about one draw in 300 lands within 100 of a given end.
    // Over 20000 draws that is some 67 hits, enough to show that both ends are reached.
    EXPECT_LT(lo, 30100.0f);
    EXPECT_GT(hi, 59900.0f);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 2), 5);
    EXPECT_EQ(engine::Random::Range(2.5f, 2.5f), 2.5f);
    // The width of this range, 4294967295, does not fit a signed 32-bit integer, so it checks that
    // the span is worked out without overflow.
    const int wide = engine::Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, TheSameSeedGivesTheSameStream) {
    // Each call seeds again, so both runs with seed 7 start at the beginning of the stream.
    auto draw = [](uint64_t seed) {
        engine::Random::Seed(seed);
        std::vector<uint32_t> v;
        for (int i = 0; i < 100; ++i)
            v.push_back(engine::Random::NextU32());
        return v;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

}  // namespace

namespace {

TEST(Log, OneSwitchSilencesInformationUnlessForcedOnAndNeverWarnings) {
    std::vector<std::string> lines;
    // The capture points at a local vector, so it has to be cleared before the test returns.
    engine::log::SetCapture(&lines);
    engine::log::SetEnabled(false);
    RB_LOG_INFO("test: {}", "hidden");
    RB_LOG_WARN("test: {}", "warned");  // warnings and errors pass in every build
    engine::log::SetForcedOn(true);     // --log
    RB_LOG_INFO("test: {}", 1);
    engine::log::SetEnabled(false);  // the loading screen asks; --log wins
    RB_LOG_INFO("test: {}", 2);
    engine::log::SetForcedOn(false);
    // Information is switched off again once the forcing ends, so the next line must be dropped
    // while the error after it still passes.
    engine::log::SetEnabled(false);
    RB_LOG_INFO("test: {}", "hidden again");
    RB_LOG_ERROR("test: {}", 3);
    // The switch and the capture are shared by the whole program, so both are put back before the
    // comparison, whatever its result.
    engine::log::SetEnabled(true);
    engine::log::SetCapture(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"test: warned", "test: 1", "test: 2", "test: 3"}));
}

}  // namespace

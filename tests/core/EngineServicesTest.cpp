// Named delayed calls, events and the random stream.
#include "common/SceneFixture.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <set>

namespace {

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
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            obj = &s.CreateObject("caller");
            caller = obj->AddComponent<Caller>();
        });
    }
    engine::SceneObject* obj = nullptr;
    Caller* caller = nullptr;
};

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
    Seconds(3.0f);
    EXPECT_EQ(caller->breaks, 1);
}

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
    struct Counting : engine::Component {
        explicit Counting(int* fired) {
            RegisterOperation("BreakOff", [fired] { ++*fired; });
            RegisterOperation("Other", [fired] { ++*fired; });
        }
    };
    auto* first = obj->AddComponent<Counting>(&fired);
    first->Invoke("BreakOff", 0.1f);
    engine::Destroy(obj);
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
    auto& again = engine::Engine::Get().scenes().ActiveScene()->CreateObject("again");
    auto* c = again.AddComponent<Counting>(&fired);
    c->Invoke("Other", 0.1f);
    engine::Destroy(c);
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
}

TEST(Event, ListenersRunInTheOrderAddedAndLeaveByIdOrIdentity) {
    engine::Event<int> e;
    std::vector<std::string> calls;
    int ownerA = 0, ownerB = 0;
    e.AddListener([&](int v) { calls.push_back("a1:" + std::to_string(v)); }, &ownerA);
    const auto b = e.AddListener([&](int) { calls.push_back("b"); }, &ownerB);
    e.AddListener([&](int) { calls.push_back("a2"); }, &ownerA);
    e.AddListener([&](int) { calls.push_back("anon"); });
    e.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1:7", "b", "a2", "anon"}));

    calls.clear();
    e.RemoveListenersOf(&ownerA);
    e.RemoveListenersOf(nullptr);  // names nobody: the anonymous listener stays
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "anon"}));
    e.RemoveListener(b);
    e.RemoveListener(b);
    EXPECT_EQ(e.ListenerCount(), 1);
}

TEST(Event, ChangesDuringAnInvokeTakeEffectSafely) {
    engine::Event<> e;
    std::vector<std::string> calls;
    engine::ListenerId second = 0;
    e.AddListener([&] {
        calls.push_back("first");
        e.RemoveListener(second);                          // skipped in this invoke
        e.AddListener([&] { calls.push_back("added"); });  // first runs next time
    });
    second = e.AddListener([&] { calls.push_back("second"); });
    const auto self = e.AddListener([&] { calls.push_back("self"); });
    e.AddListener([&, self] {
        calls.push_back("remover");
        e.RemoveListener(self);
    });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "remover"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "remover", "added"}));
}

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
    EXPECT_LT(lo, 30100.0f);
    EXPECT_GT(hi, 59900.0f);
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 2), 5);
    EXPECT_EQ(engine::Random::Range(2.5f, 2.5f), 2.5f);
    const int wide = engine::Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, TheSameSeedGivesTheSameStream) {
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
    engine::log::SetCapture(&lines);
    engine::log::SetEnabled(false);
    RB_LOG_INFO("test: {}", "hidden");
    RB_LOG_WARN("test: {}", "warned");  // warnings and errors pass in every build
    engine::log::SetForcedOn(true);     // --log
    RB_LOG_INFO("test: {}", 1);
    engine::log::SetEnabled(false);  // the loading screen asks; --log wins
    RB_LOG_INFO("test: {}", 2);
    engine::log::SetForcedOn(false);
    engine::log::SetEnabled(false);
    RB_LOG_INFO("test: {}", "hidden again");
    RB_LOG_ERROR("test: {}", 3);
    engine::log::SetEnabled(true);
    engine::log::SetCapture(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"test: warned", "test: 1", "test: 2", "test: 3"}));
}

}  // namespace

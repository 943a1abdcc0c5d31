/*
 * Pins down when the engine calls a component's callbacks: on scene load, within a frame, and when
 * objects are activated, disabled, added or destroyed. Each test builds a small scene whose probes
 * write into one shared trace, steps the engine by whole frames, and compares the trace with the
 * expected sequence. The trace is cleared between phases, so each comparison covers just the calls
 * since the last clear. Some tests act from inside a callback, because a change made during a pass
 * follows different timing from one made between frames.
 */
#include "common/SceneFixture.h"
#include "core/Probe.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using testing_support::Probe;
using testing_support::Trace;

namespace {

class Lifecycle : public testing_support::SceneFixture {
protected:
    // Probes hold a raw pointer to this and write to it while frames run, so it belongs to the
    // fixture and not to the functions that build scenes.
    Trace trace;
};

// Logs what a probe doesn't: fixed steps, a resumed routine and an operation invoked by name. The
// name is registered in the constructor, so it is known before Start asks for it.
struct Ticker : engine::Component {
    Trace* trace;
    explicit Ticker(Trace* t) : trace(t) {
        RegisterOperation("Named", [this] { trace->push_back("invoke"); });
    }
    void Start() override {
        // The routine runs to its first wait inside this call and logs nothing yet; its first
        // "routine" entry comes a frame later. The invoke with zero delay still fires in the frame
        // of Start, after the updates.
        StartRoutine(Loop());
        Invoke("Named", 0.0f);
    }
    void FixedUpdate() override { trace->push_back("fixed"); }
    engine::Routine Loop() {
        for (;;) {
            co_await engine::NextFrame{};
            trace->push_back("routine");
        }
    }
};

TEST_F(Lifecycle, CallbacksFollowTheFrameOrder) {
    LoadScene([&](engine::Scene& s) {
        auto& a = s.CreateObject("a");
        a.AddComponent<Probe>(&trace, "a1");
        a.AddComponent<Probe>(&trace, "a2");
        a.CreateChild("b").AddComponent<Probe>(&trace, "b");
        s.CreateObject("c").AddComponent<Ticker>(&trace);
    });
    // Created with the scene: each object's components wake and enable, parents first.
    EXPECT_EQ(trace, (Trace{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "b.Awake",
                            "b.OnEnable"}));
    trace.clear();
    engine::Engine::Get().Step(0.02f);  // exactly one fixed step
    // The ticker's object was created last, yet "fixed" precedes a1.Update: the passes run one
    // after another over all components, not object by object.
    EXPECT_EQ(trace,
              (Trace{"a1.Start", "a2.Start", "b.Start", "fixed", "a1.Update", "a2.Update",
                     "b.Update", "invoke", "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate"}));
    trace.clear();
    engine::Engine::Get().Step(0.02f);
    // No Start and no "invoke" this time, as both happen once. The routine resumes between the
    // update and late update passes.
    EXPECT_EQ(trace, (Trace{"fixed", "a1.Update", "a2.Update", "b.Update", "routine",
                            "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    Trace fixed;
    LoadScene([&](engine::Scene& s) { s.CreateObject("t").AddComponent<Ticker>(&fixed); });
    auto count = [&] { return std::count(fixed.begin(), fixed.end(), "fixed"); };
    Frames(60);  // one second at 0.02 s per fixed step
    // 1 s / 0.02 s = 50 steps. The summed float frame times can end just before or after a step
    // boundary, hence the tolerance of one.
    EXPECT_NEAR(count(), 50, 1);
    fixed.clear();
    // Frames still run at scale zero, but no scaled time builds up, so no fixed step falls due.
    engine::Time::timeScale = 0.0f;
    Frames(60);
    EXPECT_EQ(count(), 0);
}

TEST_F(Lifecycle, ActivationWakesEnablesAndStartsOnlyWhatIsActiveAndEnabled) {
    engine::SceneObject* parent = nullptr;
    Probe* child = nullptr;
    Probe* off = nullptr;
    LoadScene([&](engine::Scene& s) {
        parent = &s.CreateObject("p");
        parent->SetActive(false);
        child = parent->CreateChild("c").AddComponent<Probe>(&trace, "c");
        off = s.CreateObject("o").AddComponent<Probe>(&trace, "off");
        // This follows AddComponent, yet no OnEnable is logged: components wake only after the
        // build function has returned, with the state it left behind.
        off->SetEnabled(false);
    });
    // An inactive parent keeps its child asleep; a disabled component wakes but is not enabled.
    EXPECT_EQ(trace, (Trace{"off.Awake"}));
    // activeSelf is the object's own flag and stays true; activeInHierarchy also depends on the
    // parent.
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_FALSE(child->gameObject().activeInHierarchy());
    Frames(2);
    EXPECT_EQ(trace, (Trace{"off.Awake"}));

    trace.clear();
    parent->SetActive(true);
    // Waking happens inside SetActive, without waiting for a frame. Start does wait, for the next
    // one.
    EXPECT_EQ(trace, (Trace{"c.Awake", "c.OnEnable"}));
    off->SetEnabled(true);
    EXPECT_EQ(trace.back(), "off.OnEnable");
    trace.clear();
    engine::Engine::Get().Step(kFrame);
    // c comes before off although off woke first, so these passes don't follow the order of
    // waking.
    EXPECT_EQ(trace, (Trace{"c.Start", "off.Start", "c.Update", "off.Update", "c.LateUpdate",
                            "off.LateUpdate"}));

    // Switching off and on again: disable and enable callbacks only, never a second wake/start.
    trace.clear();
    parent->SetActive(false);
    off->SetEnabled(false);
    // Setting the same state again must not call OnDisable a second time; the trace below holds it
    // once.
    off->SetEnabled(false);
    EXPECT_FALSE(off->isActiveAndEnabled());
    // A frame with both switched off adds nothing to the trace.
    engine::Engine::Get().Step(kFrame);
    parent->SetActive(true);
    off->SetEnabled(true);
    engine::Engine::Get().Step(kFrame);
    EXPECT_EQ(trace, (Trace{"c.OnDisable", "off.OnDisable", "c.OnEnable", "off.OnEnable",
                            "c.Update", "off.Update", "c.LateUpdate", "off.LateUpdate"}));
}

TEST_F(Lifecycle, WhatBecomesActiveAndEnabledAfterQuietFramesStartsOnTheNextFrame) {
    // Frames with nothing new to start skip the search for Starts: each way a waiting
    // component can become startable must still be seen, alone, after such frames.
    struct Case {
        const char* what;
        // The state the scene is built with. In each case exactly one condition keeps the probe
        // from starting, and the change removes that one.
        bool parentActive;
        bool enabled;
        std::function<void(engine::SceneObject& parent, Probe& probe)> change;
    };
    const Case cases[] = {
        {"its parent activated", false, true,
         [](engine::SceneObject& parent, Probe&) { parent.SetActive(true); }},
        {"it is enabled", true, false, [](engine::SceneObject&, Probe& p) { p.SetEnabled(true); }},
        {"its object re-parented under an active one", false, true,
         [](engine::SceneObject& parent, Probe& p) {
             // The front root is "anchor", created first and active. The old parent stays
             // inactive, so only the move can make the probe startable.
             p.transform().SetParent(&parent.scene().roots().front()->transform());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject* parent = nullptr;
        Probe* probe = nullptr;
        LoadScene([&](engine::Scene& s) {
            s.CreateObject("anchor");
            parent = &s.CreateObject("p");
            parent->SetActive(c.parentActive);
            probe = parent->CreateChild("c").AddComponent<Probe>(&trace, "c");
            probe->logUpdates = false;
            probe->SetEnabled(c.enabled);
        });
        // Gives the engine frames with nothing to start, so that the change arrives while the
        // search is being skipped.
        Frames(3);
        trace.clear();
        c.change(*parent, *probe);
        Frames(1);
        // Looks for the one entry instead of comparing the whole trace, because the calls before
        // Start differ: a probe under an inactive parent has yet to wake, a disabled one has
        // already done so.
        EXPECT_NE(std::find(trace.begin(), trace.end(), "c.Start"), trace.end());
        trace.clear();
    }
}

TEST_F(Lifecycle, AChangeMadeByAnEarlierUpdateCountsInTheSamePass) {
    // The passes keep beside each component whether it is called: a change made by an
    // update earlier in the pass must be seen by the rest of that pass, late update included.
    struct Case {
        const char* what;
        // The first runs a full frame ahead and sets the starting state; the second runs inside
        // a's update.
        std::function<void(Probe&b)> before, change;
        Trace expected;  // b's callbacks in the frame of the change
    };
    const Case cases[] = {
        {"disabled", [](Probe&) {}, [](Probe& b) { b.SetEnabled(false); }, {"b.OnDisable"}},
        {"its object deactivated",
         [](Probe&) {},
         [](Probe& b) { b.gameObject().SetActive(false); },
         {"b.OnDisable"}},
        {"enabled again",
         [](Probe& b) { b.SetEnabled(false); },
         [](Probe& b) { b.SetEnabled(true); },
         {"b.OnEnable", "b.Update", "b.LateUpdate"}},
        {"its object activated again",
         [](Probe& b) { b.gameObject().SetActive(false); },
         [](Probe& b) { b.gameObject().SetActive(true); },
         {"b.OnEnable", "b.Update", "b.LateUpdate"}},
        {"destroyed",
         [](Probe&) {},
         [](Probe& b) { engine::Destroy(&b.gameObject()); },
         {"b.OnDisable", "b.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe* a = nullptr;
        Probe* b = nullptr;
        LoadScene([&](engine::Scene& s) {
            // a is created before b so that its update runs first; the other way round, b would
            // have updated before the change was made.
            a = s.CreateObject("a").AddComponent<Probe>(&trace, "a");
            b = s.CreateObject("b").AddComponent<Probe>(&trace, "b");
        });
        a->logUpdates = false;
        Frames(2);  // both started
        c.before(*b);
        // Lets a whole frame pass in the starting state, so the change is measured against settled
        // passes and not against the set-up.
        Frames(1);
        trace.clear();
        bool changed = false;
        // The change is made once only, since in the destroyed case b points to a freed component
        // afterwards.
        a->onUpdate = [&](Probe&) {
            if (!changed)
                c.change(*b);
            changed = true;
        };
        Frames(1);
        // In the disabled case, for example, b.OnDisable stands alone: b gets neither the update
        // still ahead of it in this pass nor the late update.
        EXPECT_EQ(trace, c.expected);
        trace.clear();
    }
}

TEST_F(Lifecycle, ComponentsAddedAtRunTimeWakeAtOnceAndStartBeforeTheirFirstUpdate) {
    engine::SceneObject* obj = nullptr;
    LoadScene([&](engine::Scene& s) {
        obj = &s.CreateObject("a");
        auto* a = obj->AddComponent<Probe>(&trace, "a");
        a->logUpdates = false;
        a->onUpdate = [&](Probe& self) {
            // The frame number limits this to the second frame; without it, each update would add
            // another probe.
            if (!self.GetComponent<Ticker>() && engine::Time::frameCount == 2)
                obj->AddComponent<Probe>(&trace, "late");
        };
    });
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, (Trace{"a.Start"}));
    trace.clear();
    Frames(1);  // added during this frame's update pass
    EXPECT_EQ(trace, (Trace{"late.Awake", "late.OnEnable"}));  // no late update before Start
    trace.clear();
    Frames(1);
    // Start, the first update and the first late update all fall in the frame after the one that
    // added it.
    EXPECT_EQ(trace, (Trace{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAnObjectTearsDownItsSubtreeInOrder) {
    engine::SceneObject* root = nullptr;
    Probe* killer = nullptr;
    LoadScene([&](engine::Scene& s) {
        root = &s.CreateObject("root");
        // Updates are left out of the log, so the trace holds only the teardown.
        root->AddComponent<Probe>(&trace, "r1")->logUpdates = false;
        root->AddComponent<Probe>(&trace, "r2")->logUpdates = false;
        auto& child = root->CreateChild("child");
        child.AddComponent<Probe>(&trace, "c")->logUpdates = false;
        child.CreateChild("grandchild").AddComponent<Probe>(&trace, "g")->logUpdates = false;
        killer = s.CreateObject("killer").AddComponent<Probe>(&trace, "k");
        killer->logUpdates = false;
    });
    Frames(1);
    trace.clear();
    killer->onUpdate = [&](Probe&) {
        // The pointer is cleared after use because this hook runs again in later frames, when the
        // object has been freed.
        if (root) {
            engine::Destroy(root);
            engine::Destroy(root);  // twice is once
            trace.push_back("after Destroy");
            root = nullptr;
        }
    };
    const size_t before = engine::Engine::Get().componentCount();
    Frames(1);
    // Disabled at the call; destroyed, parent before children, after the update pass.
    EXPECT_EQ(trace,
              (Trace{"r1.OnDisable", "r2.OnDisable", "c.OnDisable", "g.OnDisable", "after Destroy",
                     "r1.OnDestroy", "r2.OnDestroy", "c.OnDestroy", "g.OnDestroy"}));
    // The four are r1, r2, c and g; the killer stays.
    EXPECT_EQ(engine::Engine::Get().componentCount(), before - 4);
    EXPECT_EQ(engine::Engine::Get().scenes().ActiveScene()->Find("child"), nullptr);
    Frames(2);  // ASan: nothing touches the freed objects
}

// Asks for the destruction of its own object while the AddComponent call that woke it is still
// running.
struct SelfDestroyer : engine::Component {
    void Awake() override { engine::Destroy(&gameObject()); }
    void OnEnable() override { enabledAfterDestroy = true; }
    bool enabledAfterDestroy = false;
};

TEST_F(Lifecycle, DestroyAskedForInsideCallbacksNeverFreesTheCaller) {
    engine::Scene& scene = LoadScene([](engine::Scene&) {});
    // Outside a frame: a component destroying its own object while it wakes (ASan: the
    // engine finishes adding it before the object is freed).
    scene.CreateObject("self").AddComponent<SelfDestroyer>();
    // No frame has run: the object is out of the scene by the time AddComponent returns, which is
    // why its result isn't kept.
    EXPECT_EQ(scene.Find("self"), nullptr);

    // A destroy callback destroying another object and a component of a third.
    trace.clear();
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    auto& c = scene.CreateObject("c");
    auto* pb = b.AddComponent<Probe>(&trace, "b");
    auto* pc = c.AddComponent<Probe>(&trace, "c");
    // Runs in the middle of a's teardown, so these requests arrive while another destruction is
    // being carried out.
    a.AddComponent<Probe>(&trace, "a")->onDestroy = [&](Probe&) {
        engine::Destroy(&b);
        engine::Destroy(pc);
        engine::Destroy(pb);  // its object goes anyway
    };
    engine::Destroy(&a);
    // Checked without stepping a frame: outside a frame, Destroy finishes the whole chain before
    // it returns.
    EXPECT_EQ(scene.Find("a"), nullptr);
    EXPECT_EQ(scene.Find("b"), nullptr);
    ASSERT_NE(scene.Find("c"), nullptr);
    EXPECT_EQ(scene.Find("c")->GetComponent<Probe>(), nullptr);
    // b's probe was asked for twice, through its object and by itself, but must hear OnDestroy
    // once.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.OnDestroy"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "c.OnDestroy"), 1);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Probe* a = nullptr;
    engine::SceneObject* obj = nullptr;
    LoadScene([&](engine::Scene& s) {
        obj = &s.CreateObject("o");
        a = obj->AddComponent<Probe>(&trace, "a");
        obj->AddComponent<Probe>(&trace, "b");
    });
    Frames(1);
    trace.clear();
    a->onUpdate = [](Probe& self) { engine::Destroy(&self); };
    Frames(2);
    // An object is disabled at the Destroy call, but here b.Update comes before a.OnDisable: a
    // lone component is disabled and destroyed after the update pass. That is still ahead of late
    // update, so a gets none, and the second frame is b's alone.
    EXPECT_EQ(trace, (Trace{"a.Update", "b.Update", "a.OnDisable", "a.OnDestroy", "b.LateUpdate",
                            "b.Update", "b.LateUpdate"}));
    EXPECT_EQ(obj->components().size(), 1u);
}

// Has no behaviour; it exists to be searched for by type.
struct Marker : engine::Component {};

TEST_F(Lifecycle, LookUpsFindComponentsByPlaceAndActivity) {
    engine::SceneObject *root = nullptr, *leaf = nullptr, *hidden = nullptr;
    LoadScene([&](engine::Scene& s) {
        root = &s.CreateObject("root");
        root->tag = "Player";
        root->layer = 8;
        auto& mid = root->CreateChild("mid");
        leaf = &mid.CreateChild("leaf");
        hidden = &root->CreateChild("hidden");
        hidden->SetActive(false);
        hidden->AddComponent<Marker>();
    });
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);  // only on an inactive child
    EXPECT_NE(root->GetComponentInChildren<Marker>(true), nullptr);
    // The engine-wide search passes over components on inactive objects too.
    EXPECT_EQ(engine::Engine::Get().FindObjectOfType<Marker>(), nullptr);
    auto* m = leaf->AddComponent<Marker>();
    // The hidden marker is still there, but the active one two levels down is the one returned.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    EXPECT_EQ(engine::Engine::Get().FindObjectOfType<Marker>(), m);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
    // Now both the leaf and its ancestor carry a marker, so the upward search has to choose.
    root->AddComponent<Marker>();
    EXPECT_EQ(m->GetComponentInParent<Marker>(), m);  // itself first
    EXPECT_EQ(root->FindInChildren("leaf"), leaf);
    EXPECT_TRUE(root->CompareTag("Player"));
    EXPECT_EQ(root->layer, 8);
}

}  // namespace

/*
 * Checks how scenes replace or join one another, and when a requested load takes effect: at once
 * between frames, at the end of the frame when asked for from a callback, and when allowed for an
 * asynchronous load. The fixture registers three scenes with one probe each, so the shared trace
 * shows teardown and waking in order. Objects marked to be kept move to a scene of their own,
 * which loads leave alone and a reset clears.
 */
#include "common/SceneFixture.h"
#include "core/Probe.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

using testing_support::Probe;
using testing_support::Trace;

namespace {

class SceneLoading : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The index is captured by value, since the build function runs long after this loop has
        // ended. keepDuringBuild is read through this at each build, so a test can set it just
        // before loading scene 2.
        for (int i = 0; i < 3; ++i)
            scenes().Register(i, "s" + std::to_string(i), [this, i](engine::Scene& s) {
                auto* p = s.CreateObject("obj" + std::to_string(i))
                              .AddComponent<Probe>(&trace, "s" + std::to_string(i));
                p->logUpdates = false;
                if (i == 2 && keepDuringBuild)
                    engine::KeepAlive(p->gameObject());
            });
    }
    engine::SceneManager& scenes() { return engine::Engine::Get().scenes(); }
    Trace trace;
    bool keepDuringBuild = false;
};

TEST_F(SceneLoading, SingleLoadReplacesAdditiveAdds) {
    scenes().LoadScene(0);
    ASSERT_EQ(scenes().ActiveScene()->buildIndex, 0);
    scenes().LoadScene(1, engine::LoadSceneMode::Additive);
    EXPECT_EQ(scenes().loaded().size(), 2u);
    EXPECT_EQ(scenes().ActiveScene()->buildIndex, 0);  // an additive load keeps the active one
    trace.clear();
    scenes().LoadScene(2);
    // The old scenes are torn down before the new one wakes.
    EXPECT_EQ(trace, (Trace{"s1.OnDisable", "s1.OnDestroy", "s0.OnDisable", "s0.OnDestroy",
                            "s2.Awake", "s2.OnEnable"}));
    EXPECT_EQ(scenes().loaded().size(), 1u);
    EXPECT_EQ(scenes().ActiveScene()->name, "s2");
}

TEST_F(SceneLoading, LoadsAskedForDuringAFrameHappenAtItsEnd) {
    scenes().LoadScene(0);
    auto* p = scenes().ActiveScene()->Find("obj0")->GetComponent<Probe>();
    p->onUpdate = [this](Probe&) { scenes().LoadScene(1); };  // the caller lives in scene 0
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace,
              (Trace{"s0.Start", "s0.OnDisable", "s0.OnDestroy", "s1.Awake", "s1.OnEnable"}));
    EXPECT_EQ(scenes().ActiveScene()->buildIndex, 1);

    auto* q = scenes().ActiveScene()->Find("obj1")->GetComponent<Probe>();
    q->onUpdate = [this](Probe& self) { scenes().UnloadScene(self.gameObject().scene()); };
    // The first frame starts the probe, runs its update and unloads the scene at its end; the
    // second runs with no scene loaded.
    Frames(2);  // its own scene, unloaded under it: done after the frame (ASan)
    EXPECT_TRUE(scenes().loaded().empty());
}

TEST_F(SceneLoading, AsyncProgressHoldsAtNineTenthsUntilActivationIsAllowed) {
    scenes().LoadScene(0);
    Frames(1);
    auto op = scenes().LoadSceneAsync(1);
    // Must be set before the next frame, or the scene would be activated in it, as the additive
    // load further down is.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed.AddListener([&] { ++completed; });
    EXPECT_FLOAT_EQ(op->progress, 0.0f);
    trace.clear();
    Frames(1);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    Frames(30);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    // Only the new scene's waking or the old one's teardown could write here, so the old scene is
    // untouched as well.
    EXPECT_TRUE(trace.empty());  // built, but nothing of it wakes
    EXPECT_EQ(scenes().ActiveScene()->buildIndex, 0);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scenes().ActiveScene()->buildIndex, 1);
    EXPECT_EQ(trace, (Trace{"s0.OnDisable", "s0.OnDestroy", "s1.Awake", "s1.OnEnable"}));

    auto additive = scenes().LoadSceneAsync(2, engine::LoadSceneMode::Additive);
    Frames(1);
    EXPECT_TRUE(additive->isDone);
    EXPECT_EQ(scenes().loaded().size(), 2u);
}

TEST_F(SceneLoading, ResetDropsAStagedScene) {
    auto op = scenes().LoadSceneAsync(1);
    op->allowSceneActivation = false;
    Frames(1);
    engine::Engine::Get().Reset(1);
    // The handle is released after the reset on purpose, so that it outlives the staged scene it
    // refers to.
    op.reset();  // nothing is left for the handle to tear down (ASan)
    EXPECT_TRUE(scenes().loaded().empty());
}

TEST_F(SceneLoading, KeptAliveObjectsSurviveLoadsButNotAReset) {
    scenes().LoadScene(0);
    engine::SceneObject* kept = scenes().ActiveScene()->Find("obj0");
    engine::KeepAlive(*kept);
    keepDuringBuild = true;  // scene 2 keeps its object while being built
    scenes().LoadScene(2);
    // Replaces scene 2, so the object kept during its build has a load to survive too.
    scenes().LoadScene(1);
    engine::Scene& keep = scenes().KeepAliveScene();
    ASSERT_EQ(keep.roots().size(), 2u);
    // The same address: the object was moved, not copied.
    EXPECT_EQ(keep.Find("obj0"), kept);
    engine::SceneObject* fromBuild = keep.Find("obj2");
    ASSERT_NE(fromBuild, nullptr);
    EXPECT_TRUE(fromBuild->activeInHierarchy());
    // The trace hasn't been cleared since the first load, so these counts cover all three: moving
    // an object neither wakes it again nor destroys it.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s2.Awake"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s0.OnDestroy"), 0);
    trace.clear();
    Frames(1);
    // Start was still due when the object moved, and it must arrive once in its new scene.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s2.Start"), 1);

    engine::Engine::Get().Reset(1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s0.OnDestroy"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s2.OnDestroy"), 1);
}

}  // namespace

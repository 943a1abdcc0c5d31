/*
 * Checks when a delayed callback runs and what cancels it. Each test starts a wait on a component
 * in a fresh scene, lets simulated time pass, and reads a counter the callback raises; checks just
 * before and just after the due moment pin the timing.
 */
#include "game/foundation/WaitExtension.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace {

struct Host : engine::Component {};

class WaitExtension : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            obj = &s.CreateObject("host");
            host = obj->AddComponent<Host>();
        });
    }
    std::function<void()> Count() {
        return [this] { ++runs; };
    }
    engine::SceneObject* obj = nullptr;
    Host* host = nullptr;
    int runs = 0;
};

TEST_F(WaitExtension, ScaledWaitFollowsTheTimeScale) {
    engine::Time::timeScale = 0.5f;
    game::WaitExtension::Wait(host, 1.0f, Count());
    EXPECT_EQ(runs, 0);  // never inside the call
    // At half speed one scaled second takes two unscaled ones, so the checks sit at 1.95 and 2.05
    // seconds.
    Seconds(1.95f);
    EXPECT_EQ(runs, 0);
    Seconds(0.1f);
    EXPECT_EQ(runs, 1);

    engine::Time::timeScale = 0.0f;
    game::WaitExtension::Wait(host, 1.0f, Count());
    // With the scale at zero the wait makes no progress, yet it stays pending and finishes once
    // time runs again.
    Seconds(10.0f);
    EXPECT_EQ(runs, 1);
    engine::Time::timeScale = 1.0f;
    Seconds(1.05f);
    EXPECT_EQ(runs, 2);
    Seconds(5.0f);
    EXPECT_EQ(runs, 2);  // once
}

TEST_F(WaitExtension, RealWaitIgnoresTheTimeScale) {
    engine::Time::timeScale = 0.0f;
    game::WaitExtension::WaitReal(host, 1.0f, Count());
    Seconds(0.95f);
    EXPECT_EQ(runs, 0);
    Seconds(0.1f);
    EXPECT_EQ(runs, 1);
}

TEST_F(WaitExtension, ZeroOrNegativeDelayStillWaitsForALaterFrame) {
    for (float delay : {0.0f, -1.0f}) {
        runs = 0;
        game::WaitExtension::Wait(host, delay, Count());
        game::WaitExtension::WaitReal(host, delay, Count());
        EXPECT_EQ(runs, 0);
        Frames(1);
        // Both waits, scaled and real, run in this one frame.
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(WaitExtension, DeactivationCancelsDisablingDoesNot) {
    game::WaitExtension::Wait(host, 1.0f, Count());
    Seconds(0.5f);
    host->SetEnabled(false);
    Seconds(0.6f);
    EXPECT_EQ(runs, 1);

    game::WaitExtension::Wait(host, 1.0f, Count());
    Seconds(0.5f);
    obj->SetActive(false);
    // Coming back at once does not revive the wait: being inactive for a moment already dropped
    // it.
    obj->SetActive(true);
    Seconds(2.0f);
    EXPECT_EQ(runs, 1);

    obj->SetActive(false);
    game::WaitExtension::Wait(host, 0.1f, Count());  // not started on an inactive object
    obj->SetActive(true);
    Seconds(1.0f);
    EXPECT_EQ(runs, 1);
}

TEST_F(WaitExtension, ADisabledOwnerCanChainFurtherWaits) {
    // The dying enemy: disabled, its delayed launch schedules one more action on itself.
    host->SetEnabled(false);
    game::WaitExtension::Wait(host, 1.0f, [this] {
        ++runs;
        // Counts from the moment the callback runs, about 1.0 seconds in, so it is due near 1.5.
        game::WaitExtension::Wait(host, 0.5f, Count());
    });
    Seconds(1.05f);
    EXPECT_EQ(runs, 1);
    Seconds(0.5f);
    EXPECT_EQ(runs, 2);
}

TEST_F(WaitExtension, UnloadingTheSceneCancels) {
    game::WaitExtension::Wait(host, 0.5f, Count());
    engine::Engine::Get().scenes().Register(3, "next", [](engine::Scene&) {});
    engine::Engine::Get().scenes().LoadScene(3);
    Seconds(1.0f);
    // The host belonged to the scene that was replaced, so its pending wait must not run.
    EXPECT_EQ(runs, 0);
}

}  // namespace

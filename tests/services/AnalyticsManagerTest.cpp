/*
 * Checks that the analytics façade takes every kind of report without a configuration ever
 * becoming ready, and that its Instance lasts from creation until the engine is reset.
 */
#include "game/services/AnalyticsManager.h"

#include "common/SceneFixture.h"
#include "engine/core/Scene.h"
#include "game/services/RemoteConfigManager.h"

#include <gtest/gtest.h>

namespace {

class AnalyticsManager : public testing_support::SceneFixture {};

TEST_F(AnalyticsManager, AcceptsEveryReportAndHandsBackDefaults) {
    game::AnalyticsManager* a = nullptr;
    LoadScene([&](engine::Scene& s) {
        auto& o = s.CreateObject("Analytics");
        a = o.AddComponent<game::AnalyticsManager>();
        o.AddComponent<game::RemoteConfigManager>();
    });
    EXPECT_EQ(game::AnalyticsManager::Instance, a);  // set at creation
    a->CustomEvent("Tutorial");
    a->CustomEvent("video_ads_watch", "Free_Coins");
    a->StartLevel(3);
    a->CompleteLevel(3);
    a->FailedLevel(3);
    Frames(5);
    EXPECT_FALSE(a->IsConfigReady());
    EXPECT_EQ(a->GetValue("ShowPromoIcon", "0"), "0");
    // Asking for one key with two different defaults shows that the answer is the argument, not a
    // stored value.
    EXPECT_EQ(a->GetValue("ShowPromoIcon", "1"), "1");
    // The reset destroys the scene, so `a` must not be used below.
    engine::Engine::Get().Reset(1);
    EXPECT_EQ(game::AnalyticsManager::Instance, nullptr);
}

}  // namespace

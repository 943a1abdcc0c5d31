/*
 * Assembles a small economy scene in code and keeps raw pointers to its components, so a test can
 * call them and read back the labels they write. SetUp installs the scripted ads, Build saves the
 * starting coins and loads the scene through Fill, and a little over a second of play then lets
 * the panels settle. Anything else a test wants loaded from disk has to be saved before Build.
 * Rewarded ads move only when a test drives them, through AdReady, WatchRewarded or the scripted
 * backend itself.
 */
#pragma once
// A game scene cut down to the economy: the ad object over the scripted backend, the menu,
// the wallet, both upgrade owners with their panels, the results screen and the level
// counter. Every scene reference the components need is set.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "engine/core/Scene.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIView.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/SceneIndex.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/services/AdManager.h"
#include "game/services/NuvraAdsManager.h"
#include "game/shell/MainMenu.h"

namespace testing_support {

/// A price label with its coin marker (child 1 of the parent) and ad marker (child 2).
struct PricePanel {
    // Set by MakePanel and owned by the scene, so the pointers hold only as long as the scene
    // built by Fill is loaded.
    engine::ui::TextLabel* level = nullptr;
    engine::ui::TextLabel* price = nullptr;
    engine::SceneObject* coin = nullptr;
    engine::SceneObject* ad = nullptr;
};

// Level sits directly under the panel while price and markers share a row, so the marker positions
// are counted within PriceRow.
inline PricePanel MakePanel(engine::SceneObject& parent, const std::string& name) {
    PricePanel p;
    auto& panel = parent.CreateChild(name);
    p.level = panel.CreateChild("Level").AddComponent<engine::ui::TextLabel>();
    auto& row = panel.CreateChild("PriceRow");
    // Creation order fixes the child index: Price becomes 0, Coin 1 and Ad 2, the places named for
    // the markers above. A new child belongs after these three.
    p.price = row.CreateChild("Price").AddComponent<engine::ui::TextLabel>();
    p.coin = &row.CreateChild("Coin");
    p.ad = &row.CreateChild("Ad");
    return p;
}

// The object is named from both parts, for example "Results/Claim", and the same two strings go
// into the view's own fields. Views start hidden unless the caller passes false, as Fill does for
// the black screen and the main view.
inline engine::ui::UIView* MakeView(engine::SceneObject& parent, const std::string& category,
                                    const std::string& name, bool hidden = true) {
    auto& obj = engine::ui::CreateElement(parent, category + "/" + name);
    auto* v = obj.AddComponent<engine::ui::UIView>();
    v->category = category;
    v->name = name;
    if (hidden)
        v->Hide(true);
    return v;
}

class ShopFixture : public SceneFixture {
protected:
    // The base comes first, and the backend is in place before Build loads the scene that talks to
    // it.
    void SetUp() override {
        SceneFixture::SetUp();
        ads = &ScriptedAds::Install();
    }
    // Reverse order of SetUp: the SDK is detached last, so whatever runs during the base teardown
    // still finds the scripted backend installed.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }

    /// Builds and starts the scene, `coins` saved first as a previous run would have, and
    /// runs the second after which the wallet refreshes the panels; with `ad` the SDK is
    /// ready and a rewarded ad loaded by then.
    void Build(float coins = 0.0f, bool ad = false) {
        // Zero writes nothing, so a plain Build() runs with whatever the profile already holds,
        // which in a fresh profile is no "Money" key.
        if (coins > 0.0f)
            game::SaveSystem::Save("Money", coins);
        LoadScene([this](engine::Scene& s) { Fill(s); }, game::kGameSceneIndex);
        // The scene gets one frame before the SDK reports ready, so the components meet an SDK
        // that comes up after they do.
        Frames(1);
        if (ad)
            AdReady();
        // Just past the one-second refresh, with 0.05 s to spare for frame rounding.
        Seconds(1.05f);
    }
    /// SDK ready with a rewarded ad loaded.
    void AdReady() {
        // Init finishes before the load does. Later ads in the same test need only FinishLoad,
        // because the SDK stays ready.
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
    }
    /// Opens, earns and closes the rewarded ad that was asked for, then lets the reward land.
    void WatchRewarded() {
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_TRUE(ads->rewarded.showPending);
        ads->rewarded.WatchToEnd();
        Seconds(0.25f);
    }

    // Runs as the LoadScene callback, so every reference is wired before Build plays the first
    // frame.
    void Fill(engine::Scene& s) {
        if (!game::AdManager::Instance) {  // kept alive from the first load on
            auto& adsObj = s.CreateObject("Ads");
            adsObj.AddComponent<game::NuvraAdsManager>();
            adsObj.AddComponent<game::AdManager>();
        }

        auto& canvas = s.CreateObject("Canvas");
        menu = canvas.AddComponent<game::MainMenu>();
        canvas.AddComponent<game::GameManager>();
        blackScreen = MakeView(canvas, "Menu", "BlackScreen", false);
        mainView = MakeView(canvas, "Menu", "Main", false);
        // Has to name a view that starts shown, which is why mainView is made with hidden set to
        // false.
        menu->CurrentView = mainView;

        auto& bar = canvas.CreateChild("LevelBar");
        level = bar.AddComponent<game::LevelProgress>();
        level->CurrentText = bar.CreateChild("Current").AddComponent<engine::ui::TextLabel>();
        level->NextText = bar.CreateChild("Next").AddComponent<engine::ui::TextLabel>();
        level->progressor = bar.AddComponent<engine::ui::Progressor>();

        auto& wallet = s.CreateObject("Wallet");
        money = wallet.AddComponent<game::MoneyManager>();
        money->MoneyText = wallet.CreateChild("Coins").AddComponent<engine::ui::TextLabel>();

        auto& shop = canvas.CreateChild("Shop");
        // The panels are built ahead of the fighter because its components take their labels from
        // them below.
        damage = MakePanel(shop, "Damage");
        lastHit = MakePanel(shop, "LastHit");
        health = MakePanel(shop, "Health");

        auto& fighter = s.CreateObject("Player");
        // One component serves two panels, damage and last hit; the health panel belongs to
        // PlayerHealth on the same object.
        hit = fighter.AddComponent<game::HitManager>();
        hit->UpgradeText = damage.level;
        hit->UpgradePriceText = damage.price;
        hit->LastHitUpgradeText = lastHit.level;
        hit->LastHitUpgradePriceText = lastHit.price;
        hit->DamageBoosterUI =
            shop.CreateChild("DamageBooster").AddComponent<engine::ui::UIContainer>();
        hit->DefenseBoosterUI =
            shop.CreateChild("DefenseBooster").AddComponent<engine::ui::UIContainer>();
        hit->CounterButton = &canvas.CreateChild("Counter");
        hp = fighter.AddComponent<game::PlayerHealth>();
        hp->UpgradeText = health.level;
        hp->UpgradePriceText = health.price;
        hp->HealthBar = &engine::ui::RectOf(shop.CreateChild("HealthBar"));
        hp->HealthBoosterUI =
            shop.CreateChild("HealthBooster").AddComponent<engine::ui::UIContainer>();

        auto& results = canvas.CreateChild("Results");
        lc = results.AddComponent<game::LevelComplete>();
        lc->LevelCompleteView = MakeView(results, "Results", "LevelComplete");
        lc->RewardxView = MakeView(results, "Results", "Rewardx");
        lc->ClaimView = MakeView(results, "Results", "Claim");
        lc->RetryView = MakeView(results, "Results", "Retry");
        lc->RateUsView = MakeView(results, "Results", "RateUs");
        lc->HeaderText = results.CreateChild("Header").AddComponent<engine::ui::TextLabel>();
        lc->RewardXText = results.CreateChild("RewardX").AddComponent<engine::ui::TextLabel>();
        lc->RewardClaimText =
            results.CreateChild("ClaimCaption").AddComponent<engine::ui::TextLabel>();
        lc->SimpleRewardText = results.CreateChild("Reward").AddComponent<engine::ui::TextLabel>();
        lc->Needle = &engine::ui::RectOf(results.CreateChild("Needle"));
        for (int i = 0; i < 5; ++i) {
            auto* r = &engine::ui::RectOf(results.CreateChild("x" + std::to_string(i)));
            // Spreads the five markers evenly around the centre: i = 0 gives -200, i = 2 gives 0
            // and i = 4 gives 200.
            r->anchoredPosition.x = -200.0f + 100.0f * static_cast<float>(i);
            lc->RewardXTexts.push_back(r);
        }
        // Matched to RewardXTexts by index, so both lists need the same length: the centre marker
        // at x = 0 goes with 5, the outer ones at -200 and 200 with 2.
        lc->RewardXValue = {2, 3, 5, 3, 2};
        lc->ClaimButton = results.CreateChild("ClaimButton").AddComponent<engine::ui::UIButton>();
        lc->ParticleForce = &s.CreateObject("ParticleForce");
        lc->ParticleForce->SetActive(false);
    }

    // None of these are owned here. SetUp renews ads and Fill renews the rest, so after a TearDown
    // and SetUp inside a test the scene pointers are stale until Build runs again.
    ScriptedAds* ads = nullptr;
    game::MainMenu* menu = nullptr;
    engine::ui::UIView* blackScreen = nullptr;
    engine::ui::UIView* mainView = nullptr;
    game::LevelProgress* level = nullptr;
    game::MoneyManager* money = nullptr;
    game::HitManager* hit = nullptr;
    game::PlayerHealth* hp = nullptr;
    game::LevelComplete* lc = nullptr;
    // Copies of the pointer sets, aimed at the same labels that hit and hp write to, so reading
    // them shows what the owners displayed.
    PricePanel damage, lastHit, health;
};

}  // namespace testing_support

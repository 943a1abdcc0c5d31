// Upgrade and booster operations of HitManager: the damage and final-blow tracks bought with
// coins (or for a rewarded ad when coins are short), the damage and defence boosters.
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIContainer.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/HitManager.h"
#include "game/progression/UpgradePanel.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"

namespace game {
namespace {

constexpr int kLastHitCap = 100;
constexpr float kBoosterRecheckSeconds = 0.25f;

void Analytics(const char* name, const char* placement) {
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent(name, placement);
}

// The upgrade and its price reach the disk together (one batch), or neither does.
void DamageLevelUp(HitManager& hm, int price) {
    {
        // The inner braces close the batch before the panel is redrawn and the particles play, so
        // only the saves and the payment belong to it.
        SaveSystem::Batch purchase;
        hm.CurrentUpgrade += 1;
        // Damage always follows the level: going from level 3 to 4 sets HitDamage to 4.0.
        hm.HitDamage = static_cast<float>(hm.CurrentUpgrade);
        SaveSystem::Save("PlayerHitDamage", hm.HitDamage);
        SaveSystem::Save("PowerUpgrade", hm.CurrentUpgrade);
        // A price of 0 marks a level earned by a rewarded ad, which charges no coins.
        if (price > 0)
            upgrade_panel::Pay(price);
    }
    // Passing false keeps the values just set in memory and only redraws the level, the next price
    // and its markers.
    hm.LoadUpgrade(false);
    Particles(hm.PowerUpgradeParticle).Play();
}

// Works like DamageLevelUp, but this track stores nothing except its level. The cap is not checked
// here; UpgradeFinalHit does that before calling.
void LastHitLevelUp(HitManager& hm, int price) {
    {
        SaveSystem::Batch purchase;
        hm.LastHitCurrentUpgrade += 1;
        SaveSystem::Save("LastHitUpgrade", hm.LastHitCurrentUpgrade);
        if (price > 0)
            upgrade_panel::Pay(price);
    }
    hm.LoadLastHitUpgrade(false);
    Particles(hm.LastHitUpgradeParticle).Play();
}

}  // namespace

// Redraws the damage track from the current level and balance. With Load true it first reads the
// saved level and damage, passing the present members as the fallback values.
void HitManager::LoadUpgrade(bool Load) {
    if (Load) {
        HitDamage = SaveSystem::Load("PlayerHitDamage", HitDamage);
        CurrentUpgrade = SaveSystem::Load("PowerUpgrade", CurrentUpgrade);
    }
    if (!UpgradeText || !UpgradePriceText)
        return;  // a fighter without the shop panel (bare test scenes)
    UpgradeText->text = upgrade_panel::LevelText(CurrentUpgrade, "  >  ");
    CurrentPrice = upgrade_panel::Price(PriceIncrement, CurrentUpgrade);
    UpgradePriceText->text = upgrade_panel::PriceText(CurrentPrice);
    // When coins are short the panel offers the level for an ad, or keeps the unaffordable price
    // on show until an ad is ready.
    if (CurrentPrice > upgrade_panel::Balance()) {
        if (!upgrade_panel::AdReady()) {
            // The retry passes the same Load on, so a call made with true reads the save again
            // each time. It ends once an ad is ready or the balance covers the price.
            WaitExtension::Wait(this, upgrade_panel::kRecheckSeconds,
                                [this, Load] { LoadUpgrade(Load); });
            return;
        }
        // This text is also state: Upgrade compares the label with kFree to choose between the ad
        // and the coins.
        UpgradePriceText->text = upgrade_panel::kFree;
        upgrade_panel::ShowMarkers(*UpgradePriceText, false);
        return;
    }
    upgrade_panel::ShowMarkers(*UpgradePriceText, true);
}

void HitManager::LoadLastHitUpgrade(bool Load) {
    if (Load)
        LastHitCurrentUpgrade = SaveSystem::Load("LastHitUpgrade", LastHitCurrentUpgrade);
    if (!LastHitUpgradeText || !LastHitUpgradePriceText)
        return;
    LastHitUpgradeText->text = upgrade_panel::LevelText(LastHitCurrentUpgrade, "  >  ");
    LastHitCurrentPrice = upgrade_panel::Price(LastHitPriceIncrement, LastHitCurrentUpgrade);
    LastHitUpgradePriceText->text = upgrade_panel::PriceText(LastHitCurrentPrice);
    // At the cap both labels are overwritten after the normal texts were set. Returning here also
    // keeps a finished track from offering an ad or starting the recheck timer.
    if (LastHitCurrentUpgrade >= kLastHitCap) {
        LastHitUpgradeText->text = upgrade_panel::kMax;
        LastHitUpgradePriceText->text = upgrade_panel::kMax;
        return;
    }
    if (LastHitCurrentPrice > upgrade_panel::Balance()) {
        if (!upgrade_panel::AdReady()) {
            WaitExtension::Wait(this, upgrade_panel::kRecheckSeconds,
                                [this, Load] { LoadLastHitUpgrade(Load); });
            return;
        }
        LastHitUpgradePriceText->text = upgrade_panel::kFree;
        upgrade_panel::ShowMarkers(*LastHitUpgradePriceText, false);
        return;
    }
    upgrade_panel::ShowMarkers(*LastHitUpgradePriceText, true);
}

void HitManager::Upgrade() {
    if (!UpgradePriceText)
        return;
    // The label decides the path, not a fresh look at the balance.
    if (UpgradePriceText->text != upgrade_panel::kFree) {
        // The balance may have dropped since the label was drawn, so a coin purchase is still
        // checked against the price from the last LoadUpgrade. Too few coins means the press does
        // nothing.
        if (upgrade_panel::Balance() >= CurrentPrice)
            DamageLevelUp(*this, static_cast<int>(CurrentPrice));
        return;
    }
    if (!upgrade_panel::AdReady())
        return;
    // The level is granted inside the callback, not when the ad is requested, and at price 0
    // because the ad stands in for the coins.
    Keep(AdManager::Instance->ShowRewarded([this] {
        DamageLevelUp(*this, 0);
        Analytics("video_ads_watch", "damage_upgrade");
    }));
    Analytics("video_ads_started", "damage_upgrade");
}

void HitManager::UpgradeFinalHit() {
    if (!LastHitUpgradeText || !LastHitUpgradePriceText)
        return;
    // The cap is tested before either way of paying, so a press at level 100 neither takes coins
    // nor opens an ad.
    if (LastHitCurrentUpgrade >= kLastHitCap) {
        LastHitUpgradeText->text = upgrade_panel::kMax;
        LastHitUpgradePriceText->text = upgrade_panel::kMax;
        return;
    }
    if (LastHitUpgradePriceText->text != upgrade_panel::kFree) {
        if (upgrade_panel::Balance() >= LastHitCurrentPrice)
            LastHitLevelUp(*this, static_cast<int>(LastHitCurrentPrice));
        return;
    }
    if (!upgrade_panel::AdReady())
        return;
    Keep(AdManager::Instance->ShowRewarded([this] {
        LastHitLevelUp(*this, 0);
        Analytics("video_ads_watch", "last_hit_upgrade");
    }));
}

void HitManager::CheckBooster() {
    if (!DamageBoosterUI || !DefenseBoosterUI)
        return;
    // Without an ad both offers are hidden and the check repeats every quarter of a second. The
    // polling stops at the first check that finds an ad ready.
    if (!upgrade_panel::AdReady()) {
        DamageBoosterUI->Hide();
        DefenseBoosterUI->Hide();
        WaitExtension::Wait(this, kBoosterRecheckSeconds, [this] { CheckBooster(); });
        return;
    }
    // DamageBoost is 1 until the booster is earned and 2 afterwards, so a fighter who already has
    // it is not offered it again.
    if (DamageBoost <= 1) {
        DamageBoosterUI->Show();
        Analytics("video_ads_available", "damage_booster");
    }
}

void HitManager::DamageBooster() {
    if (!DamageBoosterUI || !upgrade_panel::AdReady())
        return;
    // The offer is hidden before the ad opens, so the same panel cannot ask for a second one
    // meanwhile.
    DamageBoosterUI->Hide();
    Keep(AdManager::Instance->ShowRewarded([this] {
        DamageBoost = 2;
        Analytics("video_ads_watch", "damage_booster");
    }));
    Analytics("video_ads_started", "damage_booster");
}

void HitManager::DefenseBooster() {
    if (!DefenseBoosterUI || !upgrade_panel::AdReady())
        return;
    DefenseBoosterUI->Hide();
    Keep(AdManager::Instance->ShowRewarded([this] {
        // The boost is set only when the ad's callback runs; the counter button goes away at the
        // same moment, if there is one.
        DefenseBoost = true;
        if (CounterButton)
            CounterButton->SetActive(false);
        Analytics("video_ads_watch", "defense_booster");
    }));
    Analytics("video_ads_started", "defense_booster");
}

}  // namespace game

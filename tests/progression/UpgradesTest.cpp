/*
 * Checks the three upgrades and the boosters from the player's side: call the upgrade or booster
 * method, let time pass, then compare label texts, component values and saved data. Upgrades are
 * paid with coins or, when coins fall short, with a rewarded ad, and the tests cover both routes
 * along with refusals and ads closed early. Saves that set a starting level are written before
 * Build, which loads the scene that reads them.
 */
#include "engine/platform/Preferences.h"
#include "progression/ShopFixture.h"

using game::SaveSystem;

namespace {

class Upgrades : public testing_support::ShopFixture {};

TEST_F(Upgrades, FreshProfileShowsLevelOneAtFiftyCoins) {
    Build();
    EXPECT_EQ(damage.level->text, "1  >  2");
    EXPECT_EQ(lastHit.level->text, "1  >  2");
    // The health label spaces its arrow differently from the other two, and the comparison is
    // exact, so the strings can't be shared.
    EXPECT_EQ(health.level->text, "1   > 2");
    for (auto* price : {damage.price, lastHit.price, health.price})
        EXPECT_EQ(price->text, "50");
    EXPECT_EQ(hit->HitDamage, 1.0f);
    // The width grows by 5 with the level: 105 at level 1, then 110 after one purchase in the
    // buying test below.
    EXPECT_EQ(hp->HealthBar->sizeDelta, glm::vec2(105, 25));
}

TEST_F(Upgrades, PanelStatesFollowCoinsAndAds) {
    struct Case {
        const char* name;
        float coins;
        bool ad;
        const char* price;
        bool coinMarker, adMarker;
    };
    // The price is 50. Exactly 50 coins are enough and win over a loaded ad; 30 are not, so the ad
    // decides between free and waiting.
    for (const Case& c : {Case{"affordable", 120, false, "50", true, false},
                          Case{"affordable with an ad", 50, true, "50", true, false},
                          Case{"free", 30, true, "Free", false, true},
                          // waiting: markers stay as the scene left them
                          Case{"waiting", 30, false, "50", true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a newly built scene. The fixture is already set up when the loop begins,
        // so it is torn down first, and the last case is left for the framework to tear down.
        TearDown();
        SetUp();
        Build(c.coins, c.ad);
        for (const auto* p : {&damage, &lastHit, &health}) {
            EXPECT_EQ(p->price->text, c.price);
            EXPECT_EQ(p->coin->activeSelf(), c.coinMarker);
            EXPECT_EQ(p->ad->activeSelf(), c.adMarker);
        }
    }
}

TEST_F(Upgrades, WaitingPanelTurnsFreeOnceAnAdIsReady) {
    Build(30);
    Seconds(2);
    EXPECT_EQ(damage.price->text, "50");
    AdReady();
    // Much shorter than the one-second refresh, so the panels have to notice the ad soon after it
    // loads.
    Seconds(0.15f);
    for (const auto* p : {&damage, &lastHit, &health}) {
        EXPECT_EQ(p->price->text, "Free");
        EXPECT_FALSE(p->coin->activeSelf());
        EXPECT_TRUE(p->ad->activeSelf());
    }
}

TEST_F(Upgrades, BuyingWithCoinsSavesTheLevelAndTheBalanceAtOnce) {
    Build(120);
    hit->Upgrade();
    EXPECT_EQ(money->Money, 70.0f);
    EXPECT_EQ(hit->HitDamage, 2.0f);
    EXPECT_EQ(damage.level->text, "2  >  3");
    EXPECT_EQ(damage.price->text, "100");
    // Each upgrade is priced by its own level: damage now costs 100, yet health is still at 50,
    // which takes 70 down to 20.
    hp->Upgrade();
    EXPECT_EQ(money->Money, 20.0f);
    EXPECT_EQ(hp->HitPoints, 4.0f);
    EXPECT_EQ(health.level->text, "2   > 3");
    EXPECT_EQ(hp->HealthBar->sizeDelta, glm::vec2(110, 25));
    // What is on disk the moment the calls return: a kill now loses nothing.
    auto& prefs = engine::Preferences::Get();
    // Reads the stored values instead of the components, whose fields would look right even if
    // nothing had been saved.
    EXPECT_EQ(prefs.GetFloat("Money"), 20.0f);
    EXPECT_EQ(prefs.GetInt("PowerUpgrade"), 2);
    EXPECT_EQ(prefs.GetFloat("PlayerHitDamage"), 2.0f);
    EXPECT_EQ(prefs.GetInt("HealthUpgrade"), 2);
    EXPECT_EQ(prefs.GetFloat("PlayerHitPoints"), 4.0f);
}

TEST_F(Upgrades, PricesRiseToTheCapOfAThousand) {
    struct Case {
        int level;
        const char* price;
    };
    // The price is 50 times the level up to 1000: level 19 gives 950, level 20 meets the cap
    // exactly, and level 57 would be 2850 without it.
    for (const Case& c :
         {Case{1, "50"}, Case{2, "100"}, Case{19, "950"}, Case{20, "1000"}, Case{57, "1000"}}) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        SaveSystem::Save("PowerUpgrade", c.level);
        SaveSystem::Save("HealthUpgrade", c.level);
        Build(5000);
        EXPECT_EQ(damage.price->text, c.price);
        EXPECT_EQ(health.price->text, c.price);
    }
}

TEST_F(Upgrades, FinalBlowStopsAtLevelHundred) {
    // One below the top, so a single purchase reaches the limit and the next call tests it.
    SaveSystem::Save("LastHitUpgrade", 99);
    Build(5000);
    hit->UpgradeFinalHit();
    EXPECT_EQ(hit->LastHitCurrentUpgrade, 100);
    EXPECT_EQ(lastHit.level->text, "Max");
    EXPECT_EQ(lastHit.price->text, "Max");
    // Taken after the purchase that reached the top, so the call below must leave the balance
    // exactly here.
    const float before = money->Money;
    hit->UpgradeFinalHit();
    EXPECT_EQ(hit->LastHitCurrentUpgrade, 100);
    EXPECT_EQ(money->Money, before);
    EXPECT_EQ(SaveSystem::Load("LastHitUpgrade", 0), 100);
}

TEST_F(Upgrades, FreeUpgradeRisesOnlyAfterTheReward) {
    Build(30, true);
    ASSERT_EQ(damage.price->text, "Free");
    // With 30 coins against a price of 50 this asks for the ad; the level has to wait for the
    // reward.
    hit->Upgrade();
    ads->rewarded.Open();
    ads->rewarded.Close();  // closed early
    Seconds(1);
    EXPECT_EQ(hit->CurrentUpgrade, 1);
    // The first ad is used up by being shown, so a second one has to load before the offer can
    // return.
    ads->rewarded.FinishLoad();
    Seconds(0.2f);
    hit->Upgrade();
    WatchRewarded();
    EXPECT_EQ(hit->CurrentUpgrade, 2);
    EXPECT_EQ(hit->HitDamage, 2.0f);
    // The ad paid for the upgrade, so the coins are untouched.
    EXPECT_EQ(money->Money, 30.0f);
    EXPECT_EQ(SaveSystem::Load("PowerUpgrade", 0), 2);
}

TEST_F(Upgrades, NoPurchaseGoesThroughWithTooFewCoins) {
    Build(60);
    hit->Upgrade();  // 50 of 60: the other price labels still read 50, coins are now 10
    ASSERT_EQ(money->Money, 10.0f);
    hit->Upgrade();
    hit->UpgradeFinalHit();
    hp->Upgrade();
    // One coin more than the balance. The negative amounts that follow would raise or drain the
    // wallet if they were applied as plain arithmetic.
    money->UseMoney(11);
    money->UseMoney(-5);
    money->AddMoney(-100.0f);
    Seconds(2);
    EXPECT_EQ(money->Money, 10.0f);
    EXPECT_EQ(SaveSystem::Load("Money", 0.0f), 10.0f);
    EXPECT_EQ(hit->CurrentUpgrade, 2);
    EXPECT_EQ(hit->LastHitCurrentUpgrade, 1);
    EXPECT_EQ(hp->CurrentUpgrade, 1);
}

TEST_F(Upgrades, DamageAndDefenceBoostersAfterTheirAds) {
    Build();
    // Called once only; the offer that appears later, when the ad is ready, comes from the polling
    // this call leaves running.
    hit->CheckBooster();
    EXPECT_FALSE(hit->DamageBoosterUI->visible());
    EXPECT_FALSE(hit->DefenseBoosterUI->visible());
    hit->DamageBooster();  // no ad: nothing
    EXPECT_EQ(ads->rewarded.showRequests, 0);
    AdReady();
    Seconds(0.3f);  // the check polls every 0.25 s
    EXPECT_TRUE(hit->DamageBoosterUI->visible());

    hit->DamageBooster();
    // The offer goes away on the press, before the ad has even opened.
    EXPECT_FALSE(hit->DamageBoosterUI->visible());
    WatchRewarded();
    EXPECT_EQ(hit->DamageBoost, 2);
    EXPECT_EQ(hit->GetHitDamage(), 2.0f);

    ads->rewarded.FinishLoad();
    hit->DefenseBooster();
    WatchRewarded();
    EXPECT_TRUE(hit->DefenseBoost);
    EXPECT_FALSE(hit->CounterButton->activeSelf());
}

TEST_F(Upgrades, HealthBoosterDoublesTheLevelsHitPoints) {
    SaveSystem::Save("PlayerHitPoints", 5.0f);
    Build(0, true);
    hp->CheckBooster();
    EXPECT_TRUE(hp->HealthBoosterUI->visible());
    hp->HealthBooster();
    EXPECT_FALSE(hp->HealthBoosterUI->visible());
    WatchRewarded();
    EXPECT_EQ(hp->HealthBoost, 2);
    // The boost alone does not change the points; they are worked out here, the saved 5 times 2.
    hp->PlayerHealthOnStart();
    EXPECT_EQ(hp->HitPoints, 10.0f);
}

TEST_F(Upgrades, BoosterClosedEarlyChangesNothingAndKeepsItsOfferHidden) {
    Build(0, true);
    hp->HealthBooster();
    ads->rewarded.Open();
    ads->rewarded.Close();
    Seconds(1);
    // 1 is the neutral multiplier, so the hit points stay as they were.
    EXPECT_EQ(hp->HealthBoost, 1);
    EXPECT_FALSE(hp->HealthBoosterUI->visible());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace

/*
 * Checks that the balance in memory, the stored value and the label agree after coins are spent,
 * added or earned from an ad. A change is stored at once, while the label takes about a second to
 * catch up, so the tests step time before reading its final text.
 */
#include "engine/platform/Preferences.h"
#include "progression/ShopFixture.h"

using game::SaveSystem;

namespace {

class MoneyManagerTest : public testing_support::ShopFixture {};

TEST_F(MoneyManagerTest, FirstLaunchStoresAndShowsAnEmptyWallet) {
    Build();
    Seconds(1.1f);
    EXPECT_EQ(money->Money, 0.0f);
    EXPECT_TRUE(SaveSystem::KeyExists("Money"));
    EXPECT_EQ(money->MoneyText->text, "00");
}

TEST_F(MoneyManagerTest, SpendingCountsDownAndSavesBeforeTheLabelFinishes) {
    Build(1000);
    Seconds(1.1f);
    EXPECT_EQ(money->MoneyText->text, "1000");
    money->UseMoney(150);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("Money"), 850.0f);
    Seconds(0.5f);
    const int midway = std::stoi(money->MoneyText->text);
    EXPECT_GT(midway, 850);
    EXPECT_LT(midway, 1000);
    Seconds(0.6f);
    EXPECT_EQ(money->MoneyText->text, "850");
}

TEST_F(MoneyManagerTest, ChangesRefreshTheUpgradePanels) {
    Build(30);
    ASSERT_EQ(damage.price->text, "50");
    money->AddMoney(100);
    // 130 coins now cover the price of 50, so the panel must switch from the ad to the coin offer
    // by itself.
    EXPECT_TRUE(damage.coin->activeSelf());
    EXPECT_FALSE(damage.ad->activeSelf());
    EXPECT_TRUE(health.coin->activeSelf());
}

TEST_F(MoneyManagerTest, FreeCoinsArriveOneSecondAfterTheReward) {
    Build(20, true);
    money->ShowAd();
    WatchRewarded();
    EXPECT_EQ(money->Money, 20.0f);
    Seconds(1.0f);
    // The watched ad adds 500 coins: 20 + 500 = 520.
    EXPECT_EQ(money->Money, 520.0f);
    EXPECT_EQ(SaveSystem::Load("Money", 0.0f), 520.0f);
    EXPECT_TRUE(lc->ParticleForce->activeSelf());
    Seconds(1.1f);
    EXPECT_EQ(money->MoneyText->text, "520");
    EXPECT_FALSE(lc->ParticleForce->activeSelf());
}

TEST_F(MoneyManagerTest, FreeCoinsNeedAWatchedAd) {
    Build(20);
    money->ShowAd();  // nothing ready
    // The request above found no ad and must not be honoured later, when one has loaded.
    AdReady();
    money->ShowAd();
    ads->rewarded.Open();
    ads->rewarded.Close();
    Seconds(3);
    EXPECT_EQ(money->Money, 20.0f);
}

}  // namespace

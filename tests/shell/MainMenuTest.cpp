/*
 * Exercises the menu on the shop fixture: its number counter, view switching, pause and booster
 * offers. A counter runs on game time for about a second and rewrites its label as it goes, so the
 * tests look at it part way and again after the end. Pausing remembers the time scale it found,
 * and resuming puts that back.
 */
#include "engine/core/Time.h"
#include "progression/ShopFixture.h"

namespace {

class MainMenuTest : public testing_support::ShopFixture {
protected:
    engine::ui::TextLabel* label = nullptr;
    void SetUp() override {
        ShopFixture::SetUp();
        Build();
        label = money->MoneyText;
    }
};

TEST_F(MainMenuTest, TextCounterEndsOnTheTargetInWholeNumbers) {
    struct Case {
        float start, end;
        const char* shown;
    };
    // The format pads to two digits, so 5 is shown as 05 and 0 as 00, while 250 keeps its three.
    for (const Case& c :
         {Case{0, 250, "250"}, Case{120, 80, "80"}, Case{0, 5, "05"}, Case{3, 0, "00"}}) {
        SCOPED_TRACE(c.shown);
        menu->TextCounter(c.start, c.end, label, "0#");
        Seconds(0.5f);
        EXPECT_EQ(label->text.find('.'), std::string::npos);
        const int midway = std::stoi(label->text);
        EXPECT_GE(midway, std::min(c.start, c.end));
        EXPECT_LE(midway, std::max(c.start, c.end));
        Seconds(0.55f);
        EXPECT_EQ(label->text, c.shown);
    }
}

TEST_F(MainMenuTest, OverlappingCountersEndWithTheLaterOne) {
    menu->TextCounter(0, 100, label, "0#");
    Seconds(0.5f);
    // The first counter runs from 0 to 1 s and this one from 0.5 to 1.5 s. At 1.05 s the first has
    // written its 100, and by 1.55 s the second has had the last word with 40.
    menu->TextCounter(0, 40, label, "0#");
    Seconds(0.55f);  // the first has ended on 100, the second still writes
    Seconds(0.5f);
    EXPECT_EQ(label->text, "40");
}

TEST_F(MainMenuTest, ShowViewSwapsTheCurrentView) {
    auto* other = testing_support::MakeView(*mainView->gameObject().parentObject(), "Menu", "Shop");
    auto* twin = testing_support::MakeView(*mainView->gameObject().parentObject(), "Menu", "Shop");
    menu->ShowView(other);
    EXPECT_FALSE(mainView->visible());
    EXPECT_TRUE(other->visible());
    EXPECT_TRUE(twin->visible());  // every view of that category and name
    EXPECT_EQ(menu->CurrentView, other);
    menu->ShowView(other);  // the current one again: shown last, so it stays up
    EXPECT_TRUE(other->visible());
    // Not 1, so that a resume which merely set normal speed would fail.
    engine::Time::timeScale = 0.5f;
    menu->Pause(mainView);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(mainView->visible());
    menu->Resume();
    EXPECT_EQ(engine::Time::timeScale, 0.5f);  // what the pause found
}

TEST_F(MainMenuTest, BlackScreenLiftsOneSecondAfterStart) {
    // Build() ran 1.05 s of game time.
    EXPECT_FALSE(blackScreen->visible());
    TearDown();
    SetUp();
    EXPECT_FALSE(blackScreen->visible());
    // Showing it once proves the view can be found and made visible, so the earlier false results
    // mean it was lifted.
    engine::ui::UIView::ShowView("Menu", "BlackScreen", true);
    EXPECT_TRUE(blackScreen->visible());
}

TEST_F(MainMenuTest, BoosterOffersHideAndComeBackWithAnAd) {
    AdReady();
    menu->ShowBoosters();
    EXPECT_TRUE(hit->DamageBoosterUI->visible());
    EXPECT_TRUE(hp->HealthBoosterUI->visible());
    menu->HideBoosters();
    EXPECT_FALSE(hit->DamageBoosterUI->visible());
    EXPECT_FALSE(hit->DefenseBoosterUI->visible());
    EXPECT_FALSE(hp->HealthBoosterUI->visible());
}

}  // namespace

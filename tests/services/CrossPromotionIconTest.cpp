/*
 * Tests which promoted game the icon button shows, what a tap does and when the button hides. Most
 * tests write a cache first and build the scene with an unreachable server, so the choice depends
 * on saved state alone; one serves a new list to see the icon appear later. The saved index names
 * the next entry to try, and it moves on as soon as a game is shown.
 */
#include "engine/core/Time.h"
#include "services/CrossPromotionFixture.h"

#include <gmock/gmock.h>

namespace {

using game::SaveSystem;
using testing_support::kSelfPackage;
using testing_support::kStorePage;

class CrossPromotionIconTest : public testing_support::CrossPromotionFixture {
protected:
    // Nothing listens there: the start runs from the cache alone.
    static constexpr const char* kNoServer = "https://127.0.0.1:1/games.json";
};

// With a at 0, b at 1 and this game at 2, a saved 1 shows b and saves 2. A saved 2 lands on this
// game, moves on to a and saves 1. Values outside the list also end at a.
TEST_F(CrossPromotionIconTest, SavedIndexIsClampedAndSkipsThisGame) {
    struct Case {
        int32_t saved;
        const char* shown;
        int32_t savedAfter;
    };
    const Case cases[] = {
        {1, "com.example.b", 2},
        {2, "com.example.a", 1},  // this game, last in the list: wraps to the first
        {3, "com.example.a", 1},  // the list's length, saved after the last game was shown
        {-5, "com.example.a", 1},
        {1000, "com.example.a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Each case needs its own folder and preferences, as the build before it has already moved
        // the saved index.
        FreshState();
        SeedCache({"com.example.a", "com.example.b", kSelfPackage}, {true, true, true});
        SaveSystem::Save("currentPromoIcon", c.saved);
        Build(kNoServer);
        ASSERT_TRUE(Showing());
        EXPECT_EQ(icon->shownLink(), std::string(kStorePage) + c.shown);
        EXPECT_EQ(SaveSystem::Load("currentPromoIcon", -1), c.savedAfter);
    }
}

TEST_F(CrossPromotionIconTest, TapOpensTheStorePageAndTheNextGameShowsASecondLater) {
    SeedCache({"com.example.a", "com.example.b", "com.example.c"}, {true, true, true});
    Build(kNoServer);
    ASSERT_TRUE(Showing());
    // Real-time waits: the button works while game time stands still.
    engine::Time::timeScale = 0.0f;
    // The link opens at once, while the button and its picture hide until the next game is due.
    button->onClick.Invoke();
    EXPECT_THAT(opened, testing::ElementsAre(std::string(kStorePage) + "com.example.a"));
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(image->gameObject().activeSelf());
    button->onClick.Invoke();  // a tap on the hidden button does nothing
    EXPECT_EQ(opened.size(), 1u);
    Seconds(0.9f);
    EXPECT_FALSE(Showing());
    // 0.9 + 0.2 = 1.1 s, just past the one-second wait.
    Seconds(0.2f);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(icon->shownLink(), std::string(kStorePage) + "com.example.b");
    button->onClick.Invoke();
    Seconds(1.1f);
    button->onClick.Invoke();
    Seconds(1.1f);
    EXPECT_THAT(opened, testing::ElementsAre(std::string(kStorePage) + "com.example.a",
                                             std::string(kStorePage) + "com.example.b",
                                             std::string(kStorePage) + "com.example.c"));
    // After the third of three games the turn comes back to the first.
    EXPECT_EQ(icon->shownLink(), std::string(kStorePage) + "com.example.a");
    engine::Time::timeScale = 1.0f;
}

TEST_F(CrossPromotionIconTest, NothingToShowHidesTheIconUntilAPictureArrives) {
    // Neither entry can be shown: the first is this game although it has a picture, the second has
    // no picture file.
    SeedCache({kSelfPackage, "com.example.nopicture"}, {true, false});
    Serve([&](testing_support::LoopbackHttp& s) {
        s.https().Get("/games.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(testing_support::PromoDocument(
                                {{kSelfPackage, "self.png"}, {"com.example.new", "new.png"}}),
                            "application/json");
        });
        // This game's own picture is served as well, so it is passed over for its identifier and
        // not for lack of an icon.
        for (const char* path : {"/self.png", "/new.png"})
            s.https().Get(path, [](const httplib::Request&, httplib::Response& res) {
                res.set_content(testing_support::SolidPng(5, 200, 5), "image/png");
            });
    });
    Build(server->Url("/games.json"));
    // The manager counts as initialised from the cache alone, before the download has brought
    // anything to show.
    EXPECT_TRUE(manager->init);
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(image->gameObject().activeSelf());
    ASSERT_TRUE(StepUntilIconPass());
    ASSERT_TRUE(Showing());
    EXPECT_EQ(icon->shownLink(), std::string(kStorePage) + "com.example.new");
}

TEST_F(CrossPromotionIconTest, WithoutAManagerTheButtonStaysHidden) {
    LoadScene([this](engine::Scene& s) {
        engine::SceneObject& obj = s.CreateObject("PromoIcon");
        button = obj.AddComponent<engine::ui::UIButton>();
        image = obj.CreateChild("Picture").AddComponent<engine::ui::Image>();
        icon = obj.AddComponent<game::CrossPromotionIcon>();
        icon->button = button;
        icon->Icon = image;
    });
    // Two seconds is longer than the wait between icons, so a late appearance would be noticed.
    Seconds(2.0f);
    EXPECT_FALSE(Showing());
    button->onClick.Invoke();
    EXPECT_TRUE(opened.empty());
}

}  // namespace

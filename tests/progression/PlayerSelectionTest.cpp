// The character browser in the game scene as the game builds it, pressed through its
// buttons, and a small hand-made browser for the slider rules of short skin lists.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "common/Taps.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AnalyticsLog.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/SaveSystem.h"
#include "game/progression/GameData.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerData.h"
#include "game/progression/PlayerSelection.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"
#include "game/services/AdManager.h"

#include <fstream>

namespace {

using game::PlayerData;
using game::PlayerSelection;
using game::SaveSystem;
namespace menu = game::menu;

// Builds the real game scene with scripted ads and works the character browser through taps, as a
// player would. The tests then read the outcome from the browser's public state, the worn material
// and the store. Build sets ps, which points into that scene, so it has to be fetched again after
// each new build.
class PlayerSelectionTest : public testing_support::SceneFixture {
protected:
    testing_support::ScriptedAds* ads = nullptr;
    PlayerSelection* ps = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        ads = &testing_support::ScriptedAds::Install();
    }
    void TearDown() override {
        // The scene goes first, while the scripted ads are still installed; the null SDK then
        // keeps them from reaching the next test.
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }

    /// The game scene after a previous run saved `coins`; its black screen has lifted.
    void Build(float coins = 0.0f) {
        // Zero leaves the store alone rather than saving 0, so a later Build() with no argument
        // keeps the balance of the run before it.
        if (coins > 0.0f)
            SaveSystem::Save("Money", coins);
        LoadScene([](engine::Scene& s) { game::BuildGameScene(s); }, game::kGameSceneIndex);
        Seconds(1.5f);
        ps = PlayerSelection::Instance;
        ASSERT_NE(ps, nullptr);
    }
    void AdReady() {
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
        Frames(2);
    }
    engine::SceneObject* Find(const char* name) const {
        return engine::Engine::Get().scenes().ActiveScene()->Find(name);
    }
    /// Taps the control as a finger would; false when it is hidden or covered.
    bool Tap(const char* name) {
        if (!testing_support::TapButton(name))
            return false;
        Seconds(0.4f);  // the panels' transitions
        return true;
    }
    PlayerData* Data(int i) const { return ps->Players[i]->GetComponent<PlayerData>(); }
    static bool Shown(const engine::ui::UIContainer* c) { return c && c->visible(); }
    float Money() const { return game::MoneyManager::Instance->Money; }
    // Returns the material itself, so tests can compare it by address with the entries in Skins.
    // Only the first painted mesh is looked at.
    engine::Material* Worn(int character) const {
        return Data(character)->MeshesToPaint.front()->sharedMaterial();
    }
    /// A fresh profile with an ad ready previews `skin` and asks for it for an ad.
    void StartSkinAd(int skin) {
        Build();
        AdReady();
        ASSERT_TRUE(Tap(menu::kCharactersButton));
        OpenSkinPanelAndPreview(skin);
        // The preview brings up the buy controls, whose transition has to finish before the ad
        // button is tapped.
        Seconds(0.4f);
        ASSERT_TRUE(Tap(menu::kSkinAdButton));
    }
    void OpenSkinPanelAndPreview(int skin) {
        ASSERT_TRUE(Tap(menu::kSkinButton));
        // The slider's value is the skin's index, and setting it previews that skin as dragging
        // would. The skin button toggles the panel, so this helper expects to find it closed.
        ps->ColorSlider->SetValue(static_cast<float>(skin));
        Frames(1);
    }
};

TEST_F(PlayerSelectionTest, FreshProfilePlaysTheFirstCharacterInItsFirstSkin) {
    Build();
    ASSERT_GE(ps->Players.size(), 4u);
    EXPECT_TRUE(ps->PlayerUnlocks[0]);
    for (size_t i = 1; i < ps->Players.size(); ++i)
        EXPECT_EQ(ps->PlayerUnlocks[i], ps->PlayerPrices[i] == 0) << i;
    EXPECT_EQ(ps->CurrentSelected, 0);
    EXPECT_EQ(ps->CurrentPlayer, ps->Players[0]);
    for (size_t i = 0; i < ps->Players.size(); ++i)
        EXPECT_EQ(ps->Players[i]->activeSelf(), i == 0) << i;
    EXPECT_EQ(Data(0)->CurrentSkin, 0);
    EXPECT_EQ(Worn(0), Data(0)->Skins[0]);
    for (const PlayerData* d : {Data(0), Data(1), Data(2), Data(3)})
        EXPECT_GE(d->Skins.size(), 4u);
}

TEST_F(PlayerSelectionTest, BrowsingWrapsBothWaysAndClosingShowsTheCurrentAgain) {
    Build();
    ASSERT_TRUE(Tap(menu::kCharactersButton));
    const int last = static_cast<int>(ps->Players.size()) - 1;
    // Stepping back from index 0 lands on the last character, and stepping on from there returns
    // to 0.
    ASSERT_TRUE(Tap(menu::kCharacterPreviousButton));
    EXPECT_EQ(ps->tempCar, last);
    EXPECT_TRUE(ps->Players[last]->activeSelf());
    EXPECT_FALSE(ps->Players[0]->activeSelf());
    ASSERT_TRUE(Tap(menu::kCharacterNextButton));
    EXPECT_EQ(ps->tempCar, 0);
    ASSERT_TRUE(Tap(menu::kCharacterNextButton));
    EXPECT_EQ(ps->tempCar, 1);
    // Shown before its object was ever active: its skin state was read for the redraw.
    EXPECT_TRUE(Data(1)->started());
    EXPECT_EQ(Data(1)->SkinUnlocks.size(), Data(1)->Skins.size());
    ASSERT_TRUE(Tap(menu::kCharactersBackButton));
    // Closing drops the browsed character 1 and goes back to the selected one, since browsing
    // alone selects nothing.
    EXPECT_EQ(ps->tempCar, 0);
    EXPECT_TRUE(ps->Players[0]->activeSelf());
    EXPECT_FALSE(ps->Players[1]->activeSelf());
}

TEST_F(PlayerSelectionTest, LockedCharacterShowsItsPriceAndCannotBeSelected) {
    Build(100.0f);
    ASSERT_TRUE(Tap(menu::kCharactersButton));
    EXPECT_TRUE(Shown(ps->SelectedPlayerView));
    ASSERT_TRUE(Tap(menu::kCharacterNextButton));
    EXPECT_TRUE(Shown(ps->LockView));
    EXPECT_FALSE(Shown(ps->PlayerColor));
    EXPECT_FALSE(Shown(ps->SelectPlayerView));
    EXPECT_FALSE(Shown(ps->SelectedPlayerView));
    auto* price = ps->LockView->gameObject().GetComponentInChildren<engine::ui::TextLabel>(true);
    EXPECT_EQ(price->text, "$" + std::to_string(ps->PlayerPrices[1]));
    ps->SelectCar();  // no control offers it; the call itself refuses too
    EXPECT_EQ(ps->CurrentSelected, 0);
    // The default of 9 tells a stored 0 from a missing key.
    EXPECT_EQ(SaveSystem::Load("CurrentSelected", 9), 0);
    EXPECT_TRUE(Tap(menu::kCharacterBuyButton));  // too few coins: nothing happens
    EXPECT_FALSE(ps->PlayerUnlocks[1]);
    EXPECT_EQ(Money(), 100.0f);
}

TEST_F(PlayerSelectionTest, BoughtAndSelectedCharacterSurvivesARestart) {
    Build(2000.0f);
    ASSERT_TRUE(Tap(menu::kCharactersButton));
    ASSERT_TRUE(Tap(menu::kCharacterNextButton));
    ASSERT_TRUE(Tap(menu::kCharacterBuyButton));
    const float left = 2000.0f - static_cast<float>(ps->PlayerPrices[1]);
    EXPECT_EQ(Money(), left);
    EXPECT_TRUE(ps->PlayerUnlocks[1]);
    EXPECT_FALSE(Shown(ps->LockView));
    EXPECT_TRUE(Shown(ps->SelectPlayerView));
    ASSERT_TRUE(Tap(menu::kCharacterSelectButton));
    EXPECT_TRUE(Shown(ps->SelectedPlayerView));
    EXPECT_EQ(ps->CurrentSelected, 1);
    ASSERT_TRUE(Tap(menu::kCharactersBackButton));

    // Only the store carries over to the new scene, so the unlock, the selection and the balance
    // must all have been saved by the taps above. Build also moves ps to the new browser.
    Build();  // the next level's fresh copy of the scene
    EXPECT_TRUE(ps->PlayerUnlocks[1]);
    EXPECT_EQ(ps->CurrentSelected, 1);
    EXPECT_TRUE(ps->Players[1]->activeSelf());
    EXPECT_FALSE(ps->Players[0]->activeSelf());
    EXPECT_EQ(Money(), left);
}

TEST_F(PlayerSelectionTest, SavedSelectionOrSkinThatCannotBePlayedFallsBackToTheFirst) {
    // Taken from GameData because no scene has been built yet that could supply the ID.
    const std::string rookie = game::GameData::Current().Players[0].PlayerID;
    struct Case {
        const char* name;
        int32_t selected;
        int32_t skin;
    };
    // Each row spoils both the selection and the skin: 40 and 99 lie past the lists, -1 and -3
    // below them, and character 2 exists but has not been unlocked. Every row must end at
    // character 0 in skin 0.
    for (const Case& c :
         {Case{"beyond the list", 40, 99}, Case{"negative", -1, -3}, Case{"locked", 2, 2}}) {
        SCOPED_TRACE(c.name);
        // Engine and platform are reset so that one row's saves cannot affect the next.
        engine::Engine::Get().Reset(1);
        testing_support::ResetPlatform();
        SaveSystem::Save("CurrentSelected", c.selected);
        SaveSystem::Save(rookie + "Skin", c.skin);
        Build();
        EXPECT_EQ(ps->CurrentSelected, 0);
        EXPECT_TRUE(ps->Players[0]->activeSelf());
        EXPECT_EQ(Data(0)->CurrentSkin, 0);
        EXPECT_EQ(Worn(0), Data(0)->Skins[0]);
    }
}

TEST_F(PlayerSelectionTest, LockedSkinIsPreviewedThenBoughtForFiveHundredCoins) {
    std::vector<std::string> lines;
    // The capture writes into a local list, so it is switched off again before the test ends.
    engine::log::SetCapture(&lines);
    engine::AnalyticsLog::Get().SetLogLines(true);
    Build(600.0f);
    ASSERT_TRUE(Tap(menu::kCharactersButton));
    OpenSkinPanelAndPreview(2);
    // A preview changes TempSkin and the painted material; CurrentSkin moves only with the
    // purchase.
    EXPECT_EQ(Data(0)->TempSkin, 2);
    EXPECT_EQ(Data(0)->CurrentSkin, 0);
    EXPECT_EQ(Worn(0), Data(0)->Skins[2]);  // worn as a preview
    EXPECT_TRUE(Shown(ps->BuyColor));
    EXPECT_TRUE(Shown(ps->BuyColorAD));
    // The lock is found as the swatch's first child, so the scene has to build it in that place.
    engine::SceneObject* lock = &ps->Colors[2]->transform().GetChild(0)->gameObject();
    EXPECT_TRUE(lock->activeSelf());
    Seconds(0.4f);
    ASSERT_TRUE(Tap(menu::kSkinBuyButton));
    // A skin costs 500 coins: 600 - 500 = 100.
    EXPECT_EQ(Money(), 100.0f);
    EXPECT_TRUE(Data(0)->SkinUnlocks[2]);
    EXPECT_EQ(Data(0)->CurrentSkin, 2);
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_FALSE(Shown(ps->BuyColor));
    // Ownership is stored under the player's ID followed by Skin and the index, while the skin
    // being worn uses the same key without the index.
    EXPECT_TRUE(SaveSystem::Load(Data(0)->PlayerID + "Skin2", false));
    ASSERT_TRUE(Tap(menu::kSkinButton));  // closing the panel keeps the bought skin on
    EXPECT_EQ(SaveSystem::Load(Data(0)->PlayerID + "Skin", 0), 2);
    EXPECT_EQ(Worn(0), Data(0)->Skins[2]);
    engine::AnalyticsLog::Get().SetLogLines(false);
    engine::log::SetCapture(nullptr);
    bool reported = false;
    for (const std::string& l : lines)
        reported |=
            l.find("skin_unlock") != std::string::npos && l.find("skin_2") != std::string::npos;
    EXPECT_TRUE(reported);

    // A preview that is not bought comes off when the panel closes.
    ASSERT_TRUE(Tap(menu::kSkinButton));
    // Skin 3 stays a preview this time. Closing must put back skin 2, the one bought above, rather
    // than the first skin.
    ps->ColorSlider->SetValue(3.0f);
    Frames(1);
    EXPECT_EQ(Worn(0), Data(0)->Skins[3]);
    ASSERT_TRUE(Tap(menu::kSkinButton));
    EXPECT_EQ(Worn(0), Data(0)->Skins[2]);
    EXPECT_FALSE(Data(0)->SkinUnlocks[3]);
}

TEST_F(PlayerSelectionTest, AdUnlocksTheSkinOfferedWhenItStarted) {
    ASSERT_NO_FATAL_FAILURE(StartSkinAd(1));
    ASSERT_TRUE(ads->rewarded.showPending);
    // The skin is noted when the ad starts, so the reward goes to skin 1 even though the slider
    // moves on to 3 before the video ends.
    EXPECT_EQ(Data(0)->adSkin(), 1);
    ps->ColorSlider->SetValue(3.0f);  // previewing another skin while the ad is up
    ads->rewarded.WatchToEnd();
    Seconds(1.6f);
    EXPECT_TRUE(Data(0)->SkinUnlocks[1]);
    EXPECT_FALSE(Data(0)->SkinUnlocks[3]);
    // The reward listener has to be gone after use, or the next video would trigger it as well.
    EXPECT_EQ(game::AdManager::Instance->RewardedAdCompleted.ListenerCount(), 0);
}

TEST_F(PlayerSelectionTest, AdClosedEarlyLeavesNoRewardBehind) {
    ASSERT_NO_FATAL_FAILURE(StartSkinAd(1));
    ads->rewarded.Open();
    ads->rewarded.Close();  // no reward earned
    Seconds(0.5f);
    game::AdManager* ads_ = game::AdManager::Instance;
    EXPECT_EQ(ads_->RewardedAdCompleted.ListenerCount(), 0);
    EXPECT_EQ(Data(0)->adSkin(), -1);
    // The next rewarded video (free coins) pays its own reward and unlocks nothing.
    ads->rewarded.FinishLoad();
    Frames(2);
    game::MoneyManager::Instance->ShowAd();
    ads->rewarded.WatchToEnd();
    Seconds(2.5f);
    // A listener left from the closed ad would have unlocked skin 1 during this video. The balance
    // has gone from 0 to the 500 free coins.
    EXPECT_FALSE(Data(0)->SkinUnlocks[1]);
    EXPECT_EQ(Money(), 500.0f);

    // A browser that goes with its scene takes a pending reward with it.
    ads->rewarded.FinishLoad();
    Frames(2);
    ps->ColorSlider->SetValue(2.0f);
    Seconds(0.4f);
    // Called directly, as only the pending listeners matter here. Their count must be above 0
    // first, or the zeros after the reload would prove nothing.
    Data(0)->BuyAd();
    EXPECT_GT(ads_->RewardedAdCompleted.ListenerCount(), 0);
    // The ad manager outlives the scene, so listeners that were not removed with it would go on
    // pointing at destroyed objects.
    engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
    Frames(1);
    EXPECT_EQ(ads_->RewardedAdCompleted.ListenerCount(), 0);
    EXPECT_EQ(ads_->RewardedAdEnded.ListenerCount(), 0);
}

TEST_F(PlayerSelectionTest, TheFightWearsTheBoughtCharacterAndItsSkin) {
    Build(3000.0f);
    ASSERT_TRUE(Tap(menu::kCharactersButton));
    ASSERT_TRUE(Tap(menu::kCharacterNextButton));
    ASSERT_TRUE(Tap(menu::kCharacterBuyButton));
    ASSERT_TRUE(Tap(menu::kCharacterSelectButton));
    // The skin panel works on the character now selected, so this previews skin 3 of character 1.
    OpenSkinPanelAndPreview(3);
    Seconds(0.4f);
    ASSERT_TRUE(Tap(menu::kSkinBuyButton));
    ASSERT_TRUE(Tap(menu::kCharactersBackButton));
    ASSERT_TRUE(Tap(menu::kPlayButton));
    Seconds(3.0f);
    // The one fighter carries the chosen body: its animator drives that body's bones.
    engine::SceneObject* player = Find("Player");
    auto* animator = player->GetComponent<engine::Animator>();
    // The animator must have been switched to the body of character 1, with the hips directly
    // under it; otherwise the fight would move a different body from the one shown.
    EXPECT_EQ(animator->skeletonRoot, ps->Players[1]);
    engine::Transform* hips = animator->bone(engine::HumanBone::Hips);
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(hips->parent(), &ps->Players[1]->transform());
    EXPECT_TRUE(ps->Players[1]->activeInHierarchy());
    EXPECT_EQ(Worn(1), Data(1)->Skins[3]);
}

// A browser built by hand: two characters with one and two skins.
class ShortSkinListTest : public testing_support::SceneFixture {
protected:
    PlayerSelection* ps = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        // Everything is filled in inside the builder, before the first frame runs, so the
        // components start with complete lists.
        LoadScene([this](engine::Scene& s) {
            engine::SceneObject& root = s.CreateObject("Browser");
            ps = root.AddComponent<PlayerSelection>();
            ps->ColorSlider = root.CreateChild("Slider").AddComponent<engine::ui::Slider>();
            ps->ColorSlider->SetWholeNumbers(true);
            // A hand-made scene has to connect the slider itself; without this, SetValue would
            // paint nothing.
            ps->ColorSlider->onValueChanged.AddListener([this](float v) { ps->PaintChange(v); });
            ps->LayoutOffset = {0.0f, 50.0f};
            // Three swatches for at most two skins, so there is a spare one that the browser must
            // hide.
            for (int i = 0; i < 3; ++i) {
                engine::SceneObject& sw = root.CreateChild("Swatch");
                sw.CreateChild("Lock");
                ps->Colors.push_back(sw.AddComponent<engine::ui::Image>());
            }
            for (int c = 0; c < 2; ++c) {
                engine::SceneObject& obj = s.CreateObject("Character" + std::to_string(c));
                auto* data = obj.AddComponent<PlayerData>();
                data->PlayerID = "Short" + std::to_string(c);
                data->MeshesToPaint.push_back(obj.AddComponent<engine::MeshRenderer>());
                // Gives character 0 one skin and character 1 two. Colors grows along with Skins,
                // so each skin has its swatch colour.
                for (int k = 0; k <= c; ++k) {
                    data->Skins.push_back(
                        engine::Material::Shared("short/skin" + std::to_string(k)));
                    data->Colors.push_back({1, 1, 1, 1});
                }
                ps->Players.push_back(&obj);
                ps->PlayerPrices.push_back(0);
            }
        });
        Frames(2);
    }
};

TEST_F(ShortSkinListTest, SliderRangeIsZeroToTwoAtOneAndItsFarEndWearsTheLastSkin) {
    for (int c : {0, 1}) {
        SCOPED_TRACE(c);
        if (c == 1)
            ps->Next();
        auto* data = ps->Players[c]->GetComponent<PlayerData>();
        // With one or two skins the range still ends at 2, and the handle rests at 1 although skin
        // 0 is worn.
        EXPECT_EQ(ps->ColorSlider->maxValue(), 2.0f);
        EXPECT_EQ(ps->ColorSlider->value(), 1.0f);
        EXPECT_EQ(data->CurrentSkin, 0);  // the redraw's own slider moves choose nothing
        EXPECT_FALSE(ps->Colors[2]->gameObject().activeSelf());
        // A swatch shows only for a skin that exists: one for character 0, two for character 1.
        EXPECT_EQ(ps->Colors[1]->gameObject().activeSelf(), c == 1);
        ps->OpenSkins();
        // A value of 2 is past both lists and is held to the last index, 0 for the first character
        // and 1 for the second.
        ps->ColorSlider->SetValue(2.0f);  // beyond the skins: the last one, locked
        const int last = static_cast<int>(data->Skins.size()) - 1;
        EXPECT_EQ(data->MeshesToPaint.front()->sharedMaterial(), data->Skins[last]);
        // Closing without buying puts the first skin back on, which only changes anything for
        // character 1.
        ps->Close();
        EXPECT_EQ(data->MeshesToPaint.front()->sharedMaterial(), data->Skins[0]);
    }
}

TEST(GameData, ShippedListIsSoundAndBadEntriesAreNamed) {
    game::GameData shipped;
    std::string error;
    ASSERT_TRUE(game::GameData::Read(game::GameData::ShippedPath(), shipped, error)) << error;
    EXPECT_GE(shipped.Players.size(), 4u);
    for (const auto& p : shipped.Players)
        EXPECT_GE(p.Skins.size(), 4u) << p.PlayerID;

    testing_support::TempDir dir;
    const std::string path = (dir.path() / "characters.json").string();
    const char* skin = R"({"Color": "#112233", "Accent": "#445566"})";
    // Builds one character as JSON text. The price is passed as a string but goes in unquoted, so
    // it is read as a number.
    auto entry = [&](const std::string& id, const std::string& price, const std::string& look,
                     const std::string& skins) {
        return R"({"PlayerID": ")" + id + R"(", "Price": )" + price + R"(, "Look": ")" + look +
               R"(", "Skins": [)" + skins + "]}";
    };
    struct Case {
        const char* name;
        std::string players;
        const char* says;
    };
    const std::string ok = entry("A", "0", "rookie", skin);
    // Each row carries one fault, and the text it looks for belongs to that fault. Where a good
    // entry comes first, the bad one is entry 1, as counting starts at 0.
    for (const Case& c : {
             Case{"repeated id", ok + "," + entry("A", "10", "ninja", skin), "entry 1 (A) repeats"},
             Case{"negative price", ok + "," + entry("B", "-5", "ninja", skin), "entry 1 (B)"},
             Case{"unknown look", ok + "," + entry("B", "5", "wizard", skin), "\"Look\""},
             Case{"no skins", ok + "," + entry("B", "5", "ninja", ""), "\"Skins\""},
             Case{"bad colour", ok + "," + entry("B", "5", "ninja", R"({"Color": "red"})"),
                  "skin 0"},
             Case{"first not free", entry("A", "9", "rookie", skin), "must be free"},
         }) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Read opens it.
        std::ofstream(path) << R"({"LayoutOffset": [0], "Players": [)" << c.players << "]}";
        game::GameData out;
        EXPECT_FALSE(game::GameData::Read(path, out, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace

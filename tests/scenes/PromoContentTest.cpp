#include "common/LoopbackHttp.h"
#include "common/ScriptedAds.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Scene.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/SaveSystem.h"
#include "game/scenes/PromoContent.h"
#include "game/scenes/Scenes.h"
#include "game/services/CrossPromotionManager.h"
#include "game/shell/Settings.h"

#include <gmock/gmock.h>

namespace {

class PromoContentTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(engine::Preferences::Get().Open(dir.path()));
        testing_support::ScriptedAds::Install();
        engine::SetUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        game::RegisterScenes(engine::Engine::Get().scenes());
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::SetUrlHandler({});
        engine::ads::InstallSdk(nullptr);
        engine::AudioMixer::Main().SetFloat("Volume", 0.0f);
    }
    void LoadGame() {
        engine::Engine::Get().scenes().LoadScene(game::kGameSceneIndex);
        Frames(1);
    }
    engine::ui::UIButton* Icon() {
        engine::SceneObject* obj =
            engine::Engine::Get().scenes().ActiveScene()->Find(game::menu::kPromoIconButton);
        return obj ? obj->GetComponent<engine::ui::UIButton>() : nullptr;
    }
    void TapIcon() {
        engine::ui::Ui().BuildDrawList();
        engine::ui::Ui().Tap(engine::ui::RectOf(Icon()->gameObject()).worldRect().center());
        Frames(1);
    }
    std::string Store(const std::string& id) { return game::LinksConfig::Current().StorePage + id; }

    testing_support::TempDir dir;
    std::vector<std::string> opened;
};

// The shipped list lies under assets/: the start menu shows its games without a network,
// never this game, and a tap opens the store page where the player taps.
TEST_F(PromoContentTest, ShippedGamesShowOnTheStartMenuAndATapOpensTheStore) {
    LoadGame();
    ASSERT_NE(Icon(), nullptr);
    ASSERT_TRUE(testing_support::StepFramesUntil([&] { return Icon()->interactable; }, 600));
    Seconds(1.1f);  // the black screen lifts
    for (const char* id : {"com.ringbrawl.drift", "com.ringbrawl.keep", "com.ringbrawl.golf",
                           "com.ringbrawl.drift"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Icon()->interactable);
        TapIcon();
        EXPECT_EQ(opened.back(), Store(id));
        EXPECT_FALSE(Icon()->interactable);
        Seconds(1.05f);
    }
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(game::SaveSystem::Load("PromoIconCount", 0), 4);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "0icon.png"));

    // The last second showed the second game again; a reload (the next level) reads the
    // cache first and goes on with the one after it.
    LoadGame();
    ASSERT_TRUE(Icon()->interactable);
    Seconds(1.1f);
    TapIcon();
    EXPECT_EQ(opened.back(), Store("com.ringbrawl.golf"));
}

}  // namespace

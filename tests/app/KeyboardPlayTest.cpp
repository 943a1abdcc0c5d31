#include "app/KeyboardPlay.h"

#include "engine/platform/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UIButton.h"
#include "game/scenes/HudContent.h"

#include "ui/UiTestFixture.h"

namespace {

using engine::Input;
using engine::Key;

class KeyboardPlayTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Input::Reset();
        engine::Engine::Get().AddSystem(&keys);
    }
    void TearDown() override {
        engine::Engine::Get().RemoveSystem(&keys);
        Input::Reset();
        UiFixture::TearDown();
    }
    engine::ui::UIButton& Button(const char* name, glm::vec2 at, int* clicks) {
        engine::SceneObject& o = Element(*canvas, name, at);
        o.AddComponent<engine::ui::Image>();
        auto* b = o.AddComponent<engine::ui::UIButton>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return *b;
    }
    void Press(Key k) {
        Input::SetKey(k, true);
        Frames(1);
        Input::SetKey(k, false);
        Frames(1);
    }
    app::KeyboardPlay keys;
};

}  // namespace

TEST_F(KeyboardPlayTest, KeysPressTheHudButtonsOnlyWhereATapWouldReachThem) {
    int attack = 0, counter = 0;
    Button(game::hud::kAttackButton, {300, 300}, &attack);
    auto& counterButton = Button(game::hud::kCounterButton, {900, 300}, &counter);
    Press(Key::J);
    EXPECT_EQ(attack, 1);
    EXPECT_EQ(counter, 0);

    // Held keys press once; a dialog over the button takes nothing and gives nothing.
    Input::SetKey(Key::K, true);
    Frames(5);
    Input::SetKey(Key::K, false);
    EXPECT_EQ(counter, 1);
    Element(*canvas, "Dialog", {900, 300}, {600, 600}).AddComponent<engine::ui::Image>();
    Press(Key::K);
    EXPECT_EQ(counter, 1);
    counterButton.interactable = false;
    Press(Key::K);
    EXPECT_EQ(counter, 1);
    Press(Key::L);  // no special button in this scene: nothing happens
}

TEST_F(KeyboardPlayTest, KeysMoveTheStickAndLetGoOfIt) {
    engine::SceneObject& s = Element(*canvas, "Stick", {300, 300}, {300, 300});
    auto* stick = s.AddComponent<engine::ui::Joystick>();
    std::vector<glm::vec2> seen;
    stick->onValueChanged.AddListener([&](glm::vec2 v) { seen.push_back(v); });
    Input::SetKey(Key::W, true);
    Frames(3);
    Input::SetKey(Key::D, true);
    Frames(1);
    Input::SetKey(Key::W, false);
    Input::SetKey(Key::D, false);
    Frames(1);
    const float d = 0.70710678f;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], glm::vec2(0, 1));
    EXPECT_NEAR(seen[1].x, d, 1e-5f);
    EXPECT_NEAR(seen[1].y, d, 1e-5f);
    EXPECT_EQ(seen[2], glm::vec2(0, 0));
}

TEST_F(KeyboardPlayTest, AKeyTapReachesTheUiInTheSameFrameAsAClick) {
    int attack = 0, counter = 0;
    Button(game::hud::kAttackButton, {300, 300}, &attack);
    Button(game::hud::kCounterButton, {900, 300}, &counter);
    // Between two frames: J goes down, and the mouse clicks the counter button.
    Input::SetKey(Key::J, true);
    engine::ui::Ui().Tap({900, 300});
    // The keyboard is stepped before the UI whenever it joined the frame loop: a system
    // that joins later still runs at its place.
    engine::Engine::Get().RemoveSystem(&keys);
    engine::Engine::Get().AddSystem(&keys);
    Frames(1);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(attack, 1);
    Input::SetKey(Key::J, false);
}

TEST_F(KeyboardPlayTest, AStickNoFingerCouldReachTakesNoKeysUntilItCan) {
    engine::SceneObject& s = Element(*canvas, "Stick", {300, 300}, {300, 300});
    s.AddComponent<engine::ui::Image>();
    auto* stick = s.AddComponent<engine::ui::Joystick>();
    std::vector<glm::vec2> seen;
    stick->onValueChanged.AddListener([&](glm::vec2 v) { seen.push_back(v); });
    // A dialog over the stick, as the menus' panels lie over the hidden HUD.
    engine::SceneObject& dialog = Element(*canvas, "Dialog", {300, 300}, {600, 600});
    dialog.AddComponent<engine::ui::Image>();
    Input::SetKey(Key::D, true);
    Frames(3);
    EXPECT_TRUE(seen.empty());
    // The key still held reaches the stick once it can be reached, on the UI as the last
    // frame left it: one frame on.
    dialog.SetActive(false);
    Frames(1);
    EXPECT_TRUE(seen.empty());
    Frames(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], glm::vec2(1, 0));
    dialog.SetActive(true);  // letting go always reaches it
    Input::SetKey(Key::D, false);
    Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], glm::vec2(0, 0));
}

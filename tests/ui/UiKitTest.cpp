#include "engine/core/Time.h"
#include "engine/tween/TweenScheduler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/ScreenFit.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiTweens.h"

#include "ui/UiTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine::ui;
using engine::SceneObject;
using engine::Screen;

namespace {

class UiKit : public testing_support::UiFixture {};

void ExpectRect(const Rect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(UiKit, RectTransformFollowsAnchorsPivotScaleAndScreen) {
    SceneObject& panel = CreateElement(*canvas, "panel", {400, 200});  // centred
    SceneObject& corner = CreateElement(panel, "corner", {50, 50});
    auto& c = RectOf(corner);
    c.anchorMin = c.anchorMax = {1, 1};
    c.pivot = {1, 1};
    c.anchoredPosition = {-10, -10};
    SceneObject& bar = CreateElement(panel, "bar", {0, 20});
    auto& b = RectOf(bar);
    b.anchorMin = {0, 0};
    b.anchorMax = {1, 0};
    b.pivot = {0.5f, 0};

    ExpectRect(RectOf(panel).worldRect(), {760, 440}, {1160, 640});
    ExpectRect(c.worldRect(), {1100, 580}, {1150, 630});
    ExpectRect(b.worldRect(), {760, 440}, {1160, 460});

    // The panel's scale shrinks its children about its pivot (the screen centre).
    panel.transform().SetLocalScale(glm::vec3(0.5f));
    ExpectRect(RectOf(panel).worldRect(), {860, 490}, {1060, 590});
    ExpectRect(c.worldRect(), {1030, 540 + 20}, {1055, 540 + 45});
    panel.transform().SetLocalScale(glm::vec3(1.0f));

    // Half the reference resolution: everything halves.
    Screen::size = {960, 540};
    ExpectRect(c.worldRect(), {550, 290}, {575, 315});
}

TEST_F(UiKit, CanvasScalesToTheShorterSideAndSafeAreasKeepOutOfTheInsets) {
    // Upright or sideways, a control keeps its size: the shorter side is always 1080 units.
    const auto& c = *canvas->GetComponent<Canvas>();
    for (glm::vec2 screen : {glm::vec2{720, 1280}, glm::vec2{1280, 720}, glm::vec2{2400, 1080}}) {
        Screen::size = screen;
        EXPECT_NEAR(std::min(c.size().x, c.size().y), 1080.0f, 1e-2f);
    }
    Screen::size = {1080, 2400};
    Screen::safeInsets = {10, 60, 20, 110};
    SceneObject& safe = CreateElement(*canvas, "safe");
    safe.AddComponent<SafeArea>();
    SceneObject& inner = CreateElement(safe, "inner");
    inner.AddComponent<SafeArea>();  // already inside: no second inset
    SceneObject& back = CreateElement(safe, "back");
    back.AddComponent<SafeArea>()->bleed = true;
    Frames(1);
    ExpectRect(RectOf(safe).worldRect(), {10, 60}, {1060, 2290});
    ExpectRect(RectOf(inner).worldRect(), {10, 60}, {1060, 2290});
    ExpectRect(RectOf(back).worldRect(), {0, 0}, {1080, 2400});

    // What encloses an element is looked up again when it moves: out of the safe element it
    // keeps out of the insets itself, and a bleed outside any safe element has nothing to undo.
    inner.transform().SetParent(&canvas->transform(), false);
    back.transform().SetParent(&canvas->transform(), false);
    Screen::safeInsets = {30, 60, 20, 110};  // and the insets are read each frame
    Frames(1);
    ExpectRect(RectOf(safe).worldRect(), {30, 60}, {1060, 2290});
    ExpectRect(RectOf(inner).worldRect(), {30, 60}, {1060, 2290});
    ExpectRect(RectOf(back).worldRect(), {0, 0}, {1080, 2400});
    // Under an element that gains a safe area, it is enclosed from then on.
    SceneObject& later = CreateElement(*canvas, "later");
    inner.transform().SetParent(&later.transform(), false);
    Frames(1);
    later.AddComponent<SafeArea>();
    Frames(1);
    ExpectRect(RectOf(inner).worldRect(), {30, 60}, {1060, 2290});
    later.GetComponent<SafeArea>()->bleed = true;  // now inner keeps out of them itself
    Frames(1);
    ExpectRect(RectOf(inner).worldRect(), {30, 60}, {1060, 2290});
    Screen::safeInsets = glm::vec4{0.0f};
}

TEST_F(UiKit, OrientedPositionFollowsTheScreensShape) {
    SceneObject& e = CreateElement(*canvas, "e");
    auto* at = e.AddComponent<OrientedPosition>();
    at->landscape = {0, -60};
    at->portrait = {0, -200};
    Screen::size = {720, 1280};
    Frames(1);
    EXPECT_EQ(RectOf(e).anchoredPosition, glm::vec2(0, -200));
    Screen::size = {1280, 720};
    Frames(1);
    EXPECT_EQ(RectOf(e).anchoredPosition, glm::vec2(0, -60));
}

TEST_F(UiKit, TapsReachTheFrontmostVisibleInteractableButton) {
    int back = 0, front = 0;
    SceneObject& backObj = Element(*canvas, "back", {500, 500});
    auto* backBtn = backObj.AddComponent<UIButton>();
    backObj.AddComponent<Image>();
    backBtn->onClick.AddListener([&] { ++back; });
    SceneObject& frontObj = Element(*canvas, "front", {550, 500});  // overlaps on the right
    auto* frontBtn = frontObj.AddComponent<UIButton>();
    frontObj.AddComponent<Image>();
    frontBtn->onClick.AddListener([&] { ++front; });
    // A label over the front button does not stop the tap.
    Element(frontObj, "label", {0, 0}).AddComponent<TextLabel>()->text = "Go";

    Tap({420, 500});  // only the back one is there
    Tap({560, 500});  // both: the later sibling is on top
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);

    frontBtn->interactable = false;  // a disabled surface swallows the tap
    Tap({560, 500});
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);

    frontObj.SetActive(false);  // gone: the tap reaches the button behind
    Tap({560, 500});
    EXPECT_EQ(back, 2);

    // Pressed on the button, released elsewhere: no click.
    Ui().Press({420, 500});
    Ui().Drag({1500, 900});
    Ui().Release({1500, 900});
    Frames(1);
    Tap({1500, 900});  // empty space
    EXPECT_EQ(back, 2);
}

TEST_F(UiKit, TapIfReachableTapsOnlyWhereAFingerWouldReachTheButton) {
    int back = 0, front = 0;
    SceneObject& backObj = Element(*canvas, "back", {500, 500});
    backObj.AddComponent<Image>();
    backObj.AddComponent<UIButton>()->onClick.AddListener([&] { ++back; });
    SceneObject& frontObj = Element(*canvas, "front", {550, 500});  // covers back's centre
    frontObj.AddComponent<Image>();
    auto* frontBtn = frontObj.AddComponent<UIButton>();
    frontBtn->onClick.AddListener([&] { ++front; });

    EXPECT_FALSE(Ui().TapIfReachable(backObj));  // its centre lies under the front one
    EXPECT_TRUE(Ui().TapIfReachable(backObj, 0, {0.1f, 0.5f}));  // its uncovered left edge
    EXPECT_TRUE(Ui().TapIfReachable("front"));
    EXPECT_FALSE(Ui().TapIfReachable("nowhere"));
    Frames(1);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);

    frontBtn->interactable = false;
    EXPECT_FALSE(Ui().TapIfReachable(frontObj));
    EXPECT_FALSE(Ui().TapIfReachable(backObj));  // the disabled one still covers it
    frontObj.SetActive(false);
    EXPECT_FALSE(Ui().TapIfReachable(frontObj));
    EXPECT_TRUE(Ui().TapIfReachable(backObj));
    Frames(1);
    EXPECT_EQ(back, 2);
    EXPECT_EQ(front, 1);
}

TEST_F(UiKit, HiddenViewsTakeNoTapsAndViewsAreAddressedByCategoryAndName) {
    SceneObject& a = CreateElement(*canvas, "menuA", {1920, 1080});
    auto* viewA = a.AddComponent<UIView>();
    viewA->category = "Menu";
    viewA->name = "Main";
    SceneObject& b = CreateElement(*canvas, "menuB", {1920, 1080});
    auto* viewB = b.AddComponent<UIView>();
    viewB->category = "Menu";
    viewB->name = "Main";
    SceneObject& other = CreateElement(*canvas, "other", {1920, 1080});
    auto* otherView = other.AddComponent<UIView>();
    otherView->category = "Menu";
    otherView->name = "Other";

    int clicks = 0, hidden = 0;
    auto* btn = Element(a, "play", {960, 540}).AddComponent<UIButton>();
    btn->onClick.AddListener([&] { ++clicks; });
    viewA->onHidden.AddListener([&] { ++hidden; });

    EXPECT_EQ(UIView::GetViews("Menu", "Main").size(), 2u);
    engine::Time::timeScale = 0.0f;  // the views animate in real time anyway
    UIView::HideView("Menu", "Main");
    EXPECT_FALSE(viewA->visible());  // at once
    EXPECT_FALSE(UIView::IsViewVisible("Menu", "Main"));
    EXPECT_TRUE(otherView->visible());
    Tap({960, 540});  // mid-fade: already takes no tap
    EXPECT_EQ(clicks, 0);
    Frames(30);
    EXPECT_EQ(viewA->alpha(), 0.0f);
    EXPECT_EQ(hidden, 1);
    Tap({960, 540});
    EXPECT_EQ(clicks, 0);

    // Showing the view that is already hiding: both requested, the show wins.
    UIView::HideView("Menu", "Main");
    UIView::ShowView("Menu", "Main");
    Frames(30);
    EXPECT_TRUE(viewA->visible());
    EXPECT_TRUE(viewB->visible());
    EXPECT_EQ(viewA->alpha(), 1.0f);
    EXPECT_EQ(RectOf(a).viewScale, 1.0f);
    EXPECT_EQ(hidden, 1);  // the replaced hide never reported its end
    Tap({960, 540});
    EXPECT_EQ(clicks, 1);

    // The draw list carries the fade for the renderer.
    viewA->Hide();
    Frames(5);
    const auto& items = Ui().BuildDrawList();
    EXPECT_TRUE(items.empty() || items.front().color.a < 1.0f);
}

TEST_F(UiKit, EventsInOneFrameSeeWhatEarlierHandlersDid) {
    SceneObject& v = CreateElement(*canvas, "v", {1920, 1080});
    auto* view = v.AddComponent<UIView>();
    int clicks = 0;
    auto* btn = Element(v, "close", {960, 540}).AddComponent<UIButton>();
    btn->onClick.AddListener([&] {
        ++clicks;
        view->Hide();
    });
    Ui().Tap({960, 540});
    Ui().Tap({960, 540});  // a double tap: the second lands on a view already going away
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiKit, ViewStartingHiddenIsNeitherDrawnNorHit) {
    SceneObject& v = CreateElement(*canvas, "v", {1920, 1080});
    v.SetActive(false);
    auto* view = v.AddComponent<UIView>();
    view->startHidden = true;
    v.AddComponent<Image>();
    int clicks = 0;
    Element(v, "b", {960, 540}).AddComponent<UIButton>()->onClick.AddListener([&] { ++clicks; });
    v.SetActive(true);  // wakes now, hidden
    EXPECT_FALSE(view->visible());
    Tap({960, 540});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Ui().BuildDrawList().empty());
}

TEST_F(UiKit, SliderNotifiesOnlyOnNewValues) {
    auto* slider = Element(*canvas, "slider", {960, 540}, {1000, 40}).AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);  // rounds to 3
    slider->SetValue(3.0f);  // same: silent
    slider->SetValue(42);    // clamped to 10
    slider->SetMaxValue(2);  // re-clamps to 2, notifying
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(seen, (std::vector<float>{3, 10, 2}));
    EXPECT_EQ(slider->value(), 1.0f);

    // Dragging along it as a player does: the right quarter.
    Ui().Press({460 + 750, 540});
    Frames(1);
    EXPECT_EQ(slider->value(), 2.0f);  // 1.5 rounds up
    Ui().Drag({400, 540});             // past the left end
    Ui().Release({400, 540});
    Frames(1);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(seen.back(), 0.0f);
}

TEST_F(UiKit, ProgressorAnimatesWithItsOwnSettingsAndReportsEveryStep) {
    auto* p = CreateElement(*canvas, "bar").AddComponent<Progressor>();
    p->toValue = 4;
    p->animationDurationSeconds = 1.0f;
    p->animationEase = engine::tween::Ease::Linear;
    std::vector<float> values;
    p->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    p->SetValueAt(1);
    EXPECT_EQ(values, (std::vector<float>{1}));
    EXPECT_FLOAT_EQ(p->progress(), 0.25f);

    p->SetValue(3);
    EXPECT_EQ(p->currentValue(), 1.0f);  // animation starts on the next step
    EXPECT_EQ(p->targetValue(), 3.0f);
    Seconds(0.5f);
    EXPECT_NEAR(p->currentValue(), 2.0f, 0.05f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(p->currentValue(), 3.0f);
    EXPECT_GE(values.size(), 55u);  // one per frame
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    p->SetValue(99);  // clamped to the range
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(p->currentValue(), 4.0f);
    EXPECT_FLOAT_EQ(p->progress(), 1.0f);
    p->SetValue(0);
    p->SetValueAt(2);  // jumps, stopping the animation
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(p->currentValue(), 2.0f);
}

TEST_F(UiKit, TextLabelCountsRenderedCharactersOnly) {
    auto* label = CreateElement(*canvas, "t").AddComponent<TextLabel>();
    struct Case {
        const char* text;
        int count;
        const char* rendered;
    };
    const Case cases[] = {
        {"125", 3, "125"},
        {"<b>12</b>", 2, "12"},
        {"a<color=#f00>b</color>", 2, "ab"},
        {"1 < 2", 5, "1 < 2"},
        {"", 0, ""},
        {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->text = c.text;
        EXPECT_EQ(label->characterCount(), c.count);
        EXPECT_EQ(label->renderedText(), c.rendered);
    }
    label->text = "12";
    label->SetCharScale(1, glm::vec3(2));
    label->SetCharScale(5, glm::vec3(3));  // beyond the rendered characters: ignored
    EXPECT_EQ(label->charScale(1), glm::vec3(2));
    EXPECT_EQ(label->charScale(0), glm::vec3(1));
    EXPECT_EQ(label->charScale(5), glm::vec3(1));
}

TEST_F(UiKit, JoystickDeliversUnitVectorsAndZeroOnRelease) {
    auto* stick = Element(*canvas, "stick", {300, 300}, {200, 200}).AddComponent<Joystick>();
    std::vector<glm::vec2> seen;
    stick->onValueChanged.AddListener([&](glm::vec2 v) { seen.push_back(v); });
    Ui().Press({350, 300});   // half way right
    Ui().Drag({300, 1000});   // far up: limited to the unit circle
    Ui().Drag({1000, 1000});  // diagonal
    Ui().Release({1000, 1000});
    Frames(1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0].x, 0.5f, 1e-5f);
    EXPECT_NEAR(seen[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(seen[2].x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(seen[2].y, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(seen[3], glm::vec2(0));
}

TEST_F(UiKit, LayoutGroupLinesUpActiveChildren) {
    SceneObject& row = Element(*canvas, "row", {500, 500}, {600, 100});
    auto* layout = row.AddComponent<LayoutGroup>();
    layout->spacing = 10;
    SceneObject& a = CreateElement(row, "a", {100, 50});
    SceneObject& gone = CreateElement(row, "gone", {100, 50});
    SceneObject& c = CreateElement(row, "c", {50, 50});
    gone.SetActive(false);
    layout->Apply();
    EXPECT_FLOAT_EQ(RectOf(a).worldRect().min.x, 200);
    EXPECT_FLOAT_EQ(RectOf(c).worldRect().min.x, 310);
    layout->SetEnabled(false);  // positions stay as they were
    layout->spacing = 50;
    Ui().BuildDrawList();
    EXPECT_FLOAT_EQ(RectOf(c).worldRect().min.x, 310);
}

TEST_F(UiKit, TweenAnimationRestartsFromItsFirstStartValue) {
    SceneObject& needle = Element(*canvas, "needle", {0, 0});
    RectOf(needle).anchoredPosition = {-100, 0};
    auto* anim = needle.AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::AnchoredPosition;
    anim->endValue = {100, 0, 0};
    anim->ease = engine::tween::Ease::Linear;
    anim->loops = -1;
    anim->loopType = engine::tween::LoopType::Yoyo;
    int updates = 0;
    anim->onUpdate.AddListener([&] { ++updates; });
    Seconds(1.5f);  // there and half way back
    EXPECT_NEAR(RectOf(needle).anchoredPosition.x, 0.0f, 5.0f);
    anim->Pause();
    const int before = updates;
    Seconds(1.0f);
    EXPECT_EQ(updates, before);
    anim->Kill();
    anim->Play();  // a killed animation stays put
    Seconds(0.5f);
    EXPECT_EQ(updates, before);
    anim->Restart();
    EXPECT_FLOAT_EQ(RectOf(needle).anchoredPosition.x, -100.0f);
    Seconds(0.25f);
    EXPECT_NEAR(RectOf(needle).anchoredPosition.x, -50.0f, 5.0f);
}

TEST_F(UiKit, FillTweensStayWithinZeroAndOne) {
    auto* image = CreateElement(*canvas, "meter").AddComponent<Image>();
    image->SetFillAmount(0.5f);
    float highest = 0, lowest = 1;
    FillTo(*image, 1.0f, 0.5f).SetEase(engine::tween::Ease::OutBack).OnUpdate([&] {
        highest = std::max(highest, image->fillAmount());
    });
    Seconds(0.6f);
    FillTo(*image, 0.0f, 0.5f).SetEase(engine::tween::Ease::OutElastic).OnUpdate([&] {
        lowest = std::min(lowest, image->fillAmount());
    });
    Seconds(0.6f);
    EXPECT_EQ(highest, 1.0f);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    // Killing by the component stops it.
    FillTo(*image, 1.0f, 0.5f);
    EXPECT_EQ(engine::tween::Scheduler().Kill(image), 1);
}

}  // namespace

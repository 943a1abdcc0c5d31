/*
 * Assembles the loading screen as a tree of UI objects under one canvas and hands the widgets that
 * change to a Loading component on that canvas. Two small helpers place an element and put text on
 * it. Progress travels through the slider: a change of its value runs a listener that resizes the
 * gold fill. Nothing loads while the tree is being built; the canvas's start event sets off both
 * the hint cycle and the load of the game scene.
 */
#include "game/scenes/LoadingScene.h"

#include "engine/core/Scene.h"
#include "engine/core/StartEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "game/content/LoadingPictures.h"
#include "game/scenes/Scenes.h"
#include "game/shell/Loading.h"

namespace game {

namespace {

namespace ui = engine::ui;
using namespace engine::ui::anchors;

// The interval runs independently of taps: a hint tapped in at 3.4 s is replaced 0.1 s later.
constexpr float kHintSeconds = 3.5f;
constexpr glm::vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};

const char* const kHints[] = {
    "TAP COUNTER WHEN AN ENEMY GLOWS YELLOW",      "HITS IN QUICK SUCCESSION BUILD YOUR COMBO",
    "A FULL SPECIAL METER KNOCKS EVERYONE DOWN",   "UPGRADE DAMAGE TO EARN BIGGER REWARDS",
    "NEW FIGHTERS AND COLOURS WAIT IN CHARACTERS", "STOP THE NEEDLE ON 5X FOR THE BIGGEST PRIZE",
};

// Both anchors share one point, so the element keeps its given size on any screen and `position`
// is an offset from that point of the parent.
engine::SceneObject& Element(engine::SceneObject& parent, const char* name, glm::vec2 anchor,
                             glm::vec2 position, glm::vec2 size) {
    engine::SceneObject& e = ui::CreateElement(parent, name, size);
    ui::RectTransform& r = ui::RectOf(e);
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    return e;
}

ui::TextLabel& Text(engine::SceneObject& obj, const char* text, float size, const char* font,
                    glm::vec4 colour = {1, 1, 1, 1}) {
    auto* label = obj.AddComponent<ui::TextLabel>();
    label->text = text;
    label->fontSize = size;
    label->font = font;
    label->color = colour;
    return *label;
}

// Waits before the first change, so the opening hint gets its full time. The loop has no exit, so
// it must run on an object that goes away with the screen.
engine::Routine CycleHints(Loading* loading) {
    for (;;) {
        co_await engine::WaitForSeconds{kHintSeconds};
        loading->ChangeHint();
    }
}

}  // namespace

void BuildLoadingScene(engine::Scene& scene) {
    engine::SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    Loading* loading = canvas.AddComponent<Loading>();

    // The picture fills the screen whatever its shape, cropped rather than stretched.
    engine::SceneObject& bg = ui::CreateElement(canvas, "Background");
    ui::RectOf(bg).Stretch();
    loading->BG = bg.AddComponent<ui::Image>();
    loading->BG->preserveAspect = true;
    loading->BGSprites = content::LoadingPictures();
    // front() needs at least one picture in the list.
    loading->BG->sprite = loading->BGSprites.front();
    engine::SceneObject& shade =
        Element(canvas, "Shade", kBottomCentre, {0.0f, 170.0f}, {4000.0f, 340.0f});
    shade.AddComponent<ui::Image>()->color = {0.0f, 0.0f, 0.0f, 0.55f};

    Text(Element(canvas, "Title", kTopCentre, {0.0f, -190.0f}, {1000.0f, 220.0f}), "RINGBRAWL",
         190.0f, "BebasNeue", kGold);

    // The bar: a track, a fill that follows the value, and the percentage beside it.
    engine::SceneObject& barObj =
        Element(canvas, "Bar", kBottomCentre, {0.0f, 230.0f}, {900.0f, 44.0f});
    auto* track = barObj.AddComponent<ui::Image>();
    track->color = {1.0f, 1.0f, 1.0f, 0.25f};
    track->sprite = "bar";
    track->raycastTarget = false;
    ui::Slider* slider = barObj.AddComponent<ui::Slider>();
    slider->interactable = false;
    slider->SetMaxValue(100.0f);
    slider->SetWholeNumbers(true);
    engine::SceneObject& fillObj = Element(barObj, "Fill", kCentre, {0.0f, 0.0f}, {900.0f, 44.0f});
    auto* fill = fillObj.AddComponent<ui::Image>();
    fill->color = kGold;
    fill->type = ui::ImageType::Filled;
    // The listener below runs only when the value changes, so the empty starting state is set by
    // hand.
    fill->SetFillAmount(0.0f);
    // Uses the normalized value, so 40 of 100 gives a fill of 0.4 and the maximum can change
    // without touching this.
    slider->onValueChanged.AddListener(
        [slider, fill](float) { fill->SetFillAmount(slider->normalizedValue()); });
    loading->bar = slider;
    loading->LoadingText =
        &Text(Element(canvas, "Percent", kBottomCentre, {0.0f, 300.0f}, {400.0f, 90.0f}), "0%",
              72.0f, "BebasNeue");

    // A hint line under the bar; it changes by itself and on a tap.
    engine::SceneObject& hint =
        Element(canvas, "Hint", kBottomCentre, {0.0f, 120.0f}, {1000.0f, 120.0f});
    loading->HintText = &Text(hint, "", 44.0f, "Lato");
    loading->Hints.assign(std::begin(kHints), std::end(kHints));
    // Fully transparent: it draws nothing but gives the button a rectangle that taps can hit.
    hint.AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    hint.GetComponent<ui::Image>()->raycastTarget = true;
    hint.AddComponent<ui::UIButton>()->onClick.AddListener([loading] { loading->ChangeHint(); });

    auto* start = canvas.AddComponent<engine::StartEvent>();
    // Deferred to start so that every field of `loading` assigned above is in place first.
    start->onStart.AddListener([loading] {
        loading->StartRoutine(CycleHints(loading));
        loading->StartLoadingLevel(kGameSceneIndex);
    });
}

}  // namespace game

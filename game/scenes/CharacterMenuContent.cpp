/*
 * Builds the character browser once, at scene build: a view with its buttons, bottom-row
 * containers and skin panel, and a camera shot of its own. A PlayerSelection on the view's root
 * receives the containers, swatches and slider and does the browsing and buying; the button
 * listeners only call it and then redraw the name and the slider knob. Opening aims the shot
 * before switching it on and opens the selection before the redraw, which reads the selection's
 * current character. Closing ends the selection and the shot before the main view returns.
 */
#include "game/scenes/CharacterMenuContent.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "game/progression/GameData.h"
#include "game/progression/PlayerData.h"
#include "game/progression/PlayerSelection.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/MenuParts.h"
#include "game/shell/MainMenu.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace game {

namespace {

using namespace menu_parts;

constexpr int kSwatches = 8;
constexpr float kSwatchSize = 56.0f;

/// A button inside a container of its own size (the container is what the browser shows
/// and hides).
ui::UIButton& ContainedButton(ui::UIContainer& container, const char* name, glm::vec4 colour,
                              const std::string& caption, const char* icon = nullptr) {
    // The button copies the container's sizeDelta, so the container must have its size first:
    // SelectPlayer at 360 x 130 gives a 360 x 130 button.
    const glm::vec2 size = ui::RectOf(container.gameObject()).sizeDelta;
    return Button(container.gameObject(), name, kCentre, {0.0f, 0.0f}, size, colour, caption, icon);
}

}  // namespace

void BuildCharacterMenu(engine::Scene& scene, GameSceneRefs& refs, MainMenu& menu,
                        ui::UIView& mainView) {
    // With no characters the function leaves before creating anything, so the main view gets no
    // button to the browser either. Past this point the canvas and the player are used unchecked
    // and must already be built.
    if (refs.characters.empty())
        return;
    SceneObject& canvas = *refs.canvas;
    ui::UIView& view = View(canvas, "Menu", "Characters", false);
    SceneObject& root = view.gameObject();

    // The browser's own shot: close in front of the shown character.
    SceneObject& focus = refs.player->CreateChild("ShowcaseFocus");
    // As a child of the player the focus point moves with the body, and the shot both follows it
    // and looks at it.
    focus.transform().SetLocalPosition({0.0f, 1.05f, 0.0f});
    SceneObject& shot = scene.CreateObject("CM Characters");
    auto* cam = shot.AddComponent<engine::VirtualCamera>();
    // 15 lies between the fight shots' 10 and 11 and the final blow's 20.
    cam->Priority = 15;
    cam->Follow = &focus.transform();
    cam->LookAt = &focus.transform();
    // Set on opening, in front of wherever the fighter faces then.
    const glm::vec3 frontOffset{0.9f, 0.55f, 3.4f};
    cam->damping = 0.2f;
    cam->fieldOfView = 45.0f;
    shot.SetActive(false);

    PlayerSelection* ps = root.AddComponent<PlayerSelection>();
    const GameData& data = GameData::Current();
    ps->Players = refs.characters;
    // One price for each entry of the game data, in that order; the characters themselves come
    // from the scene refs.
    for (const CharacterEntry& e : data.Players)
        ps->PlayerPrices.push_back(e.Price);
    ps->LayoutOffset = data.LayoutOffset;

    // The shown character's name heads the view (clear of the wallet on a portrait screen).
    ui::TextLabel& name = Label(root, "Name", "", 76.0f);
    {
        ui::RectTransform& r = ui::RectOf(name.gameObject());
        r.anchorMin = r.anchorMax = kTopCentre;
        r.anchoredPosition = {0.0f, -95.0f};
        name.color = kGold;
    }

    ui::UIButton& back = Button(root, menu::kCharactersBackButton, kTopLeft, {100.0f, -80.0f},
                                {130.0f, 100.0f}, kGrey, "", ui::icons::kLeft);
    ui::UIButton& previous = Button(root, menu::kCharacterPreviousButton, {0.0f, 0.5f},
                                    {130.0f, 0.0f}, {160.0f, 200.0f}, kBlue, "", ui::icons::kLeft);
    ui::UIButton& next = Button(root, menu::kCharacterNextButton, {1.0f, 0.5f}, {-130.0f, 0.0f},
                                {160.0f, 200.0f}, kBlue, "", ui::icons::kRight);

    // Bottom row: select, the selected mark, or the locked panel with its price and buy
    // button; the colours control beside them.
    ps->SelectPlayerView =
        &Container(root, "SelectPlayer", kBottomCentre, {0.0f, 150.0f}, {360.0f, 130.0f}, false);
    ui::UIButton& select =
        ContainedButton(*ps->SelectPlayerView, menu::kCharacterSelectButton, kGreen, "SELECT");
    // The select, selected and locked containers share one spot at the bottom centre and would
    // overlap if shown together.
    ps->SelectedPlayerView =
        &Container(root, "SelectedPlayer", kBottomCentre, {0.0f, 150.0f}, {360.0f, 130.0f}, false);
    AddImage(ps->SelectedPlayerView->gameObject(), {0.1f, 0.35f, 0.15f, 0.9f});
    Label(ps->SelectedPlayerView->gameObject(), "Mark", "SELECTED", 48.0f).color = kGreen;
    ps->LockView =
        &Container(root, "Locked", kBottomCentre, {0.0f, 150.0f}, {560.0f, 130.0f}, false);
    SceneObject& lock = ps->LockView->gameObject();
    // Counted from the panel's centre, the row covers -270 to -30 and the buy button -10 to 270,
    // which leaves a gap of 20 between them inside the 560 wide panel.
    SceneObject& priceRow = Element(lock, "Price", kCentre, {-150.0f, 0.0f}, {240.0f, 130.0f});
    Panel(priceRow, kPanel);
    Icon(priceRow, "Lock", ui::icons::kLock, 44.0f, {-80.0f, 0.0f});
    Label(priceRow, "PriceText", "", 56.0f, {30.0f, 0.0f}).color = kGold;
    ui::UIButton& buy = Button(lock, menu::kCharacterBuyButton, kCentre, {130.0f, 0.0f},
                               {280.0f, 130.0f}, kOrange, "BUY", ui::icons::kCoin);

    ps->PlayerColor =
        &Container(root, "PlayerColor", kBottomRight, {-190.0f, 150.0f}, {280.0f, 130.0f}, false);
    ui::UIButton& colours =
        ContainedButton(*ps->PlayerColor, menu::kSkinButton, kBlue, "COLOURS", ui::icons::kBrush);

    // The skin panel: swatches over a slider, and the two ways to buy the previewed skin.
    ps->ColorSliderView =
        &Container(root, "ColorSlider", {1.0f, 0.5f}, {-490.0f, -20.0f}, {520.0f, 300.0f}, false);
    SceneObject& panel = ps->ColorSliderView->gameObject();
    AddImage(panel, kPanel);
    SceneObject& row = Element(panel, "Swatches", kCentre, {0.0f, 80.0f}, {500.0f, kSwatchSize});
    ps->ColorsLayoutGroup = row.AddComponent<ui::LayoutGroup>();
    ps->ColorsLayoutGroup->childAlignment = ui::ChildAlignment::Center;
    std::vector<ui::UIButton*> swatches;
    // One index ties a swatch together: its place in Colors, its place in `swatches` and the
    // slider value its tap sets. Both lists must be filled in this same order.
    for (int i = 0; i < kSwatches; ++i) {
        SceneObject& swatch = Element(row, "Swatch" + std::to_string(i), kCentre, {0.0f, 0.0f},
                                      {kSwatchSize, kSwatchSize});
        ui::Image& image = AddImage(swatch, {1, 1, 1, 1}, true);
        image.sprite = "rounded";
        swatches.push_back(swatch.AddComponent<ui::UIButton>());
        // First child: the lock icon, shown while the skin is locked.
        SceneObject& icon = Element(swatch, "Lock", kCentre, {0.0f, 0.0f}, {34.0f, 34.0f});
        AddImage(icon, {0.05f, 0.05f, 0.08f, 0.85f}).sprite = "circle";
        ps->Colors.push_back(&image);
    }
    SceneObject& sliderObj =
        Element(panel, menu::kSkinSlider, kCentre, {0.0f, 0.0f}, {440.0f, 40.0f});
    AddImage(sliderObj, {1.0f, 1.0f, 1.0f, 0.35f}, true).sprite = "bar";
    ps->ColorSlider = sliderObj.AddComponent<ui::Slider>();
    // Whole steps let the slider's value stand for a swatch index.
    ps->ColorSlider->SetWholeNumbers(true);
    SceneObject& knob = Element(sliderObj, "Knob", kCentre, {0.0f, 0.0f}, {44.0f, 56.0f});
    AddImage(knob, kGold).sprite = "knob";
    ui::Slider* slider = ps->ColorSlider;
    // The knob's place comes from normalizedValue, not from the argument: 0 gives -200, 0.5 gives
    // 0 and 1 gives 200, 20 short of each end of the 440 wide track. That is why `refresh` can
    // pass any number.
    auto placeKnob = [slider, &knob](float) {
        ui::RectOf(knob).anchoredPosition = {(slider->normalizedValue() - 0.5f) * 400.0f, 0.0f};
    };
    slider->onValueChanged.AddListener(placeKnob);
    ps->BuyColor =
        &Container(panel, "BuyColor", kCentre, {-125.0f, -95.0f}, {230.0f, 90.0f}, false);
    ui::UIButton& buySkin = ContainedButton(*ps->BuyColor, menu::kSkinBuyButton, kOrange,
                                            std::to_string(PlayerData::kSkinPrice) + " COINS");
    ps->BuyColorAD =
        &Container(panel, "BuyColorAD", kCentre, {125.0f, -95.0f}, {230.0f, 90.0f}, false);
    ui::UIButton& adSkin =
        ContainedButton(*ps->BuyColorAD, menu::kSkinAdButton, kBlue, "WATCH AD", ui::icons::kVideo);

    // The name follows the shown character; the knob follows the slider.
    auto refresh = [ps, &name, placeKnob] {
        // No current character gives an empty name. The knob is placed by hand as well, so it is
        // right even when the slider sent no change event.
        name.text = ps->playerData ? ps->playerData->PlayerID : "";
        placeKnob(0.0f);
    };
    slider->onValueChanged.AddListener([ps](float v) { ps->PaintChange(v); });
    // A tap on a swatch moves the slider to it.
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->onClick.AddListener([slider, i] { slider->SetValue(static_cast<float>(i)); });
    // The step comes before the redraw, because `refresh` reads the character that is current
    // after it.
    previous.onClick.AddListener([ps, refresh] {
        ps->Pre();
        refresh();
    });
    next.onClick.AddListener([ps, refresh] {
        ps->Next();
        refresh();
    });
    buy.onClick.AddListener([ps, refresh] {
        ps->Purchase();
        refresh();
    });
    select.onClick.AddListener([ps] { ps->SelectCar(); });
    colours.onClick.AddListener([ps, refresh] {
        ps->OpenSkins();
        refresh();
    });
    buySkin.onClick.AddListener([ps] { ps->PurchaseSkin(); });
    adSkin.onClick.AddListener([ps] { ps->PurchaseSkinByAD(); });

    // Beside Play, clear of it on a portrait screen too.
    ui::UIButton& open =
        Button(mainView.gameObject(), menu::kCharactersButton, kBottomLeft, {175.0f, 160.0f},
               {290.0f, 140.0f}, kBlue, "FIGHTERS", ui::icons::kUser);
    // The listeners run long after this function has returned, so they hold copies of pointers.
    // Capturing `shot` by reference is sound for the same reason: it names the scene's object, not
    // a local.
    MainMenu* m = &menu;
    ui::UIView* browser = &view;
    ui::UIView* main = &mainView;
    engine::Transform* fighter = &refs.player->transform();
    open.onClick.AddListener([m, ps, browser, &shot, cam, fighter, frontOffset, refresh] {
        m->HideBoosters();
        m->ShowView(browser);
        glm::vec3 facing = fighter->forward();
        // Flattening keeps the shot level when the fighter's forward vector tilts.
        facing.y = 0.0f;
        // The turn about the vertical axis, measured from +Z: facing +Z gives 0 and keeps the
        // offset as it is, while facing +X gives 90 degrees and turns {0.9, 0.55, 3.4} into {3.4,
        // 0.55, -0.9}, still 3.4 in front.
        const float angle = std::atan2(facing.x, facing.z);
        cam->followOffset = glm::angleAxis(angle, glm::vec3{0.0f, 1.0f, 0.0f}) * frontOffset;
        shot.SetActive(true);
        // Must come before `refresh`, which shows the name of the character the selection holds.
        ps->OnPlayerselectionOpen();
        refresh();
    });
    back.onClick.AddListener([m, ps, main, &shot] {
        ps->OnPlayerselectionClose();
        shot.SetActive(false);
        m->ShowView(main);
        m->ShowBoosters();
    });
}

}  // namespace game

#include "game/scenes/HudContent.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenFit.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/CounterLabels.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/MenuParts.h"
#include "game/shell/Timer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

using namespace menu_parts;

void Oriented(SceneObject& e, glm::vec2 landscape, glm::vec2 portrait) {
    auto* at = e.AddComponent<ui::OrientedPosition>();
    at->landscape = landscape;
    at->portrait = portrait;
    at->Apply();
}

ui::Image& FilledImage(SceneObject& parent, const char* name, glm::vec2 size, glm::vec4 colour,
                       float fill) {
    SceneObject& e = ui::CreateElement(parent, name, size);
    ui::Image& image = AddImage(e, colour);
    image.type = ui::ImageType::Filled;
    image.SetFillAmount(fill);
    return image;
}

/// A round button of the fight under the right thumb: its pictogram over its caption.
ui::UIButton& ThumbButton(SceneObject& parent, const char* name, glm::vec2 position, float diameter,
                          glm::vec4 colour, const char* caption, const char* icon) {
    ui::UIButton& button =
        Button(parent, name, kBottomRight, position, {diameter, diameter}, colour, caption);
    button.gameObject().GetComponent<ui::Image>()->sprite = "circle";
    if (SceneObject* text = button.gameObject().FindInChildren("Caption")) {
        ui::RectOf(*text).anchoredPosition = {0.0f, -diameter * 0.2f};
        text->GetComponent<ui::TextLabel>()->fontSize = diameter * 0.17f;
    }
    Icon(button.gameObject(), "Icon", icon, diameter * 0.3f, {0.0f, diameter * 0.1f});
    return button;
}

/// One heart per hit point of the level, in a row that fits the health panel; past a row's
/// worth, each heart stands for an equal share. The row follows the level's hit points as
/// upgrades and the health booster change them.
class HeartRow : public engine::Component {
public:
    static constexpr int kMaxHearts = 8;
    static constexpr float kSize = 76.0f;
    static constexpr float kGap = 8.0f;

    void Bind(PlayerHealth* health) { health_ = health; }
    void Start() override { Refresh(); }
    void LateUpdate() override { Refresh(); }

    static int HeartCount(float hitPoints) {
        return std::clamp(static_cast<int>(std::ceil(hitPoints - 1e-3f)), 1, kMaxHearts);
    }

private:
    void Refresh() {
        if (!health_)
            return;
        const float points =
            health_->MaxHitPoints > 0.0f ? health_->MaxHitPoints : health_->HitPoints;
        const int count = HeartCount(points);
        if (count == shown_)
            return;
        shown_ = count;
        const float width = ui::RectOf(gameObject()).sizeDelta.x;
        const float size = std::min(
            kSize, (width - kGap * static_cast<float>(count - 1)) / static_cast<float>(count));
        const float step = size + kGap;
        health_->AllHearts.clear();
        health_->HeartsFill.clear();
        for (int i = 0; i < kMaxHearts; ++i) {
            SceneObject* heart = gameObject().FindInChildren("Heart" + std::to_string(i));
            if (!heart)
                continue;
            const bool used = i < count;
            heart->SetActive(used);
            if (!used)
                continue;
            ui::RectTransform& r = ui::RectOf(*heart);
            r.sizeDelta = {size, size};
            r.anchoredPosition = {
                (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * step,
                -8.0f - 0.5f * size};
            health_->AllHearts.push_back(heart);
            if (SceneObject* fill = heart->FindInChildren("Fill"))
                health_->HeartsFill.push_back(fill->GetComponent<ui::Image>());
        }
        health_->OnSliderChange();
    }

    PlayerHealth* health_ = nullptr;
    int shown_ = 0;
};

}  // namespace

void BuildHudContent(engine::Scene& scene, GameSceneRefs& refs) {
    SceneObject& canvas = *refs.canvas;
    if (!canvas.GetComponent<ui::Canvas>())
        canvas.AddComponent<ui::Canvas>();
    // The fight's controls stay clear of notches and gesture bars.
    SceneObject& hudRoot = ui::CreateElement(canvas, "Hud");
    hudRoot.AddComponent<ui::SafeArea>();

    CombatScript* combat = refs.combat;
    MovementInput* movement = refs.movementInput;

    HitManager* hits = scene.CreateObject("HitManager").AddComponent<HitManager>();
    PlayerHealth* health = scene.CreateObject("PlayerHealth").AddComponent<PlayerHealth>();
    refs.hitManager = hits;
    refs.playerHealth = health;
    hits->HitsToFill = refs.config.HitsToFill;

    // The layout holds on a canvas whose shorter side is 1080: the stick in the bottom-left
    // corner, the buttons in an arc around the bottom-right one under the right thumb, so
    // the two never meet however narrow the screen is.
    // Stick: its value goes straight to locomotion.
    SceneObject& stick =
        Element(hudRoot, hud::kStick, kBottomLeft, {260.0f, 260.0f}, {340.0f, 340.0f});
    AddImage(stick, {1.0f, 1.0f, 1.0f, 0.25f}, true).sprite = "circle";
    ui::Joystick* joystick = stick.AddComponent<ui::Joystick>();
    if (movement)
        joystick->onValueChanged.AddListener([movement](glm::vec2 v) { movement->OnMove(v); });

    // Attack, counter and special attack.
    ui::UIButton& attack = ThumbButton(hudRoot, hud::kAttackButton, {-210.0f, 220.0f}, 250.0f,
                                       {0.95f, 0.35f, 0.2f, 1.0f}, "ATTACK", ui::icons::kFist);
    ui::UIButton& counter = ThumbButton(hudRoot, hud::kCounterButton, {-480.0f, 150.0f}, 190.0f,
                                        {0.25f, 0.6f, 0.95f, 1.0f}, "COUNTER", ui::icons::kShield);
    // Above ATTACK, where ResetSpecialAttack puts it back.
    ui::UIButton& special =
        ThumbButton(hudRoot, hud::kSpecialAttackButton, {-230.0f, 500.0f}, 190.0f,
                    {1.0f, 0.8f, 0.1f, 1.0f}, "SPECIAL", ui::icons::kBolt);
    hits->SpecialAttackRestPosition = ui::RectOf(special.gameObject()).anchoredPosition;
    special.interactable = false;
    ui::TweenAnimation* attention = special.gameObject().AddComponent<ui::TweenAnimation>();
    attention->animationType = ui::TweenAnimationType::LocalScale;
    attention->useStartValue = true;
    attention->startValue = glm::vec3{1.0f};
    attention->endValue = glm::vec3{1.15f, 1.15f, 1.0f};
    attention->durationSeconds = 0.4f;
    attention->loops = -1;
    attention->loopType = engine::tween::LoopType::Yoyo;
    attention->autoPlay = false;
    hits->AttackButton = &attack.gameObject();
    hits->DefenseButton = &counter.gameObject();
    hits->CounterButton = &counter.gameObject();
    hits->SpecialAttackButton = &special;
    if (combat) {
        attack.onClick.AddListener([combat] { combat->OnAttack(); });
        counter.onClick.AddListener([combat] { combat->OnCounter(); });
        special.onClick.AddListener([combat, hits] { hits->UseSpecialAttack(*combat); });
    }

    // Meters and combo.
    SceneObject& specialMeter =
        Element(hudRoot, "SpecialMeter", kBottomRight, {-230.0f, 630.0f}, {220.0f, 24.0f});
    AddImage(specialMeter, {0.0f, 0.0f, 0.0f, 0.5f});
    hits->SpecialAttackFillImage =
        &FilledImage(specialMeter, "Fill", {220.0f, 24.0f}, {1.0f, 0.8f, 0.1f, 1.0f}, 0.0f);
    // The top row holds the pause, the health and the wallet; upright, the level bar, the
    // clock and the final-blow meter move down a row to make room.
    SceneObject& lastHitMeter =
        Element(hudRoot, "FinalBlowMeter", kTopCentre, {0.0f, -150.0f}, {500.0f, 22.0f});
    Oriented(lastHitMeter, {0.0f, -150.0f}, {0.0f, -300.0f});
    AddImage(lastHitMeter, {0.0f, 0.0f, 0.0f, 0.5f});
    hits->LastHitMeter =
        &FilledImage(lastHitMeter, "Fill", {500.0f, 22.0f}, {0.9f, 0.2f, 0.9f, 1.0f}, 0.0f);
    // Clear of the special attack's column even when a banner lifts the controls.
    SceneObject& combo = Element(hudRoot, "Combo", kTopRight, {-560.0f, -300.0f}, {240.0f, 140.0f});
    Oriented(combo, {-560.0f, -300.0f}, {-200.0f, -430.0f});
    hits->ComboText = &Label(combo, "ComboText", "0", 120.0f);
    hits->ComboText->transform().SetLocalScale(hits->scaleZero);
    PopChangedDigits(*hits->ComboText);

    // The level's clock under the level bar: started with the fight, stopped by the results.
    SceneObject& clock =
        Element(hudRoot, "LevelTimer", kTopCentre, {0.0f, -108.0f}, {200.0f, 48.0f});
    Oriented(clock, {0.0f, -108.0f}, {0.0f, -258.0f});
    Timer* timer = clock.AddComponent<Timer>();
    timer->TimerText = &Label(clock, "Time", "00:00", 40.0f);
    refs.levelTimer = timer;

    // Health: indicator (0 → the level's hit points), bar frame and hearts.
    SceneObject& healthRoot =
        Element(hudRoot, "Health", kTopLeft, {400.0f, -80.0f}, {400.0f, 110.0f});
    // The bar that grows with the health level sits on the shop's health panel (MenuContent);
    // this one only shows what is left of the level's hit points.
    SceneObject& bar =
        Element(healthRoot, "HitPointsBar", {0.5f, 0.0f}, {0.0f, 15.0f}, {380.0f, 25.0f});
    AddImage(bar, {0.0f, 0.0f, 0.0f, 0.5f});
    ui::Image& barFill = FilledImage(bar, "Fill", {380.0f, 25.0f}, {0.3f, 0.9f, 0.3f, 1.0f}, 0.0f);
    ui::RectOf(barFill.gameObject()).Stretch();
    ui::Progressor* indicator = healthRoot.AddComponent<ui::Progressor>();
    indicator->fromValue = 0.0f;
    indicator->toValue = health->HitPoints;
    health->HealtherProgress = indicator;
    indicator->onProgressChanged.AddListener([health, &barFill](float p) {
        barFill.SetFillAmount(p);
        health->OnSliderChange();
    });
    for (int i = 0; i < HeartRow::kMaxHearts; ++i) {
        const std::string name = "Heart" + std::to_string(i);
        SceneObject& heart = Element(healthRoot, name.c_str(), {0.5f, 1.0f}, {0.0f, -36.0f},
                                     {HeartRow::kSize, HeartRow::kSize});
        AddImage(heart, {0.25f, 0.05f, 0.05f, 1.0f}).sprite = "heart";
        ui::Image& fill = FilledImage(heart, "Fill", {HeartRow::kSize, HeartRow::kSize},
                                      {0.95f, 0.15f, 0.2f, 1.0f}, 1.0f);
        fill.sprite = "heart";
        fill.fillMethod = ui::FillMethod::Vertical;
        ui::RectOf(fill.gameObject()).Stretch();
        heart.SetActive(false);
    }
    healthRoot.AddComponent<HeartRow>()->Bind(health);

    // Revive offer: a countdown, accept for a rewarded ad, or decline.
    SceneObject& offer =
        Element(hudRoot, hud::kSaveMePanel, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 600.0f});
    ui::UIContainer* offerContainer = offer.AddComponent<ui::UIContainer>();
    offerContainer->startHidden = true;
    Panel(offer, {0.05f, 0.05f, 0.1f, 0.92f}, true);
    ui::TextLabel& title = Label(offer, "Title", "REVIVE?", 90.0f);
    ui::RectOf(title.gameObject()).anchoredPosition = {0.0f, 180.0f};
    SceneObject& countdown =
        Element(offer, "Countdown", {0.5f, 0.5f}, {0.0f, 60.0f}, {600.0f, 30.0f});
    AddImage(countdown, {1.0f, 1.0f, 1.0f, 0.6f});
    ui::Slider* slider = countdown.AddComponent<ui::Slider>();
    slider->interactable = false;
    // The bar shows the time left: a fill that follows the slider's value.
    ui::Image& countdownFill =
        FilledImage(countdown, "Fill", {600.0f, 30.0f}, {0.95f, 0.8f, 0.2f, 1.0f}, 1.0f);
    slider->onValueChanged.AddListener([slider, &countdownFill](float) {
        countdownFill.SetFillAmount(slider->normalizedValue());
    });
    health->SaveMeSlider = slider;
    health->SaveMeUI = offerContainer;
    ui::UIButton& revive =
        Button(offer, hud::kReviveButton, {0.5f, 0.5f}, {-170.0f, -140.0f}, {300.0f, 140.0f},
               {0.2f, 0.8f, 0.3f, 1.0f}, "WATCH AD", ui::icons::kVideo);
    ui::UIButton& decline = Button(offer, hud::kDeclineButton, {0.5f, 0.5f}, {170.0f, -140.0f},
                                   {300.0f, 140.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, "NO THANKS");
    revive.onClick.AddListener([health] { health->SaveMeForAd(); });
    // Without a decline an open offer would wait for ever: its expiry runs on game time,
    // which the offer itself stops.
    decline.onClick.AddListener([health, offerContainer] {
        offerContainer->Hide();
        health->SaveMeCancel();
    });

    // Combo wiring: the critical decision comes before the enemies take the hit's damage,
    // the combo count after it (so it adds the increment this hit's damage left), however
    // late the enemies subscribe.
    if (combat) {
        combat->OnHit.AddListener([hits](EnemyScript*) { hits->CheckCriticalHit(); },
                                  CombatScript::kBeforeTheBlow);
        combat->OnHit.AddListener([hits](EnemyScript*) { hits->OnCombo(); },
                                  CombatScript::kAfterTheBlow);
        combat->OnDmage.AddListener([hits] { hits->OnDamage(); });
    }
}

}  // namespace game

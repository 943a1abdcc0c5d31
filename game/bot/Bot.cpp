/*
 * Plays the game through simulated touches, one decision per Tick. Tick first binds to the scene's
 * controls, then deals with ad screens, the start of the fight, a knock-out and a revive offer,
 * returning early at each. Only past those does it steer towards the nearest enemy and try a
 * button: counter, then special, then attack. The average profile must also get through
 * AverageMay, which delays its answers and sometimes spoils them.
 */
#include "game/bot/Bot.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"

#include <glm/geometric.hpp>

namespace game {

namespace {
// The stick and the buttons use different pointers, so the stick can stay held while a button is
// tapped.
constexpr int kStickPointer = 1;
constexpr int kButtonPointer = 0;
// Closer than this the bot stops walking: the lunge covers the rest.
constexpr float kStopDistance = 3.0f;
// Frames between two taps, so one press is seen before the next is judged.
constexpr int kTapSpacingFrames = 6;
constexpr const char* kPrivacyDialog = "PrivacyDialog";
constexpr const char* kPrivacyAccept = "Accept";
constexpr const char* kAdPlaceholder = "AdPlaceholder";
constexpr const char* kAdClose = "Close";

// The average player: reaction time, how often a wind-up goes unanswered and how often it
// is answered with an attack instead of a counter.
constexpr float kReactionMinSeconds = 0.25f;
constexpr float kReactionMaxSeconds = 0.45f;
constexpr float kMissCounterChance = 0.15f;
constexpr float kAttackIntoWindUpChance = 0.12f;

glm::vec2 Centre(engine::SceneObject& obj) {
    return engine::ui::RectOf(obj).worldRect().center();
}
}  // namespace

// Compares with the names from BotProfileName, so case matters: "Expert" gives nullopt. A new
// profile has to be added to this list as well as to the switch.
std::optional<BotProfile> ParseBotProfile(std::string_view name) {
    for (BotProfile p : {BotProfile::Expert, BotProfile::Average, BotProfile::Passive})
        if (BotProfileName(p) == name)
            return p;
    return std::nullopt;
}

std::string_view BotProfileName(BotProfile profile) {
    switch (profile) {
        case BotProfile::Expert:
            return "expert";
        case BotProfile::Average:
            return "average";
        case BotProfile::Passive:
            return "passive";
    }
    return "expert";
}

Bot::Bot(BotProfile profile, uint64_t seed) : profile_(profile), random_(seed) {}

float Bot::ReactionSeconds() {
    return std::uniform_real_distribution<float>(kReactionMinSeconds, kReactionMaxSeconds)(random_);
}

bool Bot::Roll(float chance) {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < chance;
}

// Tells whether the current reaction time is over. A wind-up seen at 10.0 s with a drawn delay of
// 0.3 s may be answered from 10.3 s on. The draw happens only when `windingUp` turns true, so
// later calls during the same wind-up keep its plan and time.
bool Bot::AverageMay(bool windingUp) {
    const double now = engine::Time::time;
    // Each new wind-up gets one plan and one reaction time; each time the fighter comes free
    // the next attack waits a reaction time too.
    if (windingUp && !sawWindUp_) {
        windUpAt_ = now + ReactionSeconds();
        // The second roll happens only if the first fails: 15% miss, 0.85 * 0.12 = 10.2% attack
        // into the wind-up, and the remaining 74.8% counter.
        windUpPlan_ = Roll(kMissCounterChance)        ? WindUp::Miss
                      : Roll(kAttackIntoWindUpChance) ? WindUp::AttackInto
                                                      : WindUp::Counter;
    }
    sawWindUp_ = windingUp;
    return now >= (windingUp ? windUpAt_ : attackAt_);
}

// Leaves `bound_` false until the scene and both singletons exist, so Tick tries again on its next
// call. Once bound, the controls are not looked up again; one that was not found stays null, which
// Tap, Steer and Pressable accept.
void Bot::Bind() {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    if (!scene || !CombatScript::Instance || !EnemyManager::Instance)
        return;
    stick_ = scene->Find(hud::kStick);
    attackButton_ = scene->Find(hud::kAttackButton);
    counterButton_ = scene->Find(hud::kCounterButton);
    specialButton_ = scene->Find(hud::kSpecialAttackButton);
    declineButton_ = scene->Find(hud::kDeclineButton);
    playButton_ = scene->Find(menu::kPlayButton);
    tally_.Bind(*CombatScript::Instance);
    bound_ = true;
}

bool Bot::Pressable(engine::SceneObject* button) const {
    if (!button || !button->activeInHierarchy())
        return false;
    auto* b = button->GetComponent<engine::ui::UIButton>();
    return b && b->interactable;
}

// The cooldown starts only when the tap is accepted, so after a refused tap the caller can try
// another button in the same tick.
bool Bot::Tap(engine::SceneObject* button) {
    if (!button || !engine::ui::Ui().TapIfReachable(*button, kButtonPointer))
        return false;
    cooldownFrames_ = kTapSpacingFrames;
    return true;
}

// Turns a direction into press, drag and release on the stick. A zero vector lifts the pointer if
// it is down.
void Bot::Steer(glm::vec2 stick) {
    if (!stick_)
        return;
    if (glm::length(stick) <= 0.0f) {
        if (stickHeld_) {
            engine::ui::Ui().Release(Centre(*stick_), kStickPointer);
            stickHeld_ = false;
            stickValue_ = glm::vec2{0.0f};
        }
        return;
    }
    // Half the stick's width is full deflection: on a stick 200 wide, (0.6, 0.8) touches 60 and 80
    // units from the centre.
    const float range = engine::ui::RectOf(*stick_).worldRect().size().x * 0.5f;
    const glm::vec2 at = Centre(*stick_) + stick * range;
    if (!stickHeld_) {
        engine::ui::Ui().Press(at, kStickPointer);
        stickHeld_ = true;
    } else if (glm::distance(stick, stickValue_) > 0.05f) {
        engine::ui::Ui().Drag(at, kStickPointer);
    } else {
        return;
    }
    // Holds the last direction sent, not the last one asked for, so small turns add up until they
    // pass 0.05 and cause a drag.
    stickValue_ = stick;
}

// Returns null when no slot holds an available, active enemy. On equal distances the earlier slot
// wins.
EnemyScript* Bot::NearestAlive() const {
    const CombatScript* combat = CombatScript::Instance;
    EnemyScript* best = nullptr;
    float bestDistance = 0.0f;
    for (const EnemyStruct& slot : EnemyManager::Instance->allEnemies) {
        EnemyScript* e = slot.enemyScript;
        if (!e || !slot.enemyAvailability || !e->isActiveAndEnabled())
            continue;
        const float d = glm::distance(e->transform().position(), combat->transform().position());
        if (!best || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

void Bot::Tick() {
    if (!bound_)
        Bind();
    if (!bound_)
        return;
    CombatScript* combat = CombatScript::Instance;
    EnemyManager* director = EnemyManager::Instance;
    if (cooldownFrames_ > 0)
        --cooldownFrames_;

    // The ad network's own screens come first: its privacy question, then any open ad,
    // which is watched to its end and closed.
    // (They live in the kept-alive scene.)
    {
        engine::Scene* scene = &engine::Engine::Get().scenes().KeepAliveScene();
        // Returns while the dialog exists, whether or not a tap was made, so the bot does not play
        // on behind it. The ad below works the same way.
        if (engine::SceneObject* dialog = scene->Find(kPrivacyDialog)) {
            engine::SceneObject* accept = dialog->FindInChildren(kPrivacyAccept);
            if (cooldownFrames_ == 0)
                Tap(accept);
            return;
        }
        if (engine::SceneObject* ad = scene->Find(kAdPlaceholder)) {
            engine::SceneObject* close = ad->FindInChildren(kAdClose);
            if (cooldownFrames_ == 0)
                Tap(close);
            return;
        }
    }

    if (!started_) {
        // A passive player only walks; the others look at the shop first.
        if (shopper_ && profile_ != BotProfile::Passive && shopper_->Tick())
            return;
        // Through the menu's play button when the scene has one.
        if (Pressable(playButton_)) {
            if (cooldownFrames_ == 0)
                Tap(playButton_);
        } else if (!playButton_) {
            director->StartAI();
            PlayerHealth::Instance->PlayerHealthOnStart();
        }
        // A tap on play does not count as a start by itself: the director must have enemies listed
        // or its AI running. Until then, later ticks come back here and try again.
        started_ = !director->allEnemies.empty() || !director->stopAI;
        return;
    }
    if (combat->KO)
        return;

    // A revive offer would wait for an answer: the bot declines it.
    PlayerHealth* health = PlayerHealth::Instance;
    if (health && health->SaveMeUI && health->SaveMeUI->visible()) {
        if (cooldownFrames_ == 0)
            Tap(declineButton_);
        return;
    }

    EnemyScript* target = NearestAlive();
    glm::vec2 stick{0.0f};
    if (target && !combat->isAttackingEnemy) {
        glm::vec3 toTarget = target->transform().position() - combat->transform().position();
        // Height is dropped so that distance is measured along the ground: an offset of (3, 2, 4)
        // counts as 5, beyond the stop distance, and the bot walks.
        toTarget.y = 0.0f;
        const float distance = glm::length(toTarget);
        if (distance > kStopDistance) {
            glm::vec3 forward;
            glm::vec3 right;
            FlatCameraAxes(
                combat->movementInput ? combat->movementInput->CameraTransform() : nullptr, forward,
                right);
            const glm::vec3 dir = toTarget / distance;
            // Projects the direction onto the camera's flat axes: an enemy directly to the
            // camera's right gives (1, 0).
            stick = glm::vec2{glm::dot(dir, right), glm::dot(dir, forward)};
            if (glm::length(stick) > 0.0f)
                stick = glm::normalize(stick);
        }
    }
    // Also reached with a zero stick, which releases it when there is no target, the target is
    // close or an attack is running.
    Steer(stick);

    if (profile_ == BotProfile::Passive)
        return;
    const bool busy = combat->isAttackingEnemy || combat->isCountering;
    // The moment the fighter comes free starts a new reaction time for the average player's next
    // attack.
    if (profile_ == BotProfile::Average && wasBusy_ && !busy)
        attackAt_ = engine::Time::time + ReactionSeconds();
    wasBusy_ = busy;
    const bool windingUp = director->AnEnemyIsPreparingAttack();
    bool counter = windingUp;
    if (profile_ == BotProfile::Average) {
        // Asked before the busy and cooldown checks, so a wind-up that begins during an attack is
        // noticed and its reaction time already runs.
        if (!AverageMay(windingUp))
            return;
        counter = windingUp && windUpPlan_ == WindUp::Counter;
        if (windingUp && windUpPlan_ == WindUp::Miss)
            return;  // froze: the wind-up goes unanswered
    }
    if (cooldownFrames_ > 0 || busy)
        return;
    // If the counter tap is refused, control falls through to the special and the plain attack.
    if (counter && Tap(counterButton_))
        return;
    if (director->AliveEnemyCount() == 0)
        return;
    if (Tap(specialButton_))
        return;
    Tap(attackButton_);
}

}  // namespace game

/*
 * Runs one shopping visit as a state machine that makes at most one tap per Tick. Decide picks a
 * character or, failing that, a skin; the following steps go through the browser and back to the
 * start menu, where Upgrade repeats until the cheaper upgrade no longer fits the budget. With
 * nothing to pick, the browser is passed over. A step moves on once its tap is accepted, and Next
 * then sets a pause and restarts the stuck count, so a tap that does not land is simply tried
 * again on the next frame.
 */
#include "game/bot/Shopper.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/HitManager.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerData.h"
#include "game/progression/PlayerHealth.h"
#include "game/progression/PlayerSelection.h"
#include "game/progression/UpgradePanel.h"
#include "game/scenes/MenuContent.h"

namespace game {

namespace {
constexpr int kShopPointer = 3;
// Panels fade in and out over 0.25 s: a tap waits until the last one has settled.
constexpr int kSettleFrames = 24;
constexpr int kUpgradeFrames = 3;
// Far longer than any transition: a control this late is a fault worth a line.
constexpr int kStuckFrames = 600;

engine::SceneObject* Named(const char* name) {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    return scene ? scene->Find(name) : nullptr;
}

/// The first locked skin of the character being played, or -1.
int32_t LockedSkin(const PlayerSelection& ps) {
    // The result -1 also covers a selection out of range, a character without PlayerData and one
    // marked NoSkin, so the caller needs a single test.
    if (ps.CurrentSelected < 0 || static_cast<size_t>(ps.CurrentSelected) >= ps.Players.size())
        return -1;
    const auto* data =
        ps.Players[static_cast<size_t>(ps.CurrentSelected)]->GetComponent<PlayerData>();
    if (!data || data->NoSkin)
        return -1;
    for (size_t i = 0; i < data->SkinUnlocks.size(); ++i)
        if (!data->SkinUnlocks[i])
            return static_cast<int32_t>(i);
    return -1;
}
}  // namespace

// Clearing the stuck count here gives each step its own allowance of frames.
void Shopper::Next(Step step, int waitFrames) {
    step_ = step;
    waitFrames_ = waitFrames;
    stuckFrames_ = 0;
}

void Shopper::Next(Step step) {
    Next(step, kSettleFrames);
}

bool Shopper::Upgrade(float balance) {
    HitManager* hits = HitManager::Instance;
    PlayerHealth* health = PlayerHealth::Instance;
    if (!hits || !health) {
        step_ = Step::Done;
        return false;
    }
    // Upgrades are counted from the levels, not from taps. The first call stores the baseline:
    // with damage 3 and health 2 it is 5, and a later total of 7 means two were bought. This runs
    // before the budget test, so the call that ends the visit still counts the last purchase.
    const int levels = hits->CurrentUpgrade + health->CurrentUpgrade;
    if (levelsAtStart_ < 0)
        levelsAtStart_ = levels;
    upgrades_ = levels - levelsAtStart_;
    struct Track {
        float price;
        const engine::ui::TextLabel* label;
        const char* button;
    };
    const Track damage{hits->CurrentPrice, hits->UpgradePriceText, menu::kDamageUpgradeButton};
    const Track life{health->CurrentPrice, health->UpgradePriceText, menu::kHealthUpgradeButton};
    // Equal prices go to damage.
    const Track& next = life.price < damage.price ? life : damage;
    // With the default reserve of 300, a price of 100 needs a balance of at least 400.
    if (!policy_.Affords(next.price, balance)) {
        step_ = Step::Done;
        return false;
    }
    // A label still reading "Free" would take the advertisement path: it shows the price
    // again once the wallet's change has reached the panel.
    if (next.label && next.label->text == upgrade_panel::kFree)
        return true;
    // The button stays where it is: a short pause lets the purchase reach the panel.
    if (TapNamed(next.button))
        Next(Step::Upgrade, kUpgradeFrames);
    return true;
}

bool Shopper::TapAt(engine::SceneObject& target, float xFraction) {
    // Only a tap that would land counts: a panel still fading in takes none.
    return engine::ui::Ui().TapIfReachable(target, kShopPointer, {xFraction, 0.5f});
}

// False covers a missing object, one without a button, a disabled button and a tap that would not
// land. Callers treat them alike and stay on their step.
bool Shopper::TapNamed(const char* name) {
    engine::SceneObject* obj = Named(name);
    auto* button = obj ? obj->GetComponent<engine::ui::UIButton>() : nullptr;
    return button && button->interactable && TapAt(*obj, 0.5f);
}

bool Shopper::Tick() {
    if (step_ == Step::Done)
        return false;
    PlayerSelection* ps = PlayerSelection::Instance;
    MoneyManager* wallet = MoneyManager::Instance;
    // Without these two there is nothing to shop with: the visit ends, but is not marked as
    // failed.
    if (!ps || !wallet) {
        step_ = Step::Done;
        return false;
    }
    // Before the scene's start the browser knows no unlocks and the wallet no balance.
    if (ps->PlayerUnlocks.size() != ps->Players.size() || !ps->playerData)
        return true;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    // Settling frames returned above and are not counted. A step gets 600 tries, and the next one
    // gives up, so a control that never answers cannot hold the bot in the menu forever.
    if (++stuckFrames_ > kStuckFrames) {
        RB_LOG_ERROR("bot: the character browser did not take a tap (step {}); shopping stopped",
                     static_cast<int>(step_));
        failed_ = true;
        step_ = Step::Done;
        return false;
    }
    switch (step_) {
        case Step::Decide: {
            // The first affordable character in list order wins, not the cheapest. A skin is
            // considered only when no character was found, so at most one of the two indices is
            // set.
            character_ = skin_ = -1;
            for (size_t i = 0; i < ps->Players.size() && character_ < 0; ++i)
                if (!ps->PlayerUnlocks[i] && i < ps->PlayerPrices.size() &&
                    policy_.Affords(static_cast<float>(ps->PlayerPrices[i]), wallet->Money))
                    character_ = static_cast<int32_t>(i);
            if (character_ < 0 &&
                policy_.Affords(static_cast<float>(PlayerData::kSkinPrice), wallet->Money))
                skin_ = LockedSkin(*ps);
            if (character_ < 0 && skin_ < 0) {
                // No panel was opened, so there is no fade to wait for.
                Next(Step::Upgrade, 0);
                return true;
            }
            stuckFrames_ = 0;
            step_ = Step::Open;
            return true;
        }
        case Step::Open:
            if (TapNamed(menu::kCharactersButton))
                Next(character_ >= 0 ? Step::Browse : Step::OpenSkins);
            return true;
        case Step::Browse:
            // The index on show is compared again after each settled tap, so the buy step starts
            // only with the wanted character showing.
            if (ps->tempCar == character_)
                Next(Step::BuyCharacter);
            else if (TapNamed(menu::kCharacterNextButton))
                Next(Step::Browse);
            return true;
        case Step::BuyCharacter:
            if (TapNamed(menu::kCharacterBuyButton)) {
                ++bought_;
                Next(Step::Select);
            }
            return true;
        case Step::Select:
            if (TapNamed(menu::kCharacterSelectButton))
                Next(Step::Back);
            return true;
        case Step::OpenSkins:
            if (TapNamed(menu::kSkinButton))
                Next(Step::PickSkin);
            return true;
        case Step::PickSkin: {
            // A tap on the slider's track at the skin's place moves the knob there.
            engine::SceneObject* track = Named(menu::kSkinSlider);
            auto* slider = track ? track->GetComponent<engine::ui::Slider>() : nullptr;
            // An empty range would divide by zero below. Waiting here is still bounded by the
            // stuck count.
            if (!slider || slider->maxValue() <= slider->minValue())
                return true;
            // The skin's index becomes a fraction of the track: skin 1 on a slider from 0 to 4 is
            // tapped at 0.25 of its width.
            const float x = (static_cast<float>(skin_) - slider->minValue()) /
                            (slider->maxValue() - slider->minValue());
            if (TapAt(*track, x))
                Next(Step::BuySkin);
            return true;
        }
        // A skin goes straight back after the purchase, while a character passes through Select
        // first.
        case Step::BuySkin:
            if (TapNamed(menu::kSkinBuyButton)) {
                ++bought_;
                Next(Step::Back);
            }
            return true;
        case Step::Back:
            if (TapNamed(menu::kCharactersBackButton))
                Next(Step::Upgrade);
            return true;
        case Step::Upgrade:
            // The balance is read afresh on each call, so earlier purchases are already taken off
            // once the wallet has changed.
            return Upgrade(wallet->Money);
        case Step::Done:
            break;
    }
    return false;
}

}  // namespace game

/*
 * Drives the character browser around two indices: CurrentSelected is the saved character to play,
 * tempCar the one on show. Next and Pre move tempCar through Show and then call CheckUnlock, which
 * looks up the shown character's PlayerData and redraws the lock, select and skin controls from
 * it. The skin methods all act on that cached playerData, so CheckUnlock has to run after tempCar
 * changes and before they are used. Purchase and SelectCar also act on tempCar, and only SelectCar
 * writes the selection back to the save.
 */
#include "game/progression/PlayerSelection.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIContainer.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerData.h"

#include <algorithm>
#include <string>

namespace game {

PlayerSelection* PlayerSelection::Instance = nullptr;

namespace {
constexpr float kLayoutSeconds = 0.1f;

void SetShown(engine::ui::UIContainer* c, bool shown) {
    if (!c)
        return;
    if (shown)
        c->Show();
    else
        c->Hide();
}
}  // namespace

void PlayerSelection::Awake() {
    Instance = this;
}

void PlayerSelection::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

// Gives null for an index outside the list and for an empty entry, so callers need only one check.
PlayerData* PlayerSelection::DataOf(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= Players.size() || !Players[index])
        return nullptr;
    return Players[static_cast<size_t>(index)]->GetComponent<PlayerData>();
}

void PlayerSelection::Initialize() {
    PlayerUnlocks.assign(Players.size(), false);
    if (Players.empty())
        return;
    // Character 0 is unlocked unless the save says otherwise, which leaves a new player something
    // to play.
    PlayerUnlocks[0] = SaveSystem::Load("Player0", true);
    for (size_t i = 1; i < Players.size(); ++i) {
        PlayerUnlocks[i] = SaveSystem::Load("Player" + std::to_string(i), false);
        // A price of 0 or no price entry means free, whatever the save holds. With prices {0, 500}
        // and three characters, character 1 must be bought and character 2 is open.
        if (i >= PlayerPrices.size() || PlayerPrices[i] == 0)
            PlayerUnlocks[i] = true;
    }
}

void PlayerSelection::Start() {
    Initialize();
    if (Players.empty())
        return;
    CurrentSelected = SaveSystem::Load("CurrentSelected", 0);
    const bool inRange =
        CurrentSelected >= 0 && static_cast<size_t>(CurrentSelected) < Players.size();
    // The range test comes first because it guards the index into PlayerUnlocks.
    if (!inRange || !PlayerUnlocks[static_cast<size_t>(CurrentSelected)]) {
        RB_LOG_WARN("characters: saved character {} cannot be played; character 0 instead",
                    CurrentSelected);
        CurrentSelected = 0;
    }
    // Only the character to play stays active: it is the body the fight uses.
    for (size_t i = 0; i < Players.size(); ++i)
        if (Players[i])
            Players[i]->SetActive(static_cast<int32_t>(i) == CurrentSelected);
    CurrentPlayer = Players[static_cast<size_t>(CurrentSelected)];
    // The browser starts on the character to play; CheckUnlock reads tempCar, so it has to be set
    // before the call.
    tempCar = CurrentSelected;
    CheckUnlock();
}

// Redraws the whole panel for the character at tempCar. Without PlayerData it returns early and
// the controls keep their last state; otherwise it ends by closing the skin panel, so each redraw
// starts with the skins folded away.
void PlayerSelection::CheckUnlock() {
    const int32_t c = tempCar;
    playerData = DataOf(c);
    if (!playerData)
        return;
    // Shown before its object was ever active, its skin state would be unread.
    playerData->EnsureStarted();
    const bool unlocked = static_cast<size_t>(c) < PlayerUnlocks.size() && PlayerUnlocks[c];
    if (unlocked) {
        SetShown(LockView, false);
        SetShown(PlayerColor, !playerData->NoSkin);
    } else {
        SetShown(LockView, true);
        SetShown(PlayerColor, false);
        engine::Transform* price = LockView && LockView->transform().childCount() > 0
                                       ? LockView->transform().GetChild(0)
                                       : nullptr;
        auto* label = price
                          ? price->gameObject().GetComponentInChildren<engine::ui::TextLabel>(true)
                          : nullptr;
        const int32_t cost =
            static_cast<size_t>(c) < PlayerPrices.size() ? PlayerPrices[static_cast<size_t>(c)] : 0;
        if (label)
            label->text = "$" + std::to_string(cost);
    }
    // At most one of these two shows, and neither does for a locked character.
    SetShown(SelectedPlayerView, unlocked && c == CurrentSelected);
    SetShown(SelectPlayerView, unlocked && c != CurrentSelected);

    const size_t n = playerData->Skins.size();
    if (n > 0) {
        // Setting the slider can report a change; while this flag is up PaintChange ignores it, so
        // a redraw never paints the character or opens a skin preview.
        redrawing_ = true;
        if (ColorSlider)
            ColorSlider->SetMaxValue(static_cast<float>(n - 1));
        for (size_t i = 0; i < Colors.size(); ++i) {
            engine::ui::Image* swatch = Colors[i];
            if (!swatch)
                continue;
            // Swatches beyond the character's skins are hidden: with 4 skins and 6 swatches, the
            // last two go.
            swatch->gameObject().SetActive(i < n);
            if (i >= n || playerData->Colors.empty())
                continue;
            // A colour list shorter than the skins leaves the remaining swatches with the colour
            // they had.
            if (i < playerData->Colors.size())
                swatch->color = playerData->Colors[i];
            engine::Transform& t = swatch->transform();
            // The swatch's first child is active only while that skin is locked. SkinUnlocks needs
            // an entry for each shown skin.
            if (t.childCount() > 0)
                t.GetChild(0)->gameObject().SetActive(!playerData->SkinUnlocks[i]);
        }
        // After the swatches are switched, so only the shown ones take a place.
        if (ColorsLayoutGroup) {
            // Spacing is chosen by the number of skins, and the last entry serves larger counts.
            // With 6 offsets, 4 skins use entry 3 and 8 skins use entry 5.
            if (!LayoutOffset.empty())
                ColorsLayoutGroup->spacing = LayoutOffset[std::min(n, LayoutOffset.size()) - 1];
            ColorsLayoutGroup->SetEnabled(true);
            // Laid out now as well: the panel may be hidden for the whole tenth of a second,
            // and a hidden row is not laid out by the UI pass.
            ColorsLayoutGroup->Apply();
            engine::ui::LayoutGroup* group = ColorsLayoutGroup;
            WaitExtension::Wait(this, kLayoutSeconds, [group] { group->SetEnabled(false); });
        }
        // One or two skins would give a range of 0..0 or 0..1. The range is widened to 0..2 with
        // the handle in the middle; three skins already reach 2 and are left alone.
        if (ColorSlider && ColorSlider->maxValue() < 2.0f) {
            ColorSlider->SetMaxValue(2.0f);
            ColorSlider->SetValue(1.0f);
        }
        redrawing_ = false;
    }
    Close();
}

void PlayerSelection::OnPlayerselectionOpen() {
    CheckUnlock();
    if (!CurrentPlayer)
        return;
    const engine::Transform& at = CurrentPlayer->transform();
    // Puts the other characters where the current one stands, so browsing swaps bodies in place.
    // The values are local, so this lines them up when they share a parent.
    for (engine::SceneObject* p : Players)
        if (p && p != CurrentPlayer) {
            p->transform().SetLocalPosition(at.localPosition());
            p->transform().SetLocalRotation(at.localRotation());
        }
}

void PlayerSelection::OnPlayerselectionClose() {
    // Browsing without selecting is undone here, so the body left active is again the one to play.
    // Show does not touch playerData, so the Close below still reaches the character that was
    // being browsed.
    if (tempCar != CurrentSelected)
        Show(CurrentSelected);
    if (ColorOpen)
        Close();
}

// Swaps the active body. `index` must lie within Players, since it is not checked; a stale tempCar
// is tolerated, as a negative one becomes a huge size_t and fails the range test. The old body
// goes off first, so showing the same index again leaves it active.
void PlayerSelection::Show(int32_t index) {
    if (engine::SceneObject* shown = static_cast<size_t>(tempCar) < Players.size()
                                         ? Players[static_cast<size_t>(tempCar)]
                                         : nullptr)
        shown->SetActive(false);
    tempCar = index;
    if (engine::SceneObject* next = Players[static_cast<size_t>(tempCar)])
        next->SetActive(true);
}

void PlayerSelection::Next() {
    if (Players.empty())
        return;
    // Wraps past the end: with three characters, 2 is followed by 0.
    Show(tempCar + 1 >= static_cast<int32_t>(Players.size()) ? 0 : tempCar + 1);
    CheckUnlock();
}

void PlayerSelection::Pre() {
    if (Players.empty())
        return;
    // Wraps the other way: from 0 to the last character.
    Show(tempCar - 1 < 0 ? static_cast<int32_t>(Players.size()) - 1 : tempCar - 1);
    CheckUnlock();
}

// Does nothing for a character already unlocked or when the wallet is missing or short. Buying
// does not select: the character to play changes only through SelectCar.
void PlayerSelection::Purchase() {
    const int32_t c = tempCar;
    if (c < 0 || static_cast<size_t>(c) >= PlayerUnlocks.size() || PlayerUnlocks[c])
        return;
    const int32_t price =
        static_cast<size_t>(c) < PlayerPrices.size() ? PlayerPrices[static_cast<size_t>(c)] : 0;
    MoneyManager* wallet = MoneyManager::Instance;
    if (!wallet || wallet->Money < static_cast<float>(price))
        return;
    {
        // The unlock and its price reach the disk together, or neither does.
        SaveSystem::Batch purchase;
        PlayerUnlocks[static_cast<size_t>(c)] = true;
        SaveSystem::Save("Player" + std::to_string(c), true);
        wallet->UseMoney(price);
    }
    // Runs once the batch has closed and swaps the lock view for the select button.
    CheckUnlock();
}

void PlayerSelection::SelectCar() {
    if (tempCar < 0 || static_cast<size_t>(tempCar) >= PlayerUnlocks.size() ||
        !PlayerUnlocks[static_cast<size_t>(tempCar)])
        return;
    CurrentSelected = tempCar;
    SetShown(SelectPlayerView, false);
    SetShown(SelectedPlayerView, true);
    CurrentPlayer = Players[static_cast<size_t>(CurrentSelected)];
    SaveSystem::Save("CurrentSelected", CurrentSelected);
}

void PlayerSelection::OpenSkins() {
    // The same button opens and closes the panel.
    if (ColorOpen) {
        Close();
        return;
    }
    SetShown(ColorSliderView, true);
    ColorOpen = true;
    // Moves the handle to the skin in use. The redrawing flag is down here, so a change reported
    // by the slider is painted.
    if (playerData && !playerData->NoSkin && ColorSlider)
        ColorSlider->SetValue(static_cast<float>(playerData->CurrentSkin));
}

void PlayerSelection::Close() {
    SetShown(BuyColor, false);
    SetShown(BuyColorAD, false);
    SetShown(ColorSliderView, false);
    ColorOpen = false;
    if (playerData)
        playerData->Close();
}

void PlayerSelection::PaintChange(float no) {
    if (redrawing_ || !playerData || playerData->Skins.empty())
        return;
    // The slider's range is forced to 0..2 for one or two skins: its far end means the last.
    const int32_t last = static_cast<int32_t>(playerData->Skins.size()) - 1;
    // The cast drops the fraction, so 1.9 means skin 1. With two skins the far end, 2, is limited
    // to skin 1.
    playerData->Change(std::clamp(static_cast<int32_t>(no), 0, last));
}

void PlayerSelection::PurchaseSkin() {
    if (playerData)
        playerData->Buy();
}

void PlayerSelection::PurchaseSkinByAD() {
    if (playerData)
        playerData->BuyAd();
}

}  // namespace game

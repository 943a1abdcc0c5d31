/*
 * Holds one character's skins: which are unlocked, which is worn and which is being previewed.
 * CurrentSkin is the worn skin and TempSkin the one on offer; Change moves between them, Buy and
 * BuyAd unlock the offered one, and Close drops an unbought preview and saves the worn skin.
 * EnsureStarted has to run first, since it sizes SkinUnlocks to match Skins, and the other methods
 * index one by the other's range.
 */
#include "game/progression/PlayerData.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIContainer.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/MoneyManager.h"
#include "game/progression/PlayerSelection.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"

#include <string>

namespace game {

namespace {
constexpr float kUnlockDelaySeconds = 1.0f;

// The browser's panels belong to the character it shows; another one (an ad's unlock landing
// after the player browsed on) leaves them alone.
PlayerSelection* PanelsOf(const PlayerData* data) {
    PlayerSelection* ps = PlayerSelection::Instance;
    return ps && ps->playerData == data ? ps : nullptr;
}

void ShowBuyControls(const PlayerData* data, bool shown) {
    PlayerSelection* ps = PanelsOf(data);
    if (!ps)
        return;
    for (engine::ui::UIContainer* c : {ps->BuyColor, ps->BuyColorAD}) {
        if (!c)
            continue;
        if (shown)
            c->Show();
        else
            c->Hide();
    }
}

void ShowSwatchLock(const PlayerData* data, int32_t skin, bool locked) {
    PlayerSelection* ps = PanelsOf(data);
    // A character not on show, an index outside the swatches or an empty swatch slot is skipped.
    if (!ps || skin < 0 || static_cast<size_t>(skin) >= ps->Colors.size() || !ps->Colors[skin])
        return;
    engine::Transform& swatch = ps->Colors[static_cast<size_t>(skin)]->transform();
    // The lock is expected to be the swatch's first child; a swatch without children has none to
    // switch.
    if (swatch.childCount() > 0)
        swatch.GetChild(0)->gameObject().SetActive(locked);
}
}  // namespace

void PlayerData::Start() {
    EnsureStarted();
}

void PlayerData::OnDestroy() {
    DropPendingAd();
}

void PlayerData::EnsureStarted() {
    // The flag makes the setup run once, whether Start or an earlier direct call gets here first.
    if (started_)
        return;
    started_ = true;
    Initialize();
    // The worn index is stored under the ID plus "Skin", while the unlock flags add a number, as
    // in "Skin0", so the keys do not collide.
    CurrentSkin = SaveSystem::Load(PlayerID + "Skin", 0);
    const bool inRange = CurrentSkin >= 0 && static_cast<size_t>(CurrentSkin) < Skins.size();
    // The range test comes first so that a saved index such as -1 or 9 never reaches SkinUnlocks.
    if (!Skins.empty() && (!inRange || !SkinUnlocks[static_cast<size_t>(CurrentSkin)])) {
        RB_LOG_WARN("characters: {} had skin {} saved, which it cannot wear; skin 0 instead",
                    PlayerID, CurrentSkin);
        CurrentSkin = 0;
    }
    TempSkin = CurrentSkin;
    Paint(CurrentSkin);
}

void PlayerData::Initialize() {
    if (Skins.empty())
        return;
    SkinUnlocks.assign(Skins.size(), false);
    // Skin 0 counts as unlocked when nothing is saved, which gives every character with skins
    // something to wear.
    SkinUnlocks[0] = SaveSystem::Load(PlayerID + "Skin0", true);
    for (size_t i = 1; i < Skins.size(); ++i)
        SkinUnlocks[i] = SaveSystem::Load(PlayerID + "Skin" + std::to_string(i), false);
}

// Changes only the look; neither the worn skin nor the save is touched, which is why previews can
// use it.
void PlayerData::Paint(int32_t no) {
    if (no < 0 || static_cast<size_t>(no) >= Skins.size())
        return;
    for (engine::Renderer* r : MeshesToPaint)
        if (r)
            r->SetSharedMaterial(Skins[static_cast<size_t>(no)]);
}

void PlayerData::Change(int32_t no) {
    if (NoSkin || no < 0 || static_cast<size_t>(no) >= Skins.size())
        return;
    // An unlocked skin is worn at once and hides the buy controls. A locked one only becomes the
    // offer in TempSkin and shows them. Both are painted.
    if (SkinUnlocks[static_cast<size_t>(no)]) {
        CurrentSkin = no;
        ShowBuyControls(this, false);
    } else {
        TempSkin = no;
        ShowBuyControls(this, true);
    }
    Paint(no);
}

void PlayerData::Buy() {
    if (TempSkin < 0 || static_cast<size_t>(TempSkin) >= SkinUnlocks.size() ||
        SkinUnlocks[static_cast<size_t>(TempSkin)])
        return;
    MoneyManager* wallet = MoneyManager::Instance;
    // UseMoney refuses a sum the wallet cannot cover, but by then the skin would be unlocked, so
    // the balance is checked before either step.
    if (!wallet || wallet->Money < static_cast<float>(kSkinPrice))
        return;
    // The unlock and its price reach the disk together, or neither does.
    SaveSystem::Batch purchase;
    UnLock(TempSkin);
    wallet->UseMoney(kSkinPrice);
}

void PlayerData::BuyAd() {
    if (!AdManager::Instance || !AdManager::IsRewardedReady())
        return;
    if (TempSkin < 0 || static_cast<size_t>(TempSkin) >= SkinUnlocks.size() ||
        SkinUnlocks[static_cast<size_t>(TempSkin)])
        return;
    // Clears the listeners of an earlier request, so one completed ad cannot set off two rewards.
    DropPendingAd();
    // The skin on offer now is the one the reward pays for, whatever is previewed later.
    adSkin_ = TempSkin;
    AdManager& ads = *AdManager::Instance;
    adReward_ = ads.RewardedAdCompleted.AddListener([this] { Reward(); });
    adEnded_ = ads.RewardedAdEnded.AddListener([this] { DropPendingAd(); });
    ads.ShowRewarded();
}

void PlayerData::Reward() {
    // Copied first because DropPendingAd resets adSkin_ to -1. The delayed unlock carries its own
    // copy, so the ad's end event cannot cancel it.
    const int32_t skin = adSkin_;
    DropPendingAd();
    if (skin < 0)
        return;
    WaitExtension::Wait(this, kUnlockDelaySeconds, [this, skin] { UnLock(skin); });
}

void PlayerData::DropPendingAd() {
    adSkin_ = -1;
    adReward_.Disconnect();
    adEnded_.Disconnect();
}

void PlayerData::UnLock() {
    UnLock(TempSkin);
}

void PlayerData::UnLock(int32_t skin) {
    if (skin < 0 || static_cast<size_t>(skin) >= SkinUnlocks.size())
        return;
    SaveSystem::Save(PlayerID + "Skin" + std::to_string(skin), true);
    // The flag must be set before Change runs; otherwise Change would treat the skin as locked and
    // offer it for sale instead of wearing it.
    SkinUnlocks[static_cast<size_t>(skin)] = true;
    TempSkin = skin;
    Change(skin);
    ShowSwatchLock(this, skin, false);
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent("skin_unlock", "skin_" + std::to_string(skin));
}

void PlayerData::Close() {
    // Wearing skin 0 while previewing locked skin 2 leaves the two values different, so TempSkin,
    // the slider and the paint all go back to 0.
    if (CurrentSkin != TempSkin) {
        TempSkin = CurrentSkin;
        PlayerSelection* ps = PanelsOf(this);
        if (ps && ps->ColorSlider)
            ps->ColorSlider->SetValue(static_cast<float>(CurrentSkin));
        // The slider may already sit on the current skin (it notifies only on a change):
        // the preview must come off either way.
        Paint(CurrentSkin);
    }
    // The panel is closed at every start too: a skin already saved is not saved again.
    const std::string key = PlayerID + "Skin";
    // The fallback of -1 matches no valid skin.
    if (!SaveSystem::KeyExists(key) || SaveSystem::Load(key, -1) != CurrentSkin)
        SaveSystem::Save(key, CurrentSkin);
}

}  // namespace game

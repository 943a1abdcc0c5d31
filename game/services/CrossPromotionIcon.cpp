/*
 * Runs the promoted-game button as a two-state loop. ShowIcon works only while the button is not
 * interactable, and HideIcon and OnClick only while it is, so repeated taps or list changes do
 * nothing extra. When the manager has no game to offer, waiting_ is set and its OnGamesChanged
 * event calls ShowIcon again.
 */
#include "game/services/CrossPromotionIcon.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIButton.h"
#include "game/foundation/WaitExtension.h"
#include "game/services/CrossPromotionManager.h"

namespace game {
namespace {
constexpr float kNextIconDelaySeconds = 1.0f;
}

void CrossPromotionIcon::Start() {
    if (button)
        button->interactable = false;
    SetPictureVisible(false);
    manager_ = CrossPromotionManager::Instance;
    if (!manager_)
        return;
    // No polling while there is nothing to show: the manager says when the list or an icon
    // changes.
    Keep(manager_->OnGamesChanged.AddListener([this] {
        if (waiting_)
            ShowIcon();
    }));
    ShowIcon();
}

void CrossPromotionIcon::SetPictureVisible(bool visible) {
    // If the picture shares this component's object it is left active, since hiding it would
    // switch off the button too.
    if (Icon && &Icon->gameObject() != &gameObject())
        Icon->gameObject().SetActive(visible);
}

void CrossPromotionIcon::ShowIcon() {
    if (!button || button->interactable)
        return;
    CrossPromotionManager* m = CrossPromotionManager::Instance;
    if (m && m->init)
        m->InitilizePromoIcon();
    const Game* game = m ? m->CurrentGame() : nullptr;
    if (!game) {
        SetPictureVisible(false);
        waiting_ = m != nullptr;
        return;
    }
    waiting_ = false;
    if (Icon)
        Icon->sprite = game->Icon;
    SetPictureVisible(true);
    button->interactable = true;
    // The link is taken before Next moves the manager's index on, so it belongs to the picture on
    // screen and the following ShowIcon finds another game.
    link = m->StoreLink(*game);
    m->Next();
}

void CrossPromotionIcon::HideIcon() {
    if (!button || !button->interactable)
        return;
    button->interactable = false;
    SetPictureVisible(false);
    WaitExtension::WaitReal(this, kNextIconDelaySeconds, [this] { ShowIcon(); });
}

void CrossPromotionIcon::OnClick() {
    if (!button || !button->interactable)
        return;
    engine::OpenUrl(link);
    HideIcon();
}

}  // namespace game

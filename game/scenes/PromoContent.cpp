/*
 * Sets up cross-promotion for the scene: it limits local file reads to the asset folder, creates
 * the manager with its addresses and package id from LinksConfig, then puts the icon button on the
 * start menu. Control later runs from the button's click to CrossPromotionIcon, which asks the
 * manager for a game and a link. refs.canvas must be set, as it is dereferenced unchecked.
 */
#include "game/scenes/PromoContent.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/HttpClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/services/CrossPromotionIcon.h"
#include "game/services/CrossPromotionManager.h"
#include "game/shell/Settings.h"

#include <filesystem>
#include <string>

namespace game {
namespace {
namespace ui = engine::ui;
}  // namespace

void BuildPromoContent(engine::Scene& scene, GameSceneRefs& refs) {
    // The shipped document and its icons are the only local files the client may read.
    engine::HttpClient::Get().SetFileRoot(engine::AssetFolder());
    const LinksConfig& links = LinksConfig::Current();
    CrossPromotionManager* manager =
        scene.CreateObject("CrossPromotion").AddComponent<CrossPromotionManager>();
    // The closing slash matters: without it, resolving a relative document name would replace the
    // folder's own last segment instead of going inside it.
    const std::string assetsUrl = engine::HttpClient::FileUrl(engine::AssetFolder()) + "/";
    manager->documentUrl =
        engine::HttpClient::Resolve(assetsUrl, links.PromoDocument).value_or(links.PromoDocument);
    manager->storePagePrefix = links.StorePage;
    manager->packageId = links.PackageId;

    engine::SceneObject* mainView = refs.canvas->FindInChildren("MenuMain");
    if (!mainView) {
        RB_LOG_ERROR("promo: no start menu to put the icon on");
        // The manager already exists here, so a missing menu costs only the icon.
        return;
    }
    // Under the settings button, where a thumb rests on the left edge.
    engine::SceneObject& iconObj =
        ui::CreateElement(*mainView, menu::kPromoIconButton, {150.0f, 150.0f});
    ui::RectTransform& r = ui::RectOf(iconObj);
    r.anchorMin = r.anchorMax = ui::anchors::kTopLeft;
    r.anchoredPosition = {115.0f, -260.0f};
    ui::UIButton* button = iconObj.AddComponent<ui::UIButton>();
    // The picture is a child so that CrossPromotionIcon can switch it off without deactivating the
    // object that holds the button and itself.
    engine::SceneObject& pictureObj = ui::CreateElement(iconObj, "Picture", {150.0f, 150.0f});
    ui::Image* picture = pictureObj.AddComponent<ui::Image>();
    picture->raycastTarget = true;
    CrossPromotionIcon* icon = iconObj.AddComponent<CrossPromotionIcon>();
    icon->button = button;
    icon->Icon = picture;
    button->onClick.AddListener([icon] { icon->OnClick(); });
}

}  // namespace game

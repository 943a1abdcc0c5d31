#pragma once
// The promoted-game button: shows one game's icon at a time, opens its store page when
// tapped, and a second later shows the next game.
#include "engine/core/Component.h"

#include <string>

namespace engine::ui {
class Image;
class UIButton;
}  // namespace engine::ui

namespace game {

class CrossPromotionManager;

class CrossPromotionIcon : public engine::Component {
public:
    /// Its interactable flag doubles as the sign that an icon is showing.
    engine::ui::UIButton* button = nullptr;
    /// The picture; its object is shown only while an icon is.
    engine::ui::Image* Icon = nullptr;

    void Start() override;

    void ShowIcon();
    void HideIcon();
    void OnClick();

    const std::string& shownLink() const { return link; }

private:
    void SetPictureVisible(bool visible);

    std::string link;
    CrossPromotionManager* manager_ = nullptr;
    bool waiting_ = false;  // nothing to show yet: the next change of the list shows it
};

}  // namespace game

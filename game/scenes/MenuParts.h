#pragma once
// The menus' building blocks: elements placed by anchor, images, labels, buttons with a
// caption, views and containers, in the menus' colours. Shared by the menu builders.
#include "engine/core/SceneObject.h"
#include "engine/ui/Icons.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenFit.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIView.h"

#include <algorithm>
#include <string>

namespace game::menu_parts {

using engine::SceneObject;
namespace ui = engine::ui;
using namespace engine::ui::anchors;

constexpr glm::vec4 kPanel{0.06f, 0.07f, 0.12f, 0.92f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
constexpr glm::vec4 kOrange{0.95f, 0.55f, 0.15f, 1.0f};
constexpr glm::vec4 kBlue{0.25f, 0.5f, 0.95f, 1.0f};
constexpr glm::vec4 kGrey{0.45f, 0.45f, 0.5f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};

inline SceneObject& Element(SceneObject& parent, const std::string& name, glm::vec2 anchor,
                            glm::vec2 position, glm::vec2 size) {
    SceneObject& e = ui::CreateElement(parent, name, size);
    ui::RectTransform& r = ui::RectOf(e);
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    return e;
}

inline ui::Image& AddImage(SceneObject& obj, glm::vec4 colour, bool hit = false) {
    ui::Image* image = obj.AddComponent<ui::Image>();
    image->color = colour;
    image->raycastTarget = hit;
    return *image;
}

inline ui::TextLabel& Label(SceneObject& parent, const std::string& name, const std::string& text,
                            float size, glm::vec2 position = {0.0f, 0.0f}) {
    SceneObject& e = Element(parent, name, kCentre, position, {420.0f, size * 1.4f});
    ui::TextLabel* label = e.AddComponent<ui::TextLabel>();
    label->text = text;
    label->font = "BebasNeue";
    label->fontSize = size;
    return *label;
}

/// A pictogram of the icon font (engine/ui/Icons.h), `size` units tall.
inline ui::TextLabel& Icon(SceneObject& parent, const std::string& name, const char* icon,
                           float size, glm::vec2 position = {0.0f, 0.0f}) {
    SceneObject& e = Element(parent, name, kCentre, position, {size * 1.3f, size * 1.3f});
    ui::TextLabel* label = e.AddComponent<ui::TextLabel>();
    label->text = icon;
    label->font = ui::icons::kFont;
    label->fontSize = size;
    return *label;
}

/// A raised, rounded button with a soft shadow that sits down while pressed. With an icon
/// the pictogram leads the caption (or stands alone without one).
inline ui::UIButton& Button(SceneObject& parent, const std::string& name, glm::vec2 anchor,
                            glm::vec2 position, glm::vec2 size, glm::vec4 colour,
                            const std::string& caption, const char* icon = nullptr) {
    SceneObject& e = Element(parent, name, anchor, position, size);
    ui::Image& face = AddImage(e, colour, true);
    face.sprite = "button";
    face.shadow = true;
    const float iconSize = std::min(size.y * 0.5f, 56.0f);
    if (!icon) {
        Label(e, "Caption", caption, 40.0f);
    } else if (caption.empty()) {
        Icon(e, "Icon", icon, std::min(size.x, size.y) * 0.5f);
    } else {
        Icon(e, "Icon", icon, iconSize, {-size.x * 0.5f + iconSize * 0.95f, 0.0f});
        ui::TextLabel& text = Label(e, "Caption", caption, 40.0f, {iconSize * 0.55f, 0.0f});
        ui::RectOf(text.gameObject()).sizeDelta.x = size.x - iconSize * 1.6f;
    }
    auto* button = e.AddComponent<ui::UIButton>();
    e.AddComponent<ui::ButtonFace>();
    return *button;
}

/// A rounded panel with a soft shadow.
inline ui::Image& Panel(SceneObject& obj, glm::vec4 colour, bool hit = false) {
    ui::Image& image = AddImage(obj, colour, hit);
    image.sprite = "panel";
    image.shadow = true;
    return image;
}

/// A gold coin: a disc with the icon font's dollar sign.
inline SceneObject& Coin(SceneObject& parent, const std::string& name, glm::vec2 position,
                         float size) {
    SceneObject& coin = Element(parent, name, kCentre, position, {size, size});
    AddImage(coin, kGold).sprite = "circle";
    Icon(coin, "Mark", ui::icons::kCoin, size * 0.6f).color = {0.6f, 0.4f, 0.05f, 1.0f};
    return coin;
}

inline ui::UIView& View(SceneObject& canvas, const std::string& category, const std::string& name,
                        bool shown, glm::vec4 backdrop = {0, 0, 0, 0}) {
    // The view's content keeps to the safe area; its backdrop still covers the screen.
    SceneObject& e = ui::CreateElement(canvas, category + name);
    e.AddComponent<ui::SafeArea>();
    ui::UIView* view = e.AddComponent<ui::UIView>();
    view->category = category;
    view->name = name;
    view->startHidden = !shown;
    if (backdrop.a > 0.0f) {
        SceneObject& back = ui::CreateElement(e, "Backdrop");
        back.AddComponent<ui::SafeArea>()->bleed = true;
        AddImage(back, backdrop, true);
    }
    return *view;
}

inline ui::UIContainer& Container(SceneObject& parent, const std::string& name, glm::vec2 anchor,
                                  glm::vec2 position, glm::vec2 size, bool shown) {
    SceneObject& e = Element(parent, name, anchor, position, size);
    ui::UIContainer* c = e.AddComponent<ui::UIContainer>();
    c->startHidden = !shown;
    return *c;
}

}  // namespace game::menu_parts

#include "engine/ui/ScreenFit.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
bool InsideSafeArea(const SceneObject& obj) {
    for (const SceneObject* o = obj.parentObject(); o; o = o->parentObject())
        if (const SafeArea* s = o->GetComponent<SafeArea>(); s && !s->bleed)
            return true;
    return false;
}
}  // namespace

void SafeArea::Apply() {
    const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const bool enclosed = InsideSafeArea(gameObject());
    glm::vec4 inset{0.0f};
    if (enclosed == bleed)
        inset = Screen::safeInsets / (scale > 0.0f ? scale : 1.0f) + Screen::adInsets;
    if (bleed)
        inset = -inset;
    RectTransform& r = RectOf(gameObject());
    r.anchorMin = {0.0f, 0.0f};
    r.anchorMax = {1.0f, 1.0f};
    r.pivot = {0.5f, 0.5f};
    r.sizeDelta = {-(inset.x + inset.z), -(inset.y + inset.w)};
    r.anchoredPosition = {(inset.x - inset.z) * 0.5f, (inset.y - inset.w) * 0.5f};
}

void OrientedPosition::Apply() {
    const bool upright = Screen::size.y > Screen::size.x;
    RectTransform& r = RectOf(gameObject());
    r.anchoredPosition = upright ? portrait : landscape;
    const glm::vec2 anchor = upright ? portraitAnchor : landscapeAnchor;
    if (anchor.x >= 0.0f && anchor.y >= 0.0f)
        r.anchorMin = r.anchorMax = anchor;
}

}  // namespace engine::ui

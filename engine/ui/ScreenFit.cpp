/*
 * Refits elements to the screen on waking and in each late update. Both components overwrite the
 * rectangle's fields every time, so values set elsewhere on those fields do not last. Component
 * look-ups are repeated only when the hierarchy version changes.
 */
#include "engine/ui/ScreenFit.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

void SafeArea::Apply() {
    if (lookedUpAt_ != SceneObject::hierarchyVersion()) {
        rect_ = &RectOf(gameObject());
        canvas_ = gameObject().GetComponentInParent<Canvas>();
        enclosing_.clear();
        for (const SceneObject* o = gameObject().parentObject(); o; o = o->parentObject())
            if (const SafeArea* s = o->GetComponent<SafeArea>())
                enclosing_.push_back(s);
        lookedUpAt_ = SceneObject::hierarchyVersion();
    }
    const float scale = canvas_ ? canvas_->scaleFactor() : 1.0f;
    // Unless an enclosing element has kept its content safe already.
    const bool enclosed = std::any_of(enclosing_.begin(), enclosing_.end(),
                                      [](const SafeArea* s) { return !s->bleed; });
    glm::vec4 inset{0.0f};
    // Two cases need an inset: a safe element with no safe one above it, and a bleeding element
    // inside a safe one. The others fill their parent exactly. Safe insets are divided by the
    // canvas scale to become layout units.
    if (enclosed == bleed)
        inset = Screen::safeInsets / (scale > 0.0f ? scale : 1.0f) + Screen::adInsets;
    if (bleed)
        inset = -inset;
    RectTransform& r = *rect_;
    r.anchorMin = {0.0f, 0.0f};
    r.anchorMax = {1.0f, 1.0f};
    r.pivot = {0.5f, 0.5f};
    // Insets of 40 on the left and 20 on the right make the width 60 smaller and move the centre
    // 10 to the right.
    r.sizeDelta = {-(inset.x + inset.z), -(inset.y + inset.w)};
    r.anchoredPosition = {(inset.x - inset.z) * 0.5f, (inset.y - inset.w) * 0.5f};
}

void OrientedPosition::Apply() {
    const bool upright = Screen::size.y > Screen::size.x;
    if (lookedUpAt_ != SceneObject::hierarchyVersion()) {
        rect_ = &RectOf(gameObject());
        lookedUpAt_ = SceneObject::hierarchyVersion();
    }
    RectTransform& r = *rect_;
    r.anchoredPosition = upright ? portrait : landscape;
    const glm::vec2 anchor = upright ? portraitAnchor : landscapeAnchor;
    // A negative coordinate, as in the defaults, leaves the anchors alone.
    if (anchor.x >= 0.0f && anchor.y >= 0.0f)
        r.anchorMin = r.anchorMax = anchor;
}

}  // namespace engine::ui

/*
 * Places a row of children by writing their anchors and positions. The group registers itself with
 * its object's rectangle on waking, and withdraws on destruction without creating a rectangle just
 * for that.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine::ui {

void LayoutGroup::Awake() {
    RectOf(gameObject()).AddPart(RectTransform::PartKind::Layout, this);
}

void LayoutGroup::OnDestroy() {
    if (auto* r = gameObject().GetComponent<RectTransform>())
        r->RemovePart(this);
}

void LayoutGroup::Apply() {
    if (!isActiveAndEnabled())
        return;
    const RectTransform* self = gameObject().GetComponent<RectTransform>();
    std::vector<RectTransform*> items;
    for (const auto& child : gameObject().childObjects())
        if (child->activeSelf())
            if (RectTransform* r = child->GetComponent<RectTransform>())
                items.push_back(r);
    // The row's full length, with spacing only between items. In a width of 300, items of 100 and
    // 50 with spacing 10 and no padding total 160, so x starts at 70 when centred and 140 when
    // right-aligned.
    float total = paddingLeft + paddingRight;
    for (size_t i = 0; i < items.size(); ++i)
        total += items[i]->sizeDelta.x + (i > 0 ? spacing : 0.0f);
    const float width = self ? self->size().x : total;
    float x = paddingLeft;
    if (childAlignment == ChildAlignment::Center)
        x += (width - total) * 0.5f;
    else if (childAlignment == ChildAlignment::Right)
        x += width - total;
    for (RectTransform* r : items) {
        // Children are placed from the left edge, vertically centred.
        r->anchorMin = r->anchorMax = {0.0f, 0.5f};
        // The position refers to the pivot, so the pivot's share of the width is added to the left
        // edge.
        r->anchoredPosition = {x + r->sizeDelta.x * r->pivot.x, 0.0f};
        x += r->sizeDelta.x + spacing;
    }
}

}  // namespace engine::ui

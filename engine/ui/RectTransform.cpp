/*
 * Works out where an element lies on the screen from its anchors, pivot and scales. The frame of
 * the nearest canvas or rectangle above is found first, by recursion, and FrameIn then places the
 * element inside it. Nothing is cached, so a result reflects the fields as they are at the call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Screen.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

RectTransform::Frame CanvasFrame(const Canvas& canvas) {
    RectTransform::Frame f;
    f.scale = glm::vec2(canvas.scaleFactor());
    f.local = {{0.0f, 0.0f}, canvas.size()};
    return f;
}

// Positions stay unscaled in the canvas's layout space, and scale gathers only in the frame. In a
// parent 800 wide, centred anchors, a width of 100 and a centred pivot give pivotPos 400 and a
// rectangle from 350 to 450.
RectTransform::Frame RectTransform::FrameIn(const Frame& parent) const {
    const Rect& p = parent.local;
    const glm::vec2 a0 = p.min + anchorMin * p.size();
    const glm::vec2 a1 = p.min + anchorMax * p.size();
    const glm::vec2 size = (a1 - a0) + sizeDelta;
    const glm::vec2 pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition;
    Frame f;
    f.local.min = pivotPos - size * pivot;
    f.local.max = f.local.min + size;
    // Own scale applies about the pivot: screen = parent(pivot + s × (p − pivot)).
    const glm::vec3& ls = transform().localScale();
    const glm::vec2 s = glm::vec2(ls.x, ls.y) * viewScale;
    f.scale = parent.scale * s;
    // Keeps the pivot in place under scaling. With pivotPos 400, s = 2 and an unscaled parent, the
    // offset is -400, so 350 to 450 maps to 300 to 500 around the same 400.
    f.offset = parent.offset + parent.scale * pivotPos * (glm::vec2(1.0f) - s);
    return f;
}

RectTransform::Frame RectTransform::frame() const {
    // Walk up to the canvas (or the screen when there is none); plain objects in between
    // pass their parent's frame through.
    Frame parentFrame;
    parentFrame.local = {{0.0f, 0.0f}, Screen::size};
    for (SceneObject* o = gameObject().parentObject(); o; o = o->parentObject()) {
        // The canvas is tested first, so an object that has both a canvas and a rectangle gives
        // the canvas frame.
        if (const Canvas* c = o->GetComponent<Canvas>()) {
            parentFrame = CanvasFrame(*c);
            break;
        }
        if (const RectTransform* r = o->GetComponent<RectTransform>()) {
            parentFrame = r->frame();
            break;
        }
    }
    return FrameIn(parentFrame);
}

Rect RectTransform::worldRect() const {
    const Frame f = frame();
    return {f.offset + f.scale * f.local.min, f.offset + f.scale * f.local.max};
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
}

void RectTransform::Stretch() {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    sizeDelta = glm::vec2(0.0f);
    anchoredPosition = glm::vec2(0.0f);
}

void RectTransform::AddPart(PartKind kind, Component* c) {
    parts_.push_back({kind, c});
}

void RectTransform::RemovePart(const Component* c) {
    std::erase_if(parts_, [c](const Part& p) { return p.component == c; });
}

// May add a component, so code that only reads or tears down uses GetComponent instead.
RectTransform& RectOf(SceneObject& obj) {
    if (RectTransform* r = obj.GetComponent<RectTransform>())
        return *r;
    return *obj.AddComponent<RectTransform>();
}

SceneObject& CreateElement(SceneObject& parent, std::string name, glm::vec2 size) {
    SceneObject& child = parent.CreateChild(std::move(name));
    RectOf(child).sizeDelta = size;
    return child;
}

}  // namespace engine::ui

#pragma once
// The rectangle of a UI element, relative to its parent's rectangle (or to the canvas).
// The object's Transform::localScale scales it about its pivot, children included.
#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::ui {

/// Named anchor points of a canvas (bottom-left origin, in normalised units).
namespace anchors {
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec2 kBottomCentre{0.5f, 0.0f};
constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr glm::vec2 kTopCentre{0.5f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
}  // namespace anchors

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    /// Size beyond the anchors' span: the full size when both anchors coincide.
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Extra scale written by view show/hide animations, on top of the local scale.
    float viewScale = 1.0f;

    /// Maps an element's own layout space to screen pixels: screen = offset + scale × p.
    struct Frame {
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
        Rect local;  // the rectangle in its parent's layout space
    };

    /// The rectangle in screen pixels, scales of every ancestor included.
    Rect worldRect() const;
    glm::vec2 size() const { return frame().local.size(); }
    Frame frame() const;
    /// This element's frame inside a parent frame (used by the per-frame layout walk).
    Frame FrameIn(const Frame& parent) const;

    /// Both anchors and the pivot at once, e.g. (0.5, 0.5) centres the element.
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    /// Stretches over the whole parent.
    void Stretch();

    // The UI parts on this object, registered as they wake, so the per-frame walk needs no
    // type look-ups.
    enum class PartKind : uint8_t { Container, Layout, Selectable, Graphic };
    struct Part {
        PartKind kind;
        Component* component;
    };
    void AddPart(PartKind kind, Component* c);
    void RemovePart(const Component* c);
    const std::vector<Part>& parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

/// The frame a canvas gives its children.
RectTransform::Frame CanvasFrame(const class Canvas& canvas);
/// The RectTransform of `obj`, added if it has none.
RectTransform& RectOf(SceneObject& obj);
/// A child UI element of `parent` with a rectangle of `size` centred on its parent.
SceneObject& CreateElement(SceneObject& parent, std::string name, glm::vec2 size = {100, 100});

}  // namespace engine::ui

#pragma once
// The UI pass: lays the canvases out, lists what to draw back to front, and feeds pointer
// events to the element under the pointer. Events are queued and handled in the frame's
// input step, so a test taps a button exactly as a player does.
#include "engine/core/Engine.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace engine::ui {

class Image;
class Selectable;
class TextLabel;

enum class PointerPhase { Press, Drag, Release };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Press;
    glm::vec2 screen{0.0f};  // pixels, origin bottom-left
    int pointerId = 0;
};

/// One drawn element, in draw order. `alpha` already holds the fades of enclosing views.
struct DrawItem {
    const Image* image = nullptr;     // set for an image
    const TextLabel* text = nullptr;  // set for a text label
    Rect rect;                        // screen pixels
    glm::vec2 scale{1.0f};            // accumulated scale (text size, per-char scales on top)
    glm::vec4 color{1.0f};            // the element's colour with alpha × fades
    int canvasOrder = 0;
};

class UiSystem : public System {
public:
    UiSystem() : System(SystemOrder::Ui) {}
    void Press(glm::vec2 screen, int pointerId = 0);
    void Drag(glm::vec2 screen, int pointerId = 0);
    void Release(glm::vec2 screen, int pointerId = 0);
    /// Press and release at the same point: a click on whatever lies there.
    void Tap(glm::vec2 screen, int pointerId = 0);

    /// Lays out and lists every visible element, back to front.
    const std::vector<DrawItem>& BuildDrawList();
    const std::vector<DrawItem>& drawList() const { return draw_; }
    /// The selectable a press at `screen` would reach, from the last built list; null when
    /// nothing is there, or what is there is hidden, blocked or not interactable.
    Selectable* HitTest(glm::vec2 screen) const;

    /// An element that takes presses, as last listed: its rectangle and the selectable its
    /// presses go to (null for a surface that only blocks them).
    struct HitItem {
        Rect rect;
        Selectable* handler;  // the nearest selectable at or above the element
        SceneObject* object;
    };
    const std::vector<HitItem>& hitList() const { return hits_; }

    void Input() override;
    void ObjectDestroyed(SceneObject& obj) override;
    void Reset() override;
    /// Drops every reference to a selectable that is going away.
    void Forget(const Selectable* s);

private:
    struct Pressed {
        int pointerId;
        Selectable* target;
    };
    void Queue(PointerPhase phase, glm::vec2 screen, int pointerId);
    /// True when a handler ran (the UI may have changed).
    bool Dispatch(const PointerEvent& e);
    void Visit(SceneObject& obj, const struct FrameState& parent);

    std::vector<PointerEvent> queue_;
    std::vector<Pressed> pressed_;
    std::vector<DrawItem> draw_;
    std::vector<HitItem> hits_;  // draw order; hit-tested from the back
    int canvasOrder_ = 0;
};

/// The engine's UI pass; joins the frame loop on first use, at its place in the system order.
UiSystem& Ui();

}  // namespace engine::ui

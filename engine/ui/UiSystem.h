#pragma once
// The UI pass: lays the canvases out, lists what to draw back to front, and feeds pointer
// events to the element under the pointer. Events are queued and handled in the frame's
// input step, so a test taps a button exactly as a player does.
#include "engine/core/Engine.h"
#include "engine/core/PointerEvent.h"
#include "engine/ui/Rect.h"

#include <optional>
#include <vector>

namespace engine::ui {

class Image;
class Selectable;
class TextLabel;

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
    /// Queues a pointer event for the next input step (or this frame's, from a system that
    /// runs before the UI).
    void Send(const PointerEvent& e);
    void Press(glm::vec2 screen, int pointerId = 0);
    void Drag(glm::vec2 screen, int pointerId = 0);
    void Release(glm::vec2 screen, int pointerId = 0);
    /// Press and release at the same point: a click on whatever lies there.
    void Tap(glm::vec2 screen, int pointerId = 0);
    /// Taps `target` as a finger would: at a point of its rect (`where`, as fractions of its
    /// width and height; the centre by default), and only when a press there reaches it as
    /// the UI stands now (shown, not covered, interactable, not fading in). True when the
    /// tap was queued. The keyboard, the bot and the tests all press buttons through it.
    bool TapIfReachable(SceneObject& target, int pointerId = 0, glm::vec2 where = {0.5f, 0.5f});
    /// The same for the active scene's object of that name.
    bool TapIfReachable(const char* name, int pointerId = 0);
    /// Where such a centre tap would land on `target`, or nothing when a press there would not
    /// reach it, on the UI as the last frame left it (ListAtFrameEnd), listed now only when
    /// that frame did not list it: for a held key, where a frame late does no harm.
    std::optional<glm::vec2> ReachablePointAsLastFrameLeft(SceneObject& target);

    /// Lays out and lists every visible element, back to front.
    const std::vector<DrawItem>& BuildDrawList();
    const std::vector<DrawItem>& drawList() const { return draw_; }
    /// Lists the UI in the frame's render moment, for the next frame's
    /// ReachablePointAsLastFrameLeft. Every run lists it there alike, drawn or not, so a
    /// replay without a window sees what the keys saw.
    void ListAtFrameEnd();
    /// The list to paint in the render moment: the one ListAtFrameEnd made, when nothing
    /// listed it since and the screen kept its size; else listed now.
    const std::vector<DrawItem>& ListForPainting();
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
    /// True when a handler ran (the UI may have changed).
    bool Dispatch(const PointerEvent& e);
    /// The hit test of a tap at `where` on `target`: on a fresh list with `listNow`, else on
    /// the list as it stands.
    std::optional<glm::vec2> Reach(SceneObject& target, glm::vec2 where, bool listNow);
    void Visit(SceneObject& obj, const struct FrameState& parent);

    std::vector<PointerEvent> queue_;
    std::vector<Pressed> pressed_;
    std::vector<DrawItem> draw_;
    std::vector<HitItem> hits_;  // draw order; hit-tested from the back
    int canvasOrder_ = 0;
    uint64_t builds_ = 0;        // lists made so far
    uint64_t endListBuild_ = 0;  // which of them ListAtFrameEnd made
    int64_t endListFrame_ = -1;  // in which frame
    glm::vec2 endListScreen_{0.0f};
};

/// The engine's UI pass; joins the frame loop on first use, at its place in the system order.
UiSystem& Ui();

}  // namespace engine::ui

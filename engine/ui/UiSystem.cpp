/*
 * Turns the canvases into two lists, elements to paint and areas that take presses, and routes
 * queued pointer events through the second. BuildDrawList walks the canvases with Visit, which
 * hands frame, alpha and handler down the tree. Send only queues; Input drains the queue,
 * rebuilding the lists where an event may have changed the UI, and Dispatch ties a pointer id to
 * the selectable it pressed until the release. HitTest is only as fresh as the last build. The
 * lists and presses hold raw pointers, so Forget and ObjectDestroyed must clear them.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/InputObserver.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIContainer.h"

#include <algorithm>

namespace engine::ui {

UiSystem& Ui() {
    static UiSystem* ui = [] {
        auto* s = new UiSystem();
        Engine::Get().AddSystem(s);
        return s;
    }();
    return *ui;
}

// What Visit passes from a parent to its children. Each object works on its own copy, so a fade or
// handler set in one branch does not leak into its siblings.
struct FrameState {
    RectTransform::Frame frame;
    float alpha = 1.0f;
    Selectable* handler = nullptr;
};

void UiSystem::Send(const PointerEvent& e) {
    PointerEvent queued = e;
    // Between frames the pointer comes from outside (a finger, the mouse, the bot); inside a
    // frame it is made by the game itself (a key turned into a tap) and a replay remakes it.
    if (InputObserver::current && !Engine::Get().inFrame()) {
        // The cast needs PointerPhase and InputEvent::Kind to number their phases alike.
        InputEvent observed{static_cast<InputEvent::Kind>(e.phase), e.pointerId, e.screen};
        InputObserver::Report(observed);
        // Read back after the report, so the queued point is the one the observer left.
        queued.screen = observed.screen;
    }
    queue_.push_back(queued);
}
void UiSystem::Press(glm::vec2 screen, int pointerId) {
    Send({PointerPhase::Press, screen, pointerId});
}
void UiSystem::Drag(glm::vec2 screen, int pointerId) {
    Send({PointerPhase::Drag, screen, pointerId});
}
void UiSystem::Release(glm::vec2 screen, int pointerId) {
    Send({PointerPhase::Release, screen, pointerId});
}
// Nothing is clicked until Input runs. The release is then tested on lists rebuilt after the press
// handler, so a button that moves away on press gets no click.
void UiSystem::Tap(glm::vec2 screen, int pointerId) {
    Press(screen, pointerId);
    Release(screen, pointerId);
}

std::optional<glm::vec2> UiSystem::ReachablePointAsLastFrameLeft(SceneObject& target) {
    // In frame 11 the list made at the end of frame 10 is used as it stands; with another frame
    // number the UI is listed now.
    return Reach(target, {0.5f, 0.5f}, /*listNow=*/endListFrame_ != Time::frameCount - 1);
}

std::optional<glm::vec2> UiSystem::Reach(SceneObject& target, glm::vec2 where, bool listNow) {
    const RectTransform* rect = target.GetComponent<RectTransform>();
    if (!rect || !target.activeInHierarchy())
        return std::nullopt;
    if (listNow)
        BuildDrawList();
    // Read after the listing, because layout groups are applied there and may move the target.
    const Rect r = rect->worldRect();
    // The centre exactly as Rect computes it, so a centre tap lands where it always did.
    auto along = [](float lo, float hi, float mid, float f) {
        return f == 0.5f ? mid : lo + (hi - lo) * f;
    };
    // With x from 100 to 300, a fraction of 0.25 gives 150.
    const glm::vec2 at{along(r.min.x, r.max.x, r.center().x, where.x),
                       along(r.min.y, r.max.y, r.center().y, where.y)};
    const Selectable* hit = HitTest(at);
    // The handler must sit on the target itself: a covering element or a child with its own
    // selectable makes the point unreachable, though it lies within the rect.
    if (!hit || &hit->gameObject() != &target)
        return std::nullopt;
    return at;
}

void UiSystem::ListAtFrameEnd() {
    BuildDrawList();
    // The build number lets ListForPainting notice a later build in the same frame, which would
    // have replaced the contents of draw_.
    endListBuild_ = builds_;
    endListFrame_ = Time::frameCount;
    endListScreen_ = Screen::size;
}

const std::vector<DrawItem>& UiSystem::ListForPainting() {
    if (endListFrame_ == Time::frameCount && endListBuild_ == builds_ &&
        endListScreen_ == Screen::size)
        return draw_;
    return BuildDrawList();
}

bool UiSystem::TapIfReachable(SceneObject& target, int pointerId, glm::vec2 where) {
    // The UI as it stands now, not as last drawn.
    const std::optional<glm::vec2> at = Reach(target, where, /*listNow=*/true);
    if (!at)
        return false;
    Tap(*at, pointerId);
    return true;
}

bool UiSystem::TapIfReachable(const char* name, int pointerId) {
    Scene* scene = Engine::Get().scenes().ActiveScene();
    SceneObject* obj = scene ? scene->Find(name) : nullptr;
    return obj && TapIfReachable(*obj, pointerId);
}

// The parts are walked twice: the first pass settles alpha, handler and layout, the second emits
// items, so a graphic gets the right fade whatever the order of the parts. Children are listed
// after their parent and therefore lie in front of it.
void UiSystem::Visit(SceneObject& obj, const FrameState& parent) {
    if (!obj.activeInHierarchy())
        return;
    FrameState state = parent;
    const RectTransform* rt = obj.GetComponent<RectTransform>();
    if (!rt) {
        // A plain object inside the UI passes its parent's frame through.
        for (const auto& child : obj.childObjects())
            Visit(*child, state);
        return;
    }
    state.frame = rt->FrameIn(parent.frame);
    using Kind = RectTransform::PartKind;
    bool takesPointer = true;
    for (const RectTransform::Part& part : rt->parts()) {
        if (!part.component->enabled())
            continue;
        switch (part.kind) {
            case Kind::Container: {
                const auto* container = static_cast<const UIContainer*>(part.component);
                // Fades multiply on the way down: a container at 0.5 inside another at 0.5 draws
                // its content at 0.25.
                state.alpha *= container->alpha();
                // Hidden: nothing inside is drawn or takes a press. On its way out: still
                // drawn while it fades, but no longer pressed.
                if (!container->visible() && state.alpha <= 0.0f)
                    return;
                if (!container->visible())
                    takesPointer = false;
                break;
            }
            case Kind::Layout:
                // Applied before the children are visited, so their frames already reflect what
                // the layout set.
                static_cast<LayoutGroup*>(part.component)->Apply();
                break;
            case Kind::Selectable:
                state.handler = static_cast<Selectable*>(part.component);
                break;
            case Kind::Graphic:
                break;
        }
    }
    const RectTransform::Frame& f = state.frame;
    // With offset 100 and scale 2, a local minimum of 10 lands at 120 on screen.
    const Rect rect{f.offset + f.scale * f.local.min, f.offset + f.scale * f.local.max};
    bool hittable = false;
    for (const RectTransform::Part& part : rt->parts()) {
        if (!part.component->enabled())
            continue;
        if (part.kind == Kind::Graphic) {
            const auto* g = static_cast<const Graphic*>(part.component);
            DrawItem item;
            if (g->graphicKind() == Graphic::Kind::Image)
                item.image = static_cast<const Image*>(g);
            else if (g->graphicKind() == Graphic::Kind::Text)
                item.text = static_cast<const TextLabel*>(g);
            item.rect = rect;
            item.scale = f.scale;
            item.color = g->color;
            item.color.a *= state.alpha;
            item.canvasOrder = canvasOrder_;
            draw_.push_back(item);
            // A graphic with raycastTarget off is drawn but lets presses through, unless the
            // object also has an enabled selectable.
            hittable = hittable || g->raycastTarget;
        } else if (part.kind == Kind::Selectable) {
            hittable = true;
        }
    }
    // One entry per object, however many parts it has. The handler may come from an ancestor, so
    // pressing an image inside a button presses the button; a null handler just blocks.
    if (hittable && takesPointer)
        hits_.push_back({rect, state.handler, &obj});
    const size_t mark = hits_.size();
    for (const auto& child : obj.childObjects())
        Visit(*child, state);
    // Cuts off whatever the children added, so everything inside a container on its way out stops
    // taking presses while its draw items stay.
    if (!takesPointer)
        hits_.resize(mark);
}

const std::vector<DrawItem>& UiSystem::BuildDrawList() {
    ++builds_;
    draw_.clear();
    hits_.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && !c->gameObject().parentObject())
            canvases.push_back(c);
    // Nested canvases are laid out with their parents; roots draw by sorting order.
    for (Canvas* c : Canvas::All())
        if (c->isActiveAndEnabled() && c->gameObject().parentObject() &&
            !c->gameObject().parentObject()->GetComponentInParent<Canvas>())
            canvases.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order they were gathered in, parentless
    // ones first.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* c : canvases) {
        canvasOrder_ = c->sortingOrder;
        FrameState root;
        root.frame = CanvasFrame(*c);
        for (const auto& child : c->gameObject().childObjects())
            Visit(*child, root);
    }
    return draw_;
}

Selectable* UiSystem::HitTest(glm::vec2 screen) const {
    // Runs backwards through the draw order, so the element drawn last, in front, is met first.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.Contains(screen))
            continue;
        Selectable* s = it->handler;
        // The frontmost surface takes the press; a disabled button under the finger
        // swallows it rather than passing it to what lies behind.
        if (s && s->interactable && s->isActiveAndEnabled())
            return s;
        return nullptr;
    }
    return nullptr;
}

// The result tells Input whether the lists must be rebuilt. Presses are kept per pointer id, so
// two fingers can hold two buttons at once.
bool UiSystem::Dispatch(const PointerEvent& e) {
    auto it = std::find_if(pressed_.begin(), pressed_.end(),
                           [&](const Pressed& p) { return p.pointerId == e.pointerId; });
    switch (e.phase) {
        case PointerPhase::Press: {
            if (it != pressed_.end())
                pressed_.erase(it);  // a press without its release: start over
            Selectable* target = HitTest(e.screen);
            if (!target)
                return false;
            // Recorded before the handler runs, so if the handler destroys the target, Forget can
            // still find this entry and null it.
            pressed_.push_back({e.pointerId, target});
            target->OnPointerDown(e.screen);
            return true;
        }
        case PointerPhase::Drag:
            if (it == pressed_.end() || !it->target)
                return false;
            // Drags go to the selectable that was pressed, even when the pointer has left its
            // rect.
            it->target->OnDrag(e.screen);
            return true;
        case PointerPhase::Release: {
            if (it == pressed_.end())
                return false;
            Selectable* target = it->target;
            // The target is copied out and the entry erased first, so the press is already over
            // when the handler runs.
            pressed_.erase(it);
            if (!target)
                return false;
            // The release counts as inside only when the hit test finds the same selectable again,
            // so one that was covered or disabled meanwhile gets false.
            target->OnPointerUp(e.screen, HitTest(e.screen) == target);
            return true;
        }
    }
    return false;
}

void UiSystem::Input() {
    if (queue_.empty())
        return;
    // Taken out first, so an event sent by a handler waits for the next Input instead of changing
    // the vector under this loop.
    auto events = std::move(queue_);
    queue_.clear();
    // Each event sees the UI as the previous one left it: a handler may have shown, hidden
    // or moved anything, so the layout is redone after every event that reached one.
    bool stale = true;
    for (const PointerEvent& e : events) {
        if (stale)
            BuildDrawList();
        // An event that reached no handler, such as a press on empty space, leaves the lists valid
        // for the next one.
        stale = Dispatch(e);
    }
}

// Entries are nulled, not erased: the area goes on blocking what lies behind it, and the pointer's
// later drag and release find their press and do nothing.
void UiSystem::Forget(const Selectable* s) {
    for (Pressed& p : pressed_)
        if (p.target == s)
            p.target = nullptr;
    for (HitItem& h : hits_)
        if (h.handler == s)
            h.handler = nullptr;
}

// Forget also clears handlers held by entries of other objects, such as an image inside a
// destroyed button; the object's own entries are then removed from both lists.
void UiSystem::ObjectDestroyed(SceneObject& obj) {
    for (const auto& c : obj.components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()))
            Forget(s);
    std::erase_if(hits_, [&](const HitItem& h) { return h.object == &obj; });
    std::erase_if(draw_, [&](const DrawItem& d) {
        return (d.image && &d.image->gameObject() == &obj) ||
               (d.text && &d.text->gameObject() == &obj);
    });
}

void UiSystem::Reset() {
    queue_.clear();
    pressed_.clear();
    draw_.clear();
    hits_.clear();
    endListFrame_ = -1;  // the frame count starts again
}

}  // namespace engine::ui

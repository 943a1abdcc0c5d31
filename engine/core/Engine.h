#pragma once
// The frame loop. One process-wide instance; tests reset it between cases.
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Where a system runs among the others within each moment of the frame, whenever it was
/// made: outside input first (keys turned into taps, network replies), then the UI that
/// handles the pointer queue, the game's services, physics, tweens, animation, cameras,
/// sound, drawing, and last the recorder that fingerprints the finished frame.
enum class SystemOrder : uint8_t {
    Input,
    Ui,
    Game,
    Physics,
    Tween,
    Animation,
    Camera,
    Audio,
    Render,
    Record,
};

/// A service stepped by the frame loop at its documented moments (physics, tweens,
/// cameras, rendering, input). Systems are engine singletons, not scene content.
class System {
public:
    explicit System(SystemOrder order) : order_(order) {}
    virtual ~System() = default;
    virtual void Input() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterRoutines() {}  // tweens
    virtual void LateUpdate() {}
    virtual void Render() {}
    virtual void ObjectDestroyed(SceneObject& /*obj*/) {}
    virtual void Reset() {}

    SystemOrder order() const { return order_; }

private:
    SystemOrder order_;
};

class Engine {
public:
    static Engine& Get();

    /// Tears every scene down and restarts the clocks and the random stream.
    void Reset(uint64_t seed = 1);
    /// One frame of `unscaledDelta` real seconds.
    void Step(float unscaledDelta);
    void StepFrames(int frames, float dt = 1.0f / 60.0f);
    /// Runs frames until `done` or `maxSeconds` of real (frame) time pass. Returns done().
    template <class Pred>
    bool StepUntil(Pred done, float maxSeconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < maxSeconds; t += dt) {
            if (done())
                return true;
            Step(dt);
        }
        return done();
    }

    SceneManager& scenes() { return scenes_; }
    RoutineScheduler& routines() { return routines_; }
    bool inFrame() const { return inFrame_; }

    /// Joins the frame loop at its place in `SystemOrder` (after the systems of the same
    /// order already there). Safe from inside another system's hook.
    void AddSystem(System* system);
    void RemoveSystem(System* system);
    const std::vector<System*>& systems() const { return systems_; }

    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : registry_)
            if (c && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c))
                    return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : registry_)
            if (c && c->isActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c))
                    out.push_back(t);
        return out;
    }

    /// While one is alive (and outside a frame), Destroy only queues; the outermost scope
    /// performs the queued destroys when it ends. Engine operations that run callbacks open one,
    /// so an object is never freed under a callback that is still using it.
    class DeferScope {
    public:
        DeferScope();
        ~DeferScope();
        DeferScope(const DeferScope&) = delete;
        DeferScope& operator=(const DeferScope&) = delete;
    };

    void SetApplicationPaused(bool paused);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Named delayed calls (Component::Invoke).
    void ScheduleInvoke(Component* c, const std::string& name, float delay);
    void CancelInvoke(const Component* c, const std::string& name);
    bool IsInvoking(const Component* c, const std::string& name) const;

    // Internal bookkeeping used by scene objects.
    void Register(Component* c);
    void Unregister(Component* c);
    /// A component may have become active and enabled: the next frame looks for Starts due.
    void StartsMayBeDue() { startsDue_ = true; }
    /// Whether `c` is started, enabled and active may have changed: the frame's passes
    /// read it from their own lists.
    void Refresh(const Component* c);
    void QueueDestroy(SceneObject* obj);
    void QueueDestroy(Component* c);
    void FlushDestroyed();
    void NotifyDestroyed(SceneObject& obj);
    size_t componentCount() const { return registry_.size() - freeSlots_; }

private:
    Engine() = default;
    void RunStarts();
    /// Calls `hook` on every system in order; systems added or removed meanwhile are run
    /// at most once, at their place.
    template <class Hook>
    void EachSystem(Hook hook);
    void StepInvokes();

    struct InvokeEntry {
        Component* component;
        std::string name;
        double dueTime;
        bool cancelled;
    };

    SceneManager scenes_;
    RoutineScheduler routines_;
    std::vector<System*> systems_;
    std::vector<size_t*> walks_;  // positions of the system walks under way
    std::vector<Component*> registry_;
    size_t freeSlots_ = 0;
    // Per-moment lists (update, fixed update, late update, waiting for Start), in creation
    // order; freed slots hold null until the next compaction.
    // `due` holds, beside each item, whether the pass calls it (started, enabled, active),
    // kept as those change: a pass over a menu's many hidden parts reads bytes in a row
    // instead of each component and its object.
    struct ComponentList {
        std::vector<Component*> items;
        std::vector<uint8_t> due;
        size_t free = 0;
    };
    enum ListKind { kUpdateList, kFixedList, kLateList, kStartList, kListCount };
    void AddTo(ListKind kind, Component* c);
    void RemoveFrom(ListKind kind, Component* c);
    void CompactLists();
    ComponentList lists_[kListCount];
    std::vector<InvokeEntry> invokes_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    double fixedAccumulator_ = 0.0;
    bool inFrame_ = false;
    bool startsDue_ = true;
    bool flushing_ = false;
    int deferDepth_ = 0;
    bool quitRequested_ = false;
};

}  // namespace engine

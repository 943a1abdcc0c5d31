#pragma once
// Base of every behaviour. The frame loop calls the virtual moments below; see
// SceneObject for the activation rules.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Collider;

/// What a named operation may read: a clip event's parameters (all zero for `Invoke`).
struct OperationArgs {
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    /// Start has been called.
    bool started() const { return started_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy (and not destroyed).
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnApplicationPause(bool) {}

    /// Runs at once up to the first wait. Not started (null handle) on an inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Named delayed calls, in scaled game time. The name must have been registered.
    void Invoke(const std::string& name, float delaySeconds);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    /// Runs the operation registered under `name` now (a delayed call that is due, a clip
    /// event); false when there is none.
    bool CallOperation(const std::string& name, const OperationArgs& args = {});
    bool HasOperation(const std::string& name) const;

    /// Keeps a listener connected while this component lives: it is disconnected when the
    /// component is destroyed (after its OnDestroy), whoever owns the event.
    void Keep(Connection connection);

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    /// One table of named operations serves `Invoke` and the animator's clip events.
    void RegisterOperation(const std::string& name, std::function<void()> fn);
    void RegisterOperation(const std::string& name, std::function<void(const OperationArgs&)> fn);

private:
    friend class SceneObject;
    friend class Engine;
    friend class RoutineScheduler;
    SceneObject* owner_ = nullptr;
    uint32_t routineCount_ = 0;  // live routines it owns
    uint32_t invokeCount_ = 0;   // pending named calls
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool destroyed_ = false;
    size_t registryIndex_ = static_cast<size_t>(-1);
    // Which per-frame moments the concrete type overrides (set by AddComponent), and where
    // the component sits in the frame loop's lists of update, fixed update, late update and
    // not-yet-started components.
    uint8_t callbacks_ = 0x7;
    size_t listIndex_[4] = {static_cast<size_t>(-1), static_cast<size_t>(-1),
                            static_cast<size_t>(-1), static_cast<size_t>(-1)};
    std::unordered_map<std::string, std::function<void(const OperationArgs&)>> operations_;
    std::vector<ScopedConnection> connections_;
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
inline Transform& Component::transform() const {
    return owner_->transform();
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine

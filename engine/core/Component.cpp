/*
 * Holds a behaviour's own state and hands all scheduling to the Engine singleton. A delayed call
 * leaves through Invoke as a name and comes back through CallOperation, which looks it up in the
 * table RegisterOperation fills. Destruction withdraws the component's routines and registry
 * entries, since the engine keeps raw pointers to it.
 */
#include "engine/core/Component.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

namespace engine {

Component::~Component() {
    // Normally already stopped by the destroy path; never leave a routine with a freed owner.
    if (routineCount_ > 0)
        Engine::Get().routines().StopAllOf(this);
    Engine::Get().Unregister(this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Must follow the write above: Refresh recomputes the frame lists' due bytes from enabled_.
    Engine::Get().Refresh(this);
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_)
        return;
    if (enabled)
        Engine::Get().StartsMayBeDue();
    if (enabled && !enableCalled_) {
        // Set before the callback, so an OnEnable that disables its own component still gets its
        // OnDisable.
        enableCalled_ = true;
        OnEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

void Component::Keep(Connection connection) {
    // Those already gone (replaced callbacks, events that went first) make room.
    std::erase_if(connections_, [](const ScopedConnection& c) { return !c.connected(); });
    connections_.emplace_back(std::move(connection));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Get().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    Engine::Get().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    Engine::Get().routines().StopAllOf(this);
}

void Component::RegisterOperation(const std::string& name, std::function<void()> fn) {
    // The wrapper drops the arguments so both overloads share one table; registering a name again
    // replaces its operation.
    operations_[name] = [fn = std::move(fn)](const OperationArgs&) { fn(); };
}

void Component::RegisterOperation(const std::string& name,
                                  std::function<void(const OperationArgs&)> fn) {
    operations_[name] = std::move(fn);
}

bool Component::CallOperation(const std::string& name, const OperationArgs& args) {
    if (operations_.empty())
        return false;
    auto it = operations_.find(name);
    if (it == operations_.end())
        return false;
    auto fn = it->second;  // copy: the operation may register others
    fn(args);
    return true;
}

bool Component::HasOperation(const std::string& name) const {
    return operations_.count(name) != 0;
}

void Component::Invoke(const std::string& name, float delaySeconds) {
    RB_ASSERT(HasOperation(name), "Invoke of an unregistered name");
    // Negative delays count as zero, and a zero delay requested in Update runs later that same
    // frame.
    Engine::Get().ScheduleInvoke(this, name, delaySeconds);
}

// An empty name cancels every pending call of this component.
void Component::CancelInvoke(const std::string& name) {
    Engine::Get().CancelInvoke(this, name);
}

bool Component::IsInvoking(const std::string& name) const {
    return Engine::Get().IsInvoking(this, name);
}

}  // namespace engine

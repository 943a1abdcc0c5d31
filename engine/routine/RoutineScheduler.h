#pragma once
#include "engine/routine/Routine.h"

#include <vector>

namespace engine {

class Component;

/// Owns every running routine. Stopped routines are never resumed again; their frames are
/// freed at the next compaction (never while they are executing).
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs the routine up to its first wait; returns a null handle when it ended at once.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    /// Stops every routine whose owner is no longer active in its hierarchy (or destroyed).
    void StopInactiveOwners();
    bool IsRunning(RoutineHandle handle) const;
    /// The frame loop's routine step.
    void Step();
    void Clear();
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        uint64_t id;
        bool stopped;
    };
    bool Ready(const WaitState& w) const;
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    int running_ = 0;  // nesting depth of resumes in progress
    bool dirty_ = false;
};

}  // namespace engine

#pragma once
#include "engine/core/Routine.h"

#include <vector>

namespace engine {

class Component;

/// Owns every running routine. Stopped routines are never resumed again; their frames are
/// freed at the next compaction (never while one of them may be executing).
///
/// Routines ready in the same frame resume in the order they were started. Each entry keeps a
/// copy of its wait, so testing a timed wait never touches the coroutine frame.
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
    /// Routines not yet stopped.
    size_t Count() const { return live_; }

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        uint64_t id;
        double resumeAt;
        int64_t yieldFrame;
        WaitKind kind;
        bool stopped;
    };
    static bool Ready(const Entry& e);
    void CopyWait(Entry& e);
    void MarkStopped(Entry& e);
    Entry* Find(uint64_t id);
    void Compact();

    std::vector<Entry> entries_;  // in start order (ids ascending)
    uint64_t nextId_ = 0;
    size_t live_ = 0;
    int running_ = 0;  // nesting depth of resumes in progress
    bool stepping_ = false;
    bool dirty_ = false;
};

}  // namespace engine

/*
 * Runs coroutines on behalf of components, resuming each one when its wait is over. Start runs a
 * routine to its first wait, and Step, called per frame, checks the WaitState in each promise and
 * resumes those that are ready. Stopping only marks an entry; Compact later destroys the marked
 * frames, and running_ holds it back while a routine executes.
 */
#include "engine/routine/RoutineScheduler.h"

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {
void SuspendForSeconds(WaitState& w, float seconds) {
    w.kind = WaitKind::Seconds;
    w.resumeAt = Time::time + seconds;
    // Ready compares this frame number, so even a wait of 0 seconds lasts until the next frame.
    w.yieldFrame = Time::frameCount;
    w.until = nullptr;
}
void SuspendRealtime(WaitState& w, float seconds) {
    w.kind = WaitKind::Realtime;
    w.resumeAt = Time::unscaledTime + seconds;
    w.yieldFrame = Time::frameCount;
    w.until = nullptr;
}
void SuspendNextFrame(WaitState& w) {
    w.kind = WaitKind::NextFrame;
    w.yieldFrame = Time::frameCount;
    w.until = nullptr;
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    RB_ASSERT(owner != nullptr, "a routine needs an owner");
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    if (!owner->gameObject().activeInHierarchy()) {
        h.destroy();  // never started on an inactive object
        return {};
    }
    // Ids start at 1 and are not reused, so an old handle cannot match a newer routine.
    const uint64_t id = ++nextId_;
    // Listed before the first resume, so the routine can already be stopped from inside its own
    // body.
    entries_.push_back({h, owner, id, false});
    ++running_;
    h.resume();
    --running_;
    if (h.done()) {
        // Looked up by id, as the body may have started other routines and moved the vector's
        // storage.
        for (auto& e : entries_)
            if (e.id == id)
                e.stopped = true;
        dirty_ = true;
        if (running_ == 0)
            Compact();
        return {};
    }
    return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle)
        return;
    for (auto& e : entries_)
        if (e.id == handle.id)
            e.stopped = true;
    dirty_ = true;
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner)
            e.stopped = true;
    dirty_ = true;
}

void RoutineScheduler::StopInactiveOwners() {
    for (auto& e : entries_)
        if (!e.stopped && !e.owner->gameObject().activeInHierarchy()) {
            e.stopped = true;
            dirty_ = true;
        }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const auto& e : entries_)
        if (e.id == handle.id)
            return !e.stopped;
    return false;
}

bool RoutineScheduler::Ready(const WaitState& w) const {
    // A routine that yields in frame 10 is ready in frame 11 at the earliest.
    if (w.yieldFrame >= Time::frameCount)
        return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::time >= w.resumeAt;
        case WaitKind::Realtime:
            return Time::unscaledTime >= w.resumeAt;
        case WaitKind::Until:
            return w.until && w.until();
    }
    return true;
}

void RoutineScheduler::Step() {
    // Routines started during this step wait for a later frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].stopped)
            continue;
        // Copied out because a resume can grow entries_ and invalidate references into it.
        Routine::Handle h = entries_[i].handle;
        if (!Ready(h.promise().wait))
            continue;
        if (entries_[i].stopped)  // the predicate may have stopped it
            continue;
        ++running_;
        h.resume();
        --running_;
        if (h.done()) {
            entries_[i].stopped = true;
            dirty_ = true;
        }
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // Destroying a coroutine that is executing is undefined, so the work waits and dirty_ stays
    // set.
    if (!dirty_ || running_ > 0)
        return;
    dirty_ = false;
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stopped) {
            entries_[i].handle.destroy();
            continue;
        }
        // Survivors move down in order: A, stopped B, C becomes A, C.
        entries_[out++] = entries_[i];
    }
    entries_.resize(out);
}

void RoutineScheduler::Clear() {
    RB_ASSERT(running_ == 0, "cannot clear routines while one runs");
    for (auto& e : entries_)
        e.handle.destroy();
    entries_.clear();
    dirty_ = false;
}

}  // namespace engine

/*
 * Keeps started coroutines in a vector ordered by id and resumes those whose wait is over, once
 * per frame. An awaiter writes its wait into the coroutine's promise when it suspends, and the
 * scheduler copies that into the entry after each resume. Stopping only marks an entry and lowers
 * the counts; Compact later frees the frame, once no resume or step is in progress. Resumed code
 * may start or stop routines, so entries are looked up again after a resume instead of being held
 * by reference.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace detail {
void SuspendForSeconds(WaitState& w, float seconds) {
    w.kind = WaitKind::Seconds;
    // An absolute time on the scaled clock: 2 seconds asked for at time 10 end at 12.
    w.resumeAt = Time::time + seconds;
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

// Needed after every resume that ends in a new wait; otherwise Ready would go on testing the old
// one.
void RoutineScheduler::CopyWait(Entry& e) {
    const WaitState& w = e.handle.promise().wait;
    e.kind = w.kind;
    e.resumeAt = w.resumeAt;
    e.yieldFrame = w.yieldFrame;
}

void RoutineScheduler::MarkStopped(Entry& e) {
    // Makes repeated stops harmless: the owner's count and the live count drop once per routine.
    if (e.stopped)
        return;
    e.stopped = true;
    --e.owner->routineCount_;
    --live_;
    dirty_ = true;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    // Ids ascend with the position, so the entry is found by bisection.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    RB_ASSERT(owner != nullptr, "a routine needs an owner");
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    if (owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
        // Release has taken the frame from `routine`, so it must be freed by hand here.
        h.destroy();  // never started on an inactive object
        return {};
    }
    const uint64_t id = ++nextId_;
    // Entered before the first resume, so that the body already counts as running and anything it
    // starts gets a higher id and a later place.
    entries_.push_back({h, owner, id, 0.0, 0, WaitKind::None, false});
    ++owner->routineCount_;
    ++live_;
    {
        // The first step runs inside this call; a Destroy it asks for waits until it returns.
        Engine::DeferScope defer;
        ++running_;
        h.resume();
        --running_;
    }
    // Nested starts may have reallocated the vector, so the entry is searched by id.
    Entry* e = Find(id);
    if (!e || e->stopped) {
        if (running_ == 0 && !stepping_)
            Compact();
        return h.done() ? RoutineHandle{} : RoutineHandle{id};
    }
    if (h.done()) {
        MarkStopped(*e);
        if (running_ == 0 && !stepping_)
            Compact();
        return {};
    }
    CopyWait(*e);
    return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle)
        return;
    if (Entry* e = Find(handle.id))
        MarkStopped(*e);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (owner->routineCount_ == 0)
        return;
    for (auto& e : entries_)
        if (e.owner == owner)
            MarkStopped(e);
}

void RoutineScheduler::StopInactiveOwners() {
    // The stopped flag is tested before the owner is read, so an owner pointer is followed only
    // while its routine is live.
    for (auto& e : entries_)
        if (!e.stopped && (e.owner->destroyed_ || e.owner->gameObject().isDestroyed() ||
                           !e.owner->gameObject().activeInHierarchy()))
            MarkStopped(e);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), handle.id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    return handle && it != entries_.end() && it->id == handle.id && !it->stopped;
}

bool RoutineScheduler::Ready(const Entry& e) {
    // Holds even a zero-length wait back: suspended in frame 10, it is first ready in frame 11.
    if (e.yieldFrame >= Time::frameCount)
        return false;
    switch (e.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::time >= e.resumeAt;
        case WaitKind::Realtime:
            return Time::unscaledTime >= e.resumeAt;
        case WaitKind::Until: {
            // The predicate is the one part of a wait not copied into the entry, so it is read
            // from the promise. An empty one never becomes ready.
            const auto& until = e.handle.promise().wait.until;
            return until && until();
        }
    }
    return true;
}

void RoutineScheduler::Step() {
    RB_ASSERT(!stepping_, "routine step re-entered");
    stepping_ = true;
    // Routines started during this step wait for a later frame (they are past `count`).
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexes afresh each time because a predicate or a resumed body can grow the vector.
        // Nothing is removed meanwhile, as Compact refuses to run during a step, so `i` and
        // `count` stay valid.
        if (entries_[i].stopped || !Ready(entries_[i]))
            continue;
        if (entries_[i].stopped)  // the predicate may have stopped it
            continue;
        Routine::Handle h = entries_[i].handle;
        ++running_;
        h.resume();
        --running_;
        // Index again: routines started by this one may have grown the vector.
        Entry& e = entries_[i];
        if (h.done())
            MarkStopped(e);
        else if (!e.stopped)
            CopyWait(e);
    }
    // Must be cleared first, or Compact would return without freeing anything.
    stepping_ = false;
    Compact();
}

void RoutineScheduler::Compact() {
    if (!dirty_ || running_ > 0 || stepping_)
        return;
    dirty_ = false;
    // Slides the survivors down in order, which keeps ids ascending for the bisection. With ids 1,
    // 2, 3 and 2 stopped, 3 moves to index 1 and the size becomes 2.
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stopped) {
            entries_[i].handle.destroy();
            continue;
        }
        if (out != i)
            entries_[out] = entries_[i];
        ++out;
    }
    entries_.resize(out);
}

void RoutineScheduler::Clear() {
    RB_ASSERT(running_ == 0 && !stepping_, "cannot clear routines while one runs");
    for (auto& e : entries_) {
        // Stopped entries have already been taken off their owner's count. Owners of live ones
        // must still exist here.
        if (!e.stopped)
            --e.owner->routineCount_;
        e.handle.destroy();
    }
    // nextId_ is kept, so a handle from before the clear cannot match a later routine.
    entries_.clear();
    live_ = 0;
    dirty_ = false;
}

}  // namespace engine

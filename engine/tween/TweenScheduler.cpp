/*
 * Keeps tweens in reusable slots and advances the running ones from AfterRoutines. Create returns
 * a handle of slot and generation, and handle calls resolve it through Find, which gives null once
 * that tween has ended. Step turns time into a fraction, eases it, passes it to apply and then
 * runs the callbacks. Ending has two stages: Finish marks the slot Done and queues it, and
 * ReleaseDone frees its callbacks and moves the generation on. Kills made during a step leave the
 * second stage to the end of the walk.
 */
#include "engine/tween/TweenScheduler.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine::tween {

TweenScheduler& Scheduler() {
    // Never destroyed, like the engine: exit-time teardown would run captured destructors
    // after their data is gone.
    static TweenScheduler* scheduler = [] {
        auto* s = new TweenScheduler();
        Engine::Get().AddSystem(s);
        return s;
    }();
    return *scheduler;
}

TweenScheduler::TweenScheduler() : System(SystemOrder::Tween) {}
TweenScheduler::~TweenScheduler() = default;

Tween TweenScheduler::Create(float durationSeconds, ApplyFn apply) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        // After ReleaseDone has set used_ back to 0 the chunks are still there and are filled
        // again. A new one is needed only past their end: with one chunk, used_ = 256 gives index
        // 1 and adds the second.
        if ((used_ >> kChunkBits) >= chunks_.size())
            chunks_.push_back(std::make_unique<Chunk>());
        slot = used_++;
    }
    Data& d = At(slot);
    RB_ASSERT(d.state == State::Free, "tween slot reused while in use");
    d.state = State::Running;
    d.paused = d.started = d.startRead = d.realTime = d.useCurve = false;
    d.loopType = LoopType::Restart;
    d.loops = 1;
    d.loopsDone = 0;
    d.duration = std::max(0.0f, durationSeconds);
    d.delay = d.delayLeft = d.elapsed = 0.0f;
    // Born during a step: first advanced by the next one, so a chain started from a
    // completion does not run twice in one frame.
    d.bornInStep = stepping_ ? stepIndex_ : 0;
    d.target = nullptr;
    d.owner = nullptr;
    d.easing = Easing();
    // The other callbacks and the curve need no reset here, because ReleaseDone empties them
    // before a slot becomes free. The generation must be left alone, or old handles could match
    // again.
    d.apply = std::move(apply);
    ++activeCount_;
    return Tween(slot, d.generation);
}

TweenScheduler::Data* TweenScheduler::Find(const Tween& t) {
    // The bound on the slot comes before At, which does no check of its own.
    if (t.generation_ == 0 || t.slot_ >= used_)
        return nullptr;
    Data& d = At(t.slot_);
    // A Done slot keeps its generation until ReleaseDone, so the state is tested too: a tween
    // counts as ended from the moment of Finish.
    return d.generation == t.generation_ && d.state == State::Running ? &d : nullptr;
}

const TweenScheduler::Data* TweenScheduler::Find(const Tween& t) const {
    return const_cast<TweenScheduler*>(this)->Find(t);
}

// All changes of a slot's owner after creation go through here to keep ownerCounts_ exact.
// ObjectDestroyed trusts those counts: an object without an entry is skipped without looking at
// the slots.
void TweenScheduler::SetOwner(Data& d, SceneObject* owner) {
    if (d.owner == owner)
        return;
    if (d.owner && --ownerCounts_[d.owner] == 0)
        ownerCounts_.erase(d.owner);
    d.owner = owner;
    if (owner)
        ++ownerCounts_[owner];
}

void TweenScheduler::Finish(uint32_t slot) {
    Data& d = At(slot);
    // Makes a second Finish harmless. Queued twice, a slot would enter free_ twice and be handed
    // to two tweens.
    if (d.state != State::Running)
        return;
    d.state = State::Done;
    --activeCount_;
    done_.push_back(slot);
}

void TweenScheduler::ReleaseDone() {
    // Callbacks are freed only here, never while one of them may still be running.
    while (!done_.empty()) {
        const uint32_t slot = done_.back();
        done_.pop_back();
        Data& d = At(slot);
        SetOwner(d, nullptr);
        d.apply = nullptr;
        d.onUpdate = nullptr;
        d.onComplete = nullptr;
        d.curve = AnimationCurve(std::vector<Keyframe>{});
        d.target = nullptr;
        d.state = State::Free;
        // From here on older handles fail Find. On wrap-around 0 is skipped, as it is the
        // generation of a default handle.
        if (++d.generation == 0)
            d.generation = 1;
        free_.push_back(slot);
    }
    // With nothing left running, later steps need not walk the slots of an old peak.
    if (activeCount_ == 0 && !stepping_) {
        // The generations stay in the chunks, so an old handle still fails Find after its slot is
        // handed out again.
        used_ = 0;
        free_.clear();
    }
}

int TweenScheduler::Kill(const void* target) {
    // Null is the target of a tween that was given none, so matching it would end all of those.
    if (!target)
        return 0;
    int n = 0;
    for (uint32_t i = 0; i < used_; ++i) {
        Data& d = At(i);
        if (d.state == State::Running && d.target == target) {
            Finish(i);
            ++n;
        }
    }
    if (!stepping_)
        ReleaseDone();
    return n;
}

void TweenScheduler::KillAll() {
    for (uint32_t i = 0; i < used_; ++i)
        Finish(i);
    if (!stepping_)
        ReleaseDone();
}

bool TweenScheduler::IsTweening(const void* target) const {
    for (uint32_t i = 0; i < used_; ++i) {
        const Data& d = At(i);
        if (d.state == State::Running && d.target == target)
            return true;
    }
    return false;
}

float TweenScheduler::Progress(const Data& d, float fraction) const {
    // The fraction is stretched over the curve's own time: with the last key at 2, a fraction of
    // 0.25 reads the curve at 0.5.
    if (d.useCurve)
        return d.curve.Evaluate(fraction * d.curve.lastKeyTime());
    return d.easing.Evaluate(fraction, d.duration);
}

void TweenScheduler::Step(float scaledDelta, float realDelta) {
    const bool nested = stepping_;
    RB_ASSERT(!nested, "tween step re-entered");
    stepping_ = true;
    // Counting starts at 1, so the 0 in bornInStep of a tween created between steps matches no
    // step and it runs in the next one.
    ++stepIndex_;
    // Slots added at the end by callbacks lie outside this count. A new tween may also take a free
    // slot below it, which is why bornInStep is tested as well.
    const uint32_t count = used_;
    for (uint32_t i = 0; i < count; ++i) {
        // Re-fetched after every callback: a callback may kill this tween or start others.
        Data& d = At(i);
        if (d.state != State::Running || d.paused || d.bornInStep == stepIndex_)
            continue;
        float dt = d.realTime ? realDelta : scaledDelta;
        if (!d.started) {
            d.delayLeft -= dt;
            if (d.delayLeft > 0.0f)
                continue;
            // Time left over from the delay goes to the tween: with 0.1 s of delay left and a step
            // of 0.25 s, it advances by 0.15 s at once.
            dt = -d.delayLeft;
            d.delayLeft = 0.0f;
            d.started = true;
        }
        // Kept apart from started, which Restart may clear: the start values are read once, even
        // if the delay runs again.
        const bool starting = !d.startRead;
        d.startRead = true;
        d.elapsed += dt;
        bool finished = false;
        float fraction = 1.0f;
        if (d.duration > 0.0f) {
            // One long step may cross several loops. With duration 1, 3 loops and elapsed 2.5,
            // loopsDone becomes 2 and elapsed 0.5. The final loop is not added to loopsDone, which
            // therefore stays the index of the loop being shown.
            while (d.elapsed >= d.duration) {
                if (d.loops >= 0 && d.loopsDone + 1 >= d.loops) {
                    finished = true;
                    d.elapsed = d.duration;
                    break;
                }
                ++d.loopsDone;
                d.elapsed -= d.duration;
            }
            fraction = d.elapsed / d.duration;
        } else {
            // A zero duration ends on its first advance with fraction 1, whatever the loop count;
            // the loop above would never use up its elapsed time.
            finished = true;
        }
        // Odd loops run backwards, so a yoyo of 2 loops finishes with loopsDone = 1 and fraction
        // 0, back at its start.
        if (d.loopType == LoopType::Yoyo && (d.loopsDone & 1))
            fraction = 1.0f - fraction;
        const float progress = Progress(d, fraction);
        if (d.apply)
            d.apply(progress, starting);
        // apply may have killed this tween, and a killed tween runs neither of its callbacks.
        if (d.state != State::Running)
            continue;
        if (d.onUpdate)
            d.onUpdate();
        if (d.state != State::Running || !finished)
            continue;
        // Finished before the completion runs, so inside it this tween's handle is already
        // inactive and calls on it do nothing.
        Finish(i);
        if (d.onComplete) {
            auto complete = std::move(d.onComplete);  // the slot is not freed before ReleaseDone
            complete();
        }
    }
    // Cleared before ReleaseDone, which resets used_ only outside a step.
    stepping_ = false;
    ReleaseDone();
}

void TweenScheduler::AfterRoutines() {
    Step(Time::deltaTime, Time::unscaledDeltaTime);
}

void TweenScheduler::ObjectDestroyed(SceneObject& obj) {
    if (!ownerCounts_.contains(&obj))
        return;
    for (uint32_t i = 0; i < used_; ++i)
        if (At(i).state == State::Running && At(i).owner == &obj)
            Finish(i);
    if (!stepping_)
        ReleaseDone();
}

void TweenScheduler::Reset() {
    KillAll();
    ReleaseDone();
    ownerCounts_.clear();
}

// Handle side: every call resolves the slot and generation first.

bool Tween::IsActive() const {
    return Scheduler().Find(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    const auto* d = Scheduler().Find(*this);
    return d && !d->paused;
}
Tween& Tween::SetEase(Easing easing) {
    if (auto* d = Scheduler().Find(*this)) {
        d->easing = easing;
        d->useCurve = false;
    }
    return *this;
}
Tween& Tween::SetEase(AnimationCurve curve) {
    if (auto* d = Scheduler().Find(*this)) {
        d->curve = std::move(curve);
        d->useCurve = true;
    }
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Ignored once the delay is over. delay keeps the full length for Restart, while delayLeft is
    // what Step counts down.
    if (auto* d = Scheduler().Find(*this); d && !d->started)
        d->delay = d->delayLeft = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetRealTime(bool realTime) {
    if (auto* d = Scheduler().Find(*this))
        d->realTime = realTime;
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (auto* d = Scheduler().Find(*this))
        d->target = target;
    return *this;
}
Tween& Tween::SetLink(SceneObject* owner) {
    // A plain write to owner would leave the counts wrong, and ObjectDestroyed could then miss
    // this tween.
    if (auto* d = Scheduler().Find(*this))
        Scheduler().SetOwner(*d, owner);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* d = Scheduler().Find(*this)) {
        d->loops = loops == 0 ? 1 : loops;
        d->loopType = type;
    }
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto* d = Scheduler().Find(*this))
        d->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto* d = Scheduler().Find(*this))
        d->onComplete = std::move(fn);
    return *this;
}
void Tween::Kill() {
    auto& s = Scheduler();
    if (s.Find(*this)) {
        s.Finish(slot_);
        if (!s.stepping_)
            s.ReleaseDone();
    }
}
void Tween::Pause() {
    if (auto* d = Scheduler().Find(*this))
        d->paused = true;
}
void Tween::Play() {
    if (auto* d = Scheduler().Find(*this))
        d->paused = false;
}
void Tween::Restart() {
    auto* d = Scheduler().Find(*this);
    if (!d)
        return;
    d->paused = false;
    d->elapsed = 0.0f;
    d->loopsDone = 0;
    d->delayLeft = d->delay;
    // With a delay, started turns false so that Step counts it down again; without one it stays as
    // it was.
    d->started = d->delay <= 0.0f && d->started;
    // Start values already read are kept, so the first frame is shown again at once.
    if (d->startRead && d->apply) {
        auto apply = d->apply;  // a copy: Restart may be called from this tween's own callback
        apply(Scheduler().Progress(*d, 0.0f), false);
    }
}
float Tween::elapsedSeconds() const {
    const auto* d = Scheduler().Find(*this);
    return d ? d->elapsed : 0.0f;
}
float Tween::durationSeconds() const {
    const auto* d = Scheduler().Find(*this);
    return d ? d->duration : 0.0f;
}

}  // namespace engine::tween

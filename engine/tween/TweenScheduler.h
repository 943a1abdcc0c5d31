#pragma once
// The one scheduler that owns and advances every tween, after the frame's routines.
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::tween {

/// Writes the tween's state for eased `progress` (0 at the start, 1 at the end; eases may
/// overshoot). `starting` is true on the first call, after the delay: read start values then.
using ApplyFn = std::function<void(float progress, bool starting)>;

class TweenScheduler : public System {
public:
    TweenScheduler();
    ~TweenScheduler() override;

    /// A tween of `durationSeconds` with out-quad ease, scaled time, no delay.
    Tween Create(float durationSeconds, ApplyFn apply);

    /// Ends every tween of `target` without running their completions. Returns how many.
    int Kill(const void* target);
    void KillAll();
    bool IsTweening(const void* target) const;
    int activeCount() const { return activeCount_; }

    /// Advances by `scaledDelta` (game time) and `realDelta` (unscaled) seconds.
    void Step(float scaledDelta, float realDelta);

    void AfterRoutines() override;
    void ObjectDestroyed(SceneObject& obj) override;
    void Reset() override;

private:
    friend class Tween;
    enum class State : uint8_t { Free, Running, Done };
    struct Data {
        uint32_t generation = 1;
        State state = State::Free;
        bool paused = false;
        bool started = false;    // its delay is over
        bool startRead = false;  // apply has seen `starting`
        bool realTime = false;
        bool useCurve = false;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        int loopsDone = 0;
        float duration = 0.0f;
        float delay = 0.0f;
        float delayLeft = 0.0f;
        float elapsed = 0.0f;
        uint64_t bornInStep = 0;
        const void* target = nullptr;
        SceneObject* owner = nullptr;
        Easing easing;
        AnimationCurve curve{std::vector<Keyframe>{}};
        ApplyFn apply;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
    };
    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    using Chunk = std::array<Data, kChunkSize>;

    Data& At(uint32_t slot) { return (*chunks_[slot >> kChunkBits])[slot & (kChunkSize - 1)]; }
    const Data& At(uint32_t slot) const {
        return (*chunks_[slot >> kChunkBits])[slot & (kChunkSize - 1)];
    }
    Data* Find(const Tween& t);
    const Data* Find(const Tween& t) const;
    void Finish(uint32_t slot);
    void SetOwner(Data& d, SceneObject* owner);
    void ReleaseDone();
    float Progress(const Data& d, float fraction) const;

    // Chunks never move, so a callback may create tweens while another one runs.
    std::vector<std::unique_ptr<Chunk>> chunks_;
    uint32_t used_ = 0;  // high-water mark of slots
    std::vector<uint32_t> free_;
    std::vector<uint32_t> done_;
    std::unordered_map<const SceneObject*, int> ownerCounts_;
    int activeCount_ = 0;
    uint64_t stepIndex_ = 0;
    bool stepping_ = false;
};

/// The engine's scheduler; registered with the frame loop on first use and kept across
/// Engine::Reset (which clears its tweens).
TweenScheduler& Scheduler();

}  // namespace engine::tween

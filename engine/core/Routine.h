#pragma once
// Resumable routines on C++20 coroutines. A routine is started on an owner component
// (Component::StartRoutine), runs at once up to its first wait, and is resumed by the
// frame loop's routine step when that wait is over.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, Seconds, Realtime, Until, NextFrame };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double resumeAt = 0.0;   // on the scaled or the real clock
    int64_t yieldFrame = 0;  // never resumed in the frame that suspended
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

/// Identifies a started routine; a default handle names none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void SuspendForSeconds(WaitState& w, float seconds);
void SuspendRealtime(WaitState& w, float seconds);
void SuspendNextFrame(WaitState& w);
}  // namespace detail

/// Waits `seconds` of scaled game time (stands still at time scale 0).
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendForSeconds(h.promise().wait, seconds);
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRealtime(h.promise().wait, seconds);
    }
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds; tested once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendNextFrame(h.promise().wait);
        h.promise().wait.kind = WaitKind::Until;
        h.promise().wait.until = predicate;
    }
    void await_resume() const noexcept {}
};

/// Waits for the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendNextFrame(h.promise().wait); }
    void await_resume() const noexcept {}
};

}  // namespace engine

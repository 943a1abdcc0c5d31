#pragma once
#include <cstdint>

namespace engine {

/// Frame clock, written only by the frame loop. Scaled values follow `timeScale`.
struct Time {
    static inline float timeScale = 1.0f;
    static inline float deltaTime = 0.0f;  // scaled, from a delta clamped to maximumDeltaTime
    static inline float unscaledDeltaTime = 0.0f;
    static inline double time = 0.0;  // scaled seconds since start
    static inline double unscaledTime = 0.0;
    static inline int64_t frameCount = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline bool inFixedStep = false;

    static void Reset() {
        timeScale = 1.0f;
        deltaTime = unscaledDeltaTime = 0.0f;
        time = unscaledTime = 0.0;
        frameCount = 0;
        fixedDeltaTime = 0.02f;
        inFixedStep = false;
    }
};

}  // namespace engine

#pragma once
// Typed tweens built on the scheduler: values through a getter and a setter, and the
// transform helpers the game uses. Start values are read when a tween starts (after its
// delay), so a tween queued behind another starts from where the first one left off.
#include "engine/tween/TweenScheduler.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string>
#include <utility>

namespace engine {
class Transform;
}

namespace engine::tween {

template <class T>
T Lerp(const T& a, const T& b, float p) {
    return a + (b - a) * p;
}
inline glm::quat Lerp(const glm::quat& a, const glm::quat& b, float p) {
    return glm::slerp(a, b, p);
}

/// Tweens whatever `get` reads and `set` writes from its value at the start to `end`.
template <class T, class Get, class Set>
Tween To(Get get, Set set, T end, float durationSeconds) {
    return Scheduler().Create(durationSeconds, [get = std::move(get), set = std::move(set), end,
                                                from = T{}](float p, bool starting) mutable {
        if (starting)
            from = get();
        set(Lerp(from, end, p));
    });
}

/// A float running from `from` to `to`, each step handed to `onValue`.
Tween Value(float from, float to, float durationSeconds, std::function<void(float)> onValue);

/// A colour property through a getter and setter, e.g. a material colour by name.
Tween Color(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
            glm::vec4 end, float durationSeconds);

// Transform tweens: target is the transform (Kill(&transform)), they die with its object.
Tween Move(Transform& t, glm::vec3 worldPosition, float durationSeconds);
/// Turns until forward looks at `point` (all three axes, `up` as world up). The end
/// rotation is computed when the tween starts, from where the transform is then.
Tween LookAt(Transform& t, glm::vec3 point, float durationSeconds,
             glm::vec3 up = {0.0f, 1.0f, 0.0f});
Tween Scale(Transform& t, glm::vec3 localScale, float durationSeconds);
Tween Scale(Transform& t, float uniformScale, float durationSeconds);

}  // namespace engine::tween

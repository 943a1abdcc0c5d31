/*
 * Builds the typed tweens as closures handed to the scheduler. Move, LookAt and Scale capture the
 * transform by reference, so Bind links them to its scene object, whose destruction ends the
 * tween. Value and Color get no target or link; a caller that needs one sets it on the returned
 * handle.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine::tween {

Tween Value(float from, float to, float durationSeconds, std::function<void(float)> onValue) {
    return Scheduler().Create(durationSeconds, [from, to, onValue = std::move(onValue)](
                                                   float p, bool) { onValue(Lerp(from, to, p)); });
}

Tween Color(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
            glm::vec4 end, float durationSeconds) {
    return To(std::move(get), std::move(set), end, durationSeconds);
}

namespace {
Tween Bind(Tween t, Transform& tr) {
    t.SetTarget(&tr).SetLink(&tr.gameObject());
    return t;
}
}  // namespace

Tween Move(Transform& t, glm::vec3 worldPosition, float durationSeconds) {
    return Bind(To([&t] { return t.position(); }, [&t](const glm::vec3& p) { t.SetPosition(p); },
                   worldPosition, durationSeconds),
                t);
}

Tween LookAt(Transform& t, glm::vec3 point, float durationSeconds, glm::vec3 up) {
    auto apply = [&t, point, up, from = glm::quat(), to = glm::quat()](float p,
                                                                       bool starting) mutable {
        if (starting) {
            // Both ends begin as the current rotation, so if to is not replaced below, the slerp
            // runs between equal rotations.
            from = to = t.rotation();
            // The test below compares a squared length: 1e-12 means a distance of one millionth,
            // under which normalize would divide by nearly nothing.
            const glm::vec3 dir = point - t.position();
            // Looking at its own position leaves the rotation as it is.
            if (glm::dot(dir, dir) > 1e-12f)
                to = LookRotation(glm::normalize(dir), up);
        }
        // glm's slerp falls back to a linear mix for nearly equal rotations, which can leave the
        // length slightly off 1.
        t.SetRotation(glm::normalize(glm::slerp(from, to, p)));
    };
    return Bind(Scheduler().Create(durationSeconds, std::move(apply)), t);
}

Tween Scale(Transform& t, glm::vec3 localScale, float durationSeconds) {
    return Bind(To([&t] { return t.localScale(); },
                   [&t](const glm::vec3& s) { t.SetLocalScale(s); }, localScale, durationSeconds),
                t);
}

Tween Scale(Transform& t, float uniformScale, float durationSeconds) {
    return Scale(t, glm::vec3(uniformScale), durationSeconds);
}

}  // namespace engine::tween

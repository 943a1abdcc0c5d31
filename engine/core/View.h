#pragma once
// Where the picture is seen from, for work that may run less often for what looks small or
// is out of sight (the poses of distant and off-screen fighters). The main camera writes it
// each frame; it counts for that frame and the next.
#include "engine/core/Time.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct View {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    /// Tangent of half the vertical field of view.
    float tanHalfHeight = 0.577f;
    /// Width over height.
    float aspect = 1.0f;
    /// Time::frameCount when written; -1: never.
    int64_t frame = -1;
    /// Written by the camera tagged "MainCamera".
    bool fromMainCamera = false;

    /// The one the main camera writes.
    static View& current() {
        static View view;
        return view;
    }
    /// Written this frame or the one before.
    static bool fresh() {
        const int64_t f = current().frame;
        return f >= 0 && f + 1 >= Time::frameCount;
    }

    /// The share of the picture's height a ball of `radius` about `p` spans; zero when it is
    /// out of the picture.
    float ScreenHeight(const glm::vec3& p, float radius) const {
        const glm::vec3 d = p - position;
        const float z = glm::dot(d, forward);
        if (z < -radius)
            return 0.0f;
        // A ball's margin past a slanted side plane is at most its radius over the plane's
        // cosine; 1.5 covers fields of view up to about 96 degrees.
        const float margin = 1.5f * radius;
        const float halfH = std::max(z, 0.0f) * tanHalfHeight;
        if (std::abs(glm::dot(d, up)) > halfH + margin ||
            std::abs(glm::dot(d, right)) > halfH * aspect + margin)
            return 0.0f;
        return std::min(1.0f, radius / std::max(halfH, 1e-3f));
    }
};

}  // namespace engine

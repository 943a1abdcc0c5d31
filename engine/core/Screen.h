#pragma once
// The drawable surface: its size in pixels (the window backend writes it when the window
// resizes; the UI lays out for it and the cameras take their aspect from it) and the
// fraction of it the 3D pass renders at. One home, so the UI, the cameras and the renderer
// never disagree.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

namespace engine {

struct Screen {
    static inline glm::vec2 size{1920.0f, 1080.0f};
    /// Pixels along each edge that a notch, rounded corners or a gesture bar may cover:
    /// left, bottom, right, top. Controls stay inside; backdrops still fill the screen.
    static inline glm::vec4 safeInsets{0.0f};
    /// The strips an ad banner covers, in UI units (a canvas's reference pixels), in the
    /// same order; the ad network writes it, controls keep clear of it.
    static inline glm::vec4 adInsets{0.0f};

    static int width() { return static_cast<int>(size.x); }
    static int height() { return static_cast<int>(size.y); }
    static float aspect() { return size.y > 0.0f ? size.x / size.y : 1.0f; }

    /// Fraction of the drawable size the 3D pass uses (0.1 .. 1); the UI stays sharp.
    /// Settings set it before any renderer exists.
    static void SetRenderScale(float scale) { renderScale_ = std::clamp(scale, 0.1f, 1.0f); }
    static float renderScale() { return renderScale_; }

private:
    static inline float renderScale_ = 1.0f;
};

}  // namespace engine

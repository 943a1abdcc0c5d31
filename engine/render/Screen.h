#pragma once
// Size of the drawable surface in pixels. The window backend writes it; headless runs keep
// a phone-shaped default so viewport maths have a real aspect.
namespace engine {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static float aspect() { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

}  // namespace engine

#pragma once
// The developer overlay (Dear ImGui), toggled with F1: time scale and engine figures, plus
// panels that game code registers. Never part of the player's HUD; absent headless.
#include <functional>
#include <string>

namespace engine {

class Window;

class DevOverlay {
public:
    /// A panel draws itself with ImGui calls inside its own collapsing section.
    using Panel = std::function<void()>;
    /// Adds or replaces the panel called `name`.
    static void AddPanel(const std::string& name, Panel draw);
    static void RemovePanel(const std::string& name);
    static bool HasPanel(const std::string& name);

    explicit DevOverlay(Window& window);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool ok() const { return ok_; }
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    /// Lets ImGui see a raw window event; true when it used it (typing into a field).
    bool HandleEvent(const void* sdlEvent);
    /// Draws the overlay when visible; `frameMs`/`drawCalls`/`triangles` feed the stats.
    void Draw(float frameMs, int drawCalls, long long triangles);

private:
    Window& window_;
    bool ok_ = false;
    bool visible_ = false;
};

}  // namespace engine

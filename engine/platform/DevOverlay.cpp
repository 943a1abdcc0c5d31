/*
 * Draws a developer window over the frame, with engine figures, time controls and registered
 * panels. Panels live in one static map, apart from any overlay object, so they can be added
 * before an overlay exists. The constructor starts the ImGui backends and records the result in
 * ok_; HandleEvent and Draw do nothing unless ok_ and visible_ are both set. Without RB_HAVE_IMGUI
 * panels can still be registered, but nothing is drawn.
 */
#include "engine/platform/DevOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"

#include <map>

#if defined(RB_HAVE_IMGUI)
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#endif

namespace engine {
namespace {

std::map<std::string, DevOverlay::Panel>& Panels() {
    // Built on first use, so registration from another file's static initializer works too. The
    // map's order makes panels appear sorted by name.
    static std::map<std::string, DevOverlay::Panel> panels;
    return panels;
}

}  // namespace

void DevOverlay::AddPanel(const std::string& name, Panel draw) {
    Panels()[name] = std::move(draw);
}

void DevOverlay::RemovePanel(const std::string& name) {
    Panels().erase(name);
}

bool DevOverlay::HasPanel(const std::string& name) {
    return Panels().count(name) != 0;
}

#if defined(RB_HAVE_IMGUI)

DevOverlay::DevOverlay(Window& window) : window_(window) {
    // The packaged OpenGL 3 backend loads GL through GLX; the offscreen (EGL) context has
    // no use for an overlay anyway.
    if (window.offscreen())
        return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
    ImGui::StyleColorsDark();
    ok_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.nativeHandle()),
                                       window.glContext()) &&
          ImGui_ImplOpenGL3_Init(window.isGles() ? "#version 300 es" : "#version 330 core");
    if (!ok_)
        RB_LOG_WARN("overlay: Dear ImGui backends did not start; F1 does nothing");
}

DevOverlay::~DevOverlay() {
    // An offscreen window returned early without creating a context, so there may be nothing to
    // end. The backends must shut down while the context still exists.
    if (ImGui::GetCurrentContext()) {
        if (ok_) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
    }
}

bool DevOverlay::HandleEvent(const void* sdlEvent) {
    if (!ok_ || !visible_)
        return false;
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    // ImGui gets the event even when the game receives it as well, so its picture of keys and
    // mouse stays current.
    ImGui_ImplSDL2_ProcessEvent(e);
    const ImGuiIO& io = ImGui::GetIO();
    const bool mouse = e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP ||
                       e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEWHEEL;
    const bool keys = e->type == SDL_KEYDOWN || e->type == SDL_KEYUP || e->type == SDL_TEXTINPUT;
    // F1 always reaches the game so the overlay can be closed again.
    if (keys && e->type != SDL_TEXTINPUT && e->key.keysym.sym == SDLK_F1)
        return false;
    // True tells the caller that the overlay claims the event. The capture flags come from ImGui's
    // own state, such as a mouse over its window.
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void DevOverlay::Draw(float frameMs, int drawCalls, long long triangles) {
    if (!ok_ || !visible_)
        return;
    // The backends go first because ImGui::NewFrame uses the display size and timing they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // 20 ms shows as 50 fps; a zero frame time shows 0 rather than dividing by it.
        ImGui::Text("frame %.2f ms  (%.0f fps)", frameMs, frameMs > 0 ? 1000.0f / frameMs : 0.0f);
        ImGui::Text("draw calls %d  triangles %lld", drawCalls, triangles);
        ImGui::Text("components %zu  frame %lld", Engine::Get().componentCount(),
                    static_cast<long long>(Time::frameCount));
        ImGui::Text("time %.2f s  real %.2f s", Time::time, Time::unscaledTime);
        ImGui::SliderFloat("time scale", &Time::timeScale, 0.0f, 2.0f, "%.2f");
        if (ImGui::Button("x0"))
            Time::timeScale = 0.0f;
        ImGui::SameLine();
        if (ImGui::Button("x0.1"))
            Time::timeScale = 0.1f;
        ImGui::SameLine();
        if (ImGui::Button("x0.5"))
            Time::timeScale = 0.5f;
        ImGui::SameLine();
        if (ImGui::Button("x1"))
            Time::timeScale = 1.0f;
        // A panel must not add or remove itself while it draws: that would replace or destroy the
        // function being run, and removal also breaks this loop's iterator.
        for (auto& [name, panel] : Panels())
            if (panel && ImGui::CollapsingHeader(name.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                panel();
    }
    // ImGui wants End after each Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

#else

DevOverlay::DevOverlay(Window& window) : window_(window) {}
DevOverlay::~DevOverlay() = default;
bool DevOverlay::HandleEvent(const void*) {
    return false;
}
void DevOverlay::Draw(float, int, long long) {}

#endif

}  // namespace engine

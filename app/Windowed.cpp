#include "app/Windowed.h"

#include "app/DevPanels.h"
#include "app/Headless.h"
#include "app/KeyboardPlay.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/Bot.h"
#include "game/scenes/MenuContent.h"
#include "game/scenes/Scenes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace app {
namespace {

// Taken before main runs, so start-up figures include everything the program does.
const auto kProcessStart = std::chrono::steady_clock::now();

double SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
}

/// Peak resident memory in MB (VmHWM), 0 when unknown.
double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

constexpr int kDefaultScreenshotFrames = 60;
// The menu's black screen lifts after 1 s; --scene fight presses Play just after.
constexpr double kFightStartSeconds = 1.25;

/// What the Play button does, as if the player had pressed it (past any dialog on top).
bool PressPlay() {
    engine::Scene* scene = engine::Engine::Get().scenes().ActiveScene();
    engine::SceneObject* obj = scene ? scene->Find(game::menu::kPlayButton) : nullptr;
    auto* button = obj ? obj->GetComponent<engine::ui::UIButton>() : nullptr;
    if (!button) {
        RB_LOG_WARN("app: no play button in the scene; --scene fight stays on the menu");
        return false;
    }
    button->onClick.Invoke();
    return true;
}
constexpr float kFixedFrame = 1.0f / 60.0f;

}  // namespace

int RunWindowed(const Options& options) {
    const bool screenshot = !options.screenshot.empty();
    engine::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.offscreen = screenshot;
    wo.vsync = !options.frames.has_value();  // measured runs are not held to the display
    std::unique_ptr<engine::Window> window = engine::Window::Open(wo);
    if (!window) {
        std::fprintf(stderr, "ringbrawl: no window or OpenGL context could be made%s\n",
                     screenshot ? "" : " (is DISPLAY set? --headless and --screenshot need none)");
        return 1;
    }
    auto render = std::make_unique<engine::RenderSystem>(
        *window, engine::gl::GlRenderer::Create(window->isGles()));
    if (!render->ok()) {
        std::fprintf(stderr, "ringbrawl: the renderer did not start\n");
        return 1;
    }
    window->onPointer = [](const engine::PointerEvent& e) {
        switch (e.phase) {
            case engine::PointerPhase::Down:
                engine::ui::Ui().Press(e.position, e.id);
                break;
            case engine::PointerPhase::Move:
                engine::ui::Ui().Drag(e.position, e.id);
                break;
            case engine::PointerPhase::Up:
            case engine::PointerPhase::Cancel:
                engine::ui::Ui().Release(e.position, e.id);
                break;
        }
    };
    engine::Screen::size = glm::vec2(window->drawableSize());
    // Sound only in a real window; screenshots and headless runs stay silent.
    if (!screenshot)
        engine::AudioEngine::Get().OpenDevice();

    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(options.seed);
    engine.AddSystem(render.get());
    RegisterGamePanels();
    KeyboardPlay keyboard;
    engine.AddSystem(&keyboard);
    game::RegisterScenes(engine.scenes(), SceneOptionsOf(options));
    // --autoplay: the bot plays as a person would (answers the ad network's screens, presses
    // Play, fights), so pictures and windowed runs show a real fight.
    std::unique_ptr<game::Bot> bot;
    if (options.autoplay)
        bot = std::make_unique<game::Bot>(*game::ParseBotProfile(options.bot), options.seed);
    const bool fight = options.scene == "fight" || bot;
    engine.scenes().LoadScene(fight ? game::kGameSceneIndex : game::kLoadingSceneIndex);
    bool playPressed = !fight || bot;

    const int frames = screenshot ? options.frames.value_or(kDefaultScreenshotFrames)
                                  : options.frames.value_or(-1);
    double firstFrameSeconds = -1.0;
    double last = engine::Window::Now();
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        window->PollEvents();
        if (engine.quitRequested())
            break;
        engine::Screen::size = glm::vec2(window->drawableSize());
        const double now = engine::Window::Now();
        // Screenshots step a fixed frame so the same command gives the same picture.
        const float dt = screenshot ? kFixedFrame : float(std::clamp(now - last, 0.0, 0.25));
        last = now;
        if (screenshot && frame == frames - 1)
            render->RequestScreenshot(options.screenshot);
        if (!playPressed && engine::Time::unscaledTime >= kFightStartSeconds) {
            PressPlay();
            playPressed = true;
        }
        if (bot)
            bot->Tick();
        engine.Step(dt);
        window->Present();
        if (firstFrameSeconds < 0)
            firstFrameSeconds = SecondsSinceStart();
    }
    if (screenshot && frames == 0) {
        // Nothing stepped yet: one frame for the picture.
        render->RequestScreenshot(options.screenshot);
        engine.Step(kFixedFrame);
    }

    const auto& timer = render->frameTimer();
    std::fprintf(stderr,
                 "ringbrawl: %zu frames, median %.2f ms, p99 %.2f ms, first frame at %.3f s, "
                 "peak memory %.0f MB, last frame %d draws %lld triangles\n",
                 timer.count(), timer.Median() * 1000.0, timer.Quantile(0.99) * 1000.0,
                 firstFrameSeconds, PeakMemoryMb(), render->lastDrawCalls(),
                 static_cast<long long>(render->lastTriangles()));
    const bool wrote = !screenshot || render->screenshotWritten();
    // Scenes go before the renderer and the window they draw with.
    bot.reset();
    engine.Reset(options.seed);
    engine.RemoveSystem(&keyboard);
    engine.RemoveSystem(render.get());
    render.reset();
    window.reset();
    if (screenshot && !wrote) {
        std::fprintf(stderr, "ringbrawl: could not write %s\n", options.screenshot.c_str());
        return 2;
    }
    return 0;
}

}  // namespace app

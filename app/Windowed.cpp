#include "app/Windowed.h"

#include "app/ShotDirector.h"

#include "app/DevPanels.h"
#include "app/InputRecorder.h"
#include "app/InputReplayer.h"
#include "app/KeyboardPlay.h"
#include "app/Recording.h"
#include "app/Session.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/AssetFolder.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FrameSaves.h"
#include "engine/platform/Window.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Shader.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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
constexpr float kFixedFrame = 1.0f / 60.0f;
// A player's window steps the simulation in fixed frames against the wall clock, so a run is
// the same fight headless and replays exactly. Behind the clock it catches up with undrawn
// steps, up to this many per drawn frame; beyond a quarter second the game slows instead.
constexpr int kMaxStepsPerDrawnFrame = 4;
constexpr double kMaxOwedSeconds = 0.25;

}  // namespace

int RunWindowed(const Options& options, const Recording* replay) {
    const bool screenshot = !options.screenshot.empty();
    std::unique_ptr<ShotDirector> director;
    if (!options.shotAt.empty()) {
        if (!screenshot || replay) {
            std::fprintf(stderr, "ringbrawl: --shot-at goes with --screenshot (and no replay)\n");
            return 2;
        }
        director = std::make_unique<ShotDirector>(*ParseShotMoment(options.shotAt));
    }
    engine::WindowOptions wo;
    wo.width = replay ? replay->header.screen.x : options.width;
    wo.height = replay ? replay->header.screen.y : options.height;
    wo.offscreen = screenshot;
    wo.vsync = !options.frames.has_value();  // measured runs are not held to the display
    std::unique_ptr<engine::Window> window = engine::Window::Open(wo);
    if (!window) {
        std::fprintf(stderr, "ringbrawl: no window or OpenGL context could be made%s\n",
                     screenshot ? "" : " (is DISPLAY set? --headless and --screenshot need none)");
        return 1;
    }
    // The folder was opened for the saved state already; its cache keeps linked shader
    // programs and baked fonts for the next start.
    const auto folder = engine::ResolveDataFolder(options.dataDir);
    const std::filesystem::path cache = folder ? *folder / "cache" : std::filesystem::path{};
    engine::gl::SetProgramCacheFolder(cache);
    // The build baked the fonts' atlases beside the icon font: a first start reads them.
    engine::Font::SetShippedAtlasFolder(engine::AssetFolder() / "fonts");
    auto render = std::make_unique<engine::RenderSystem>(
        *window, engine::gl::GlRenderer::Create(window->isGles()), cache);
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
    // A replay shows the recorded input only.
    window->deliverInput = !replay;
    engine::Screen::size = glm::vec2(window->drawableSize());
    if (replay && window->drawableSize() != replay->header.screen)
        std::fprintf(stderr,
                     "ringbrawl: the window is %dx%d, the recording %dx%d: the replay may differ\n",
                     window->drawableSize().x, window->drawableSize().y, replay->header.screen.x,
                     replay->header.screen.y);
    // Sound only in a real window; screenshots and headless runs stay silent.
    if (!screenshot)
        engine::AudioEngine::Get().OpenDevice();

    engine::Engine& engine = engine::Engine::Get();
    engine.AddSystem(render.get());
    RegisterGamePanels();
    KeyboardPlay keyboard;
    engine.AddSystem(&keyboard);

    RunSpec run;
    run.mode = screenshot ? "screenshot" : "window";
    run.autoplay = options.autoplay;
    // --autoplay: the bot plays as a person would (answers the ad network's screens, presses
    // Play, fights), so pictures and windowed runs show a real fight.
    run.scene = options.autoplay ? "game" : options.scene;
    run.bot = options.bot;
    run.dev = options.dev;
    uint64_t seed = options.seed;
    if (replay) {
        run = replay->header.run;
        seed = replay->header.seed;
    }
    std::unique_ptr<InputRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<InputRecorder>();
        std::string error;
        if (!recorder->Start(options.record, run, seed, options.hashEvery, error)) {
            std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<InputReplayer> replayer;
    if (replay) {
        replayer = std::make_unique<InputReplayer>(*replay);
        replayer->Begin();
    }
    auto session = std::make_unique<Session>(run, seed, !replay);

    const int frames = screenshot ? options.frames.value_or(kDefaultScreenshotFrames)
                                  : options.frames.value_or(-1);
    const bool paced = !screenshot && !options.frames;
    double firstFrameSeconds = -1.0;
    double owed = 0.0;
    double last = engine::Window::Now();
    bool over = false;
    bool shotMissed = false;
    for (int frame = 0; !over && (frames < 0 || frame < frames);) {
        window->PollEvents();
        if (engine.quitRequested())
            break;
        if (!replay)
            engine::Screen::size = glm::vec2(window->drawableSize());
        int steps = 1;
        if (paced) {
            const double now = engine::Window::Now();
            owed = std::min(owed + std::max(now - last, 0.0), kMaxOwedSeconds);
            last = now;
            steps = std::min(static_cast<int>((owed + 1e-6) / kFixedFrame), kMaxStepsPerDrawnFrame);
            if (steps == 0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kFixedFrame - owed));
                continue;
            }
            owed = std::max(owed - steps * double(kFixedFrame), 0.0);
        }
        for (int i = 0; i < steps && !over && (frames < 0 || frame < frames); ++i, ++frame) {
            const bool shoot = director ? director->ready() : frame == frames - 1;
            if (screenshot && shoot)
                render->RequestScreenshot(options.screenshot);
            // A moment's picture ends the run with the step that draws it.
            over = director && shoot;
            if (director) {
                director->BeforeStep();
                session->SetBotPaused(director->botPaused());
            }
            render->drawing = i == steps - 1;
            if (replayer)
                replayer->Feed();
            session->BeforeStep();
            {
                engine::FrameSaves saves;
                engine.Step(kFixedFrame);
            }
            if (director)
                director->AfterStep();
            if (const std::optional<std::string> result = session->AfterStep()) {
                if (recorder)
                    recorder->Result(*result);
                if (replayer)
                    replayer->Result(*result);
            }
            if (replayer) {
                replayer->AfterFrame();
                over = !replayer->divergence().empty() || replayer->finished();
            }
        }
        render->drawing = true;
        window->Present();
        if (firstFrameSeconds < 0)
            firstFrameSeconds = SecondsSinceStart();
    }
    if (director && !director->ready()) {
        std::fprintf(stderr, "ringbrawl: the moment '%s' did not come within %d frames\n",
                     options.shotAt.c_str(), frames);
        shotMissed = true;
    }
    if (screenshot && frames == 0 && !director) {
        // Nothing stepped yet: one frame for the picture.
        render->RequestScreenshot(options.screenshot);
        engine.Step(kFixedFrame);
    }
    const std::optional<std::string> unfinished = session->Unfinished();
    if (recorder) {
        if (unfinished)
            recorder->Result(*unfinished);
        recorder->End();
    }
    if (replayer && replayer->divergence().empty() && replayer->finished())
        replayer->Finish(unfinished);

    const auto& timer = render->frameTimer();
    std::fprintf(stderr,
                 "ringbrawl: %zu frames, median %.2f ms, p99 %.2f ms, first frame at %.3f s, "
                 "peak memory %.0f MB, last frame %d draws %lld triangles\n",
                 timer.count(), timer.Median() * 1000.0, timer.Quantile(0.99) * 1000.0,
                 firstFrameSeconds, PeakMemoryMb(), render->lastDrawCalls(),
                 static_cast<long long>(render->lastTriangles()));
    const bool wrote = !screenshot || render->screenshotWritten();
    int code = 0;
    if (replayer && !replayer->divergence().empty()) {
        std::fprintf(stderr, "ringbrawl: %s\n", replayer->divergence().c_str());
        code = 1;
    }
    // Scenes go before the renderer and the window they draw with.
    session.reset();
    replayer.reset();
    recorder.reset();
    engine.Reset(seed);
    engine.RemoveSystem(&keyboard);
    engine.RemoveSystem(render.get());
    render.reset();
    window.reset();
    if (shotMissed)
        return 3;
    if (screenshot && !wrote) {
        std::fprintf(stderr, "ringbrawl: could not write %s\n", options.screenshot.c_str());
        return 2;
    }
    return code;
}

}  // namespace app

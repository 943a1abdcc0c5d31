#include "app/Windowed.h"

#include "app/ShotDirector.h"
#include "engine/ads/AdsSdk.h"
#include "game/services/AdManager.h"
#include "game/services/NuvraAdsManager.h"

#include "app/DevPanels.h"
#include "app/Headless.h"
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
#if defined(__EMSCRIPTEN__)
#include "engine/platform/WebPage.h"
#endif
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

// One windowed run: opened by Start, moved on by Frame (a drawn frame with its fixed steps),
// closed by Finish. The desktop loops over Frame; the browser calls it once per display frame.
/// --banner: the banner view the adapter requested (5 s after the network is ready, again
/// on each cycle) is shown, as a remote banner setting would have it.
void KeepBannerShown() {
    game::AdManager* ads = game::AdManager::Instance;
    game::NuvraAdsManager* net = game::NuvraAdsManager::Instance;
    if (!ads || !net || !net->bannerAdView || net->bannerAdView->isVisible())
        return;
    if (ads->BannerShowing)
        net->ShowBanner();
    else
        ads->OnRemoteConfigsUpdatedEvent(true, -1);
}

class WindowedRun {
public:
    WindowedRun(const Options& options, const Recording* replay)
        : options_(options), replay_(replay), screenshot_(!options.screenshot.empty()) {}

    /// nullopt when the run is ready for frames, else the exit code.
    std::optional<int> Start();
    /// false once the run is over (closed, frames done, replay ended).
    bool Frame();
    int Finish();

private:
    const Options options_;
    const Recording* replay_;
    const bool screenshot_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderSystem> render_;
    KeyboardPlay keyboard_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<InputReplayer> replayer_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<ShotDirector> director_;
    uint64_t seed_ = 0;
    int frames_ = -1;
    bool paced_ = false;
    int frame_ = 0;
    bool over_ = false;
    double firstFrameSeconds_ = -1.0;
    double owed_ = 0.0;
    double last_ = 0.0;
};

std::optional<int> WindowedRun::Start() {
    const Options& options = options_;
    const Recording* replay = replay_;
    const bool screenshot = screenshot_;
    if (options.banner && (!screenshot || replay || !options.record.empty())) {
        // A recording does not carry it: its replay would meet other controls.
        std::fprintf(stderr, "ringbrawl: --banner goes with --screenshot (not a recording)\n");
        return 2;
    }
    if (!options.shotAt.empty()) {
        if (!screenshot || replay) {
            std::fprintf(stderr, "ringbrawl: --shot-at goes with --screenshot (and no replay)\n");
            return 2;
        }
        director_ = std::make_unique<ShotDirector>(*ParseShotMoment(options.shotAt));
    }
    engine::WindowOptions wo;
    wo.width = replay ? replay->header.screen.x : options.width;
    wo.height = replay ? replay->header.screen.y : options.height;
    wo.offscreen = screenshot;
    wo.vsync = !options.frames.has_value();  // measured runs are not held to the display
    window_ = engine::Window::Open(wo);
    if (!window_) {
        std::fprintf(stderr, "ringbrawl: no window or OpenGL context could be made%s\n",
                     screenshot ? "" : " (is DISPLAY set? --headless and --screenshot need none)");
        return 1;
    }
    engine::Window* window = window_.get();
    // The folder was opened for the saved state already; its cache keeps linked shader
    // programs and baked fonts for the next start.
    const auto folder = engine::ResolveDataFolder(options.dataDir);
    const std::filesystem::path cache = folder ? *folder / "cache" : std::filesystem::path{};
#if !defined(__EMSCRIPTEN__)
    // WebGL keeps no program binaries: the browser has its own shader cache.
    engine::gl::SetProgramCacheFolder(cache);
#endif
    // The build baked the fonts' atlases beside the icon font: a first start reads them.
    engine::Font::SetShippedAtlasFolder(engine::AssetFolder() / "fonts");
    render_ = std::make_unique<engine::RenderSystem>(
        *window, engine::gl::GlRenderer::Create(window->isGles()), cache);
    if (!render_->ok()) {
        std::fprintf(stderr, "ringbrawl: the renderer did not start\n");
        return 1;
    }
    window->onPointer = [](const engine::PointerEvent& e) { engine::ui::Ui().Send(e); };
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
    engine.AddSystem(render_.get());
    RegisterGamePanels();
    engine.AddSystem(&keyboard_);

    RunSpec run;
    run.mode = screenshot ? "screenshot" : "window";
    run.autoplay = options.autoplay;
    // --autoplay: the bot plays as a person would (answers the ad network's screens, presses
    // Play, fights), so pictures and windowed runs show a real fight.
    run.scene = options.autoplay ? "game" : options.scene;
    run.bot = options.bot;
    run.dev = options.dev;
    seed_ = options.seed;
    if (replay) {
        run = replay->header.run;
        seed_ = replay->header.seed;
    }
    if (!options.record.empty()) {
        recorder_ = std::make_unique<InputRecorder>();
        std::string error;
        if (!recorder_->Start(options.record, run, seed_, options.hashEvery, error)) {
            std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
            return 2;
        }
    }
    if (replay) {
        replayer_ = std::make_unique<InputReplayer>(*replay);
        replayer_->Begin();
    }
    session_ = std::make_unique<Session>(run, seed_, !replay);

    frames_ = screenshot ? options.frames.value_or(kDefaultScreenshotFrames)
                         : options.frames.value_or(-1);
    paced_ = !screenshot && !options.frames;
    last_ = engine::Window::Now();
    return std::nullopt;
}

bool WindowedRun::Frame() {
    engine::Engine& engine = engine::Engine::Get();
    if (over_ || (frames_ >= 0 && frame_ >= frames_))
        return false;
    window_->PollEvents();
    if (engine.quitRequested())
        return false;
    if (!replay_)
        engine::Screen::size = glm::vec2(window_->drawableSize());
    int steps = 1;
    if (paced_) {
        const double now = engine::Window::Now();
        owed_ = std::min(owed_ + std::max(now - last_, 0.0), kMaxOwedSeconds);
        last_ = now;
        steps = std::min(static_cast<int>((owed_ + 1e-6) / kFixedFrame), kMaxStepsPerDrawnFrame);
        if (steps == 0) {
#if !defined(__EMSCRIPTEN__)
            // The browser calls again at its next display frame; the desktop waits here.
            std::this_thread::sleep_for(std::chrono::duration<double>(kFixedFrame - owed_));
#endif
            return true;
        }
        owed_ = std::max(owed_ - steps * double(kFixedFrame), 0.0);
    }
    for (int i = 0; i < steps && !over_ && (frames_ < 0 || frame_ < frames_); ++i, ++frame_) {
        const bool shoot = director_ ? director_->ready() : frame_ == frames_ - 1;
        if (screenshot_ && shoot)
            render_->RequestScreenshot(options_.screenshot);
        // A moment's picture ends the run with the step that draws it.
        over_ = director_ && shoot;
        if (director_) {
            director_->BeforeStep();
            session_->SetBotPaused(director_->botPaused());
        }
        render_->drawing = i == steps - 1;
        if (replayer_)
            replayer_->Feed();
        session_->BeforeStep();
        {
            engine::FrameSaves saves;
            engine.Step(kFixedFrame);
        }
        if (director_)
            director_->AfterStep();
        if (options_.banner)
            KeepBannerShown();
        if (const std::optional<std::string> result = session_->AfterStep()) {
            if (recorder_)
                recorder_->Result(*result);
            if (replayer_)
                replayer_->Result(*result);
        }
        if (replayer_) {
            replayer_->AfterFrame();
            over_ = !replayer_->divergence().empty() || replayer_->finished();
        }
    }
    render_->drawing = true;
    window_->Present();
    if (firstFrameSeconds_ < 0)
        firstFrameSeconds_ = SecondsSinceStart();
    return true;
}

int WindowedRun::Finish() {
    engine::Engine& engine = engine::Engine::Get();
    bool shotMissed = false;
    if (director_ && !director_->ready()) {
        std::fprintf(stderr, "ringbrawl: the moment '%s' did not come within %d frames\n",
                     options_.shotAt.c_str(), frames_);
        shotMissed = true;
    }
    if (screenshot_ && frames_ == 0 && !director_) {
        // Nothing stepped yet: one frame for the picture.
        render_->RequestScreenshot(options_.screenshot);
        engine.Step(kFixedFrame);
    }
    const std::optional<std::string> unfinished = session_->Unfinished();
    if (recorder_) {
        if (unfinished)
            recorder_->Result(*unfinished);
        recorder_->End();
    }
    if (replayer_ && replayer_->divergence().empty() && replayer_->finished())
        replayer_->Finish(unfinished);

    const auto& timer = render_->frameTimer();
    std::fprintf(stderr,
                 "ringbrawl: %zu frames, median %.2f ms, p99 %.2f ms, first frame at %.3f s, "
                 "peak memory %.0f MB, last frame %d draws %lld triangles\n",
                 timer.count(), timer.Median() * 1000.0, timer.Quantile(0.99) * 1000.0,
                 firstFrameSeconds_, PeakMemoryMb(), render_->lastDrawCalls(),
                 static_cast<long long>(render_->lastTriangles()));
    const bool wrote = !screenshot_ || render_->screenshotWritten();
    int code = 0;
    if (replayer_ && !replayer_->divergence().empty()) {
        std::fprintf(stderr, "ringbrawl: %s\n", replayer_->divergence().c_str());
        code = 1;
    }
    // Scenes go before the renderer and the window they draw with.
    session_.reset();
    replayer_.reset();
    recorder_.reset();
    engine.Reset(seed_);
    engine.RemoveSystem(&keyboard_);
    engine.RemoveSystem(render_.get());
    render_.reset();
    window_.reset();
    if (shotMissed)
        return 3;
    if (screenshot_ && !wrote) {
        std::fprintf(stderr, "ringbrawl: could not write %s\n", options_.screenshot.c_str());
        return 2;
    }
    return code;
}

}  // namespace

int RunWindowed(const Options& options, const Recording* replay) {
    // On the heap: in the browser the run outlives this call's stack.
    auto run = std::make_unique<WindowedRun>(options, replay);
    if (const std::optional<int> code = run->Start())
        return *code;
#if defined(__EMSCRIPTEN__)
    // The page calls back once per display frame; this never returns. A run that ends
    // (the game quit) saves and stops there.
    engine::RunEveryFrame([run = std::shared_ptr<WindowedRun>(std::move(run))] {
        if (run->Frame())
            return true;
        run->Finish();
        CloseSavedState();
        return false;
    });
    return 0;
#else
    while (run->Frame()) {
    }
    return run->Finish();
#endif
}

}  // namespace app

/*
 * Runs the game without a window at a fixed step, and opens and closes the saved state that other
 * modes share. RunHeadless chooses between a recorded run, a soak, a series of levels, a single
 * level and bare frames, and turns the outcome into an exit code. StepHeadless and FinishHeadless
 * belong together: the first drives a Session frame by frame and passes level results to a
 * recorder or a replayer, the second deals with a level still in play when stepping stops. The
 * saved state has to be open before a run starts and is closed after it.
 */
#include "app/Headless.h"

#include "app/InputRecorder.h"
#include "app/InputReplayer.h"
#include "app/Session.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/AnalyticsLog.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FrameSaves.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"
#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayLevels.h"
#include "game/bot/Soak.h"
#include "game/scenes/Scenes.h"

#include <cstdio>
#include <optional>
#include <string>

namespace app {

// The store is closed first and asked for its error afterwards. The caller, Main, turns a false
// return into kUnsavedExit only if the run itself ended with 0, so an earlier failure code is
// kept.
bool CloseSavedState() {
    engine::Preferences& prefs = engine::Preferences::Get();
    const bool saved = prefs.Close();
    if (!saved)
        std::fprintf(stderr, "ringbrawl: progress cannot be saved: %s\n",
                     prefs.saveError().c_str());
    return saved;
}

// The steps run in a fixed order: resolve the folder, prepare it, lock it, then open the stores in
// it. Taking the lock before any store is opened keeps a second game from touching files the first
// one is using. Each failure prints its own line and stops there.
bool OpenSavedState(const Options& options) {
    std::string error;
    const auto folder = engine::ResolveDataFolder(options.dataDir, &error);
    if (!folder) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return false;
    }
    const std::string name = folder->string();
    if (!engine::PrepareDataFolder(*folder, &error)) {
        std::fprintf(stderr, "ringbrawl: data folder %s is not usable: %s\n", name.c_str(),
                     error.c_str());
        return false;
    }
    // Two games on one folder would overwrite each other's progress.
    if (!engine::LockDataFolder(*folder, &error)) {
        std::fprintf(stderr, "ringbrawl: data folder %s is in use: %s\n", name.c_str(),
                     error.c_str());
        return false;
    }
    // The chain stops at the first store that fails. The analytics file is opened only when
    // --analytics-log was given, so an ordinary run does not depend on it.
    if (!engine::Preferences::Get().Open(*folder, &error) ||
        !engine::LocalNotifications::Get().Open(*folder, &error) ||
        (options.analyticsLog && !engine::AnalyticsLog::Get().OpenFile(*folder, &error))) {
        std::fprintf(stderr, "ringbrawl: data folder %s is not usable: %s\n", name.c_str(),
                     error.c_str());
        return false;
    }
    engine::AnalyticsLog::Get().SetLogLines(options.log);
    return true;
}

game::SceneOptions SceneOptionsOf(const Options& options) {
    game::SceneOptions scene;
    scene.devTools = options.dev;
    return scene;
}

int ListNotifications() {
    for (const engine::Notification& n : engine::LocalNotifications::Get().Pending())
        std::printf("%s\n", engine::LocalNotifications::FormatLine(n).c_str());
    return 0;
}

// One pass is one frame, in this order: feed the recorded input, step the engine, collect a level
// result, let the replayer check the frame. The recorder and the replayer may each be null, which
// leaves their part out.
void StepHeadless(Session& session, InputRecorder* recorder, InputReplayer* replayer, int frames,
                  bool stopAtResult, bool print) {
    engine::Engine& engine = engine::Engine::Get();
    for (int i = 0; frames < 0 || i < frames; ++i) {
        if (engine.quitRequested() || (replayer && replayer->finished()))
            break;
        // Feed looks up the input of the frame after the current count, so it has to run before
        // Step moves the count on.
        if (replayer)
            replayer->Feed();
        session.BeforeStep();
        {
            // The inner block ends the save batch together with the step, before the session is
            // asked for a result.
            engine::FrameSaves saves;
            engine.Step(kFixedFrameSeconds);
        }
        const std::optional<std::string> result = session.AfterStep();
        if (result) {
            if (recorder)
                recorder->Result(*result);
            // This must come before AfterFrame, which reports a missed result if the recording has
            // one for this frame and none was passed in.
            if (replayer)
                replayer->Result(*result);
            if (print) {
                std::printf("%s\n", result->c_str());
                std::fflush(stdout);
            }
        }
        if (replayer) {
            replayer->AfterFrame();
            // The first difference ends the run, since whatever differs later may only follow from
            // it.
            if (!replayer->divergence().empty())
                break;
        }
        if (result && stopAtResult)
            return;
    }
}

// Call once after StepHeadless. A replay that has already diverged returns at once, because its
// report is settled and the line of an unfinished level would add nothing.
void FinishHeadless(Session& session, InputRecorder* recorder, InputReplayer* replayer,
                    bool print) {
    if (replayer && !replayer->divergence().empty())
        return;
    // The run stops with a level in play: its line says how far it got.
    const std::optional<std::string> unfinished = session.Unfinished();
    if (recorder && unfinished)
        recorder->Result(*unfinished);
    if (replayer)
        replayer->Finish(unfinished);
    // Finish may itself have found a difference, so the divergence is tested again before the line
    // is printed.
    if (print && unfinished && (!replayer || replayer->divergence().empty())) {
        std::printf("%s\n", unfinished->c_str());
        std::fflush(stdout);
    }
}

namespace {

/// A headless run that is recorded: the bot's level (--autoplay) or the bare frames.
int RunRecordedHeadless(const Options& options) {
    if (options.levels) {
        std::fprintf(stderr,
                     "ringbrawl: --record takes one level at a time; drop --levels (a level's "
                     "saved state is in the recording)\n");
        return 2;
    }
    RunSpec run;
    run.mode = "headless";
    run.autoplay = options.autoplay;
    run.scene = "game";
    run.bot = options.bot;
    run.dev = options.dev;
    InputRecorder recorder;
    std::string error;
    // Start copies the stored preference rows into the header, so it runs before the Session is
    // built; the recording then begins from the state the run began with.
    if (!recorder.Start(options.record, run, options.seed, options.hashEvery, error)) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return 2;
    }
    Session session(run, options.seed, true);
    // The bot's run has no frame limit (-1) and ends with the level's result. Without the bot,
    // --frames decides, or 600 frames when it is absent.
    const int frames = options.autoplay ? -1 : options.frames.value_or(kDefaultHeadlessFrames);
    StepHeadless(session, &recorder, nullptr, frames, options.autoplay, options.autoplay);
    FinishHeadless(session, &recorder, nullptr, options.autoplay);
    // The end mark goes in last, after FinishHeadless has written the line of an unfinished level.
    // A replay compares that line only if the recording has its end.
    recorder.End();
    return engine::Preferences::Get().allSaved() ? 0 : kUnsavedExit;
}

// Both dereferences rest on earlier checks: the --bot handler refuses names that ParseBotProfile
// does not know, and RunHeadless comes here only when a level count was given.
int RunSoak(const Options& options) {
    const game::BotProfile profile = *game::ParseBotProfile(options.bot);
    const int levels = *options.levels;
    const game::SoakSummary s =
        game::RunSoak(options.seed, levels, profile, [](const game::LevelsResult&) {});
    const auto seed = static_cast<unsigned long long>(options.seed);
    for (const game::InvariantBreak& b : s.breaks)
        std::printf("break seed=%llu level=%d frame=%llu %s: %s\n", seed, b.level,
                    static_cast<unsigned long long>(b.frame), b.invariant.c_str(),
                    b.detail.c_str());
    // Stopping early counts as a break of its own. With 10 levels asked, 7 played and no broken
    // rule, the summary says breaks=1 and the exit code is 1.
    const bool cut = s.levels < levels;
    if (cut)
        std::printf("break seed=%llu level=0 frame=%llu run-stopped: %d of %d levels played\n",
                    seed, static_cast<unsigned long long>(s.frames), s.levels, levels);
    const size_t breaks = s.breaks.size() + (cut ? 1 : 0);
    std::printf(
        "soak seed=%llu bot=%s levels=%d won=%d lost=%d timeouts=%d frames=%llu "
        "breaks=%zu\n",
        seed, std::string(game::BotProfileName(profile)).c_str(), s.levels, s.won, s.lost,
        s.timeouts, static_cast<unsigned long long>(s.frames), breaks);
    std::fflush(stdout);
    return breaks == 0 ? 0 : 1;
}

}  // namespace

// The order of the tests matters. Recording comes first because its function handles the bot
// itself, and the soak comes before the plain series because its condition is the same with one
// more flag.
int RunHeadless(const Options& options) {
    if (!options.record.empty())
        return RunRecordedHeadless(options);
    if (options.autoplay && options.levels && options.soak)
        return RunSoak(options);
    if (options.autoplay && options.levels) {
        game::AutoplaySettings settings;
        settings.seed = options.seed;
        settings.profile = *game::ParseBotProfile(options.bot);
        settings.frameSeconds = kFixedFrameSeconds;
        bool allSaved = true;
        const bool finished =
            game::PlayLevels(settings, *options.levels, [&allSaved](const game::LevelsResult& r) {
                // One level that could not be saved makes the whole run unsaved, even if later
                // levels are saved.
                allSaved = allSaved && r.level.saved;
                std::printf("%s\n", game::ToJson(r).c_str());
                // Flushing after each line lets a program reading through a pipe see a level as
                // soon as it ends.
                std::fflush(stdout);
            });
        if (!finished)
            std::fprintf(stderr, "ringbrawl: a level made no progress and ended as a timeout\n");
        // Everything the run stepped, menus and ads included: what "N times real time" is of.
        std::fprintf(stderr, "ringbrawl: autoplay stepped %lld frames, %.2f game seconds\n",
                     static_cast<long long>(engine::Time::frameCount), engine::Time::unscaledTime);
        // Lost progress outranks a stuck level: the exit code is 2 here even when a level also
        // timed out, which alone would give 1.
        if (!allSaved)
            return kUnsavedExit;
        return finished ? 0 : 1;
    }
    if (options.autoplay) {
        game::AutoplaySettings settings;
        settings.seed = options.seed;
        settings.profile = *game::ParseBotProfile(options.bot);
        settings.frameSeconds = kFixedFrameSeconds;
        game::AutoplayResult result = game::PlayLevel(settings);
        // The field is set from the store before the line is printed, so the JSON and the exit
        // code agree.
        result.saved = engine::Preferences::Get().allSaved();
        std::printf("%s\n", game::ToJson(result).c_str());
        std::fflush(stdout);
        return result.saved ? 0 : kUnsavedExit;
    }
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(options.seed);
    // LoadScene below picks the scene by index, so the scenes have to be registered first.
    game::RegisterScenes(engine.scenes(), SceneOptionsOf(options));
    {
        engine::FrameSaves saves;  // the defaults its objects write back, in one commit
        engine.scenes().LoadScene(game::kGameSceneIndex);
    }
    const int frames = options.frames.value_or(kDefaultHeadlessFrames);
    // Each frame gets its own save batch, and a quit request ends the run before the frame count
    // is reached.
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
        engine::FrameSaves saves;
        engine.Step(kFixedFrameSeconds);
    }
    return 0;
}

}  // namespace app

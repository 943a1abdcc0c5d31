/*
 * Plays a recorded run back and turns the outcome into an exit code. The reader's header first
 * fills a temporary data folder, so the stores open on the recorded state, and then the run goes
 * to the window loop or is stepped headless here. In the headless path the replayer feeds the
 * input and gathers any divergence, which decides between 0 and 1. Stores, engine and scratch
 * folder are shared by the whole run, so setup comes before the first step and teardown after the
 * last.
 */
#include "app/Replay.h"

#include "app/Headless.h"
#include "app/InputReplayer.h"
#include "app/KeyboardPlay.h"
#include "app/Recording.h"
#include "app/Session.h"
#include "app/Version.h"
#include "app/Windowed.h"
#include "engine/core/Engine.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace app {
namespace {

/// A data folder of the replay's own, removed with it.
class ScratchFolder {
public:
    bool Make(std::string& error) {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "ringbrawl-replay-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the six X's in place, so `pattern` holds the
        // real path only after this succeeds.
        if (ec || !mkdtemp(pattern.data())) {
            error = "no scratch data folder could be made for the replay";
            return false;
        }
        path_ = pattern;
        return true;
    }
    ~ScratchFolder() {
        // An empty path means Make did not succeed, so there is nothing to close or delete.
        if (path_.empty())
            return;
        // The preferences store was opened in this folder, so it is closed before its files go.
        engine::Preferences::Get().Close();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool RestoreSavedState(const Recording& rec, const ScratchFolder& scratch, std::string& error) {
    for (const auto& [name, content] : rec.header.files) {
        // The reader let only plain names through: nothing lands outside the scratch folder.
        std::ofstream out(scratch.path() / name, std::ios::binary);
        out << content;
        if (!out) {
            error = "the replay's scratch data folder cannot be written";
            return false;
        }
    }
    // Both stores open only after the recorded files are in place; the preference rows follow,
    // since they need an open store.
    if (!engine::Preferences::Get().Open(scratch.path(), &error) ||
        !engine::LocalNotifications::Get().Open(scratch.path(), &error))
        return false;
    RestorePreferences(rec.header, engine::Preferences::Get());
    return true;
}

}  // namespace

int RunReplay(const Options& options) {
    // Everything that shaped the recorded run comes from the file.
    const char* clash = !options.record.empty()       ? "--record"
                        : options.autoplay            ? "--autoplay"
                        : options.levels              ? "--levels"
                        : !options.screenshot.empty() ? "--screenshot"
                        : !options.dataDir.empty()    ? "--data-dir"
                                                      : nullptr;
    // Only the first clash in the order above is named: with both --record and --autoplay given,
    // the message says --record.
    if (clash) {
        std::fprintf(stderr,
                     "ringbrawl: --replay takes the run from the recording and plays it in a "
                     "scratch data folder; drop %s\n",
                     clash);
        return 2;
    }
    std::string error;
    const std::optional<Recording> rec = ReadRecording(options.replay, EditorDataHash(), error);
    if (!rec) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return 2;
    }
    // Another game version only warns, and the replay goes on.
    if (rec->header.game != kGameVersion)
        std::fprintf(stderr, "ringbrawl: %s was recorded by version %s; this is %s\n",
                     options.replay.c_str(), rec->header.game.c_str(), kGameVersion);
    // Without an end line, a file whose last lines name frames 12 and 60 replays to frame 60.
    if (!rec->ended)
        std::fprintf(stderr,
                     "ringbrawl: %s has no end line (the recorded run stopped early); it is "
                     "replayed to its last frame, %lld\n",
                     options.replay.c_str(), static_cast<long long>(rec->lastFrame));
    // Lives until this function returns, so the folder outlasts the session that uses it.
    ScratchFolder scratch;
    if (!scratch.Make(error) || !RestoreSavedState(*rec, scratch, error)) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return 2;
    }

    if (!options.headless)
        return RunWindowed(options, &*rec);
    // The same systems as a window run, less the renderer.
    KeyboardPlay keyboard;
    // The engine gets the address of a local, so it must be removed again before this function
    // returns.
    engine::Engine::Get().AddSystem(&keyboard);
    int code = 0;
    {
        InputReplayer replayer(*rec);
        replayer.Begin();
        // With `live` false no bot is made, even if the recorded run had autoplay on; that flag
        // still sets the level watch's stall limit.
        Session session(rec->header.run, rec->header.seed, false);
        StepHeadless(session, nullptr, &replayer, -1, false, true);
        FinishHeadless(session, nullptr, &replayer, true);
        if (!replayer.divergence().empty()) {
            std::fprintf(stderr, "ringbrawl: %s\n", replayer.divergence().c_str());
            code = 1;
        }
        // Resets while the session, the replayer and the keyboard system all still exist.
        engine::Engine::Get().Reset(rec->header.seed);
    }
    engine::Engine::Get().RemoveSystem(&keyboard);
    return code;
}

}  // namespace app

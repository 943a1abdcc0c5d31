#include "app/App.h"

#include "app/Headless.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/Windowed.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "game/arena/LevelData.h"
#include "game/scenes/GameConfig.h"

#include <cstdio>

namespace app {

int Main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.log)
        engine::log::SetForcedOn(true);
    // Nobody could see a browser a bot or a test run opened.
    if (options.noBrowser || options.headless || !options.screenshot.empty())
        engine::SetUrlHandler([](const std::string& url) {
            std::fprintf(stderr, "ringbrawl: not opening %s (no browser in this run)\n",
                         url.c_str());
            return true;
        });
    game::GameConfig config;
    if (!game::GameConfig::Load(options.configPath, config, error)) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return 2;
    }
    game::GameConfig::SetCurrent(config);
    // The roster is checked once here; a faulty one still plays (the director spawns what
    // the entries give) but every problem is named.
    const auto problems = game::RosterProblems(config);
    if (options.checkRoster) {
        for (const std::string& p : problems)
            std::printf("%s\n", p.c_str());
        if (problems.empty())
            std::printf("roster: ok\n");
        return problems.empty() ? 0 : 1;
    }
    for (const std::string& p : problems)
        std::fprintf(stderr, "ringbrawl: %s\n", p.c_str());
    // A replay brings its own saved state and never opens the player's.
    if (!options.replay.empty())
        return RunReplay(options);
    if (!OpenSavedState(options))
        return 2;
    int code = 0;
    if (options.listNotifications)
        code = ListNotifications();
    else if (!options.headless || !options.screenshot.empty())
        code = RunWindowed(options);
    else
        code = RunHeadless(options);
    if (!CloseSavedState() && code == 0)
        code = kUnsavedExit;
    return code;
}

}  // namespace app

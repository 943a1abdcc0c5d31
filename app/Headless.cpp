#include "app/Headless.h"

#include "engine/core/Engine.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"
#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayLevels.h"
#include "game/scenes/Scenes.h"

#include <cstdio>

namespace app {

bool OpenSavedState(const Options& options) {
    std::string error;
    const auto folder = engine::ResolveDataFolder(options.dataDir, &error);
    if (!folder) {
        std::fprintf(stderr, "ringbrawl: %s\n", error.c_str());
        return false;
    }
    const std::string name = folder->string();
    if (!engine::PrepareDataFolder(*folder, &error) ||
        !engine::Preferences::Get().Open(*folder, &error) ||
        !engine::LocalNotifications::Get().Open(*folder, &error)) {
        std::fprintf(stderr, "ringbrawl: data folder %s is not usable: %s\n", name.c_str(),
                     error.c_str());
        return false;
    }
    return true;
}

int ListNotifications() {
    for (const engine::Notification& n : engine::LocalNotifications::Get().Pending())
        std::printf("%s\n", engine::LocalNotifications::FormatLine(n).c_str());
    return 0;
}

int RunHeadless(const Options& options) {
    if (options.autoplay && options.levels) {
        game::AutoplaySettings settings;
        settings.seed = options.seed;
        settings.profile = *game::ParseBotProfile(options.bot);
        settings.frameSeconds = kFixedFrameSeconds;
        const bool finished =
            game::PlayLevels(settings, *options.levels, [](const game::LevelsResult& r) {
                std::printf("%s\n", game::ToJson(r).c_str());
                std::fflush(stdout);
            });
        if (!finished)
            std::fprintf(stderr, "ringbrawl: a level made no progress and ended as a timeout\n");
        return finished ? 0 : 1;
    }
    if (options.autoplay) {
        game::AutoplaySettings settings;
        settings.seed = options.seed;
        settings.profile = *game::ParseBotProfile(options.bot);
        settings.frameSeconds = kFixedFrameSeconds;
        const game::AutoplayResult result = game::PlayLevel(settings);
        std::printf("%s\n", game::ToJson(result).c_str());
        std::fflush(stdout);
        return 0;
    }
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(options.seed);
    game::RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(game::kGameSceneIndex);
    const int frames = options.frames.value_or(kDefaultHeadlessFrames);
    for (int i = 0; i < frames && !engine.quitRequested(); ++i)
        engine.Step(kFixedFrameSeconds);
    return 0;
}

}  // namespace app

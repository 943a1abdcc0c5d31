#include "app/App.h"

#include "app/Headless.h"
#include "app/Options.h"
#include "engine/core/Log.h"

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
    if (!OpenSavedState(options))
        return 2;
    if (options.listNotifications)
        return ListNotifications();
    if (!options.headless)
        std::fputs("ringbrawl: no window yet; running headless\n", stderr);
    return RunHeadless(options);
}

}  // namespace app

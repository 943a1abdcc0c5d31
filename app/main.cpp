/*
 * Hands the process to app::Main, starting the web page first under Emscripten.
 */
#include "app/App.h"

#if defined(__EMSCRIPTEN__)
#include "engine/platform/WebPage.h"
#endif

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
    engine::StartWebPage();
#endif
    return app::Main(argc, argv);
}

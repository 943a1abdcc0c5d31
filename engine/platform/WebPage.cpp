/*
 * Connects the browser build to the page's script for saving, links and sound, and runs the frame
 * loop. StartWebPage registers the script's save function as the committed-write hook.
 * RunEveryFrame stores the caller's function and hands OnFrame to the browser, which calls it
 * until the stored function returns false.
 */
#include "engine/platform/WebPage.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UrlOpener.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <utility>

// engine/platform/WebPage.js
extern "C" {
void ringbrawl_save_to_browser_storage();
void ringbrawl_open_in_new_tab(const char* url);
void ringbrawl_resume_sound_on_touch();
}

namespace engine {
namespace {

std::function<bool()>& Frame() {
    static auto* frame = new std::function<bool()>();
    return *frame;
}

void OnFrame() {
    if (!Frame()())
        emscripten_cancel_main_loop();
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
    if (!IsWebUrl(url)) {
        RB_LOG_WARN("url: refusing to open \"{}\": only http and https links are opened", url);
        return false;
    }
    // The script reports nothing back, so true means only that the link was handed over.
    ringbrawl_open_in_new_tab(url.c_str());
    return true;
}

void StartWebPage() {
    SetCommittedWriteHook(&ringbrawl_save_to_browser_storage);
    ringbrawl_resume_sound_on_touch();
    double width = 0.0, height = 0.0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    RB_LOG_INFO("web: a {}x{} page at device pixel ratio {}", width, height,
                emscripten_get_device_pixel_ratio());
}

void RunEveryFrame(std::function<bool()> frame) {
    // Stored first because OnFrame takes no argument and finds the function here.
    Frame() = std::move(frame);
    // 0 fps: at the browser's display frame (requestAnimationFrame); true: this call does not
    // return, the stack is left to the callbacks.
    emscripten_set_main_loop(&OnFrame, 0, true);
    __builtin_unreachable();
}

}  // namespace engine

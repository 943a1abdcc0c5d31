/*
 * Checks that a link is a web link and passes it to a replaceable handler, which by default starts
 * xdg-open. OpenUrl checks before calling the handler, and OpenInBrowser checks again because it
 * can also be called directly. Started process ids go into one shared list, which the next launch
 * sweeps before adding its own.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <vector>

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace engine {
namespace {

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

#if !defined(__EMSCRIPTEN__)
std::vector<pid_t>& Children() {
    static auto* pids = new std::vector<pid_t>();
    return *pids;
}

// Browsers outlive xdg-open; it exits soon, and is reaped on a later call without waiting.
void ReapChildren() {
    auto& pids = Children();
    // waitpid gives 0 while the child still runs, which keeps its pid; the pid itself (exited, now
    // reaped) or -1 (an error) drops it.
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

#endif

UrlHandler& Handler() {
    static auto* handler = new UrlHandler(&OpenInBrowser);
    return *handler;
}

}  // namespace

bool IsWebUrl(const std::string& url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/')
        return false;
    // The unsigned cast keeps UTF-8 bytes above 0x7f from comparing as negative, so they pass.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// The browser build opens links in a new tab (WebPage.cpp).
#if !defined(__EMSCRIPTEN__)
bool OpenInBrowser(const std::string& url) {
    if (!IsWebUrl(url)) {
        RB_LOG_WARN("url: refusing to open \"{}\": only http and https links are opened", url);
        return false;
    }
    ReapChildren();
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so `rc` is logged instead of errno.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        RB_LOG_WARN("url: cannot start xdg-open: error {}", rc);
        return false;
    }
    Children().push_back(pid);
    return true;
}
#endif

bool OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        RB_LOG_WARN("url: refusing to open \"{}\": only http and https links are opened", url);
        return false;
    }
    return Handler()(url);
}

void SetUrlHandler(UrlHandler handler) {
    Handler() = handler ? std::move(handler) : UrlHandler(&OpenInBrowser);
}

}  // namespace engine

/*
 * Builds one logger on first use and feeds it to two sinks, coloured stderr and an optional list
 * of strings. The enabled switch is only a flag that callers ask about before logging; the logger
 * itself does not consult it.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <mutex>

namespace engine::log {
namespace {

std::atomic<bool> gEnabled{true};
std::atomic<bool> gForced{false};
std::vector<std::string>* gCapture = nullptr;

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Takes the bare message, without the time and level of the console pattern. The payload
        // is a view with a length, so the size must be passed along.
        if (gCapture)
            gCapture->emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

std::shared_ptr<spdlog::logger> MakeLogger() {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto capture = std::make_shared<CaptureSink>();
    auto logger =
        std::make_shared<spdlog::logger>("ringbrawl", spdlog::sinks_init_list{console, capture});
    logger->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
    logger->set_level(spdlog::level::info);
    return logger;
}

}  // namespace

void SetEnabled(bool enabled) {
    gEnabled = enabled || gForced;
}
void SetForcedOn(bool forced) {
    // Releasing the force leaves the switch as it stands until the next SetEnabled.
    gForced = forced;
    if (forced)
        gEnabled = true;
}
bool Enabled() {
    return gEnabled;
}
spdlog::logger& Get() {
    static std::shared_ptr<spdlog::logger> logger = MakeLogger();
    return *logger;
}
void SetCapture(std::vector<std::string>* lines) {
    gCapture = lines;
}

std::string Printable(std::string_view text, size_t maxChars) {
    std::string out(text.substr(0, maxChars));
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
    // turning into '?'. With maxChars 3, "ab", a newline and "cd" give "ab?...".
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    if (text.size() > maxChars)
        out += "...";
    return out;
}

}  // namespace engine::log

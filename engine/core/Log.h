#pragma once
// The engine log: spdlog behind one process-wide switch. Lines go to stderr so that
// standard output stays free for the headless run's JSON lines.
#include <spdlog/spdlog.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

/// The process-wide switch for information lines (the loading screen turns it off).
/// Ignored while forced on. Warnings and errors pass whatever it says.
void SetEnabled(bool enabled);
bool Enabled();
/// `--log`: keeps the log on whatever SetEnabled is told later.
void SetForcedOn(bool forced);
spdlog::logger& Get();
/// Test hook: every line that passes the switch is also appended here (null to stop).
void SetCapture(std::vector<std::string>* lines);
/// Outside text made fit for one log line: control characters become '?', and past
/// `maxChars` it is cut with "...".
std::string Printable(std::string_view text, size_t maxChars = 120);

}  // namespace engine::log

#define RB_LOG_INFO(...)                            \
    do {                                            \
        if (::engine::log::Enabled())               \
            ::engine::log::Get().info(__VA_ARGS__); \
    } while (0)
// A warning or an error always reaches stderr: a release run that has switched the log
// off must still say why it failed.
#define RB_LOG_WARN(...) ::engine::log::Get().warn(__VA_ARGS__)
#define RB_LOG_ERROR(...) ::engine::log::Get().error(__VA_ARGS__)

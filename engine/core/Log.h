#pragma once
// The engine log: spdlog behind one process-wide switch. Lines go to stderr so that
// standard output stays free for the headless run's JSON lines.
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace engine::log {

void SetEnabled(bool enabled);
bool Enabled();
spdlog::logger& Get();
/// Test hook: every line that passes the switch is also appended here (null to stop).
void SetCapture(std::vector<std::string>* lines);

}  // namespace engine::log

#define RB_LOG_INFO(...)                            \
    do {                                            \
        if (::engine::log::Enabled())               \
            ::engine::log::Get().info(__VA_ARGS__); \
    } while (0)
#define RB_LOG_WARN(...)                            \
    do {                                            \
        if (::engine::log::Enabled())               \
            ::engine::log::Get().warn(__VA_ARGS__); \
    } while (0)
#define RB_LOG_ERROR(...)                            \
    do {                                             \
        if (::engine::log::Enabled())                \
            ::engine::log::Get().error(__VA_ARGS__); \
    } while (0)

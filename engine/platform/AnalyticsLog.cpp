#include "engine/platform/AnalyticsLog.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace engine {

AnalyticsLog& AnalyticsLog::Get() {
    static AnalyticsLog log;
    return log;
}

AnalyticsLog::~AnalyticsLog() {
    Close();
}

bool AnalyticsLog::OpenFile(const std::filesystem::path& folder, std::string* error) {
    if (fd_ >= 0)
        ::close(fd_);
    const std::filesystem::path file = folder / kFileName;
    // Appended to, never followed through a link planted in the data folder.
    fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    writeFailed_ = false;
    if (fd_ < 0) {
        if (error)
            *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void AnalyticsLog::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    logLines_ = false;
}

std::string AnalyticsLog::FormatLine(const std::string& event, const std::string& argument,
                                     int level) {
    nlohmann::ordered_json line;
    line["event"] = event;
    if (!argument.empty())
        line["argument"] = argument;
    line["level"] = level;
    // Names come from the game's code; a bad byte is replaced rather than thrown on.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsLog::Report(const std::string& event, const std::string& argument, int level) {
    if (!enabled())
        return;
    const std::string line = FormatLine(event, argument, level);
    if (logLines_)
        RB_LOG_INFO("analytics: {}", line);
    if (fd_ < 0)
        return;
    const std::string record = line + "\n";
    // One write per line: lines of a killed run are whole or absent, never torn midway.
    const ssize_t written = ::write(fd_, record.data(), record.size());
    if (written != static_cast<ssize_t>(record.size()) && !writeFailed_) {
        writeFailed_ = true;
        RB_LOG_WARN("analytics: cannot write {}: {}", kFileName,
                    written < 0 ? std::strerror(errno) : "short write");
    }
}

}  // namespace engine

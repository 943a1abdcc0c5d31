#pragma once
// Where analytics reports go on the desktop build, so a developer can watch them: the engine
// log (--log) and one JSON line per report appended to analytics.jsonl in the data folder
// (--analytics-log). With neither switched on a report costs nothing and goes nowhere.
#include <filesystem>
#include <string>

namespace engine {

class AnalyticsLog {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    static AnalyticsLog& Get();

    /// Appends reports to `folder`/analytics.jsonl from now on. A link in the file's place
    /// is refused. False with the reason in `error` when the file cannot be opened.
    bool OpenFile(const std::filesystem::path& folder, std::string* error = nullptr);
    /// Echoes every report to the engine log as "analytics: <line>".
    void SetLogLines(bool on) { logLines_ = on; }
    /// Stops writing and logging.
    void Close();
    bool enabled() const { return fd_ >= 0 || logLines_; }

    /// One report: the event's name, its argument (may be empty) and the level played.
    void Report(const std::string& event, const std::string& argument, int level);
    /// The line Report writes: {"event":…,"argument":…,"level":…}; no argument, no field.
    static std::string FormatLine(const std::string& event, const std::string& argument, int level);

    ~AnalyticsLog();

private:
    AnalyticsLog() = default;
    int fd_ = -1;
    bool logLines_ = false;
    bool writeFailed_ = false;
};

}  // namespace engine

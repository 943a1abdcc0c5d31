#pragma once
// Local reminders. There is no system tray on the desktop build: the pending list is kept in
// notifications.json in the data folder, where `ringbrawl --list-notifications` reads it.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Notification {
    double dueUtcSeconds = 0.0;  // seconds since 1970-01-01 UTC
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string customData;
};

class LocalNotifications {
public:
    /// Changes made while a Batch lives are written once, when the outermost one ends (a
    /// start posts several reminders; each write is a disk sync).
    class Batch {
    public:
        explicit Batch(LocalNotifications& n = Get());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        LocalNotifications& n_;
    };

    static LocalNotifications& Get();

    /// Keeps the pending list in `folder`/notifications.json (read now). Until opened the
    /// list lives in memory only.
    bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    void OpenInMemory();

    /// The package's initialise: with `cancelPending`, every pending reminder is dropped.
    void Initialize(bool cancelPending);
    bool initialized() const { return initialized_; }
    /// Posts a reminder due `delaySeconds` from now.
    void Post(const std::string& title, const std::string& text, double delaySeconds,
              const std::string& smallIcon, const std::string& largeIcon,
              const std::string& customData);
    /// Pending reminders, soonest first; those already due have fired and are gone.
    std::vector<Notification> Pending();

    /// One line per pending reminder: "<due, UTC ISO 8601>\t<title>\t<text>".
    static std::string FormatLine(const Notification& n);

private:
    void Load();
    void SetAsideDamaged(const std::string& why);
    bool Store();
    /// Store, or once the outermost batch ends.
    void Changed();
    void DropFired();

    std::filesystem::path file_;
    std::vector<Notification> pending_;
    bool initialized_ = false;
    int batchDepth_ = 0;
    bool storePending_ = false;
};

}  // namespace engine

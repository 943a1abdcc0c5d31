#include "engine/platform/LocalNotifications.h"

#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataFolder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <system_error>

namespace engine {
namespace {
constexpr const char* kFileName = "notifications.json";
// The list the game writes is a few hundred bytes; a huge file is not one of ours.
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr double kLatestDueSeconds = 366.0 * 86400.0;
}  // namespace

LocalNotifications::Batch::Batch(LocalNotifications& n) : n_(n) {
    ++n_.batchDepth_;
}

LocalNotifications::Batch::~Batch() {
    if (--n_.batchDepth_ == 0 && n_.storePending_) {
        n_.storePending_ = false;
        n_.Store();
    }
}

void LocalNotifications::Changed() {
    if (batchDepth_ > 0)
        storePending_ = true;
    else
        Store();
}

LocalNotifications& LocalNotifications::Get() {
    static LocalNotifications* instance = new LocalNotifications();
    return *instance;
}

bool LocalNotifications::Open(const std::filesystem::path& folder, std::string* error) {
    file_ = folder / kFileName;
    pending_.clear();
    initialized_ = false;
    storePending_ = false;
    auto present = [this] {
        std::error_code ec;
        return std::filesystem::symlink_status(file_, ec).type() !=
               std::filesystem::file_type::not_found;
    };
    const bool existed = present();
    Load();
    // Prove the folder takes the list now rather than losing reminders later. A damaged list
    // set aside is replaced at once; an intact one (or none yet) is not rewritten for that,
    // a probe beside it is enough (a start then syncs the disk only when reminders change).
    std::string why;
    const bool writable = existed && !present() ? Store() : PrepareDataFolder(folder, &why);
    if (!writable) {
        if (error)
            *error = "cannot write " + file_.string() + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}

void LocalNotifications::OpenInMemory() {
    file_.clear();
    pending_.clear();
    initialized_ = false;
    storePending_ = false;
}

void LocalNotifications::Load() {
    std::error_code ec;
    if (std::filesystem::symlink_status(file_, ec).type() == std::filesystem::file_type::not_found)
        return;
    std::string text, why;
    if (!ReadFileCapped(file_, kMaxFileBytes, /*followLinks=*/false, text, why)) {
        SetAsideDamaged(why);
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        SetAsideDamaged("not a reminder list");
        return;
    }
    // A reminder is posted at most a few days ahead; one due beyond a year (or at a time that
    // is no time at all) was never written by the game.
    const double latest = clock::NowUtcSeconds() + kLatestDueSeconds;
    std::vector<Notification> pending;
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& e = doc[i];
        if (!e.is_object()) {
            SetAsideDamaged(fmt::format("reminder {} is not an object", i + 1));
            return;
        }
        using json::Presence;
        Notification n;
        std::optional<std::string> wrong =
            json::ReadField(e, "due", n.dueUtcSeconds, Presence::Required);
        for (auto [key, field] : {std::pair{"title", &n.title},
                                  {"text", &n.text},
                                  {"smallIcon", &n.smallIcon},
                                  {"largeIcon", &n.largeIcon},
                                  {"customData", &n.customData}})
            if (!wrong)
                wrong = json::ReadField(e, key, *field, Presence::Optional);
        if (wrong) {
            SetAsideDamaged(fmt::format("reminder {}: {}", i + 1, *wrong));
            return;
        }
        if (n.dueUtcSeconds > latest) {
            SetAsideDamaged("a reminder is due beyond a year from now");
            return;
        }
        pending.push_back(std::move(n));
    }
    pending_ = std::move(pending);
}

void LocalNotifications::SetAsideDamaged(const std::string& why) {
    // Kept for whoever wants to look, as the preferences store keeps a damaged database.
    std::string error;
    const std::filesystem::path aside = MoveAside(file_, &error);
    if (aside.empty())
        RB_LOG_WARN("notifications: {} is damaged ({}); starting empty: {}", file_.string(), why,
                    error);
    else
        RB_LOG_WARN("notifications: {} is damaged ({}); moved it to {} and started empty",
                    file_.string(), why, aside.filename().string());
}

bool LocalNotifications::Store() {
    if (file_.empty())
        return true;
    nlohmann::json doc = nlohmann::json::array();
    for (const Notification& n : pending_)
        doc.push_back({{"due", n.dueUtcSeconds},
                       {"title", n.title},
                       {"text", n.text},
                       {"smallIcon", n.smallIcon},
                       {"largeIcon", n.largeIcon},
                       {"customData", n.customData}});
    // Written beside and renamed over, so a crash leaves the old list or the new one.
    std::string error;
    if (!ReplaceFile(file_, doc.dump(2) + "\n", &error)) {
        RB_LOG_ERROR("notifications: {}", error);
        return false;
    }
    return true;
}

void LocalNotifications::Initialize(bool cancelPending) {
    initialized_ = true;
    if (cancelPending) {
        pending_.clear();
        Changed();
    }
}

void LocalNotifications::Post(const std::string& title, const std::string& text,
                              double delaySeconds, const std::string& smallIcon,
                              const std::string& largeIcon, const std::string& customData) {
    Notification n{clock::NowUtcSeconds() + std::max(0.0, delaySeconds),
                   title,
                   text,
                   smallIcon,
                   largeIcon,
                   customData};
    // Stable: reminders due at the same moment keep their posting order.
    auto at =
        std::upper_bound(pending_.begin(), pending_.end(), n.dueUtcSeconds,
                         [](double due, const Notification& p) { return due < p.dueUtcSeconds; });
    pending_.insert(at, std::move(n));
    Changed();
}

void LocalNotifications::DropFired() {
    const double now = clock::NowUtcSeconds();
    const size_t before = pending_.size();
    std::erase_if(pending_, [now](const Notification& n) { return n.dueUtcSeconds <= now; });
    if (pending_.size() != before)
        Changed();
}

std::vector<Notification> LocalNotifications::Pending() {
    DropFired();
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Notification& a, const Notification& b) {
                         return a.dueUtcSeconds < b.dueUtcSeconds;
                     });
    return pending_;
}

std::string LocalNotifications::FormatLine(const Notification& n) {
    const auto t = static_cast<std::time_t>(std::floor(n.dueUtcSeconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(buf) + "\t" + n.title + "\t" + n.text;
}

}  // namespace engine

#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"

#include <sqlite3.h>

#include <ctime>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kFileName = "prefs.sqlite3";

const char* KindName(Preferences::Kind k) {
    switch (k) {
        case Preferences::Kind::Int:
            return "int";
        case Preferences::Kind::Float:
            return "float";
        case Preferences::Kind::String:
            return "string";
    }
    return "string";
}

Preferences::Kind KindOfValue(const Preferences::Value& v) {
    return static_cast<Preferences::Kind>(v.index());
}

std::string UtcStamp() {
    const auto now = static_cast<std::time_t>(clock::NowUtcSeconds());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

struct Preferences::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::filesystem::path file;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        // close_v2: never leaves the handle open on a busy statement.
        sqlite3_close_v2(db);
    }
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    bool Exec(const char* sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : Error();
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    bool Prepare(const char* sql, sqlite3_stmt** out, std::string& error) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) != SQLITE_OK) {
            error = Error();
            return false;
        }
        return true;
    }
};

Preferences& Preferences::Get() {
    // Never destroyed: components may still save while the process exits.
    static Preferences* prefs = new Preferences();
    return *prefs;
}

Preferences::Preferences() = default;
Preferences::~Preferences() = default;

bool Preferences::isPersistent() const {
    return db_ != nullptr;
}

std::filesystem::path Preferences::path() const {
    return db_ ? db_->file : std::filesystem::path();
}

void Preferences::OpenInMemory() {
    db_.reset();
    values_.clear();
}

bool Preferences::OpenFile(const std::filesystem::path& file, std::string& error, bool& busy) {
    auto db = std::make_unique<Db>();
    db->file = file;
    // Records, whichever way this returns, whether the failure was another process holding
    // the file (not damage: the file must then stay where it is).
    struct BusyProbe {
        Db* d;
        bool& busy;
        ~BusyProbe() {
            const int code = d->db ? sqlite3_errcode(d->db) & 0xff : SQLITE_OK;
            busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        }
    } probeBusy{db.get(), busy};
    if (sqlite3_open_v2(file.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        error = db->Error();
        return false;
    }
    sqlite3_extended_result_codes(db->db, 1);
    // Another process holding the file gets a little patience instead of an instant failure.
    sqlite3_busy_timeout(db->db, 2000);
    {
        sqlite3_stmt* check = nullptr;
        if (!db->Prepare("PRAGMA integrity_check", &check, error))
            return false;
        const int rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW && sqlite3_column_text(check, 0))
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else if (rc != SQLITE_ROW)
            verdict = db->Error();
        sqlite3_finalize(check);
        if (verdict != "ok") {
            error = "integrity check failed: " + verdict;
            return false;
        }
    }
    // A table of that name but another shape is as unusable as a damaged file. Checked, like
    // the integrity, before anything is written, so a bad file is moved aside untouched.
    {
        sqlite3_stmt* probe = nullptr;
        const bool hasTable =
            db->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                        &probe, error) &&
            sqlite3_step(probe) == SQLITE_ROW;
        sqlite3_finalize(probe);
        if (!error.empty())
            return false;
        if (hasTable) {
            probe = nullptr;
            const bool ok =
                db->Prepare("SELECT key, kind, value FROM prefs LIMIT 0", &probe, error);
            sqlite3_finalize(probe);
            if (!ok)
                return false;
        }
    }
    if (!db->Exec("PRAGMA journal_mode=WAL", error) || !db->Exec("PRAGMA synchronous=FULL", error))
        return false;
    if (!db->Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                  "CHECK (kind IN ('int','float','string')), value NOT NULL)",
                  error))
        return false;

    std::unordered_map<std::string, Value> values;
    {
        sqlite3_stmt* all = nullptr;
        if (!db->Prepare("SELECT key, kind, value FROM prefs", &all, error))
            return false;
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const auto* k = static_cast<const char*>(sqlite3_column_blob(all, 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
            const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
            const std::string kind = kindText ? kindText : "";
            if (kind == "int") {
                values[key] = static_cast<int32_t>(sqlite3_column_int(all, 2));
            } else if (kind == "float") {
                values[key] = static_cast<float>(sqlite3_column_double(all, 2));
            } else {
                const auto* v = static_cast<const char*>(sqlite3_column_blob(all, 2));
                values[key] =
                    std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(all, 2)));
            }
        }
        if (rc != SQLITE_DONE)
            error = db->Error();
        sqlite3_finalize(all);
        if (rc != SQLITE_DONE)
            return false;
    }
    if (!db->Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     &db->upsert, error) ||
        !db->Prepare("DELETE FROM prefs WHERE key = ?1", &db->remove, error) ||
        !db->Prepare("DELETE FROM prefs", &db->removeAll, error))
        return false;

    db_ = std::move(db);
    values_ = std::move(values);
    return true;
}

bool Preferences::Open(const std::filesystem::path& folder, std::string* error) {
    OpenInMemory();
    lastCorruptCopy_.clear();
    const std::filesystem::path file = folder / kFileName;
    std::string reason;
    bool busy = false;
    if (OpenFile(file, reason, busy))
        return true;
    if (busy) {
        const std::string why = file.string() + " is in use by another process (" + reason + ")";
        RB_LOG_ERROR("prefs: {}", why);
        if (error)
            *error = why;
        return false;
    }

    // Unusable: move it aside (with its journal files, which would otherwise be replayed into
    // the fresh database) and start again.
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::path aside = file;
        aside += ".corrupt-" + UtcStamp();
        for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
            aside = file;
            aside += ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
        }
        std::filesystem::rename(file, aside, ec);
        if (ec) {
            const std::string why = "cannot open " + file.string() + " (" + reason +
                                    ") nor move it aside: " + ec.message();
            RB_LOG_ERROR("prefs: {}", why);
            if (error)
                *error = why;
            return false;
        }
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::path side = file;
            side += suffix;
            if (std::filesystem::exists(side, ec)) {
                std::filesystem::path sideAside = aside;
                sideAside += suffix;
                std::filesystem::rename(side, sideAside, ec);
                if (ec)
                    std::filesystem::remove(side, ec);
            }
        }
        lastCorruptCopy_ = aside;
        RB_LOG_WARN("prefs: {} is unusable ({}); moved it to {} and started a fresh store",
                    file.string(), reason, aside.filename().string());
    }
    std::string second;
    if (OpenFile(file, second, busy))
        return true;
    if (error)
        *error = "cannot open " + file.string() + ": " + second;
    RB_LOG_ERROR("prefs: cannot open {}: {}", file.string(), second);
    return false;
}

bool Preferences::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

std::optional<Preferences::Kind> Preferences::KindOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return KindOfValue(it->second);
}

int32_t Preferences::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void Preferences::SetInt(const std::string& key, int32_t value) {
    Write(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Write(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Write(key, value);
}

void Preferences::Write(const std::string& key, Value value) {
    if (db_) {
        sqlite3_stmt* s = db_->upsert;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, KindName(KindOfValue(value)), -1, SQLITE_STATIC);
        if (const auto* i = std::get_if<int32_t>(&value))
            sqlite3_bind_int(s, 3, *i);
        else if (const auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(s, 3, *f);
        else {
            const auto& str = std::get<std::string>(value);
            sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            RB_LOG_ERROR("prefs: cannot save '{}' to {}: {}", key, db_->file.string(),
                         db_->Error());
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    // The game plays on with the value even when the disk refused it (the line above says so).
    values_.insert_or_assign(key, std::move(value));
}

void Preferences::DeleteKey(const std::string& key) {
    if (db_) {
        sqlite3_stmt* s = db_->remove;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE)
            RB_LOG_ERROR("prefs: cannot delete '{}' from {}: {}", key, db_->file.string(),
                         db_->Error());
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    values_.erase(key);
}

void Preferences::DeleteAll() {
    if (db_) {
        if (sqlite3_step(db_->removeAll) != SQLITE_DONE)
            RB_LOG_ERROR("prefs: cannot clear {}: {}", db_->file.string(), db_->Error());
        sqlite3_reset(db_->removeAll);
    }
    values_.clear();
}

}  // namespace engine

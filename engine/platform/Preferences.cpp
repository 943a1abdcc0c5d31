#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {
namespace {

#if defined(__EMSCRIPTEN__)
// The browser copies whole files to IndexedDB after each commit: a rollback journal lives
// only inside a transaction, so each copy is the database alone, not a growing -wal.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
constexpr bool kWal = false;
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
constexpr bool kWal = true;
#endif

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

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

std::string Describe(const std::variant<int64_t, double, std::string>& v) {
    if (const auto* i = std::get_if<int64_t>(&v))
        return "the integer " + std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v))
        return fmt::format("the float {}", *d);
    return "the text \"" + std::get<std::string>(v).substr(0, 40) + "\"";
}

std::optional<int32_t> ExactInt(double d) {
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(d);
}

std::optional<float> ExactFloat(int64_t i) {
    // Every integer up to 2^24 is a float; beyond, only some are, and those exactly.
    constexpr int64_t kLimit = int64_t{1} << 53;
    if (i < -kLimit || i > kLimit)
        return std::nullopt;
    const auto f = static_cast<float>(i);
    if (static_cast<double>(f) != static_cast<double>(i))
        return std::nullopt;
    return f;
}

std::optional<float> FloatInRange(double d) {
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace

struct Preferences::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::filesystem::path file;
    bool synced = false;  // synchronous=FULL now, else NORMAL (or OFF, below)
    // A fresh file keeps synchronous=OFF until its first commit that must last: it holds
    // nothing a power cut could take, and NORMAL would sync the restarted WAL's header.
    bool off = false;
    bool unsyncedFile = false;  // made without a sync: the main file may not be on the disk

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        // close_v2: never leaves the handle open on a busy statement. The last connection
        // to close folds the journal into the main file.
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
    bool SetSynced(bool full, std::string& error) {
        if (full == synced)
            return true;
        if (!Exec(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", error))
            return false;
        synced = full;
        off = false;
        return true;
    }
    // A checkpoint (one asked for, or the one closing runs) syncs as NORMAL does.
    bool LeaveOff(std::string& error) {
        if (!off)
            return true;
        if (!Exec("PRAGMA synchronous=NORMAL", error))
            return false;
        off = false;
        return true;
    }
    // A journal synced over a main file that never reached the disk would be thrown away
    // after a power cut (SQLite drops the journal of an empty database), so a fresh file is
    // synced once before the first commit that must last.
    bool SyncFreshFile(std::string& error) {
        if (!unsyncedFile)
            return true;
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
            !f->pMethods) {
            error = "cannot reach the database file to sync it";
            return false;
        }
        if (const int rc = f->pMethods->xSync(f, SQLITE_SYNC_NORMAL); rc != SQLITE_OK) {
            error = std::string("cannot sync the database file: ") + sqlite3_errstr(rc);
            return false;
        }
        unsyncedFile = false;
        return true;
    }
    bool Step(sqlite3_stmt* s, std::string& error) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            error = Error();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
};

Preferences::Batch::Batch(Preferences& prefs) : prefs_(prefs) {
    ++prefs_.batchDepth_;
}

Preferences::Batch::~Batch() {
    if (--prefs_.batchDepth_ == 0)
        prefs_.Commit();
}

Preferences::SyncLater::SyncLater(Preferences& prefs) : prefs_(prefs) {
    ++prefs_.syncLaterDepth_;
}

Preferences::SyncLater::~SyncLater() {
    --prefs_.syncLaterDepth_;
}

Preferences& Preferences::Get() {
    // Never destroyed: components may still save while the process exits. The program closes
    // it (Close) once the scenes are gone.
    static Preferences* prefs = new Preferences();
    return *prefs;
}

Preferences::Preferences() = default;
Preferences::~Preferences() {
    Close();
}

bool Preferences::isPersistent() const {
    return db_ != nullptr;
}

std::filesystem::path Preferences::path() const {
    return db_ ? db_->file : std::filesystem::path();
}

bool Preferences::allSaved() const {
    return saveError_.empty() && dirty_.empty() && !clearPending_;
}

void Preferences::SetBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (db_)
        sqlite3_busy_timeout(db_->db, milliseconds);
}

void Preferences::OpenInMemory() {
    db_.reset();
    values_.clear();
    foreign_.clear();
    dirty_.clear();
    clearPending_ = false;
    syncPending_ = false;
    saveError_.clear();
}

bool Preferences::Close() {
    if (!db_)
        return allSaved();
    const bool ok = Commit(/*patient=*/true);
    if (std::string error; !db_->LeaveOff(error))
        RB_LOG_WARN("prefs: {}", error);
    db_.reset();
    return ok;
}

bool Preferences::Checkpoint() {
    if (!db_)
        return allSaved();
    const bool ok = Commit(/*patient=*/true);
    if (std::string error; !db_->LeaveOff(error))
        RB_LOG_WARN("prefs: {}", error);
    if (sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK)
        RB_LOG_WARN("prefs: cannot fold the journal into {}: {}", db_->file.string(), db_->Error());
    return ok;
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
    if (sqlite3_open_v2(file.c_str(), &db->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        error = db->Error();
        return false;
    }
    sqlite3_extended_result_codes(db->db, 1);
    // Another process holding the file gets a little patience instead of an instant failure.
    sqlite3_busy_timeout(db->db, busyTimeoutMs_);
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
    const bool readOnly = sqlite3_db_readonly(db->db, "main") == 1;
    if (!readOnly) {
        // A new, empty file is set up (the WAL header, the table) and checkpointed into the
        // main file without a sync: the process may be killed from here on and the file
        // holds the table. It reaches the disk with the first commit that must last (see
        // SyncFreshFile); a power cut before that can only lose the empty table or damage a
        // file that held nothing, and either is made again. Seven syncs at start become none.
        bool fresh = false;
        {
            sqlite3_stmt* pages = nullptr;
            if (!db->Prepare("PRAGMA page_count", &pages, error))
                return false;
            fresh =
                kWal && sqlite3_step(pages) == SQLITE_ROW && sqlite3_column_int64(pages, 0) == 0;
            sqlite3_finalize(pages);
        }
        if ((fresh && !db->Exec("PRAGMA synchronous=OFF", error)) || !db->Exec(kJournalMode, error))
            return false;
        if (!db->Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                      "CHECK (kind IN ('int','float','string')), value NOT NULL)",
                      error))
            return false;
        if (fresh && !db->Exec("PRAGMA wal_checkpoint(FULL)", error))
            return false;
        // Commits then sync or not as their writes need (Commit); a rollback journal is
        // always synced, as NORMAL could damage the file there.
        if (!fresh &&
            !db->Exec(kWal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", error))
            return false;
        db->synced = !kWal;
        db->off = fresh;
        db->unsyncedFile = fresh;
    }

    std::unordered_map<std::string, Value> values;
    std::unordered_map<std::string, Foreign> foreign;
    sqlite3_stmt* all = nullptr;
    // A read-only file without the table reads as empty.
    if (db->Prepare("SELECT key, kind, value FROM prefs", &all, error)) {
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const auto* k = static_cast<const char*>(sqlite3_column_blob(all, 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
            const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
            const std::string kind = kindText ? kindText : "";
            // What the row really holds, whatever its kind column says.
            std::variant<int64_t, double, std::string> stored;
            switch (sqlite3_column_type(all, 2)) {
                case SQLITE_INTEGER:
                    stored = static_cast<int64_t>(sqlite3_column_int64(all, 2));
                    break;
                case SQLITE_FLOAT:
                    stored = sqlite3_column_double(all, 2);
                    break;
                default: {
                    const auto* v = static_cast<const char*>(sqlite3_column_blob(all, 2));
                    stored =
                        std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(all, 2)));
                }
            }
            const auto* i = std::get_if<int64_t>(&stored);
            const auto* d = std::get_if<double>(&stored);
            const auto* s = std::get_if<std::string>(&stored);
            if (kind == "int" && i && *i >= INT32_MIN && *i <= INT32_MAX)
                values[key] = static_cast<int32_t>(*i);
            else if (kind == "float" && d && FloatInRange(*d))
                values[key] = *FloatInRange(*d);
            else if (kind == "string" && s)
                values[key] = *s;
            else
                foreign[key] = Foreign{kind, std::move(stored)};
        }
        if (rc != SQLITE_DONE)
            error = db->Error();
        sqlite3_finalize(all);
        if (rc != SQLITE_DONE)
            return false;
    } else if (!readOnly) {
        return false;
    }
    error.clear();
    if (!readOnly &&
        (!db->Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) "
                      "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                      &db->upsert, error) ||
         !db->Prepare("DELETE FROM prefs WHERE key = ?1", &db->remove, error) ||
         !db->Prepare("DELETE FROM prefs", &db->removeAll, error)))
        return false;

    db_ = std::move(db);
    values_ = std::move(values);
    foreign_ = std::move(foreign);
    if (readOnly) {
        saveError_ = file.string() + " is read-only";
        RB_LOG_ERROR("prefs: {}; progress will not be kept", saveError_);
    }
    return true;
}

bool Preferences::MoveAsideUnusable(const std::filesystem::path& file, const std::string& reason,
                                    std::string* error) {
    std::string why;
    const std::filesystem::path aside = MoveAside(file, &why);
    if (aside.empty()) {
        why = "cannot open " + file.string() + " (" + reason + ") nor move it aside: " + why;
        RB_LOG_ERROR("prefs: {}", why);
        if (error)
            *error = why;
        return false;
    }
    // Its journal files go with it: they would otherwise be replayed into the fresh database.
    for (const char* suffix : kSideFiles) {
        std::filesystem::path side = file;
        side += suffix;
        std::error_code ec;
        if (std::filesystem::symlink_status(side, ec).type() ==
            std::filesystem::file_type::not_found)
            continue;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
        if (ec)
            std::filesystem::remove(side, ec);
    }
    lastCorruptCopy_ = aside;
    RB_LOG_WARN("prefs: {} is unusable ({}); moved it to {} and started a fresh store",
                file.string(), reason, aside.filename().string());
    return true;
}

bool Preferences::Open(const std::filesystem::path& folder, std::string* error) {
    OpenInMemory();
    lastCorruptCopy_.clear();
    const std::filesystem::path file = folder / kFileName;
    // A link (or anything but a file) where the store or its journals should be is never
    // followed: SQLite would write beside its target.
    if (IsForeignEntry(file)) {
        if (!MoveAsideUnusable(file, "a link or other non-file", error))
            return false;
    } else {
        for (const char* suffix : kSideFiles) {
            std::filesystem::path side = file;
            side += suffix;
            if (!IsForeignEntry(side))
                continue;
            std::string why;
            const std::filesystem::path aside = MoveAside(side, &why);
            if (aside.empty()) {
                RB_LOG_ERROR("prefs: {} is not a file: {}", side.string(), why);
                if (error)
                    *error = side.string() + " is not a file: " + why;
                return false;
            }
            RB_LOG_WARN("prefs: {} is not a file; moved it to {}", side.string(),
                        aside.filename().string());
        }
    }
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
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found &&
        !MoveAsideUnusable(file, reason, error))
        return false;
    std::string second;
    if (OpenFile(file, second, busy))
        return true;
    if (error)
        *error = "cannot open " + file.string() + ": " + second;
    RB_LOG_ERROR("prefs: cannot open {}: {}", file.string(), second);
    return false;
}

std::vector<std::pair<std::string, Preferences::Value>> Preferences::Rows() const {
    std::vector<std::pair<std::string, Value>> rows(values_.begin(), values_.end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

bool Preferences::HasKey(const std::string& key) const {
    return values_.count(key) != 0 || foreign_.count(key) != 0;
}

std::optional<Preferences::Kind> Preferences::KindOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return KindOfValue(it->second);
}

Preferences::Reading Preferences::Read(const std::string& key, Kind want) const {
    using Status = Reading::Status;
    Reading r;
    std::variant<int64_t, double, std::string> stored;
    if (auto it = values_.find(key); it != values_.end()) {
        if (KindOfValue(it->second) == want) {
            r.status = Status::Same;
            r.value = it->second;
            return r;
        }
        if (const auto* i = std::get_if<int32_t>(&it->second))
            stored = int64_t{*i};
        else if (const auto* f = std::get_if<float>(&it->second))
            stored = double{*f};
        else
            stored = std::get<std::string>(it->second);
    } else if (auto f = foreign_.find(key); f != foreign_.end()) {
        stored = f->second.stored;
    } else {
        return r;
    }
    r.stored = Describe(stored);
    r.status = Status::Unusable;
    const auto* i = std::get_if<int64_t>(&stored);
    const auto* d = std::get_if<double>(&stored);
    if (want == Kind::Int) {
        std::optional<int32_t> v;
        if (i && *i >= INT32_MIN && *i <= INT32_MAX)
            v = static_cast<int32_t>(*i);
        else if (d)
            v = ExactInt(*d);
        if (v) {
            r.status = Status::Converted;
            r.value = *v;
        }
    } else if (want == Kind::Float) {
        std::optional<float> v;
        if (i)
            v = ExactFloat(*i);
        else if (d && FloatInRange(*d) && static_cast<double>(*FloatInRange(*d)) == *d)
            v = FloatInRange(*d);
        if (v) {
            r.status = Status::Converted;
            r.value = *v;
        }
    }
    return r;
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
void Preferences::DeleteKey(const std::string& key) {
    Write(key, std::nullopt);
}

void Preferences::DeleteAll() {
    values_.clear();
    foreign_.clear();
    dirty_.clear();
    if (db_) {
        clearPending_ = true;
        if (batchDepth_ == 0)
            Commit();
    }
}

void Preferences::Write(const std::string& key, std::optional<Value> value) {
    // The game plays on with the value even when the disk refuses it; it stays pending and
    // goes to disk with the next commit that succeeds.
    foreign_.erase(key);
    if (value)
        values_.insert_or_assign(key, std::move(*value));
    else
        values_.erase(key);
    if (!db_)
        return;
    dirty_.insert(key);
    if (syncLaterDepth_ == 0)
        syncPending_ = true;
    if (batchDepth_ == 0)
        Commit();
}

bool Preferences::Commit(bool patient) {
    if (!db_ || (dirty_.empty() && !clearPending_))
        return allSaved();
    // Once a lock has made a commit fail (and the player has been told), the writes that
    // follow try without waiting, so a held lock does not stall every frame that saves.
    // Closing and going to the background wait the full time again.
    const bool waitForLock = patient || saveError_.empty();
    if (!waitForLock)
        sqlite3_busy_timeout(db_->db, 0);
    struct RestoreTimeout {
        sqlite3* db;
        int ms;
        bool restore;
        ~RestoreTimeout() {
            if (restore)
                sqlite3_busy_timeout(db, ms);
        }
    } restore{db_->db, busyTimeoutMs_, !waitForLock};
    // A read-only file has no write statements; its reason was set when it was opened.
    std::string error = saveError_;
    const bool sync = !kWal || syncPending_ || clearPending_;
    bool ok = db_->upsert != nullptr && db_->SetSynced(sync, error) &&
              (!sync || db_->SyncFreshFile(error)) && db_->Exec("BEGIN IMMEDIATE", error);
    if (ok && clearPending_)
        ok = db_->Step(db_->removeAll, error);
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        const std::string& key = *it;
        const auto v = values_.find(key);
        if (v == values_.end()) {
            sqlite3_stmt* s = db_->remove;
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = db_->Step(s, error);
            continue;
        }
        const Value& value = v->second;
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
        ok = db_->Step(s, error);
    }
    ok = ok && db_->Exec("COMMIT", error);
    if (!ok) {
        if (!sqlite3_get_autocommit(db_->db)) {
            std::string ignored;
            db_->Exec("ROLLBACK", ignored);
        }
        // One line per new reason, not one per write: a read-only disk refuses them all.
        if (error != saveError_)
            RB_LOG_ERROR("prefs: cannot save {} value(s) to {}: {}", dirty_.size(),
                         db_->file.string(), error);
        saveError_ = error;
        return false;
    }
    dirty_.clear();
    clearPending_ = false;
    syncPending_ = false;
    CommittedWrite();
    if (!saveError_.empty())
        RB_LOG_INFO("prefs: saving to {} works again", db_->file.string());
    saveError_.clear();
    return true;
}

}  // namespace engine

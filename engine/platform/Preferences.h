#pragma once
// The persistent key-value store: prefs.sqlite3 in the data folder. Reads come from an
// in-memory copy; every write (or every Batch of writes) is one committed transaction (WAL),
// synced to the disk before the call returns, or the store says it is not (allSaved,
// saveError) and keeps the value in memory to write it with the next commit. Writes made
// while a SyncLater lives are committed the same way but not synced on their own: they
// survive the process being killed at once, and a power cut from the next synced commit on.
// Until a folder is opened the store lives in memory only (tests of game code that need no file).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Preferences {
public:
    enum class Kind { Int, Float, String };
    using Value = std::variant<int32_t, float, std::string>;

    /// How the stored row of a key reads as the kind a caller keeps it in.
    struct Reading {
        enum class Status {
            Absent,     // no row
            Same,       // the row holds that kind
            Converted,  // another numeric kind, exact and in range: `value` holds it converted
            Unusable,   // anything else (a string for a number, 7.5 for an int, 5e9 for an int)
        };
        Status status = Status::Absent;
        Value value;
        std::string stored;  // what the row holds, for log lines: "the float 7.5"
    };

    /// Writes made while a Batch lives reach the disk together when it ends, in one
    /// transaction: all of them or none. Batches nest; the outermost one commits.
    class Batch {
    public:
        explicit Batch(Preferences& prefs = Get());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Preferences& prefs_;
    };

    /// Writes made while one lives hold nothing a player's progress hangs on (a default
    /// written back on first read, a copy of remote data, a prompt's counter): their commits
    /// wait for no sync. The journal is written in order, so the next synced commit,
    /// Checkpoint or Close takes them to the disk too; a power cut before then leaves the
    /// values they replaced.
    class SyncLater {
    public:
        explicit SyncLater(Preferences& prefs = Get());
        ~SyncLater();
        SyncLater(const SyncLater&) = delete;
        SyncLater& operator=(const SyncLater&) = delete;

    private:
        Preferences& prefs_;
    };

    /// The process-wide store.
    static Preferences& Get();

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Opens (creating when absent) `folder`/prefs.sqlite3 and loads it. A database that cannot
    /// be opened or fails its integrity check, or a link where the file should be, is renamed
    /// to prefs.sqlite3.corrupt-<UTC time> (one log line) and a fresh one is made. Returns
    /// false, with the reason in `error`, only when no usable store can be made there; the
    /// store is then empty and memory-only.
    bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    /// Drops the file (if any) and every value: an empty memory-only store.
    void OpenInMemory();
    /// Writes what is pending and closes the file (folding the journal into it); the values
    /// stay readable in memory. False when something could not be written.
    bool Close();
    /// Writes what is pending and folds the journal into the main file, keeping it open
    /// (the application going to the background).
    bool Checkpoint();
    bool isPersistent() const;
    /// The database file, empty when memory-only.
    std::filesystem::path path() const;

    /// True while the disk holds every value written so far (always, when memory-only).
    bool allSaved() const;
    /// Why the last commit failed ("attempt to write a readonly database"); empty when none.
    const std::string& saveError() const { return saveError_; }
    /// How long a write waits for another process's lock before it fails.
    void SetBusyTimeout(int milliseconds);

    bool HasKey(const std::string& key) const;
    std::optional<Kind> KindOf(const std::string& key) const;
    Reading Read(const std::string& key, Kind want) const;
    /// The stored value, or `defaultValue` when the key is absent or holds another kind.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    size_t size() const { return values_.size() + foreign_.size(); }
    /// Every readable row, sorted by key (what a recording keeps of the saved state).
    std::vector<std::pair<std::string, Value>> Rows() const;

    /// Name of the most recent moved-aside corrupt database, empty when none (for tests/tools).
    const std::filesystem::path& lastCorruptCopy() const { return lastCorruptCopy_; }

private:
    struct Db;
    /// A row that holds no value of its own kind: kept as stored, untouched until replaced.
    struct Foreign {
        std::string kind;
        std::variant<int64_t, double, std::string> stored;
    };
    void Write(const std::string& key, std::optional<Value> value);
    bool Commit(bool patient = false);
    bool OpenFile(const std::filesystem::path& file, std::string& error, bool& busy);
    bool MoveAsideUnusable(const std::filesystem::path& file, const std::string& reason,
                           std::string* error);

    std::unordered_map<std::string, Value> values_;
    std::unordered_map<std::string, Foreign> foreign_;
    std::unordered_set<std::string> dirty_;  // written in memory, not yet on disk
    bool clearPending_ = false;
    bool syncPending_ = false;  // a pending write outside any SyncLater
    int batchDepth_ = 0;
    int syncLaterDepth_ = 0;
    int busyTimeoutMs_ = 1000;
    std::string saveError_;
    std::unique_ptr<Db> db_;
    std::filesystem::path lastCorruptCopy_;
};

}  // namespace engine

#pragma once
// The persistent key-value store: prefs.sqlite3 in the data folder. Reads come from an
// in-memory copy; every write is its own committed transaction (WAL, synchronous=FULL), so a
// write is on disk when the call returns. Until a folder is opened the store lives in memory
// only (tests of game code that need no file).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

class Preferences {
public:
    enum class Kind { Int, Float, String };
    using Value = std::variant<int32_t, float, std::string>;

    /// The process-wide store.
    static Preferences& Get();

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Opens (creating when absent) `folder`/prefs.sqlite3 and loads it. A database that cannot
    /// be opened or fails its integrity check is renamed to prefs.sqlite3.corrupt-<UTC time>
    /// (one log line) and a fresh one is made. Returns false, with the reason in `error`, only
    /// when no usable store can be made there; the store is then empty and memory-only.
    bool Open(const std::filesystem::path& folder, std::string* error = nullptr);
    /// Drops the file (if any) and every value: an empty memory-only store.
    void OpenInMemory();
    void Close() { OpenInMemory(); }
    bool isPersistent() const;
    /// The database file, empty when memory-only.
    std::filesystem::path path() const;

    bool HasKey(const std::string& key) const;
    std::optional<Kind> KindOf(const std::string& key) const;
    /// The stored value, or `defaultValue` when the key is absent or holds another kind.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    size_t size() const { return values_.size(); }

    /// Name of the most recent moved-aside corrupt database, empty when none (for tests/tools).
    const std::filesystem::path& lastCorruptCopy() const { return lastCorruptCopy_; }

private:
    struct Db;
    void Write(const std::string& key, Value value);
    bool OpenFile(const std::filesystem::path& file, std::string& error, bool& busy);

    std::unordered_map<std::string, Value> values_;
    std::unique_ptr<Db> db_;
    std::filesystem::path lastCorruptCopy_;
};

}  // namespace engine

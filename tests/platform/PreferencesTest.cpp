/*
 * Exercises the Preferences key-value store, which keeps its values in an SQLite file named
 * prefs.sqlite3 inside the folder given to Open. Many tests write through one store, let it go out
 * of scope and open a second one on the same folder, so the checked values come from the file and
 * not from memory. Damage, locks, read-only files and power cuts are made from outside the class,
 * with raw file writes, a second SQLite connection, file permissions and a replacement SQLite file
 * layer. Later tests compare two views of the disk: DiskInt shows what another connection can read
 * now, IntAfterPowerCut what synced bytes alone would give back.
 */
#include "engine/platform/Preferences.h"

#include "common/SceneFixture.h"
#include "engine/core/Log.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <optional>

namespace fs = std::filesystem;
using engine::Preferences;
using testing_support::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, because the stream iterator is then at
// its end from the start.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream closes when the function returns, so the bytes can be
// read back by the next statement.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lists the databases a store has set aside. The -wal and -shm companions are left out, so one
// damaged database counts as one copy even when its companions carry the same prefix.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("prefs.sqlite3.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            out.push_back(e.path());
    }
    return out;
}

TEST(Preferences, ValuesSurviveReopeningInTheStoredFormat) {
    TempDir dir;
    const std::string longKey(10000, 'k');
    const std::string longValue(1 << 20, 'v');
    // The explicit length keeps the zero byte and the 'b' behind it. Built from the literal alone,
    // the string would stop at the zero byte and be just "a".
    const std::string nul("a\0b", 3);
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetInt("Level", 42);
        p.SetInt("min", INT32_MIN);
        p.SetFloat("Money", 1234.5f);
        // This is the smallest normal float. A store that rounded to a few decimals on the way to
        // disk would bring it back as zero.
        p.SetFloat("tiny", 1.17549435e-38f);
        p.SetString("with space", "héllo wörld ✓");
        p.SetString("", "empty key");
        p.SetString("ключ 鍵", "");
        p.SetString(longKey, longValue);
        p.SetString(nul, nul);
        p.SetInt("Level", 43);  // overwrite
        // The same key is written as a string, then as an int. The later write has to replace the
        // kind together with the value, or KindOf below would still report a string.
        p.SetString("changes kind", "s");
        p.SetInt("changes kind", 5);
        p.SetInt("gone", 1);
        p.DeleteKey("gone");
    }
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    EXPECT_EQ(p.GetInt("Level"), 43);
    EXPECT_EQ(p.GetInt("min"), INT32_MIN);
    EXPECT_EQ(p.GetFloat("Money"), 1234.5f);
    EXPECT_EQ(p.GetFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(p.GetString("with space"), "héllo wörld ✓");
    EXPECT_EQ(p.GetString(""), "empty key");
    EXPECT_TRUE(p.HasKey("ключ 鍵"));
    // The default "x" tells a stored empty string apart from a missing key, which would have
    // returned "x".
    EXPECT_EQ(p.GetString("ключ 鍵", "x"), "");
    EXPECT_EQ(p.GetString(longKey), longValue);
    EXPECT_EQ(p.GetString(nul), nul);
    EXPECT_EQ(p.KindOf("changes kind"), Preferences::Kind::Int);
    EXPECT_FALSE(p.HasKey("gone"));
    // Eleven keys were set and "gone" was deleted again. The overwritten "Level" and "changes
    // kind" count once, which leaves 10.
    EXPECT_EQ(p.size(), 10u);

    // The file is the documented table, readable by any SQLite client.
    sqlite3* db = nullptr;
    // The store p is still open here. In WAL mode a second, read-only connection can read beside
    // it.
    ASSERT_EQ(sqlite3_open_v2(p.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The kind column is what the store wrote, while typeof(value) is how SQLite holds the value.
    // Reading both catches a number saved as text, which would show up as "int/text/43".
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT kind, typeof(value), value FROM prefs WHERE key IN "
                                 "('Level','Money','with space') ORDER BY key",
                                 -1, &s, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    // sqlite3_column_text turns numbers into text, so the integer 43 arrives as "43". The typeof
    // result was computed inside the query and is not affected by that conversion.
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "/" +
                       reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "/" +
                       reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
    sqlite3_finalize(s);
    sqlite3_stmt* j = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &j, nullptr);
    ASSERT_EQ(sqlite3_step(j), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(j, 0)), "wal");
    sqlite3_finalize(j);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"int/integer/43", "float/real/1234.5",
                                              "string/text/héllo wörld ✓"}));
}

TEST(Preferences, KeysAreDataNeverSql) {
    TempDir dir;
    // Pasted into a quoted SQL literal, this text would end the statement and drop the table.
    // Bound as a parameter it is a plain string, so it must come back unchanged as both key and
    // value.
    const std::string evil = "x'); DROP TABLE prefs; --";
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetString(evil, evil);
        // A second write after the hostile one shows that the table is still there and taking
        // rows.
        p.SetInt("after", 1);
    }
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    EXPECT_EQ(p.GetString(evil), evil);
    EXPECT_EQ(p.GetInt("after"), 1);
}

TEST(Preferences, ReadsOfAnotherKindGiveTheDefault) {
    Preferences p;  // memory only
    p.SetString("s", "12");
    p.SetFloat("f", 2.5f);
    EXPECT_EQ(p.GetInt("s", -1), -1);
    EXPECT_EQ(p.GetInt("f", -1), -1);
    EXPECT_EQ(p.GetString("f", "d"), "d");
    EXPECT_EQ(p.GetFloat("missing", 3.0f), 3.0f);
    EXPECT_FALSE(p.isPersistent());
}

TEST(Preferences, DeleteAllEmptiesTheFile) {
    TempDir dir;
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetInt("a", 1);
        p.SetInt("b", 2);
        p.DeleteAll();
        EXPECT_EQ(p.size(), 0u);
    }
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    // The size was already 0 in memory before the first store closed. Zero after reopening shows
    // that the rows left the file too.
    EXPECT_EQ(p.size(), 0u);
}

// One way to spoil a store's file. The name becomes the suffix of the generated test's name, so it
// has to be unique and made of characters GoogleTest accepts. The damage function runs after the
// store that wrote the file has been destroyed.
struct CorruptCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

class PreferencesCorruption : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(PreferencesCorruption, DamagedFileIsMovedAsideAndAFreshStoreIsUsed) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite3";
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        // 200 values of 200 bytes come to 40000 bytes, about ten pages of 4096. The truncating and
        // scribbling cases need that many pages to hit real rows.
        for (int i = 0; i < 200; ++i)
            p.SetString("key" + std::to_string(i), std::string(200, 'x'));
    }
    GetParam().damage(file);
    // Taken after the damage and before Open, so it can show below that the file was moved aside
    // byte for byte.
    const std::string damaged = ReadAll(file);

    std::vector<std::string> lines;
    // The logger now points at a local vector. Capture is switched off straight after Open, before
    // an ASSERT could leave the test and destroy the vector.
    engine::log::SetCapture(&lines);
    Preferences p;
    const bool opened = p.Open(dir.path());
    engine::log::SetCapture(nullptr);

    ASSERT_TRUE(opened);
    EXPECT_TRUE(p.isPersistent());
    EXPECT_EQ(p.size(), 0u);
    const auto copies = CorruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], p.lastCorruptCopy());
    // Comparing inside EXPECT_TRUE keeps a failure from printing kilobytes of binary data.
    EXPECT_TRUE(ReadAll(copies[0]) == damaged);  // kept as it was, for whoever wants to look
    // Exactly one line is logged for the recovery, and it names the copy, so the reader of the log
    // can find the file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(copies[0].filename().string()), std::string::npos) << lines[0];

    // The fresh store works and persists.
    p.SetInt("Level", 3);
    // Opened while p is still alive, so the value must have reached the file without the help of
    // p's destructor. The copy count below also shows that the fresh file is not itself taken for
    // a damaged one.
    Preferences again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("Level"), 3);
    EXPECT_EQ(CorruptCopies(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesCorruption,
    ::testing::Values(
        CorruptCase{"Truncated",
                    [](const fs::path& f) {
                        // Fold the journal in first so that the file holds the pages.
                        sqlite3* db = nullptr;
                        sqlite3_open(f.c_str(), &db);
                        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                                     nullptr);
                        sqlite3_close(db);
                        // The third that is left still begins with SQLite's header, but the page
                        // count recorded there is larger than what the file now holds.
                        fs::resize_file(f, fs::file_size(f) / 3);
                    }},
        CorruptCase{"RandomBytes",
                    [](const fs::path& f) {
                        std::string junk(8192, '\0');
                        // A fixed seed gives the same junk on each run. Unsigned arithmetic wraps
                        // at 32 bits, and the top byte is used because the low bits of such a
                        // generator repeat quickly. The first step, 12345 * 1664525 + 1013904223,
                        // wraps to 87628868, whose top byte is 5.
                        uint32_t x = 12345;
                        for (char& c : junk)
                            c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
                        WriteAll(f, junk);
                    }},
        CorruptCase{"NotADatabase", [](const fs::path& f) { WriteAll(f, "Level=3\nMoney=20\n"); }},
        CorruptCase{"DamagedPages",
                    [](const fs::path& f) {
                        sqlite3* db = nullptr;
                        sqlite3_open(f.c_str(), &db);
                        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                                     nullptr);
                        sqlite3_close(db);
                        // Keep the header, scribble over the b-tree pages.
                        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                        // With SQLite's default 4096-byte pages this is 8 bytes into the second
                        // page, and the 3000 bytes cover offsets 4104 to 7103, all within that
                        // page. Page one stays whole, so the file still looks like a database from
                        // its header.
                        io.seekp(4096 + 8);
                        const std::string junk(3000, '\x7f');
                        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                    }},
        CorruptCase{"WrongTable",
                    [](const fs::path& f) {
                        // The old journal files go as well, so nothing of the former database can
                        // be mixed into the new one. The result is a well-formed SQLite file whose
                        // prefs table lacks the key, kind and value columns, and the store has to
                        // treat it like a damaged one.
                        fs::remove(f);
                        fs::remove(f.string() + "-wal");
                        fs::remove(f.string() + "-shm");
                        sqlite3* db = nullptr;
                        sqlite3_open(f.c_str(), &db);
                        sqlite3_exec(db, "CREATE TABLE prefs(name TEXT)", nullptr, nullptr,
                                     nullptr);
                        sqlite3_close(db);
                    }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Preferences, UnusableFolderIsReportedNotIgnored) {
    TempDir dir;
    // A regular file stands where a parent folder is needed, so "file/sub" cannot be created, not
    // even by root. That makes the failure independent of who runs the test.
    WriteAll(dir.path() / "file", "x");
    Preferences p;
    std::string error;
    EXPECT_FALSE(p.Open(dir.path() / "file" / "sub", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(p.isPersistent());
}

}  // namespace

namespace {

TEST(Preferences, AFileHeldByAnotherWriterIsNotTakenForDamage) {
    TempDir dir;
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetInt("Level", 9);
    }
    // Another process mid-way through an exclusive transaction.
    sqlite3* other = nullptr;
    // This connection lives in the same process, but SQLite keeps its locks apart from the
    // store's, as it would for another program.
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Preferences p;
    std::string error;
    const bool opened = p.Open(dir.path(), &error);
    // The lock is given up before the checks, so that the store opened at the end meets no other
    // writer.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // In WAL mode readers may go on beside a writer, so Open is allowed to succeed here. If it
    // fails, the message has to say that the file is in use. Under either outcome no corrupt copy
    // may appear and Level must still be 9.
    if (!opened) {
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
    }
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
    Preferences again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("Level"), 9);
}

}  // namespace

namespace {

/// Another process's connection to the store, holding its write lock while it lives.
class HeldLock {
public:
    explicit HeldLock(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. Readers of a
        // WAL database are not blocked, which is why DiskInt still works while this lock is held.
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldLock() { Release(); }
    // Setting db_ to null lets the destructor run after an explicit Release without closing the
    // connection twice.
    void Release() {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

/// What a fresh reader finds on disk.
std::optional<int> DiskInt(const fs::path& dir, const std::string& key) {
    // A separate store has its own memory, so its answer can come only from the file. A folder
    // that cannot be opened and a key that is absent both give nullopt.
    Preferences p;
    if (!p.Open(dir) || !p.HasKey(key))
        return std::nullopt;
    return p.GetInt(key);
}

TEST(Preferences, ABatchReachesTheDiskWholeOrNotAtAll) {
    TempDir dir;
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    // A short wait makes the commit that meets the lock give up soon instead of stalling the test.
    p.SetBusyTimeout(20);
    p.SetInt("Money", 940);
    p.SetInt("Level", 4);
    ASSERT_TRUE(p.allSaved());

    HeldLock lock(dir.path() / "prefs.sqlite3");
    ASSERT_TRUE(lock.ok());
    {
        // Both writes are held back until the batch is destroyed at the closing brace. The commit
        // made there runs into the lock and fails as a unit, leaving 940 and 4 on disk.
        Preferences::Batch claim(p);
        p.SetInt("Money", 1405);
        p.SetInt("Level", 5);
    }
    // Neither reached the disk, and the store says so; the game plays on with both.
    EXPECT_FALSE(p.allSaved());
    EXPECT_NE(p.saveError().find("locked"), std::string::npos) << p.saveError();
    EXPECT_EQ(p.GetInt("Money"), 1405);
    EXPECT_EQ(DiskInt(dir.path(), "Money"), 940);
    EXPECT_EQ(DiskInt(dir.path(), "Level"), 4);

    // Once the lock goes, the next commit takes everything pending with it.
    lock.Release();
    // An unrelated key is written just to set off a commit. The failed batch was still pending, so
    // Money and Level go to disk along with it.
    p.SetInt("RateUsCall", 1);
    EXPECT_TRUE(p.allSaved());
    EXPECT_TRUE(p.saveError().empty());
    EXPECT_EQ(DiskInt(dir.path(), "Money"), 1405);
    EXPECT_EQ(DiskInt(dir.path(), "Level"), 5);
}

TEST(Preferences, NestedBatchesCommitOnceAtTheOutermostEnd) {
    TempDir dir;
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    {
        Preferences::Batch outer(p);
        {
            // The end of this inner batch must not commit, since the outer one is still open.
            // DiskInt finds no Level right after it.
            Preferences::Batch inner(p);
            p.SetInt("Level", 2);
        }
        EXPECT_EQ(DiskInt(dir.path(), "Level"), std::nullopt);  // still pending
        // Cancels the pending write inside the same outer batch, so the commit at its end carries
        // Money and no Level.
        p.DeleteKey("Level");
        p.SetInt("Money", 3);
    }
    EXPECT_EQ(DiskInt(dir.path(), "Level"), std::nullopt);
    EXPECT_EQ(DiskInt(dir.path(), "Money"), 3);
}

TEST(Preferences, CloseAndCheckpointLeaveEveryRowInTheMainFile) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "Close" : "Checkpoint");
        TempDir dir, copy;
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetInt("Level", 12);
        p.SetFloat("Money", 2465.0f);
        // Both calls have to move the rows out of the journal into prefs.sqlite3. Rows left in the
        // -wal file would be missing from the copy made below.
        EXPECT_TRUE(close ? p.Close() : p.Checkpoint());
        // Close drops the link to the file, while Checkpoint keeps the store open for further
        // saving.
        EXPECT_EQ(p.isPersistent(), !close);
        EXPECT_EQ(p.GetInt("Level"), 12);  // still readable either way
        // The main file alone, as a backup tool would copy it.
        fs::copy_file(dir.path() / "prefs.sqlite3", copy.path() / "prefs.sqlite3");
        Preferences fromCopy;
        ASSERT_TRUE(fromCopy.Open(copy.path()));
        EXPECT_EQ(fromCopy.GetInt("Level"), 12);
        EXPECT_EQ(fromCopy.GetFloat("Money"), 2465.0f);
    }
}

/// Makes `file` unwritable even for root where the file system allows it; false when it
/// cannot be done here.
bool MakeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Permission bits do not stop root from writing, so root also sets the immutable attribute.
    // That depends on the file system and on the process's rights, hence the result is passed back
    // and the test can skip.
    if (geteuid() != 0)
        return true;
    const std::string cmd = "chattr +i '" + file.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

void MakeWritable(const fs::path& file) {
    // The attribute has to go first, because the mode of an immutable file cannot be changed, not
    // even by root.
    if (geteuid() == 0) {
        const std::string cmd = "chattr -i '" + file.string() + "' 2>/dev/null";
        [[maybe_unused]] const int rc = std::system(cmd.c_str());
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Preferences, AReadOnlyStoreSaysSoFromTheStartAndKeepsValuesInMemory) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite3";
    {
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        p.SetInt("Level", 4);
    }
    if (!MakeReadOnly(file))
        GTEST_SKIP() << "no way to make a file read-only for root here";
    Preferences p;
    const bool opened = p.Open(dir.path());
    // The checks up to MakeWritable use EXPECT instead of ASSERT. Leaving early would leave the
    // file immutable for a root user, and the temporary folder could not be removed.
    EXPECT_TRUE(opened);
    EXPECT_EQ(p.GetInt("Level"), 4);
    // Nothing has been changed yet. The store reports the trouble at opening, before the player
    // has made progress that would be lost.
    EXPECT_FALSE(p.allSaved());
    EXPECT_NE(p.saveError().find("read-only"), std::string::npos) << p.saveError();
    p.SetInt("Level", 5);
    EXPECT_EQ(p.GetInt("Level"), 5);
    EXPECT_FALSE(p.allSaved());
    // Close reports that the pending Level of 5 could not be written. The disk still says 4 below.
    EXPECT_FALSE(p.Close());
    MakeWritable(file);
    EXPECT_EQ(DiskInt(dir.path(), "Level"), 4);
    EXPECT_TRUE(CorruptCopies(dir.path()).empty());
}

}  // namespace

namespace {

/// SQLite's own file layer with a power cut: every file of one folder keeps what it held at
/// its last sync (the files there at the start count as synced), and PowerCut writes those
/// copies into another folder, as a disk would come back. A file never synced comes back
/// missing; a deleted one stays deleted. SQLite's default while it lives.
class PowerCutVfs {
public:
    explicit PowerCutVfs(const fs::path& folder) {
        for (const auto& e : fs::directory_iterator(folder))
            synced_[e.path().filename().string()] = ReadAll(e.path());
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the real layer keeps its functions for whatever is not replaced below. Open and
        // Delete hand real_ to the real functions instead of this copy, because pAppData here has
        // been redirected to this object.
        vfs_ = *real_;
        // SQLite allocates this many bytes for an open file. The block holds our File first and
        // the real layer's own file object directly behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "power-cut";
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xDelete = &Delete;
        // Version 3 of the table is the one that includes xFetch and xUnfetch. The pointers have
        // to follow the field order of sqlite3_io_methods.
        methods_ = {3,           &Close,      &Read,       &Write,  &Truncate,
                    &Sync,       &FileSize,   &Lock,       &Unlock, &CheckReservedLock,
                    &Control,    &SectorSize, &DeviceChar, &ShmMap, &ShmLock,
                    &ShmBarrier, &ShmUnmap,   &Fetch,      &Unfetch};
        // The 1 makes this the default, so connections opened from now on go through it. Those
        // opened earlier keep the layer they started with.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Stores opened through this layer must be destroyed first, since their files point at
    // methods_ in this object. The tests declare it before the Preferences, so destruction runs in
    // the right order.
    ~PowerCutVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // vfs_.pAppData and the SQLite registration hold the address of this object, so a copy would
    // leave them pointing at the wrong one.
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    /// Syncs of files whose name ends with `suffix` ("" for all).
    int syncs(const std::string& suffix = "") const {
        int n = 0;
        for (const auto& [name, count] : syncs_)
            n += name.ends_with(suffix) ? count : 0;
        return n;
    }
    // Writes only into the other folder. The live store is not touched, so a test can cut the
    // power several times and carry on.
    void PowerCut(const fs::path& into) const {
        for (const auto& [name, bytes] : synced_)
            WriteAll(into / name, bytes);
    }

private:
    // base has to stay the first member, because SQLite passes a sqlite3_file pointer and Of casts
    // it back to File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        PowerCutVfs* vfs;
        std::string name;
    };
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }
    static PowerCutVfs* Self(sqlite3_vfs* v) { return static_cast<PowerCutVfs*>(v->pAppData); }

    static int Open(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* outFlags) {
        PowerCutVfs* self = Self(v);
        // SQLite supplies raw memory, so the File with its string member is constructed in place.
        // Temporary files come with a null name and are recorded under an empty one.
        File* file = new (f) File{{nullptr}, nullptr, self, name ? fs::path(name).filename() : ""};
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        // SQLite calls xClose when pMethods is set, so it is set only once the real open has
        // worked. After a failure Close will not run, and the File is destroyed here instead.
        if (rc == SQLITE_OK)
            file->base.pMethods = &self->methods_;
        else
            file->~File();
        return rc;
    }
    static int Delete(sqlite3_vfs* v, const char* name, int syncDir) {
        Self(v)->synced_.erase(fs::path(name).filename());
        return Self(v)->real_->xDelete(Self(v)->real_, name, syncDir);
    }
    // Syncs for real, then reads the whole file back and replaces its recorded copy. Bytes written
    // after this point are absent from that copy until the next sync of the same file.
    static int Sync(sqlite3_file* f, int flags) {
        const int rc = Real(f)->pMethods->xSync(Real(f), flags);
        File* file = Of(f);
        sqlite3_int64 size = 0;
        Real(f)->pMethods->xFileSize(Real(f), &size);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0)
            Real(f)->pMethods->xRead(Real(f), bytes.data(), static_cast<int>(size), 0);
        file->vfs->synced_[file->name] = std::move(bytes);
        ++file->vfs->syncs_[file->name];
        return rc;
    }
    static int Close(sqlite3_file* f) {
        // The real file is closed first, because the pointer to it lives in the File destroyed on
        // the next line. Closing records nothing, since it is no sync.
        const int rc = Real(f)->pMethods->xClose(Real(f));
        Of(f)->~File();
        return rc;
    }
    static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xRead(Real(f), b, n, o);
    }
    // The bytes reach the real file at once and other connections can read them, but synced_ is
    // left alone. That gap is what separates DiskInt from IntAfterPowerCut.
    static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int Control(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceChar(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    }
    // No memory-mapped reads: every read goes through Read.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        // A null pointer with SQLITE_OK tells SQLite that no mapping is on offer, and it falls
        // back to xRead.
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // File name to the bytes held at its last sync. A name that is missing here was not synced or
    // has been deleted, and PowerCut does not write it.
    std::map<std::string, std::string> synced_;
    // Counts only grow, so a test takes the difference between two readings.
    std::map<std::string, int> syncs_;
};

/// What a fresh reader finds in the folder a power cut left.
std::optional<int> IntAfterPowerCut(const PowerCutVfs& vfs, const std::string& key) {
    TempDir after;
    vfs.PowerCut(after.path());
    return DiskInt(after.path(), key);
}

TEST(Preferences, WritesMadeToSyncLaterReachTheDiskWithTheNextSyncedOne) {
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "a new file" : "an existing file");
        TempDir dir;
        if (!fresh) {
            Preferences p;
            ASSERT_TRUE(p.Open(dir.path()));
            p.SetInt("Level", 1);
        }
        PowerCutVfs vfs(dir.path());
        Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        // Opening may sync on its own account, so the count at this point is the base for the
        // comparison below.
        const int atOpen = vfs.syncs();
        {
            // Commits made while this object lives do not wait for a sync. The loop leaves 2 as
            // the last value, which another connection can read although a power cut would lose
            // it.
            Preferences::SyncLater later(p);
            for (int i = 0; i < 3; ++i)
                p.SetInt("RateUsCall", i);
        }
        // Committed (a killed process would keep it) but not yet on the disk itself.
        EXPECT_TRUE(p.allSaved());
        EXPECT_EQ(DiskInt(dir.path(), "RateUsCall"), 2);
        EXPECT_EQ(IntAfterPowerCut(vfs, "RateUsCall"), std::nullopt);
        // A new file syncs nothing before its first commit that must last; an existing one
        // at most the journal's header once.
        EXPECT_LE(vfs.syncs() - atOpen, fresh ? 0 : 1);

        // Written outside the SyncLater scope, so this commit must last. Syncing the journal also
        // covers what was appended to it earlier, and RateUsCall comes back together with Level.
        p.SetInt("Level", 5);
        EXPECT_EQ(IntAfterPowerCut(vfs, "Level"), 5);
        EXPECT_EQ(IntAfterPowerCut(vfs, "RateUsCall"), 2);
    }
}

TEST(Preferences, CloseTakesWritesMadeToSyncLaterToTheDisk) {
    TempDir dir;
    PowerCutVfs vfs(dir.path());
    Preferences p;
    ASSERT_TRUE(p.Open(dir.path()));
    {
        Preferences::SyncLater later(p);
        p.SetInt("RateUsCall", 3);
    }
    EXPECT_EQ(IntAfterPowerCut(vfs, "RateUsCall"), std::nullopt);
    // No ordinary write follows the delayed one, so Close alone has to bring it to the disk.
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(IntAfterPowerCut(vfs, "RateUsCall"), 3);
}

}  // namespace

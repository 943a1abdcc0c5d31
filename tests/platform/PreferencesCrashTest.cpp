// A writer process is killed at random moments; every write it saw return must survive.
#include "common/SceneFixture.h"
#include "engine/platform/Preferences.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace {

constexpr int kKeys = 40;

std::string IntKey(int64_t i) {
    return "int key " + std::to_string(i % kKeys);
}
std::string TextKey(int64_t i) {
    return "text key ✓ " + std::to_string(i % kKeys);
}

// The child: writes forever, reporting each returned write's index through `fd`.
[[noreturn]] void Writer(const std::filesystem::path& dir, int64_t first, int fd) {
    engine::Preferences p;
    if (!p.Open(dir))
        _exit(3);
    for (int64_t i = first;; ++i) {
        // Every third write waits for no sync: a kill must not lose it either.
        std::optional<engine::Preferences::SyncLater> later;
        if (i % 3 == 0)
            later.emplace(p);
        // Even indices write an int, odd ones a string, so both kinds are caught mid-write.
        if (i % 2 == 0)
            p.SetInt(IntKey(i), static_cast<int32_t>(i));
        else
            p.SetString(TextKey(i),
                        std::to_string(i) + std::string(static_cast<size_t>(i % 300), 'x'));
        if (write(fd, &i, sizeof i) != sizeof i)
            _exit(4);
    }
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return verdict;
}

TEST(PreferencesCrash, KilledWriterLosesNoReturnedWrite) {
    testing_support::TempDir dir;
    std::mt19937 rng(20261222);
    std::map<std::string, int64_t> reported;  // key -> index of its last reported write
    int64_t next = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.path(), next, fds[1]);
        }
        close(fds[1]);
        // Kill after a random number of reported writes: the child is then somewhere in the
        // middle of a later one.
        const int killAfter = std::uniform_int_distribution<int>(1, 40)(rng);
        auto record = [&](int64_t i) {
            reported[i % 2 == 0 ? IntKey(i) : TextKey(i)] = i;
            next = i + 1;
        };
        int64_t i = 0;
        for (int n = 0; n < killAfter && read(fds[0], &i, sizeof i) == sizeof i; ++n)
            record(i);
        if (std::uniform_int_distribution<int>(0, 1)(rng))
            usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended early, status " << status;
        while (read(fds[0], &i, sizeof i) == sizeof i)  // reported before it died
            record(i);
        close(fds[0]);
        // The write in flight may or may not have landed; the next child starts past it.
        const int64_t inFlight = next;
        next += 1;

        ASSERT_EQ(IntegrityCheck(dir.path() / "prefs.sqlite3"), "ok");
        engine::Preferences p;
        ASSERT_TRUE(p.Open(dir.path()));
        EXPECT_TRUE(p.lastCorruptCopy().empty());
        for (const auto& [key, index] : reported) {
            const bool isInt = key.starts_with("int");
            ASSERT_TRUE(p.HasKey(key)) << key;
            if (isInt) {
                const int32_t v = p.GetInt(key, -1);
                EXPECT_TRUE(v == index || v == inFlight)
                    << key << " = " << v << ", wrote " << index << ", in flight " << inFlight;
            } else {
                const std::string v = p.GetString(key);
                auto text = [](int64_t n) {
                    return std::to_string(n) + std::string(static_cast<size_t>(n % 300), 'x');
                };
                EXPECT_TRUE(v == text(index) || v == text(inFlight))
                    << key << " = " << v.substr(0, 8) << ", wrote " << index << ", in flight "
                    << inFlight;
            }
        }
        // The write in flight either landed or did not; from now on its value is the one to keep.
        const std::string flightKey = inFlight % 2 == 0 ? IntKey(inFlight) : TextKey(inFlight);
        if (inFlight % 2 == 0
                ? p.GetInt(flightKey, -1) == inFlight
                : p.GetString(flightKey).starts_with(std::to_string(inFlight) + "x") ||
                      p.GetString(flightKey) == std::to_string(inFlight))
            reported[flightKey] = inFlight;
    }
    EXPECT_GT(next, 24);
}

}  // namespace

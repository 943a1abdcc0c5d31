// The program as a player or a script runs it.
#include "common/SceneFixture.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

struct RunResult {
    // Stays at -1 when the program did not end by a normal exit, for example when a signal killed
    // it.
    int exitCode = -1;
    std::string out, err;
};

// A missing file reads as an empty string, because the stream then has nothing to give. The
// stream-buffer iterator keeps whitespace and newlines, which the line counts rely on.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Nothing is special to the shell inside single quotes except the quote itself. Each one therefore
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Runs the built program with `args`; `env` is a prefix such as "RINGBRAWL_DATA=/x".
RunResult Ringbrawl(const std::vector<std::string>& args, const std::string& env = "") {
    // The output files get a folder of their own, so they never appear in the data folder that a
    // test inspects.
    TempDir io;
    // Any RINGBRAWL_DATA inherited from the surrounding shell is removed first, then env may set
    // it anew. The prefix goes in unquoted, so the caller has to quote the values inside it.
    std::string cmd = "env -u RINGBRAWL_DATA " + env + " " + Quote(RB_BINARY_DIR "/ringbrawl");
    for (const auto& a : args)
        cmd += " " + Quote(a);
    cmd += " >" + Quote((io.path() / "out").string()) + " 2>" + Quote((io.path() / "err").string());
    const int status = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status and not the exit code, which has to be extracted and
    // exists only after a normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(io.path() / "out");
    r.err = Slurp(io.path() / "err");
    return r;
}

// Counts newline characters, so text after the last newline is not counted as a line.
int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(App, HeadlessRunStepsTheGameSceneAndSavesInTheDataFolder) {
    TempDir data;
    // Neither nested nor dir exists yet; the game has to create the whole path.
    const RunResult r = Ringbrawl({"--headless", "--frames", "30", "--seed", "9", "--data-dir",
                                   (data.path() / "nested" / "dir").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(data.path() / "nested" / "dir" / "prefs.sqlite3"));
}

TEST(App, BadCommandLinesExitTwoWithOneLine) {
    // The rows are an unknown switch, a value that is not a number and a value left out. The first
    // spells out its type so that the compiler can deduce the type of the list.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--frames", "many"}, {"--seed"}}) {
        const RunResult r = Ringbrawl(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        // The complaint goes to stderr alone, so a script reading stdout gets nothing it could
        // mistake for results.
        EXPECT_TRUE(r.out.empty());
    }
    const RunResult help = Ringbrawl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--list-notifications"), std::string::npos);
}

TEST(App, AnUnusableDataFolderStopsTheGame) {
    TempDir data;
    // A plain file stands where a parent folder is needed, so creating the folder fails with the
    // system's "Not a directory", which the message must pass on together with the path.
    std::ofstream(data.path() / "file") << "x";
    const std::string bad = (data.path() / "file" / "ringbrawl").string();
    const RunResult r = Ringbrawl({"--headless", "--frames", "1", "--data-dir", bad});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}

TEST(App, ACorruptStoreIsMovedAsideAndTheGamePlays) {
    TempDir data;
    std::ofstream(data.path() / "prefs.sqlite3") << "definitely not sqlite";
    const RunResult r =
        Ringbrawl({"--headless", "--frames", "5", "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int copies = 0;
    // Only the beginning of the name is compared, and exactly one copy may exist: the damaged
    // store is kept once, neither deleted nor duplicated.
    for (const auto& e : fs::directory_iterator(data.path()))
        copies += e.path().filename().string().starts_with("prefs.sqlite3.corrupt-") ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_NE(r.err.find("prefs.sqlite3.corrupt-"), std::string::npos) << r.err;
}

TEST(App, ASecondGameOnTheFolderRefusesToStart) {
    TempDir data;
    // This process plays the first game's part: it holds the folder.
    std::string error;
    ASSERT_TRUE(engine::LockDataFolder(data.path(), &error)) << error;
    const RunResult r =
        Ringbrawl({"--headless", "--frames", "5", "--data-dir", data.path().string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(data.path().string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data.path() / "prefs.sqlite3"));  // it touched nothing
}

TEST(App, ARunThatCannotSaveSaysSoOnEveryLineAndExitsTwo) {
    TempDir data;
    // A normal first run creates the store, so the locked run has an existing file to fail on and
    // the final checks have known values to find.
    ASSERT_EQ(
        Ringbrawl({"--headless", "--frames", "5", "--data-dir", data.path().string()}).exitCode, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data.path() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, without writing anything. Other
    // connections can still read, but their writes fail as locked until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const RunResult r = Ringbrawl({"--headless", "--autoplay", "--levels", "2", "--seed", "3",
                                   "--data-dir", data.path().string()});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // Each of the two levels still prints its line when nothing can be saved; the failure shows in
    // the saved field, on stderr and in the exit code.
    ASSERT_EQ(Lines(r.out), 2) << r.out;
    EXPECT_EQ(r.out.find("\"saved\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"saved\":false"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("progress cannot be saved: database is locked"), std::string::npos)
        << r.err;
    engine::Preferences disk;
    ASSERT_TRUE(disk.Open(data.path()));
    // Nothing of the run reached the disk: the first start's values are still there.
    EXPECT_EQ(disk.GetFloat("Money", -1.0f), 0.0f);
    // The fallback of -1 differs from the expected value, so a missing key fails the check and
    // cannot pass for a stored one.
    EXPECT_EQ(disk.GetInt("Level", -1), 1);
}

TEST(App, LinksPlantedInTheDataFolderAreNeverFollowed) {
    struct Case {
        const char* entry;        // the name in the data folder
        const char* target;       // what it points at, outside it
        const char* targetBytes;  // nullptr: a dangling link
    };
    // Links to existing files would reveal overwriting. Links to nothing would reveal creation,
    // since writing through one makes its target.
    const Case cases[] = {
        {"prefs.sqlite3", "store", "x"},           {"prefs.sqlite3-wal", "wal", "w"},
        {"prefs.sqlite3-shm", "shm", nullptr},     {"notifications.json", "list.json", "[]"},
        {"notifications.json.tmp", "tmp", "keep"}, {"nuvra-consent", "consent", nullptr},
        {"ringbrawl.lock", "lock", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        TempDir data, outside;
        if (c.targetBytes)
            std::ofstream(outside.path() / c.target) << c.targetBytes;
        fs::create_symlink(outside.path() / c.target, data.path() / c.entry);
        const RunResult r = Ringbrawl({"--headless", "--autoplay", "--levels", "1", "--seed", "2",
                                       "--data-dir", data.path().string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Nothing outside was written, created or replaced.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(outside.path()))
            names.push_back(e.path().filename().string());
        // The count catches a file made through a dangling link and also extra files beside an
        // existing target; the comparison below catches changed contents.
        EXPECT_EQ(names.size(), c.targetBytes ? 1u : 0u);
        if (c.targetBytes) {
            EXPECT_EQ(Slurp(outside.path() / c.target), c.targetBytes);
        }
        // The name is a file of the game's own again, or gone.
        EXPECT_FALSE(fs::is_symlink(data.path() / c.entry));
        // Replacing the link must not cost the player anything: the level is still saved.
        EXPECT_NE(r.out.find("\"saved\":true"), std::string::npos) << r.out;
    }
}

TEST(App, ListsPendingRemindersOneLineEach) {
    TempDir data;
    {
        // The inner block destroys this object before the program starts, so the child process
        // reads the list after the writer has gone.
        engine::LocalNotifications n;
        ASSERT_TRUE(n.Open(data.path()));
        n.Post("Ringbrawl", "Champion is Ready!", 3600, "icon_1", "icon_0", "");
        n.Post("Ringbrawl", "Daily Reward is available", 7200, "icon_1", "icon_0", "");
    }
    // The folder is given through the environment here and not with --data-dir. It is quoted
    // because the prefix goes into the shell command as it is.
    const RunResult r =
        Ringbrawl({"--list-notifications"}, "RINGBRAWL_DATA=" + Quote(data.path().string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(Lines(r.out), 2) << r.out;
    // The fields are separated by tabs, with another field before the title, so the match starts
    // at a tab and not at the line's beginning.
    EXPECT_NE(r.out.find("\tRingbrawl\tChampion is Ready!\n"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("Champion"), r.out.find("Daily"));  // soonest first
}

TEST(App, APlayedLevelLeavesRemindersAndAnalyticsLines) {
    TempDir data;
    const std::string dir = data.path().string();
    const RunResult played = Ringbrawl({"--headless", "--autoplay", "--levels", "1",
                                        "--analytics-log", "--log", "--data-dir", dir});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string jsonl = Slurp(data.path() / "analytics.jsonl");
    // Each event is a complete JSON object on its own line, and the closing newline is part of the
    // match.
    EXPECT_NE(jsonl.find("{\"event\":\"StartLevel\",\"level\":1}\n"), std::string::npos) << jsonl;
    EXPECT_NE(jsonl.find("{\"event\":\"CompleteLevel\",\"level\":1}\n"), std::string::npos)
        << jsonl;
    // The same events also reach stderr, behind the prefix "analytics: ".
    EXPECT_NE(played.err.find("analytics: {\"event\":\"StartLevel\""), std::string::npos);

    const RunResult listed = Ringbrawl({"--list-notifications", "--data-dir", dir});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // One play-again reminder and six daily ones make seven lines.
    EXPECT_EQ(Lines(listed.out), 7) << listed.out;  // the play-again reminder, then one a day
    EXPECT_NE(listed.out.find("\tRingbrawl\tChampion is Ready!\n"), std::string::npos);

    // Without the switch nothing is written.
    TempDir quiet;
    ASSERT_EQ(
        Ringbrawl({"--headless", "--frames", "30", "--data-dir", quiet.path().string()}).exitCode,
        0);
    EXPECT_FALSE(fs::exists(quiet.path() / "analytics.jsonl"));
}

TEST(DataFolder, TheFirstRuleThatAppliesWins) {
    struct Case {
        const char* cli;
        const char* ringbrawlData;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Each row takes away the strongest source left, so the next one has to win. The command line
    // and RINGBRAWL_DATA are used as given, while the other two get the game's folder appended. A
    // relative XDG_DATA_HOME is passed over in favour of HOME.
    const Case cases[] = {
        {"/cli", "/env", "/xdg", "/home/p", "/cli"},
        {"", "/env", "/xdg", "/home/p", "/env"},
        {"", "", "/xdg", "/home/p", "/xdg/ringbrawl"},
        {"", "", "relative/xdg", "/home/p", "/home/p/.local/share/ringbrawl"},
        {"", "", "", "/home/p", "/home/p/.local/share/ringbrawl"},
    };
    // The flag tells an unset variable from an empty one, which the text alone cannot.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<std::string, bool>(v ? v : "", v != nullptr);
    };
    const auto saved = {std::pair{"RINGBRAWL_DATA", keep("RINGBRAWL_DATA")},
                        std::pair{"XDG_DATA_HOME", keep("XDG_DATA_HOME")},
                        std::pair{"HOME", keep("HOME")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Blank cells are set as empty strings and not removed, so an empty variable has to count
        // as absent.
        setenv("RINGBRAWL_DATA", c.ringbrawlData, 1);
        setenv("XDG_DATA_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        const auto folder = engine::ResolveDataFolder(c.cli);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->string(), c.expected);
    }
    // The environment belongs to the whole process and is inherited by programs that other tests
    // start, so each variable gets its old value back or is unset if it had none.
    for (const auto& [name, value] : saved)
        value.second ? setenv(name, value.first.c_str(), 1) : unsetenv(name);
}

}  // namespace

// The kill soak behind scripts/killsoak: the bot plays level after level on one data folder
// and is killed (SIGKILL) at a random moment, again and again. After every kill the folder must
// hold everything the game printed as done: a sound store, Level never below the last printed
// claim, Money never below its value after that claim, the reminder list readable, nothing
// moved aside as damaged; and the next start must not fail.
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Args {
    int kills = 200;
    /// A fresh folder after this many kills: a long soak keeps winning levels (and so kills
    /// claims) instead of settling on a level the bot cannot win.
    int perFolder = 50;
    uint64_t seed = 1;
    std::string game;
    std::string dir;
};

/// What the folder holds after a kill.
struct Disk {
    std::string problem;  // empty when sound
    int level = 1;
    double money = 0.0;
    std::map<std::string, std::string> purchases;  // upgrade levels and unlocks, as text
};

bool IsPurchaseKey(const std::string& key) {
    return key == "PowerUpgrade" || key == "LastHitUpgrade" || key == "HealthUpgrade" ||
           key.starts_with("Player") || key.find("Skin") != std::string::npos;
}

Disk ReadDisk(const fs::path& dir) {
    Disk d;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos) {
            d.problem = "the game moved " + name + " aside as damaged";
            return d;
        }
    }
    const fs::path store = dir / "prefs.sqlite3";
    if (!fs::exists(store))
        return d;  // killed before the store was made
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        d.problem = std::string("cannot open the store: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return d;
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    const bool ok =
        sqlite3_step(s) == SQLITE_ROW &&
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
    sqlite3_finalize(s);
    if (!ok) {
        d.problem = "the store fails its integrity check";
        sqlite3_close(db);
        return d;
    }
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (key == "Level")
                d.level = sqlite3_column_int(s, 1);
            else if (key == "Money")
                d.money = sqlite3_column_double(s, 1);
            else if (IsPurchaseKey(key))
                d.purchases[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);

    const fs::path reminders = dir / "notifications.json";
    if (fs::exists(reminders)) {
        std::ifstream in(reminders);
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        bool valid = doc.is_array();
        for (const auto& r : valid ? doc : nlohmann::json::array())
            valid = valid && r.is_object() && r.contains("due") && r["due"].is_number() &&
                    r.value("title", nlohmann::json()).is_string() &&
                    r.value("text", nlohmann::json()).is_string();
        if (!valid)
            d.problem = "notifications.json is not a valid reminder list";
    }
    return d;
}

struct Run {
    std::vector<nlohmann::json> lines;  // every complete line printed before the kill
    bool exitedByItself = false;
    std::string how;  // exit status when it did
};

/// Starts the bot and kills it `delay` after the start (or reports how it ended before).
Run PlayAndKill(const Args& a, const fs::path& folder, uint64_t gameSeed,
                std::chrono::milliseconds delay, const fs::path& errFile) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("killsoak: pipe");
        std::exit(3);
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        const std::string seed = std::to_string(gameSeed);
        execl(a.game.c_str(), "ringbrawl", "--headless", "--autoplay", "--levels", "100000",
              "--seed", seed.c_str(), "--data-dir", folder.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string buffer;
    Run run;
    char chunk[4096];
    const auto deadline = start + delay;
    bool ended = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            ended = true;
            break;
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
    kill(pid, SIGKILL);
    // Lines already in the pipe were printed before the kill: they count.
    while (true) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ended || !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        run.exitedByItself = true;
        run.how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status));
    }
    size_t begin = 0;
    for (size_t nl; (nl = buffer.find('\n', begin)) != std::string::npos; begin = nl + 1) {
        auto line = nlohmann::json::parse(buffer.substr(begin, nl - begin), nullptr, false);
        if (line.is_object())
            run.lines.push_back(std::move(line));
    }
    return run;
}

bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--kills" && hasValue)
            a.kills = std::atoi(argv[++i]);
        else if (arg == "--seed" && hasValue)
            a.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--game" && hasValue)
            a.game = argv[++i];
        else if (arg == "--per-folder" && hasValue)
            a.perFolder = std::atoi(argv[++i]);
        else if (arg == "--dir" && hasValue)
            a.dir = argv[++i];
        else
            return false;
    }
    return a.kills > 0 && a.perFolder > 0 && !a.game.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: killsoak --game BINARY [--kills N] [--seed S] [--per-folder N] "
                     "[--dir FOLDER]\n");
        return 2;
    }
    std::string made;
    if (a.dir.empty()) {
        made = (fs::temp_directory_path() / "ringbrawl-killsoak-XXXXXX").string();
        if (!mkdtemp(made.data())) {
            std::perror("killsoak: mkdtemp");
            return 2;
        }
        a.dir = made;
    }
    const fs::path errFile =
        fs::path(a.dir).parent_path() / (fs::path(a.dir).filename().string() + ".stderr");
    std::mt19937_64 random(a.seed);
    std::uniform_int_distribution<int> delayMs(5, 400);

    // What the game has printed as done, the floor the disk may never go below.
    int printedLevel = 1;
    double printedMoney = 0.0;
    fs::path folder;
    Disk last;
    int folders = 0, lossesBefore = 0;
    int losses = 0, claims = 0, lines = 0, stalls = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int k = 1; k <= a.kills; ++k) {
        if ((k - 1) % a.perFolder == 0) {
            // The last folder goes when it held no loss; one with a loss stays to be looked at.
            std::error_code ec;
            if (!folder.empty() && losses == lossesBefore)
                fs::remove_all(folder, ec);
            lossesBefore = losses;
            folder = fs::path(a.dir) / ("folder-" + std::to_string(++folders));
            fs::create_directories(folder);
            printedLevel = 1;
            printedMoney = 0.0;
            last = ReadDisk(folder);
        }
        const auto delay = std::chrono::milliseconds(delayMs(random));
        const Run run =
            PlayAndKill(a, folder, a.seed * 100000 + static_cast<uint64_t>(k), delay, errFile);
        std::vector<std::string> problems;
        if (run.exitedByItself) {
            std::ifstream err(errFile);
            std::string text((std::istreambuf_iterator<char>(err)), {});
            text = text.substr(text.size() > 300 ? text.size() - 300 : 0);
            // A level that makes no progress ends the run with exit 1: a fault of the fight,
            // not of saved state. It is counted and shown, and the next start plays on.
            if (run.how == "exit 1" && text.find("made no progress") != std::string::npos)
                ++stalls;
            else
                problems.push_back("the game ended by itself (" + run.how + "): " + text);
        }
        bool purchasedSince = false;
        for (const auto& line : run.lines) {
            ++lines;
            if (!line.value("saved", false))
                problems.push_back("a level line says it was not saved: " + line.dump());
            const int level = line.value("level", 0);
            if (&line == &run.lines.front() && level != last.level)
                problems.push_back("the restart played level " + std::to_string(level) + " with " +
                                   std::to_string(last.level) + " on disk");
            printedLevel = line.value("levelAfter", printedLevel);
            printedMoney = line.value("coinsAfter", printedMoney);
            claims += line.value("outcome", "") == "won" ? 1 : 0;
        }
        const Disk now = ReadDisk(folder);
        if (!now.problem.empty())
            problems.push_back(now.problem);
        if (now.level < printedLevel)
            problems.push_back("Level " + std::to_string(now.level) + " on disk after " +
                               std::to_string(printedLevel) + " was printed");
        if (now.level < last.level)
            problems.push_back("Level went down from " + std::to_string(last.level) + " to " +
                               std::to_string(now.level));
        // Purchases lower Money with the upgrade in the same transaction; only a run without
        // one holds Money to the printed value.
        purchasedSince = now.purchases != last.purchases;
        if (!purchasedSince && now.money < printedMoney)
            problems.push_back("Money " + std::to_string(now.money) + " on disk after " +
                               std::to_string(printedMoney) + " was printed");
        if (purchasedSince)
            printedMoney = std::min(printedMoney, now.money);  // the spent coins are gone
        for (const std::string& p : problems)
            std::fprintf(stderr, "killsoak: kill %d after %lld ms: %s\n", k,
                         static_cast<long long>(delay.count()), p.c_str());
        losses += problems.empty() ? 0 : 1;
        last = now;
        if (k % 1000 == 0)
            std::fprintf(stderr, "killsoak: %d kills, %d losses, %d stalls, level %d, %d claims\n",
                         k, losses, stalls, now.level, claims);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "killsoak: %d kills, %d losses, %d claims printed, %d runs ended by a level without "
        "progress, %d folders (the last at level %d), %.0f s (seed %llu, under %s)\n",
        a.kills, losses, claims, stalls, folders, last.level, seconds,
        static_cast<unsigned long long>(a.seed), a.dir.c_str());
    std::error_code ec;
    fs::remove(errFile, ec);
    if (!made.empty() && losses == 0)
        fs::remove_all(made, ec);
    return losses == 0 ? 0 : 1;
}

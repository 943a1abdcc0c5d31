#pragma once
// The command line. Every option is one entry of OptionTable() (Options.cpp): its name, the
// kind of value it takes, its help text and a handler that stores it in Options. Adding an
// option = one field here + one entry there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<int> frames;  // --frames N
    std::string dataDir;        // --data-dir D (empty: the environment decides)
    uint64_t seed = 1;          // --seed S
    bool log = false;           // --log: the engine log stays on
    bool analyticsLog = false;  // --analytics-log: reports to analytics.jsonl
    bool dev = false;           // --dev: developer aids in the game scene
    bool noBrowser = false;     // --no-browser: links are printed, not opened
    bool listNotifications = false;
    std::string configPath;  // --config FILE: editor data overriding the shipped values
    bool checkRoster = false;
    bool autoplay = false;       // --autoplay: the bot plays the saved level
    std::optional<int> levels;   // --levels N: with --autoplay, N levels in a row
    std::string bot = "expert";  // --bot expert|average|passive: how the bot plays
    bool soak = false;           // --soak: with --autoplay --levels, check the fight's rules
    std::string screenshot;      // --screenshot FILE: render offscreen, write a PNG, exit
    std::string shotAt;          // --shot-at MOMENT: the picture waits for a moment of play
    bool banner = false;         // --banner: with --screenshot, the ad banner shown from the start
    int width = 1280;            // --size WxH: window or picture size in pixels
    int height = 720;
    std::string scene = "menu";  // --scene menu|fight: what the window opens on
    std::string record;          // --record FILE: the run's input and state hashes go to FILE
    std::string replay;          // --replay FILE: plays a recording back
    int hashEvery = 60;          // --hash-every N: frames between two recorded state hashes
};

/// What an option takes after its name.
enum class ValueKind {
    None,   // a switch
    Count,  // a whole number >= 0 (fits int)
    Seed,   // a whole number >= 0 (fits uint64)
    Text,   // any non-empty text
};

/// The parsed value handed to a handler; `text` is always the raw argument.
struct OptionValue {
    std::string text;
    int64_t count = 0;
    uint64_t seed = 0;
};

struct OptionEntry {
    std::string_view name;  // "--frames"
    ValueKind kind;
    std::string_view valueName;  // "N" in the help, empty for switches
    std::string_view help;
    /// Stores the value; returns an error message (empty = accepted) for values the kind
    /// alone cannot judge.
    std::function<std::string(Options&, const OptionValue&)> handler;
};

const std::vector<OptionEntry>& OptionTable();

/// Parses argv[1..]. On a bad command line returns false with a one-line message in `error`.
/// Accepts "--name value" and "--name=value"; a repeated option keeps the last value.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

/// The --help text: usage and one line per option.
std::string HelpText();

}  // namespace app

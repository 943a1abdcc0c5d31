/*
 * Turns the command line into an Options value and prints the help, both from one table. Each
 * table entry holds a name, the kind of value it takes, its help text and a handler that writes to
 * Options. ParseOptions finds the entry, takes the value from the same or the next argument, lets
 * Check validate it by kind, and then runs the handler for rules special to that option. Errors
 * travel as strings, and an empty string means success.
 */
#include "app/Options.h"

#include "app/ShotDirector.h"

#include "game/bot/Bot.h"

#include <charconv>
#include <limits>

namespace app {
namespace {

// Accepts digits only and needs the whole text to be used up: "12" passes, while "12x", "+12",
// "-1", " 12" and an empty text fail. A number too large for T fails as well, because from_chars
// reports it in ec.
template <class T>
bool ParseWhole(std::string_view s, T& out) {
    if (s.empty() || s.front() == '+' || s.front() == '-')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Validates the text for its kind and, for numbers, stores the parsed value in v, where the
// handler reads it. Returns the error line, or an empty string when the value is good.
std::string Check(ValueKind kind, std::string_view name, OptionValue& v) {
    switch (kind) {
        case ValueKind::None:
            return {};
        case ValueKind::Count: {
            int n = 0;
            if (!ParseWhole(v.text, n))
                return std::string(name) + " needs a whole number from 0 to " +
                       std::to_string(std::numeric_limits<int>::max()) + ", got '" + v.text + "'";
            v.count = n;
            return {};
        }
        case ValueKind::Seed:
            if (!ParseWhole(v.text, v.seed))
                return std::string(name) + " needs a whole number from 0 to " +
                       std::to_string(std::numeric_limits<uint64_t>::max()) + ", got '" + v.text +
                       "'";
            return {};
        case ValueKind::Text:
            // Empty text is refused because other code takes an empty string to mean that the
            // option was not given, as Main does for the replay and screenshot paths.
            if (v.text.empty())
                return std::string(name) + " needs a value";
            return {};
    }
    return {};
}

// Names must match exactly, so abbreviations are unknown options. The pointer stays valid because
// the table is static.
const OptionEntry* Find(std::string_view name) {
    for (const OptionEntry& o : OptionTable())
        if (o.name == name)
            return &o;
    return nullptr;
}

}  // namespace

// The table is built on the first call and shared from then on. Its order is the order of the help
// text, and a new entry here is enough for both parsing and help. The handlers capture nothing and
// see only the arguments passed to them.
const std::vector<OptionEntry>& OptionTable() {
    static const std::vector<OptionEntry> table = {
        {"--help", ValueKind::None, "", "print this help and exit",
         [](Options& o, const OptionValue&) {
             // The handler only notes the request. Main prints the help after the whole line has
             // parsed, so a mistake elsewhere on the line is reported instead.
             o.help = true;
             return std::string();
         }},
        {"--headless", ValueKind::None, "", "run without a window",
         [](Options& o, const OptionValue&) {
             o.headless = true;
             return std::string();
         }},
        {"--frames", ValueKind::Count, "N", "step N frames at the fixed step (1/60 s), then exit",
         [](Options& o, const OptionValue& v) {
             // The cast loses nothing, because Check parsed the count as an int.
             o.frames = static_cast<int>(v.count);
             return std::string();
         }},
        {"--data-dir", ValueKind::Text, "D",
         "keep saved state in D (default: $RINGBRAWL_DATA, $XDG_DATA_HOME/ringbrawl, "
         "~/.local/share/ringbrawl)",
         [](Options& o, const OptionValue& v) {
             o.dataDir = v.text;
             return std::string();
         }},
        {"--seed", ValueKind::Seed, "S", "seed of the run's random stream (default 1)",
         [](Options& o, const OptionValue& v) {
             o.seed = v.seed;
             return std::string();
         }},
        {"--log", ValueKind::None, "", "keep the engine log on for the whole run",
         [](Options& o, const OptionValue&) {
             o.log = true;
             return std::string();
         }},
        {"--analytics-log", ValueKind::None, "",
         "append every analytics report as one JSON line to analytics.jsonl in the data folder",
         [](Options& o, const OptionValue&) {
             o.analyticsLog = true;
             return std::string();
         }},
        {"--dev", ValueKind::None, "",
         "developer aids in the fight: keys 0/9/8/7 set the time scale, a restart button",
         [](Options& o, const OptionValue&) {
             o.dev = true;
             return std::string();
         }},
        {"--no-browser", ValueKind::None, "",
         "print links instead of opening them in the browser (always so without a window)",
         [](Options& o, const OptionValue&) {
             o.noBrowser = true;
             return std::string();
         }},
        {"--list-notifications", ValueKind::None, "",
         "print the pending reminders (due time, title, text) and exit",
         [](Options& o, const OptionValue&) {
             o.listNotifications = true;
             return std::string();
         }},
        {"--config", ValueKind::Text, "FILE",
         "read the game's editor data from FILE; fields it leaves out keep the shipped values",
         [](Options& o, const OptionValue& v) {
             o.configPath = v.text;
             return std::string();
         }},
        {"--check-roster", ValueKind::None, "",
         "print every problem of the level roster and exit (1 when there is any)",
         [](Options& o, const OptionValue&) {
             o.checkRoster = true;
             return std::string();
         }},
        {"--autoplay", ValueKind::None, "",
         "a bot plays the saved level: with --headless it prints one JSON line of its result; "
         "in a window or a --screenshot run it plays what is shown",
         [](Options& o, const OptionValue&) {
             o.autoplay = true;
             return std::string();
         }},
        {"--levels", ValueKind::Count, "N",
         "with --autoplay: play N levels in a row (claiming after a win, retrying after a "
         "loss), one JSON line per level",
         [](Options& o, const OptionValue& v) {
             // Check lets 0 through as a valid count, so the lower limit has to be enforced here.
             if (v.count < 1)
                 return std::string("--levels needs at least 1 level");
             o.levels = static_cast<int>(v.count);
             return std::string();
         }},
        {"--bot", ValueKind::Text, "PROFILE",
         "with --autoplay: how the bot plays: expert (default), average (a person's reaction "
         "times and slips) or passive (only walks)",
         [](Options& o, const OptionValue& v) {
             // The name is tested now but stored as text. RunHeadless and RunSoak parse it again
             // and dereference the result without a test, which this refusal makes possible.
             if (!game::ParseBotProfile(v.text))
                 return "--bot takes expert, average or passive, not " + v.text;
             o.bot = v.text;
             return std::string();
         }},
        {"--soak", ValueKind::None, "",
         "with --headless --autoplay --levels N: check the fight's rules on every frame, print "
         "one line per broken rule and a summary, exit 1 on any break or stuck level",
         [](Options& o, const OptionValue&) {
             // Options may come in any order, so the handler cannot tell whether --autoplay and
             // --levels are there too. RunHeadless looks at the combination once parsing is done.
             o.soak = true;
             return std::string();
         }},
        {"--screenshot", ValueKind::Text, "FILE",
         "render offscreen (no window), write the last frame to FILE as a PNG and exit; "
         "--frames N sets how many frames (default 60)",
         [](Options& o, const OptionValue& v) {
             // With a path set, Main chooses RunWindowed over RunHeadless, even when --headless is
             // given as well.
             o.screenshot = v.text;
             return std::string();
         }},
        {"--shot-at", ValueKind::Text, "MOMENT",
         "with --screenshot: take the picture at a moment of play instead of the last frame "
         "(privacy, menu, settings, shop, fight, final-blow, results, game-over, revive; with "
         "--autoplay the bot plays up to it, --bot passive for the revive offer and the game "
         "over); --frames N is then the most it waits",
         [](Options& o, const OptionValue& v) {
             // A wrong moment is refused while the command line is read, with the valid names in
             // the message, rather than after a run has started.
             if (!ParseShotMoment(v.text))
                 return "--shot-at takes one of " + ShotMomentNames() + ", not '" + v.text + "'";
             o.shotAt = v.text;
             return std::string();
         }},
        {"--banner", ValueKind::None, "",
         "with --screenshot: the ad network's banner is shown as soon as the game asks for "
         "it, as a remote setting would (see where it sits and what it covers)",
         [](Options& o, const OptionValue&) {
             o.banner = true;
             return std::string();
         }},
        {"--size", ValueKind::Text, "WxH", "window or picture size in pixels (default 1280x720)",
         [](Options& o, const OptionValue& v) {
             const size_t x = v.text.find('x');
             int w = 0, h = 0;
             // The text is split at the first x: "1280x720" gives 1280 and 720, while "800x600x2"
             // fails because "600x2" is not a whole number. The npos test has to come first, since
             // the later substr calls depend on a real position. The size limits are tested last,
             // once both numbers are known to be parsed.
             if (x == std::string::npos || !ParseWhole(std::string_view(v.text).substr(0, x), w) ||
                 !ParseWhole(std::string_view(v.text).substr(x + 1), h) || w < 16 || h < 16 ||
                 w > 8192 || h > 8192)
                 return "--size needs WIDTHxHEIGHT, each 16 to 8192, got '" + v.text + "'";
             o.width = w;
             o.height = h;
             return std::string();
         }},
        {"--scene", ValueKind::Text, "menu|fight",
         "open on the menu (default) or straight in a fight",
         [](Options& o, const OptionValue& v) {
             if (v.text != "menu" && v.text != "fight")
                 return "--scene is menu or fight, got '" + v.text + "'";
             o.scene = v.text;
             return std::string();
         }},
        {"--record", ValueKind::Text, "FILE",
         "write the run's seed, saved state and every input it receives to FILE, with a hash "
         "of the fight's state every 60 frames (window, --screenshot or --headless runs)",
         [](Options& o, const OptionValue& v) {
             o.record = v.text;
             return std::string();
         }},
        {"--hash-every", ValueKind::Count, "N",
         "with --record: hash the fight's state every N frames (default 60; 1 finds the very "
         "frame a fight changes)",
         [](Options& o, const OptionValue& v) {
             // A 0 is refused here because the recorder would otherwise quietly use its default
             // interval in its place.
             if (v.count < 1)
                 return std::string("--hash-every needs at least 1 frame");
             o.hashEvery = static_cast<int>(v.count);
             return std::string();
         }},
        {"--replay", ValueKind::Text, "FILE",
         "play a recording back in a scratch data folder and check its state hashes; exits 1 "
         "at the first difference, 2 for a file it cannot use; with --headless it prints the "
         "result lines as --autoplay does",
         [](Options& o, const OptionValue& v) {
             o.replay = v.text;
             return std::string();
         }},
    };
    return table;
}

// Arguments are applied from left to right as they are read. A repeated option therefore ends with
// its last value, so "--seed 3 --seed 8" gives 8, and after an error out may already hold the
// options before it. A word that is neither an option nor an option's value is reported as
// unknown.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        // The split is at the first equals sign, so a value may contain more of them:
        // "--config=a=b" gives the value "a=b".
        if (const size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = std::string(arg.substr(eq + 1));
        }
        const OptionEntry* entry = Find(name);
        if (!entry) {
            error = "unknown option '" + std::string(arg) + "' (see --help)";
            return false;
        }
        OptionValue value;
        if (entry->kind == ValueKind::None) {
            // The test is whether an equals sign was there, not whether text followed it, so
            // "--help=" is refused too.
            if (inlineValue) {
                error = std::string(name) + " takes no value";
                return false;
            }
        } else if (inlineValue) {
            value.text = *inlineValue;
        } else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
            // The next argument is taken as the value unless it starts with two dashes, so
            // "--record --dev" reports a missing value instead of recording to a file named
            // "--dev". A value that does start that way needs the equals form. Moving i on keeps
            // the value from being read as an option.
            value.text = args[++i];
        } else {
            error = std::string(name) + " needs a value " + std::string(entry->valueName);
            return false;
        }
        // This runs before the handler, which relies on the number that Check stores in value.
        if (std::string e = Check(entry->kind, name, value); !e.empty()) {
            error = e;
            return false;
        }
        if (std::string e = entry->handler(out, value); !e.empty()) {
            error = e;
            return false;
        }
    }
    return true;
}

bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    std::vector<std::string> args;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseOptions(args, out, error);
}

std::string HelpText() {
    std::string text = "usage: ringbrawl [options]\n\noptions:\n";
    // The first pass finds the widest name with its value, so that the help texts line up in one
    // column. "--frames N" counts 8 + 1 + 1 = 10.
    size_t width = 0;
    for (const OptionEntry& o : OptionTable())
        width = std::max(width, o.name.size() + (o.valueName.empty() ? 0 : o.valueName.size() + 1));
    for (const OptionEntry& o : OptionTable()) {
        std::string left = "  " + std::string(o.name);
        if (!o.valueName.empty())
            left += " " + std::string(o.valueName);
        // The 4 covers the two leading spaces and leaves at least two before the help text, even
        // on the widest row.
        left.resize(width + 4, ' ');
        text += left + std::string(o.help) + "\n";
    }
    return text;
}

}  // namespace app

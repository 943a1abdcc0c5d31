/*
 * Writes a fight's run to a text file of one JSON object per line and reads such a file back. A
 * RecordingWriter starts with Open, whose header line holds the starting state (seed, preferences,
 * data files, run settings); inputs, state hashes, results and the end mark follow, tagged with
 * their frame. ReadRecording checks the same lines in the same order and returns nothing but an
 * error text at the first bad one. The two sides share the name tables, the 16-digit hash text and
 * the part names, so a change to what is written needs the matching change in what is read.
 */
#include "app/Recording.h"

#include "engine/platform/Input.h"
#include "game/scenes/GameConfig.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

using Json = nlohmann::json;
using Kind = engine::InputEvent::Kind;

// Indexed by the numeric value of engine::Key, so the order here must follow that enum; the
// assertion below checks the count, not the order. The strings are stored in recordings, so
// renaming one makes files that hold the old name unreadable.
constexpr const char* kKeyNames[] = {
    "A",      "B",     "C",      "D",   "E",         "F",         "G",  "H",    "I",    "J",
    "K",      "L",     "M",      "N",   "O",         "P",         "Q",  "R",    "S",    "T",
    "U",      "V",     "W",      "X",   "Y",         "Z",         "0",  "1",    "2",    "3",
    "4",      "5",     "6",      "7",   "8",         "9",         "Up", "Down", "Left", "Right",
    "Escape", "Space", "Return", "Tab", "Backspace", "LeftShift", "F1", "F2",   "F3",   "F4"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(engine::Key::Count),
              "one recorded name per key");

// Indexed by Kind for Press, Drag and Release, in both directions: EventJson casts the kind to an
// index and ParseEvent casts the index back. Those three kinds must therefore keep the values 0, 1
// and 2.
constexpr const char* kPointerNames[] = {"press", "drag", "release"};

// 64-bit FNV-1a: xor in a byte, then multiply, with the product wrapping modulo 2^64. The bytes
// are taken as unsigned char because a negative char would sign-extend and flip the upper bits of
// the hash. The result ends up in recording headers, so another algorithm would make existing
// files fail the editor data check.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Builds the array form that ParseEvent takes apart: a name first, then the values that kind
// carries. A key press becomes ["key", "A", 1] and its release ["key", "A", 0].
Json EventJson(const engine::InputEvent& e) {
    switch (e.kind) {
        case Kind::Press:
        case Kind::Drag:
        case Kind::Release:
            return Json::array(
                {kPointerNames[static_cast<int>(e.kind)], e.pointerId, e.screen.x, e.screen.y});
        case Kind::KeyDown:
        case Kind::KeyUp:
            // The bounds check keeps an out-of-range key value from reading past the table.
            return Json::array({"key", e.key < std::size(kKeyNames) ? kKeyNames[e.key] : "?",
                                e.kind == Kind::KeyDown ? 1 : 0});
        case Kind::KeysReleased:
            return Json::array({"keys-released"});
        case Kind::Pause:
            return Json::array({"pause"});
        case Kind::Resume:
            return Json::array({"resume"});
        case Kind::Resize:
            // The casts matter: a float would be written as 1280.0, which JSON reads back as a
            // non-integer, and IsSize takes integers alone.
            return Json::array(
                {"resize", static_cast<int>(e.screen.x), static_cast<int>(e.screen.y)});
    }
    return Json::array();
}

// True for a number that fits a float. The range is compared as double, before any narrowing,
// because converting an out-of-range double to float is undefined: 1e39 is refused, since the
// largest float is about 3.4e38. Integers pass too, so a coordinate written as 5 is fine.
bool IsFloat(const Json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// A whole number of pixels from 1 to 65536, both ends included. The type test comes first because
// get would throw on a string or an array.
bool IsSize(const Json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= 1 && v.get<int64_t>() <= 65536;
}

/// One input of an "in" line; false when it is not one this game knows.
bool ParseEvent(const Json& j, engine::InputEvent& out) {
    // Ensures that j[0] exists and is text before it is read; an empty array stops here.
    if (!j.is_array() || j.empty() || !j[0].is_string())
        return false;
    const std::string name = j[0].get<std::string>();
    for (int i = 0; i < 3; ++i)
        if (name == kPointerNames[i]) {
            // The pointer id is compared as int64 first, so a value too big for int is refused
            // instead of being cut down by the get<int> below.
            if (j.size() != 4 || !j[1].is_number_integer() || !IsFloat(j[2]) || !IsFloat(j[3]) ||
                j[1].get<int64_t>() < std::numeric_limits<int>::min() ||
                j[1].get<int64_t>() > std::numeric_limits<int>::max())
                return false;
            out.kind = static_cast<Kind>(i);
            out.pointerId = j[1].get<int>();
            out.screen = {j[2].get<float>(), j[3].get<float>()};
            return true;
        }
    if (name == "key") {
        if (j.size() != 3 || !j[1].is_string() || !j[2].is_number_integer())
            return false;
        const std::string key = j[1].get<std::string>();
        const int64_t down = j[2].get<int64_t>();
        // Requires exactly 0 or 1, so a damaged number is not taken for a key going down.
        if (down != 0 && down != 1)
            return false;
        // Turns the name back into its index, which is the key's numeric value. The table has 50
        // entries, so the cast to uint8_t loses nothing.
        for (size_t k = 0; k < std::size(kKeyNames); ++k)
            if (key == kKeyNames[k]) {
                out.kind = down ? Kind::KeyDown : Kind::KeyUp;
                out.key = static_cast<uint8_t>(k);
                return true;
            }
        return false;
    }
    if (name == "resize") {
        if (j.size() != 3 || !IsSize(j[1]) || !IsSize(j[2]))
            return false;
        out.kind = Kind::Resize;
        out.screen = {j[1].get<float>(), j[2].get<float>()};
        return true;
    }
    // Kinds that carry no values: the array must hold the name alone, so ["pause", 1] is refused.
    const std::pair<const char*, Kind> plain[] = {
        {"keys-released", Kind::KeysReleased}, {"pause", Kind::Pause}, {"resume", Kind::Resume}};
    for (const auto& [n, kind] : plain)
        if (name == n) {
            if (j.size() != 1)
                return false;
            out.kind = kind;
            return true;
        }
    return false;
}

// Reverses HashText and is just as strict: exactly 16 digits, lowercase letters only. Sixteen
// digits of 4 bits fill the 64 bits, so the sum cannot overflow. For "00000000000000ff" the zeros
// leave out at 0, the first f makes it 15 and the second 15 * 16 + 15 = 255. On a bad digit out is
// left half built, so it must not be used after false.
bool ParseHash(const std::string& text, uint64_t& out) {
    if (text.size() != 16)
        return false;
    out = 0;
    for (char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        out = out * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

std::string Damaged(const std::string& path, size_t line, const std::string& why) {
    return fmt::format("{} is damaged at line {}: {}", path, line, why);
}

/// The header's fields, checked; an empty string when sound.
std::string ReadHeader(const Json& doc, RecordingHeader& h) {
    // Fetches a required text field; false covers both a missing field and one of another type.
    auto str = [&](const char* name, std::string& out) {
        const auto it = doc.find(name);
        if (it == doc.end() || !it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    if (!str("game", h.game) || !str("editorData", h.editorData))
        return "the header lacks \"game\" or \"editorData\"";
    const auto seed = doc.find("seed");
    // The JSON parser marks non-negative integers as unsigned, so this admits the whole uint64
    // range and refuses -1 and 1.5.
    if (seed == doc.end() || !seed->is_number_unsigned())
        return "the header's \"seed\" is not a whole number";
    h.seed = seed->get<uint64_t>();
    const auto step = doc.find("frameSeconds");
    if (step == doc.end() || !IsFloat(*step) || step->get<double>() <= 0.0)
        return "the header's \"frameSeconds\" is not a positive number";
    h.frameSeconds = step->get<float>();
    const auto every = doc.find("hashEvery");
    // At least 1, since the value is a distance in frames, and at most 1000000, which also lets it
    // fit the int below.
    if (every == doc.end() || !every->is_number_integer() || every->get<int64_t>() < 1 ||
        every->get<int64_t>() > 1000000)
        return "the header's \"hashEvery\" is not a whole number from 1";
    h.hashEvery = every->get<int>();
    const auto parts = doc.find("parts");
    if (parts == doc.end() || !parts->is_array())
        return "the header lacks \"parts\"";
    // The names are only collected here; ReadRecording compares them with this game's list
    // afterwards. This loop and the two below append, so the header passed in must start out
    // empty.
    for (const Json& p : *parts) {
        if (!p.is_string())
            return "the header's \"parts\" are not names";
        h.parts.push_back(p.get<std::string>());
    }
    const auto screen = doc.find("screen");
    if (screen == doc.end() || !screen->is_array() || screen->size() != 2 ||
        !IsSize((*screen)[0]) || !IsSize((*screen)[1]))
        return "the header's \"screen\" is not a size";
    h.screen = {(*screen)[0].get<int>(), (*screen)[1].get<int>()};
    const auto run = doc.find("run");
    if (run == doc.end() || !run->is_object())
        return "the header lacks \"run\"";
    const auto mode = run->find("mode");
    const auto autoplay = run->find("autoplay");
    const auto scene = run->find("scene");
    const auto bot = run->find("bot");
    const auto dev = run->find("dev");
    // Each iterator is tested against end before its type is looked at, and all five pass before
    // any is read, so the get calls below cannot throw on a missing or mistyped field.
    if (mode == run->end() || !mode->is_string() || autoplay == run->end() ||
        !autoplay->is_boolean() || scene == run->end() || !scene->is_string() ||
        bot == run->end() || !bot->is_string() || dev == run->end() || !dev->is_boolean())
        return "the header's \"run\" lacks its mode, autoplay, scene, bot or dev";
    h.run.mode = mode->get<std::string>();
    h.run.autoplay = autoplay->get<bool>();
    h.run.scene = scene->get<std::string>();
    h.run.bot = bot->get<std::string>();
    h.run.dev = dev->get<bool>();
    if (h.run.mode != "window" && h.run.mode != "screenshot" && h.run.mode != "headless")
        return "the run's mode is not window, screenshot or headless";
    if (h.run.scene != "menu" && h.run.scene != "game" && h.run.scene != "fight")
        return "the run's scene is not menu, game or fight";
    const auto prefs = doc.find("prefs");
    if (prefs == doc.end() || !prefs->is_array())
        return "the header lacks \"prefs\"";
    for (const Json& row : *prefs) {
        if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_string())
            return "a saved row is not [key, kind, value]";
        const std::string key = row[0].get<std::string>();
        const std::string kind = row[1].get<std::string>();
        const Json& v = row[2];
        // The stored kind picks the type the preference gets back, and the value has to agree with
        // it. An "int" row holding 0.5 or 3000000000 is refused, the latter for exceeding
        // 2147483647, while a "float" row may hold a whole number such as 2.
        if (kind == "int" && v.is_number_integer() &&
            v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
            v.get<int64_t>() <= std::numeric_limits<int32_t>::max())
            h.prefs.emplace_back(key, v.get<int32_t>());
        else if (kind == "float" && IsFloat(v))
            h.prefs.emplace_back(key, v.get<float>());
        else if (kind == "string" && v.is_string())
            h.prefs.emplace_back(key, v.get<std::string>());
        else
            return fmt::format("the saved row \"{}\" does not hold a {}", key, kind);
    }
    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_array())
        return "the header lacks \"files\"";
    for (const Json& f : *files) {
        if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string())
            return "a data-folder file is not [name, content]";
        const std::string name = f[0].get<std::string>();
        // The name comes from the recording, so it is held to the same rule DataFolderFiles
        // applies when collecting files: one with a slash or a leading dot is refused.
        if (!IsPlainFileName(name))
            return fmt::format("the data-folder file name \"{}\" is not a plain name", name);
        h.files.emplace_back(name, f[1].get<std::string>());
    }
    return {};
}

// Files bigger than this (cached pictures) say nothing about the fight.
constexpr std::uintmax_t kMaxKeptFileBytes = 64 * 1024;

}  // namespace

// Accepts 1 to 128 characters: letters, digits, dot, dash and underscore. Separators are not in
// the set and a leading dot is refused, so neither "a/b" nor ".." passes and the name stays a
// single entry inside one folder.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

// Collects the small regular files directly inside the folder as name and content pairs;
// subfolders are not entered. An empty path or a folder that cannot be opened gives an empty list,
// because the iterator then starts at its end.
std::vector<std::pair<std::string, std::string>> DataFolderFiles(
    const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    if (folder.empty())
        return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code sizeError;
        // The prefix test also skips names that merely begin that way, such as prefs.sqlite3-wal;
        // preferences travel in the header's own "prefs" rows. A file of exactly 65536 bytes is
        // still kept, and one whose size cannot be read is passed over.
        if (!entry.is_regular_file(sizeError) || name.starts_with("prefs.sqlite3") ||
            !IsPlainFileName(name) || entry.file_size(sizeError) > kMaxKeptFileBytes || sizeError)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        // Reading through rdbuf leaves the flags of in alone, so this tests whether the file
        // opened. An empty file is therefore kept, with empty content.
        if (in)
            out.emplace_back(name, content.str());
    }
    // Directory order is unspecified; sorting makes the same files give the same list whatever the
    // file system returns.
    std::sort(out.begin(), out.end());
    return out;
}

// Replaces the whole content of the store, so pass one whose current rows may be lost. Clearing
// first matters: a key absent from the recording would otherwise keep its present value and could
// change the replayed run.
void RestorePreferences(const RecordingHeader& header, engine::Preferences& prefs) {
    prefs.DeleteAll();
    for (const auto& [key, value] : header.prefs) {
        if (const auto* i = std::get_if<int32_t>(&value))
            prefs.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value))
            prefs.SetFloat(key, *f);
        else
            prefs.SetString(key, std::get<std::string>(value));
    }
}

// Pads to 16 digits because ParseHash insists on that length: 255 becomes "00000000000000ff". Text
// is used in the file, so the full 64 bits survive JSON tools that hold numbers as doubles.
std::string HashText(uint64_t hash) {
    return fmt::format("{:016x}", hash);
}

// Hashes the configuration current at the moment of the call, so any overriding values have to be
// in place before it. ReadRecording compares such a text with the one in the header.
std::string EditorDataHash() {
    return HashText(Fnv1a(game::GameConfig::Current().Canonical()));
}

// Lists the names in enum order. ReadRecording compares the whole list, so adding, renaming or
// reordering a part makes it refuse recordings made before the change.
std::vector<std::string> FightPartNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < game::kFightPartCount; ++i)
        names.emplace_back(game::FightPartName(static_cast<game::FightPart>(i)));
    return names;
}

RecordingWriter::~RecordingWriter() {
    if (file_)
        std::fclose(file_);
}

// Replaces any existing file at the path and writes the header, which has to be the first line.
// Call it before the other methods: without an open file, Line drops what it is given. False comes
// back both when the file cannot be created and when the header cannot be written.
bool RecordingWriter::Open(const std::string& path, const RecordingHeader& h, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = fmt::format("cannot write the recording {}: {}", path, std::strerror(errno));
        return false;
    }
    path_ = path;
    Json prefs = Json::array();
    for (const auto& [key, value] : h.prefs) {
        if (const auto* i = std::get_if<int32_t>(&value))
            prefs.push_back(Json::array({key, "int", *i}));
        else if (const auto* f = std::get_if<float>(&value))
            prefs.push_back(Json::array({key, "float", *f}));
        else
            prefs.push_back(Json::array({key, "string", std::get<std::string>(value)}));
    }
    // An ordered_json keeps the fields as listed, which puts "format" at the front. ReadRecording
    // relies on this: a header cut short still shows the format name, so it can be reported as
    // truncated instead of as a foreign file.
    nlohmann::ordered_json doc = {
        {"format", kRecordingFormat},
        {"version", h.version},
        {"game", h.game},
        {"seed", h.seed},
        {"editorData", h.editorData},
        {"frameSeconds", h.frameSeconds},
        {"hashEvery", h.hashEvery},
        {"parts", h.parts},
        {"screen", {h.screen.x, h.screen.y}},
        {"run",
         {{"mode", h.run.mode},
          {"autoplay", h.run.autoplay},
          {"scene", h.run.scene},
          {"bot", h.run.bot},
          {"dev", h.run.dev}}},
        {"prefs", prefs},
        {"files", h.files},
    };
    // A file that is not UTF-8 text is kept with its odd bytes replaced, never a throw.
    Line(doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!ok_)
        error = fmt::format("cannot write the recording {}: {}", path, std::strerror(errno));
    return ok_;
}

// All output passes through here. The newline marks a line as complete, since ReadRecording treats
// a last line without one as cut off, and the flush after each line hands it to the system, so a
// crash later in the run does not lose it. The first failure clears ok_, which silences later
// calls, so the message is printed once and no line follows a broken one.
void RecordingWriter::Line(const std::string& line) {
    if (!file_ || !ok_)
        return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0) {
        ok_ = false;
        std::fprintf(stderr, "ringbrawl: the recording %s could not be written on: %s\n",
                     path_.c_str(), std::strerror(errno));
    }
}

// Writes one line for all inputs of a frame, even for an empty list. Call it at most once per
// frame, because the reader refuses a second input list. As with the other frame lines, frames
// start at 1 and must not go backwards.
void RecordingWriter::Inputs(int64_t frame, const std::vector<engine::InputEvent>& events) {
    Json in = Json::array();
    for (const engine::InputEvent& e : events)
        in.push_back(EventJson(e));
    Line(nlohmann::ordered_json{{"f", frame}, {"in", in}}.dump());
}

// The hashes go out in the order of the FightHash array, one text per part, so a position here
// matches the same position in the header's "parts".
void RecordingWriter::Hash(int64_t frame, const game::FightHash& hash) {
    Json parts = Json::array();
    for (uint64_t h : hash)
        parts.push_back(HashText(h));
    Line(nlohmann::ordered_json{{"f", frame}, {"hash", parts}}.dump());
}

void RecordingWriter::Result(int64_t frame, const std::string& resultLine) {
    Line(nlohmann::ordered_json{{"f", frame}, {"result", resultLine}}.dump());
}

// Marks a run that finished properly. It must be the last call, since ReadRecording refuses a line
// that comes after it.
void RecordingWriter::End(int64_t frame) {
    Line(nlohmann::ordered_json{{"f", frame}, {"end", true}}.dump());
}

// Loads the whole file and checks it line by line; editorData is the hash text of the data this
// game runs with. A failure returns nullopt with the reason in error, never a partly filled
// recording.
std::optional<Recording> ReadRecording(const std::string& path, const std::string& editorData,
                                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot open the recording {}: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (text.empty()) {
        error = fmt::format("{} is empty: not a Ringbrawl recording", path);
        return std::nullopt;
    }

    Recording rec;
    size_t lineNo = 0;
    size_t pos = 0;
    int64_t lastFrame = 0;
    while (pos < text.size()) {
        // Splits without needing a final newline. For "ab\ncd" the first pass finds 2, takes "ab"
        // and moves to 3; the second finds none, takes "cd", sets cut and ends the loop. Text that
        // ends in a newline leaves no empty last line.
        const size_t eol = text.find('\n', pos);
        ++lineNo;
        const bool cut = eol == std::string::npos;
        const std::string line = text.substr(pos, cut ? std::string::npos : eol - pos);
        pos = cut ? text.size() : eol + 1;
        // With exceptions turned off, bad JSON yields a discarded value, which the checks below
        // turn into an error message.
        const Json doc = Json::parse(line, nullptr, false);
        if (lineNo == 1) {
            // The order of these tests counts: reading a missing key from a const object is
            // undefined, so contains has to come before doc["format"].
            const bool ours = !doc.is_discarded() && doc.is_object() && doc.contains("format") &&
                              doc["format"] == kRecordingFormat;
            if (!ours) {
                // Our header cut short (or garbled) is still ours: say what happened to it.
                const bool named =
                    line.find(std::string("\"") + kRecordingFormat + "\"") != std::string::npos;
                if (named && cut)
                    error = fmt::format("{} is truncated: it ends inside its header", path);
                else if (named)
                    error = Damaged(path, 1, "the header is not a JSON object");
                else
                    error = fmt::format("{} is not a Ringbrawl recording", path);
                return std::nullopt;
            }
            const auto version = doc.find("version");
            if (version == doc.end() || !version->is_number_integer() ||
                version->get<int64_t>() < 1) {
                error = Damaged(path, 1, "the header has no format version");
                return std::nullopt;
            }
            // Tested before the other header fields, so a newer format with different fields is
            // reported as newer rather than as damaged. Versions from 1 up to kRecordingVersion go
            // on.
            if (version->get<int64_t>() > kRecordingVersion) {
                error = fmt::format(
                    "{} was made by a newer game (recording version {}; this game reads up to {})",
                    path, version->get<int64_t>(), kRecordingVersion);
                return std::nullopt;
            }
            // Here the header parsed but its newline is missing, so writing stopped before the
            // line was done.
            if (cut) {
                error = fmt::format("{} is truncated: it ends inside its header", path);
                return std::nullopt;
            }
            rec.header.version = version->get<int>();
            if (std::string why = ReadHeader(doc, rec.header); !why.empty()) {
                error = Damaged(path, 1, why);
                return std::nullopt;
            }
            // Without equal part names in equal order, the recorded hashes could not be compared
            // position by position with this game's.
            if (rec.header.parts != FightPartNames()) {
                error = fmt::format("{} hashes other state parts than this game does", path);
                return std::nullopt;
            }
            if (rec.header.editorData != editorData) {
                error = fmt::format(
                    "{} was recorded with other editor data (hash {}; this game has {})", path,
                    rec.header.editorData, editorData);
                return std::nullopt;
            }
            continue;
        }
        // A last line without its newline is refused even if it happens to parse, because the
        // writer ends each line with one.
        if (cut) {
            error = fmt::format("{} is truncated: line {} is cut short", path, lineNo);
            return std::nullopt;
        }
        if (rec.ended) {
            error = Damaged(path, lineNo, "a line follows the end line");
            return std::nullopt;
        }
        if (doc.is_discarded() || !doc.is_object()) {
            error = Damaged(path, lineNo, "not a JSON object");
            return std::nullopt;
        }
        const auto f = doc.find("f");
        // Frames may repeat, since inputs, a hash and a result can share one, but may not go back:
        // 5, 5, 7 is fine and a following 6 is refused. With lastFrame starting at 0, the first
        // frame may be any number from 1.
        if (f == doc.end() || !f->is_number_integer() || f->get<int64_t>() < 1 ||
            f->get<int64_t>() < lastFrame) {
            error = Damaged(path, lineNo, "its frame number is missing or out of order");
            return std::nullopt;
        }
        const int64_t frame = f->get<int64_t>();
        lastFrame = frame;
        if (const auto inputs = doc.find("in"); inputs != doc.end()) {
            // The lookup must come before rec.inputs[frame] below, which creates the entry, even
            // for an empty list, and so makes a second list for the frame detectable.
            if (!inputs->is_array() || rec.inputs.count(frame)) {
                error = Damaged(path, lineNo, "its input list is not a list, or a second one");
                return std::nullopt;
            }
            std::vector<engine::InputEvent>& events = rec.inputs[frame];
            for (const Json& e : *inputs) {
                engine::InputEvent event;
                if (!ParseEvent(e, event)) {
                    error = Damaged(path, lineNo, "an input this game does not know: " + e.dump());
                    return std::nullopt;
                }
                events.push_back(event);
            }
        } else if (const auto hash = doc.find("hash"); hash != doc.end()) {
            game::FightHash h{};
            if (!hash->is_array() || hash->size() != h.size()) {
                error = Damaged(path, lineNo, "its state hash has the wrong number of parts");
                return std::nullopt;
            }
            for (size_t i = 0; i < h.size(); ++i)
                if (!(*hash)[i].is_string() || !ParseHash((*hash)[i].get<std::string>(), h[i])) {
                    error = Damaged(path, lineNo, "a state hash is not 16 hex digits");
                    return std::nullopt;
                }
            // Unlike an input list, a second hash for the same frame is accepted and replaces the
            // first; results below behave the same way.
            rec.hashes[frame] = h;
        } else if (const auto result = doc.find("result"); result != doc.end()) {
            if (!result->is_string()) {
                error = Damaged(path, lineNo, "its result is not text");
                return std::nullopt;
            }
            rec.results[frame] = result->get<std::string>();
        } else if (const auto end = doc.find("end"); end != doc.end() && *end == true) {
            // A file without an end line still loads, as a run that was broken off between two
            // lines leaves one. Callers that need a complete run have to look at ended.
            rec.ended = true;
        } else {
            error = Damaged(path, lineNo, "a line of no known kind");
            return std::nullopt;
        }
    }
    // The frame of the last line read, whatever its kind, or 0 when the file holds nothing but its
    // header.
    rec.lastFrame = lastFrame;
    return rec;
}

}  // namespace app

#pragma once
// Input recordings: one JSON object per line, written as the run goes (each line flushed, so
// a crash keeps every frame before it).
//
// Line 1, the header:
//   {"format":"ringbrawl-recording","version":1,"game":"1.0.0","seed":7,
//    "editorData":"<16 hex digits>","frameSeconds":0.016666668,"hashEvery":60,
//    "parts":["fighters","health",...],"screen":[1280,720],
//    "run":{"mode":"window"|"screenshot"|"headless","autoplay":false,
//           "scene":"menu"|"game"|"fight","bot":"expert","dev":false},
//    "prefs":[["Level","int",3],["Money","float",12.5],["Skin","string","red"],...],
//    "files":[["nuvra-consent","accepted\n"],...]}
//   `editorData` is a hash of every tunable the game scene is built from; `prefs` is the
//   saved state at the start and `files` the data folder's other small files then (the ad
//   network's consent, the reminders); `parts` names the state hashes in the order of
//   "hash" lines.
// Then, in frame order (frames count from 1, each consumed by the frame of that number):
//   {"f":12,"in":[["press",0,812.5,300.25],["drag",0,820,301],["release",0,820,301],
//                 ["key","J",1],["key","J",0],["keys-released"],["pause"],["resume"],
//                 ["resize",1280,720]]}      input received before frame 12, in order;
//                                            pointer positions in canvas units
//   {"f":60,"hash":["<16 hex>",...]}         the state after frame 60, one hash per part
//   {"f":1234,"result":"{\"level\":1,...}"}  a level's result line, decided at frame 1234
//   {"f":1300,"end":true}                    the run ended normally after frame 1300
// A reader refuses a newer `version`; a file without its end line (the run died) replays up
// to its last frame.
#include "engine/core/InputObserver.h"
#include "engine/platform/Preferences.h"
#include "game/replay/FightHash.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

inline constexpr int kRecordingVersion = 1;
inline constexpr const char* kRecordingFormat = "ringbrawl-recording";
inline constexpr int kDefaultHashEvery = 60;

/// What shaped the run besides its input.
struct RunSpec {
    std::string mode = "headless";  // "window", "screenshot" or "headless"
    bool autoplay = false;
    std::string scene = "menu";  // what the run opened on: "menu", "game" or "fight"
    std::string bot = "expert";  // how the bot played (live runs only: a replay has no bot)
    bool dev = false;            // the game scene had the developer aids (--dev)
};

struct RecordingHeader {
    int version = kRecordingVersion;
    std::string game;
    uint64_t seed = 1;
    std::string editorData;
    float frameSeconds = 1.0f / 60.0f;
    int hashEvery = kDefaultHashEvery;
    std::vector<std::string> parts;
    glm::ivec2 screen{0};
    RunSpec run;
    std::vector<std::pair<std::string, engine::Preferences::Value>> prefs;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
};

/// A recording read back. Pointer positions stay in canvas units.
struct Recording {
    RecordingHeader header;
    std::map<int64_t, std::vector<engine::InputEvent>> inputs;
    std::map<int64_t, game::FightHash> hashes;
    std::map<int64_t, std::string> results;
    int64_t lastFrame = 0;  // the end line's frame, else the last frame any line names
    bool ended = false;     // the end line is there
};

/// The editor data's hash as recordings carry it (of the current game configuration).
std::string EditorDataHash();
/// The small files of the data folder beside the preferences store, as a header keeps them.
std::vector<std::pair<std::string, std::string>> DataFolderFiles(
    const std::filesystem::path& folder);
/// A name a recording may give a data-folder file: letters, digits, '.', '-', '_', no
/// leading dot (never a path).
bool IsPlainFileName(const std::string& name);
/// Replaces every row of `prefs` with the header's saved state.
void RestorePreferences(const RecordingHeader& header, engine::Preferences& prefs);
/// The state-part names of this game, in hash order.
std::vector<std::string> FightPartNames();
std::string HashText(uint64_t hash);

/// Writes a recording line by line; every line reaches the file before the call returns.
class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    /// Creates `path` and writes the header; false with one line in `error` when it cannot.
    bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
    void Inputs(int64_t frame, const std::vector<engine::InputEvent>& events);
    void Hash(int64_t frame, const game::FightHash& hash);
    void Result(int64_t frame, const std::string& resultLine);
    void End(int64_t frame);
    /// False once a write failed (the disk filled up); the run goes on unrecorded.
    bool ok() const { return ok_; }

private:
    void Line(const std::string& line);
    std::FILE* file_ = nullptr;
    std::string path_;
    bool ok_ = true;
};

/// Reads and checks a recording made with `editorData`. A foreign, damaged, truncated or
/// newer file, or one of other editor data, gives nullopt and one line in `error`.
std::optional<Recording> ReadRecording(const std::string& path, const std::string& editorData,
                                       std::string& error);

}  // namespace app

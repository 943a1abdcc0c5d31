/*
 * Writes a run to a file: a header with the state it starts from, then inputs, state hashes and
 * result lines, each stamped with the engine's frame count. Start opens the file and hooks the
 * object in as input observer and engine system. After that OnInput queues events, Input writes
 * the queue under the current frame, and Render adds a hash when one is due.
 */
#include "app/InputRecorder.h"

#include "app/Version.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Canvas.h"

namespace app {

// Only a successful Start leaves hooks to undo. The observer is cleared only if it is still this
// object, so one installed later stays.
InputRecorder::~InputRecorder() {
    if (!started_)
        return;
    if (engine::InputObserver::current == this)
        engine::InputObserver::current = nullptr;
    engine::Engine::Get().RemoveSystem(this);
}

bool InputRecorder::Start(const std::string& path, const RunSpec& run, uint64_t seed, int hashEvery,
                          std::string& error) {
    // Render divides by this value, so zero or less is replaced by the default.
    hashEvery_ = hashEvery > 0 ? hashEvery : kDefaultHashEvery;
    RecordingHeader h;
    h.game = kGameVersion;
    h.seed = seed;
    h.editorData = EditorDataHash();
    h.hashEvery = hashEvery_;
    h.parts = FightPartNames();
    screen_ = engine::Screen::size;
    h.screen = glm::ivec2(screen_);
    h.run = run;
    h.prefs = engine::Preferences::Get().Rows();
    if (const std::filesystem::path db = engine::Preferences::Get().path(); !db.empty())
        h.files = DataFolderFiles(db.parent_path());
    if (!writer_.Open(path, h, error))
        return false;
    engine::InputObserver::current = this;
    engine::Engine::Get().AddSystem(this);
    started_ = true;
    return true;
}

void InputRecorder::NoteScreen() {
    const glm::vec2 now = engine::Screen::size;
    if (now == screen_)
        return;
    screen_ = now;
    engine::InputEvent e{engine::InputEvent::Kind::Resize};
    e.screen = now;
    pending_.push_back(e);
}

void InputRecorder::OnInput(engine::InputEvent& e) {
    using Kind = engine::InputEvent::Kind;
    // A size change has to enter the queue ahead of this event, because a replay scales pointer
    // positions by the size in force at that point.
    NoteScreen();
    engine::InputEvent kept = e;
    if (e.kind == Kind::Press || e.kind == Kind::Drag || e.kind == Kind::Release) {
        // Canvas units are what the file keeps; the game gets them back in pixels exactly as a
        // replay will compute them, so both see the same numbers to the last bit.
        const float scale = engine::ui::Canvas::DefaultScaleFactor(screen_);
        kept.screen = e.screen / scale;
        e.screen = kept.screen * scale;
    }
    pending_.push_back(kept);
}

void InputRecorder::Input() {
    NoteScreen();
    // Frames without input leave nothing in the file.
    if (pending_.empty())
        return;
    writer_.Inputs(engine::Time::frameCount, pending_);
    pending_.clear();
}

void InputRecorder::Render() {
    if (engine::Time::frameCount % hashEvery_ == 0)
        writer_.Hash(engine::Time::frameCount, game::HashFight());
}

void InputRecorder::Result(const std::string& line) {
    writer_.Result(engine::Time::frameCount, line);
}

void InputRecorder::End() {
    writer_.End(engine::Time::frameCount);
}

}  // namespace app

#pragma once
// Records a run: the header (seed, version, editor data, saved state, screen), then every
// input that reaches the game, frame by frame, and the fight's state hash every few frames.
#include "app/Recording.h"
#include "engine/core/Engine.h"
#include "engine/core/InputObserver.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace app {

class InputRecorder final : public engine::InputObserver, public engine::System {
public:
    InputRecorder() : System(engine::SystemOrder::Record) {}
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Writes the header and starts observing (as the input observer and a frame-loop system).
    /// False with one line in `error` when the file cannot be written.
    bool Start(const std::string& path, const RunSpec& run, uint64_t seed, int hashEvery,
               std::string& error);
    /// A level's result line, decided in the frame just stepped.
    void Result(const std::string& line);
    /// The run ended normally after the frame just stepped.
    void End();

    void OnInput(engine::InputEvent& event) override;
    void Input() override;   // this frame's input goes to the file
    void Render() override;  // the state hash, at the end of the frame

private:
    void NoteScreen();

    RecordingWriter writer_;
    std::vector<engine::InputEvent> pending_;
    glm::vec2 screen_{0.0f};
    int hashEvery_ = kDefaultHashEvery;
    bool started_ = false;
};

}  // namespace app

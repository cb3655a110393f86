#pragma once
// Recordings of runs (the app's --record and --replay). A run is the same again when it starts
// the same (seed, scene, game type, screen size, equipment) and every frame gets the same
// duration and the same input, so a recording keeps exactly that, taken at the input stage:
// whatever fed the input (the window, a script, the bot) is captured alike.
//
// The file is JSON lines. The first line says how the run began:
//   {"recording": "curlshot", "version": 1, "seed": 17, "scene": 1, "gameType": "Practice",
//    "size": [540, 960], "equip": "ball=3"}                       ("equip" only if given)
// then one line per frame, counted from 0:
//   {"frame": 61, "dt": 0.0166, "events": [{"type": "down", "position": [270, 240],
//    "time": 1.02}], "steps": [{"do": "click", "path": "Canvas/GameplayMenu/Btn_Pause"}]}
// "dt" is the frame's real duration in seconds; "events" what the input stage took, in order,
// each with "type" (down, move, up, keyDown, keyUp, wheel), "time" (real seconds on the
// engine's clock) and, when not 0 or false, "button", "position", "key", "wheel" and
// "cancelled"; "steps" what else happened at the input stage, in order: {"do": "pause",
// "paused": true} (the window went to the background), {"do": "click", "path": ...} (a
// script's click by path) and {"do": "note", "kind": ..., "name": ...} (a script's own line
// of the report; "nameHex", its bytes in hex, instead of "name" for one that is not UTF-8,
// so no byte is lost); "screen" / "camera" [w, h] when the screen's or the camera's size changed.
// The last line closes it: {"end": {"frames": 900, "random": "..."}}, the random generator's
// state after the last frame, so a replay can tell when it went another way.
#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario/Scenario.h"
#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "game/util/GameType.h"

namespace engine {
class UiSystem;
}

namespace scenario {

struct RecordedStep {
    enum class Kind { Pause, Click, Note };
    Kind kind = Kind::Note;
    bool paused = false;   // Pause
    std::string path;      // Click
    std::string noteKind;  // Note: the report line's kind and name
    std::string name;
};

struct RecordedFrame {
    float delta = 0.0f;
    std::optional<std::array<int, 2>> screen;  // the screen's new size, if it changed
    std::optional<std::array<int, 2>> camera;  // the camera's new pixel size, if it changed
    std::vector<RecordedStep> steps;
    std::vector<engine::InputEvent> events;
};

struct Recording {
    static constexpr int kVersion = 1;

    // How the run began.
    std::int32_t seed = 0;
    int scene = 0;
    game::GameType gameType = game::GameType::Tournament;
    int width = 540, height = 960;
    std::string equip;  // as given to --equip; empty when none was

    std::vector<RecordedFrame> frames;
    // From the closing line, if the file has one (a run that crashed leaves none).
    std::optional<std::string> endRandom;

    // The recording, or nothing with `error` naming the line and the field that are wrong.
    static std::optional<Recording> Parse(const std::string& text, std::string& error);
};

// The random generator's state as text, as a recording's closing line keeps it.
std::string RandomStateText();

// Writes a run to a file as it goes: the first line when made, then a line per frame at the
// end of its input stage, flushed, so a run that crashes keeps every frame before it. It
// only watches: the run is the same with or without it.
class Recorder : public engine::EngineSystem, public engine::InputObserver, public ScriptListener {
public:
    // `start` holds how the run begins (its frames are ignored). Check Ok() after.
    Recorder(engine::Engine& engine, engine::InputSystem& input, const Recording& start, const std::string& path);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Ok() const { return static_cast<bool>(out_); }
    long long Frames() const { return frames_; }
    // Writes the closing line and stops watching; false if the file could not be written.
    bool Finish();

    void ApplicationPaused(bool paused) override;
    void InputTaken(const engine::InputTime& now, std::span<const engine::InputEvent> events) override;
    void ScriptNoted(const Event& event) override;
    void ScriptClicked(const std::string& path) override;

private:
    void Detach();

    engine::Engine& engine_;
    engine::InputSystem* input_;
    std::ofstream out_;
    long long frames_ = 0;
    std::array<int, 2> screen_{}, camera_{};
    std::vector<RecordedStep> steps_;  // this frame's, until its line is written
    bool finished_ = false;
};

// Plays a recording's frames into an engine set up as the recording began: each frame runs
// with its recorded duration, and its input stage gets the recorded steps and events. With a
// runner, the script's recorded report lines go onto its timeline.
class Replayer {
public:
    Replayer(engine::Engine& engine, engine::InputSystem& input, engine::UiSystem& ui, Runner* runner,
             Recording recording);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Runs the recorded frames, at most `maxFrames` when that is 0 or more (fewer if the game
    // quits); returns how many ran. Logs a warning when a full replay ends with the random
    // generator elsewhere than the recorded run's: it went another way.
    long long Run(long long maxFrames = -1);

private:
    class Source;
    void Feed(std::vector<engine::InputEvent>& out);

    engine::Engine& engine_;
    engine::InputSystem& input_;
    engine::UiSystem& ui_;
    Runner* runner_;
    Recording recording_;
    std::shared_ptr<Source> source_;
    const RecordedFrame* current_ = nullptr;  // the frame being run, until its input stage
};

}  // namespace scenario

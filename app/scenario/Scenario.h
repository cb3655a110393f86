#pragma once
// The scenario runner: plays a headless game from a script of timed actions and writes what
// happened as a report, for tests and outside checks.
//
// A script is JSON: {"actions": [ ... ]}, each action due at "at" seconds since the run
// began or on "frame" N (counted from 0), one of:
//   {"do": "press" | "move" | "release", "point": [x, y]}      screen pixels, y up
//   {"do": "swipe", "start": [dx, dy], "bend": [dx, dy], "end": [dx, dy], "duration": s}
//        offsets from the ball's screen position when the swipe begins; "bend" is optional,
//        "start" defaults to [0, 0], "duration" to 0.15 s
//   {"do": "key", "key": "Escape"}                             also "Back", "Return", "Space"
//   {"do": "click", "path": "Canvas/GameplayMenu/Btn_Pause"}  a UI object by path
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Core.h"
#include "app/scenario/ShotLog.h"
#include "engine/input/InputEvent.h"

namespace engine {
class InputSystem;
class UiSystem;
}  // namespace engine

namespace scenario {

struct Action {
    enum class Kind { Press, Move, Release, Swipe, Key, Click, Pad, Stick };
    Kind kind = Kind::Press;
    bool byFrame = false;
    double at = 0.0;          // seconds since the run began
    long long frame = 0;      // or the frame
    engine::Vector2 point{};  // press, move, release
    engine::Vector2 start{};  // swipe offsets from the ball
    bool hasBend = false;
    engine::Vector2 bend{};
    engine::Vector2 end{};
    double duration = 0.15;
    engine::KeyCode key = 0;
    std::string path;
    engine::PadButton padButton = engine::PadButton::A;  // pad: pressed and let go
    bool rightStick = true;                              // stick: which one goes to `point`
};

struct Script {
    std::vector<Action> actions;
    // The script, or nothing with `error` saying what is wrong and where.
    static std::optional<Script> Parse(const std::string& text, std::string& error);
};

struct Event {
    long long frame = 0;
    double time = 0.0;  // game seconds
    std::string kind;   // sound, log, scene, kick, goal, miss, pickup, gameOver, input
    std::string name;
};

// Told what a script does apart from input events, for a recording: a replay feeds the
// recorded input and does these again itself.
class ScriptListener {
public:
    virtual ~ScriptListener() = default;
    // A line the script put on the timeline: its own "input" lines and what it logged itself.
    virtual void ScriptNoted(const Event& event) = 0;
    // A click by path, which goes to the UI directly rather than through the input stage.
    virtual void ScriptClicked(const std::string& path) = 0;
};

// Feeds the script's actions into an engine that already has its input and UI systems (as an
// input source, so they arrive at each frame's input stage whoever runs the frames: Run
// headless, or a window's loop) and records the timeline.
class Runner : public engine::EngineSystem {
public:
    Runner(engine::Engine& engine, engine::InputSystem& input, engine::UiSystem& ui, Script script);
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Headless: runs the frames at a fixed duration (fewer if the game quits).
    void Run(int frames, float frameTime);
    nlohmann::ordered_json Report() const;
    const std::vector<Event>& Events() const { return events_; }
    const ShotLog& Shots() const { return shots_; }
    // One listener at a time (null for none).
    void SetScriptListener(ScriptListener* listener) { listener_ = listener; }
    // Puts a line on the timeline now, as a recorded script once did.
    void Note(std::string kind, std::string name) { Record(std::move(kind), std::move(name)); }

    void EndFrame() override;
    void SceneLoaded(engine::Scene& scene) override;

private:
    struct Pending {
        double at;
        engine::InputEvent event;
    };
    class Source;
    friend class Source;
    // The actions and input due at this frame's input stage; `now` counts from the first one.
    void Feed(const engine::InputTime& now, std::vector<engine::InputEvent>& out);
    void Start(const Action& action, double now);
    void Record(std::string kind, std::string name);
    void Observe();

    engine::Engine& engine_;
    engine::InputSystem& input_;
    engine::UiSystem& ui_;
    std::shared_ptr<Source> source_;
    Script script_;
    std::vector<bool> done_;
    std::vector<Pending> pending_;
    std::vector<Event> events_;
    ShotLog shots_;
    ScriptListener* listener_ = nullptr;
    bool scripting_ = false;  // inside an action's own work, where its timeline lines come from
    int logSink_ = 0;
    // Log lines can come from a worker thread (the analytics check); those reach the timeline
    // through the main-loop queue, at the next frame's queue pass.
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::shared_ptr<engine::LifeToken> life_ = std::make_shared<engine::LifeToken>();
    bool started_ = false;
    bool padConnected_ = false;  // the script's pad, connected by its first pad action
    engine::InputTime origin_;
    long long lastFrame_ = -1;

    // What the last frame showed, to tell what changed.
    struct Seen {
        engine::Handle<engine::Component> shot;
        bool goal = false;
        bool missed = false;
        engine::Handle<engine::GameObject> level;
        bool bonusBall = false;
        bool bonusTime = false;
        bool gameOver = false;
        std::vector<bool> playing;
        std::vector<float> position;
    } seen_;
};

}  // namespace scenario

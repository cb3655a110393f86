// Recordings of runs: the format, and the program recording a run (headless or in a window)
// and replaying it headless to the same story.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/scenario/Recording.h"
#include "engine/input/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "tests/harness/Harness.h"

extern char** environ;

// Asking whether there is a display starts the desktop's message bus, which keeps its buffers
// for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using scenario::Recording;

const std::string kHeader =
    R"({"recording": "curlshot", "version": 1, "seed": 5, "scene": 1, "gameType": "Practice", "size": [540, 960]})";

TEST(RecordingFormatTest, ARecordingReadsBackEveryField) {
    const std::string text =
        R"({"recording": "curlshot", "version": 1, "seed": -7, "scene": 2, "gameType": "TimeAttack", "size": [270, 480], "equip": "ball=39"})"
        "\n"
        R"({"frame": 0, "dt": 0.25, "screen": [300, 500], "steps": [{"do": "pause", "paused": true}, {"do": "click", "path": "Canvas/A"}, {"do": "note", "kind": "input", "name": "click Canvas/A"}], "events": [{"type": "up", "button": 2, "position": [1.5, -2], "cancelled": true, "time": 0.125}, {"type": "keyDown", "key": 27, "time": 0.25}, {"type": "wheel", "wheel": [0, -1], "time": 0.25}, {"type": "padAxis", "button": 3, "pad": 4, "value": -0.5, "time": 0.25}]})"
        "\n\n"
        R"({"frame": 1, "dt": 0})"
        "\n";
    std::string error;
    const auto r = Recording::Parse(text, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, -7);
    EXPECT_EQ(r->scene, 2);
    EXPECT_EQ(r->gameType, game::GameType::TimeAttack);
    EXPECT_EQ(r->width, 270);
    EXPECT_EQ(r->height, 480);
    EXPECT_EQ(r->equip, "ball=39");
    // A run that crashed leaves no closing line; what it recorded still plays.
    EXPECT_FALSE(r->endRandom);
    ASSERT_EQ(r->frames.size(), 2u);
    const auto& f = r->frames[0];
    EXPECT_FLOAT_EQ(f.delta, 0.25f);
    ASSERT_TRUE(f.screen);
    EXPECT_EQ((*f.screen)[0], 300);
    EXPECT_FALSE(f.camera);
    ASSERT_EQ(f.steps.size(), 3u);
    EXPECT_EQ(f.steps[0].kind, scenario::RecordedStep::Kind::Pause);
    EXPECT_TRUE(f.steps[0].paused);
    EXPECT_EQ(f.steps[1].path, "Canvas/A");
    EXPECT_EQ(f.steps[2].noteKind, "input");
    ASSERT_EQ(f.events.size(), 4u);
    EXPECT_EQ(f.events[0].type, engine::InputEventType::PointerUp);
    EXPECT_EQ(f.events[0].button, 2);
    EXPECT_EQ(f.events[0].position.y, -2.0f);
    EXPECT_TRUE(f.events[0].cancelled);
    EXPECT_DOUBLE_EQ(f.events[0].time, 0.125);
    EXPECT_EQ(f.events[1].key, 27);
    EXPECT_EQ(f.events[2].wheel.y, -1.0f);
    EXPECT_EQ(f.events[3].type, engine::InputEventType::PadAxisMotion);
    EXPECT_EQ(f.events[3].button, static_cast<int>(engine::PadAxis::RightY));
    EXPECT_EQ(f.events[3].pad, 4);
    EXPECT_EQ(f.events[3].value, -0.5f);
    EXPECT_TRUE(r->frames[1].events.empty());
}

TEST(RecordingFormatTest, BadRecordingsAreRefusedNamingTheLineAndField) {
    const std::string h = kHeader + "\n";
    const std::string ok = h + R"({"frame": 0, "dt": 0.1})" + "\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "the recording is empty"},
        {"not json\n", "line 1: not valid JSON at column 2"},
        {"{\"recording\": \"curlshot\", \"version\": 1e400}\n", "line 1: not valid JSON: a number too large to read"},
        {"[1, 2]\n", "line 1: not a JSON object"},
        {R"({"recording": "other", "version": 1})", "line 1: not a Curlshot recording"},
        {R"({"recording": "curlshot", "version": 2, "seed": 5})", "line 1: version 2 is not one this build reads"},
        {R"({"recording": "curlshot", "version": 1, "seed": "x"})", "line 1: 'seed' must be a whole number"},
        {R"({"recording": "curlshot", "version": 1, "seed": 1, "scene": 1, "gameType": "Cup", "size": [5, 5]})",
         "line 1: 'gameType' must be"},
        {R"({"recording": "curlshot", "version": 1, "seed": 1, "scene": 1, "gameType": "Practice", "size": [0, 5]})",
         "line 1: 'size' must be"},
        {h + R"({"frame": 1, "dt": 0.1})", "line 2: frame 0 was due here, not frame 1"},
        {h + R"({"frame": 0})", "line 2: needs 'dt'"},
        {h + R"({"frame": 0, "dt": 5})", "line 2: 'dt' must be a number from 0 to 1"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "tap", "time": 0}]})", "line 2: event 0: 'type' must be"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "move", "position": [1], "time": 0}]})",
         "line 2: event 0: 'position' must be a list of two numbers"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "down", "button": 7, "time": 0}]})",
         "line 2: event 0: 'button' must be"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "move"}]})", "line 2: event 0: needs 'time'"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "padAxis", "button": 6, "pad": 1, "time": 0}]})",
         "line 2: event 0: 'button' must be"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "padDown", "time": 0}]})", "line 2: event 0: needs 'pad'"},
        {h + R"({"frame": 0, "dt": 0.1, "events": [{"type": "padAxis", "pad": 1, "value": 2, "time": 0}]})",
         "line 2: event 0: 'value' must be"},
        {h + R"({"frame": 0, "dt": 0.1, "steps": [{"do": "jump"}]})", "line 2: step 0: 'do' must be"},
        {h + R"({"frame": 0, "dt": 0.1, "steps": [{"do": "click"}]})", "line 2: step 0: needs 'path'"},
        {h + "\n" + R"({"frame": 0, "dt": 0.1, "events": {}})", "line 3: 'events' must be a list"},
        {ok + R"({"end": {"frames": 5, "random": ""}})", "line 3: the closing line counts 5 frames, but 1 came"},
        {ok + R"({"end": {"frames": 1, "random": ""}})" + "\n" + R"({"frame": 1, "dt": 0.1})",
         "line 4: nothing may follow the closing line"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Recording::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\ngave: " << error;
    }
}

// What a window does besides input (going to the background, a new size) is recorded with
// the frame it reached, and a replay does it again there.
class Pauses : public engine::Component {
public:
    std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override {
        heard.push_back(std::to_string(engine::Time::FrameCount()) + (paused ? " pause" : " resume"));
    }
};

// The window's poll, which comes before the input stage: on frame 2 minimised, resized and
// pressed at once; restored on frame 3.
class FakeWindow : public engine::EngineSystem {
public:
    explicit FakeWindow(engine::Engine& engine) : engine_(engine) { engine.AddSystem(this); }
    ~FakeWindow() override { engine_.RemoveSystem(this); }
    engine::SystemOrder Order() const override { return engine::SystemOrder::Window; }
    bool on = true;
    void PollInput() override {
        const long long frame = engine_.GetClock().frameCount;
        if (!on || (frame != 2 && frame != 3)) return;
        engine_.SendApplicationPause(frame == 2);
        if (frame != 2) return;
        engine::Screen::SetSize(600, 800);
        engine::Camera::SetScreenSize(600, 800);
        engine::InputSystem::CurrentOrNull()->Queue(engine::InputEvent::Down({10, 20}));
    }

private:
    engine::Engine& engine_;
};

class RecorderTest : public harness::EngineTest {
protected:
    ~RecorderTest() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
    FakeWindow window{engine};
    engine::InputSystem input{engine};
    engine::UiSystem ui{engine};
    std::string file =
        (fs::temp_directory_path() / ("curlshot-recorder-" + std::to_string(getpid()) + ".rec")).string();
};

TEST_F(RecorderTest, WindowEventsBesidesInputAreRecordedAndReplayedOnTheirFrame) {
    Pauses& pauses = Make("Pauses").AddComponent<Pauses>();
    Recording start;
    start.seed = 9;
    {
        scenario::Recorder recorder(engine, input, start, file);
        ASSERT_TRUE(recorder.Ok());
        Frames(1);
        Frames(1, 0.05f);
        Frames(1);
        ASSERT_TRUE(recorder.Finish());
    }
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto recording = Recording::Parse(text.str(), error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->frames.size(), 3u);
    const auto& second = recording->frames[1];
    EXPECT_FLOAT_EQ(second.delta, 0.05f);
    ASSERT_TRUE(second.screen && second.camera);
    EXPECT_EQ((*second.screen)[0], 600);
    ASSERT_EQ(second.steps.size(), 1u);
    EXPECT_TRUE(second.steps[0].paused);
    ASSERT_EQ(second.events.size(), 1u);
    // The input stage stamped the press with its time.
    EXPECT_DOUBLE_EQ(second.events[0].time, static_cast<double>(harness::kFrame) + static_cast<double>(0.05f));
    EXPECT_FALSE(recording->frames[2].screen) << "a size is written when it changes";
    EXPECT_EQ(recording->frames[2].steps.size(), 1u);
    EXPECT_EQ(pauses.heard, (std::vector<std::string>{"2 pause", "3 resume"}));

    // The replay, with no window, in a run that has its original size again.
    window.on = false;
    engine::Screen::SetSize(540, 960);
    engine::Camera::SetScreenSize(540, 960);
    pauses.heard.clear();
    scenario::Replayer replayer(engine, input, ui, nullptr, std::move(*recording));
    EXPECT_EQ(replayer.Run(), 3);
    EXPECT_EQ(pauses.heard, (std::vector<std::string>{"5 pause", "6 resume"}));
    EXPECT_EQ(engine::Screen::Width(), 600);
    EXPECT_EQ(engine::Camera::PixelHeight(), 800);
    EXPECT_TRUE(input.ButtonHeld(0));
    EXPECT_EQ(input.PointerPosition(), (engine::Vector2{10, 20}));
}

// A note is a log line, which may carry any bytes (a link, a folder's name): the recording keeps
// them exactly, so the replay's report is the recorded run's.
TEST_F(RecorderTest, NotesKeepTheirBytesWhetherOrNotTheyAreUtf8) {
    const std::vector<std::string> names = {"plain text", "caf\xc3\xa9", "12_\xff",
                                            std::string("\xc3(\xed\xa0\x80\0x", 7), "\xf4\x90\x80\x80 past U+10FFFF"};
    Recording start;
    {
        scenario::Recorder recorder(engine, input, start, file);
        ASSERT_TRUE(recorder.Ok());
        for (const std::string& name : names) recorder.ScriptNoted({0, 0.0, "log", name});
        Frames(1);
        ASSERT_TRUE(recorder.Finish());
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(R"("name":"plain text")"), std::string::npos) << "readable text stays readable";
    EXPECT_NE(text.str().find(R"("nameHex":"31325fff")"), std::string::npos) << text.str();
    std::string error;
    const auto recording = Recording::Parse(text.str(), error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->frames.size(), 1u);
    std::vector<std::string> read;
    for (const auto& step : recording->frames[0].steps) read.push_back(step.name);
    EXPECT_EQ(read, names);
    EXPECT_FALSE(Recording::Parse(
        kHeader + "\n" + R"({"frame": 0, "dt": 0.1, "steps": [{"do": "note", "kind": "log", "nameHex": "4g"}]})",
        error));
    EXPECT_NE(error.find("'nameHex' must be pairs of hex digits"), std::string::npos) << error;
}

// --- the program --------------------------------------------------------------------------

struct Ran {
    int status = -1;
    std::string output;  // stdout and stderr together
};

class RecordingRunTest : public ::testing::Test {
protected:
    RecordingRunTest() {
        std::string pattern = (fs::temp_directory_path() / "curlshot-recording-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~RecordingRunTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // The program with these arguments (and these environment variables besides), its output kept.
    Ran Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> all{CURLSHOT_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = Path("output-" + std::to_string(++runs_) + ".txt");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        // Mesa's software renderer starts a thread per core; two draw the session fast enough
        // and leave the machine to the other tests.
        std::vector<std::string> env;
        if (!getenv("LP_NUM_THREADS")) env.emplace_back("LP_NUM_THREADS=2");
        env.insert(env.end(), environment.begin(), environment.end());
        auto named = [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            return std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        };
        for (char** e = environ; *e; ++e)
            if (!named(*e)) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        Ran ran;
        if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            if (waitpid(child, &status, 0) == child && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
        }
        posix_spawn_file_actions_destroy(&files);
        ran.output = Read(log);
        return ran;
    }

    // The events of a report of these kinds, as "frame kind name".
    static std::vector<std::string> Story(const std::string& reportPath, const std::set<std::string>& kinds) {
        const json report = json::parse(Read(reportPath), nullptr, false);
        std::vector<std::string> out;
        if (!report.is_object()) return out;
        for (const json& e : report["events"])
            if (kinds.contains(e["kind"].get<std::string>()))
                out.push_back(std::to_string(e["frame"].get<long long>()) + " " + e["kind"].get<std::string>() + " " +
                              e["name"].get<std::string>());
        return out;
    }

    fs::path folder;

private:
    int runs_ = 0;
};

TEST_F(RecordingRunTest, AReplayOfAHeadlessScriptedRunGivesTheSameReport) {
    // A goal, the pause menu by a click and away by Escape, the goal's replay skipped by a key,
    // then a shot wide of the goal; with the small ball, which the replay must take from the
    // recording.
    const std::string script = Write("shots.json", R"({"actions": [
        {"at": 0.6, "do": "swipe", "end": [-60, 380], "bend": [0, 190]},
        {"at": 1.7, "do": "click", "path": "Canvas/GameplayMenu/Btn_Pause"},
        {"at": 1.9, "do": "key", "key": "Escape"},
        {"at": 3.4, "do": "key", "key": "Space"},
        {"at": 5.0, "do": "swipe", "end": [300, 300]}]})");
    const std::string data = Path("data"), recording = Path("run.rec");
    const Ran recorded =
        Run({"--headless", "--scene", "1", "--game-type", "Practice", "--equip", "ball=39", "--seed", "1", "--input",
             script, "--frames", "460", "--record", recording, "--report", Path("a.json"), "--data-dir", data});
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    std::string error;
    const auto parsed = Recording::Parse(Read(recording), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->seed, 1);
    EXPECT_EQ(parsed->frames.size(), 460u);

    // The replay starts from a fresh profile too, in the same place (the report names the
    // folder where a new profile's key is made).
    fs::remove_all(data);
    const Ran replayed = Run({"--replay", recording, "--report", Path("b.json"), "--data-dir", data});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(replayed.output.find("another way"), std::string::npos) << replayed.output;
    EXPECT_EQ(json::parse(Read(Path("b.json")), nullptr, false), json::parse(Read(Path("a.json")), nullptr, false));

    const auto story = Story(Path("a.json"), {"goal", "miss"});
    EXPECT_EQ(story.size(), 2u) << ::testing::PrintToString(story);
    EXPECT_EQ(Story(Path("b.json"), {"input"}), Story(Path("a.json"), {"input"})) << "the script's own lines";
}

// Bytes that are not UTF-8 in a link or in the data folder's name reach log lines, and so the
// report: they are written replaced, and the run ends as any other.
TEST_F(RecordingRunTest, AReportCarriesLogLinesThatAreNotUtf8) {
    const std::string data = Path("data-\xff-folder");
    const Ran ran = Run({"--headless", "--frames", "30", "--data-dir", data, "--deep-link",
                         "curlshot://open?deep_link_value=12_%FF", "--report", Path("report.json")});
    EXPECT_EQ(ran.status, 0) << ran.output;
    const json report = json::parse(Read(Path("report.json")), nullptr, false);
    ASSERT_TRUE(report.is_object()) << Read(Path("report.json"));
    EXPECT_NE(report.dump().find("12_\xef\xbf\xbd"), std::string::npos) << "the byte is replaced by U+FFFD";
}

// A virtual display of the test's own. On the display the whole suite shares, a window another
// test opens takes the input focus, and a window that loses it cancels a press under way, as it
// should; a session's swipe must not depend on what else runs. Without Xvfb it is left empty
// and the session uses the shared display.
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addclose(&files, fds[0]);
        posix_spawn_file_actions_adddup2(&files, fds[1], 3);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool spawned = posix_spawnp(&pid_, "Xvfb", &files, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        if (!spawned) pid_ = -1;
        // The server writes its display number once it takes connections; end of file means
        // it could not start.
        std::string number;
        char c = 0;
        while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~OwnDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    std::string name;  // ":N", or empty

private:
    pid_t pid_ = -1;
};

TEST_F(RecordingRunTest, AWindowedSessionReplaysHeadlessWithTheSameGoalsAndMisses) {
    if (!engine::Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // A shot, then Escape (the pause panel), MAIN MENU, and Escape and Return on the menu's
    // quit card: the session lasts the same game time however fast the window draws. The
    // steps come after the goal's replay has ended and lie further apart than the longest
    // frame, so each finds what it answers. On a loaded machine a window's
    // long frames (up to a third of a second) run fewer physics steps than their game time,
    // so the swipe waits well past the start of play and the shot gets ample time.
    const std::string script = Write("session.json", R"({"actions": [
        {"at": 1.2, "do": "swipe", "end": [-60, 380], "bend": [0, 190]},
        {"at": 8.5, "do": "key", "key": "Escape"},
        {"at": 9.0, "do": "click", "path": "Canvas/PauseMenu/Btn_Menu"},
        {"at": 10.0, "do": "key", "key": "Escape"},
        {"at": 10.5, "do": "key", "key": "Return"}]})");
    const std::string recording = Path("window.rec");
    // A sanitizer build's leak check cannot tell the GL driver's buffers from ours once the
    // window has closed and unloaded the driver; the game's own code is checked headless.
    std::vector<std::string> environment{"ASAN_OPTIONS=" + std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") +
                                         ":detect_leaks=0"};
    const OwnDisplay display;
    if (!display.name.empty()) environment.push_back("DISPLAY=" + display.name);
    const Ran windowed =
        Run({"--scene", "1", "--game-type", "Practice", "--input", script, "--frames", "900", "--record", recording,
             "--report", Path("window.json"), "--data-dir", Path("data-1")},
            environment);
    if (windowed.status == 1 && windowed.output.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no OpenGL window";
    ASSERT_EQ(windowed.status, 0) << windowed.output;
    std::string error;
    const auto parsed = Recording::Parse(Read(recording), error);
    ASSERT_TRUE(parsed) << error;
    // No --seed: the run picked one, and the recording keeps it.
    EXPECT_NE(windowed.output.find("Random seed " + std::to_string(parsed->seed) + " "), std::string::npos)
        << windowed.output;
    EXPECT_LT(parsed->frames.size(), 900u) << "the game quit by itself";
    std::set<float> durations;
    for (const auto& f : parsed->frames) durations.insert(f.delta);
    EXPECT_GT(durations.size(), 1u) << "a window's frames last as long as they take";

    const Ran replayed = Run({"--replay", recording, "--report", Path("replay.json"), "--data-dir", Path("data-2")});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    // On a loaded machine the shot may still be in the air when the session ends; whatever
    // it did by then, the replay does the same.
    EXPECT_FALSE(Story(Path("window.json"), {"kick"}).empty()) << "the swipe kicked";
    EXPECT_EQ(Story(Path("replay.json"), {"kick", "goal", "miss"}),
              Story(Path("window.json"), {"kick", "goal", "miss"}));
}

TEST_F(RecordingRunTest, TheProgramRefusesABadReplayBeforeItStarts) {
    const std::string good = Write("good.rec", kHeader + "\n" + R"({"frame": 0, "dt": 0.02})" + "\n");
    const std::string v2 = Write("v2.rec", R"({"recording": "curlshot", "version": 2})");
    const std::string badEvent =
        Write("event.rec", kHeader + "\n" + R"({"frame": 0, "dt": 0.02})" + "\n" +
                               R"({"frame": 1, "dt": 0.02, "events": [{"type": "press", "time": 1}]})" + "\n");
    const std::string badEquip = Write(
        "equip.rec",
        R"({"recording": "curlshot", "version": 1, "seed": 5, "scene": 1, "gameType": "Practice", "size": [540, 960], "equip": "hat=2"})");
    const std::string badScene = Write(
        "scene.rec",
        R"({"recording": "curlshot", "version": 1, "seed": 5, "scene": 99, "gameType": "Practice", "size": [540, 960]})");
    const std::string nul = Write("nul.rec", kHeader + "\n" + std::string(1, '\0'));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--replay", good, "--input", good}, "cannot be combined with --input"},
        {{"--replay", good, "--autoplay"}, "cannot be combined with --autoplay"},
        {{"--replay", good, "--record", Path("again.rec")}, "cannot be combined with --record"},
        {{"--replay", good, "--seed", "4"}, "--seed cannot be given with it"},
        {{"--replay", Path("missing.rec")}, "cannot read the recording"},
        {{"--replay", nul}, "nul.rec' holds a NUL byte at line 2, column 1"},
        {{"--input", folder.string()}, "cannot read the scenario: '" + folder.string() + "' is a folder"},
        {{"--headless", "--frames", "1", "--frame-time", "nan"}, "--frame-time must be a number of seconds"},
        {{"--replay", v2}, "v2.rec: line 1: version 2 is not one this build reads"},
        {{"--replay", badEvent}, "event.rec: line 3: event 0: 'type' must be"},
        {{"--replay", badEquip}, "equip.rec: line 1: 'equip'"},
        {{"--replay", badScene}, "scene 99, which is not in this build"},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(c.args);
        EXPECT_EQ(ran.status, 2) << c.says;
        EXPECT_NE(ran.output.find(c.says), std::string::npos) << ran.output;
    }
    EXPECT_FALSE(fs::exists(Path("again.rec"))) << "a refused replay records nothing";
}

}  // namespace

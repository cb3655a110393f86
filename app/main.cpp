// curlshot: the game, in a window or headless.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "app/scenario/Bot.h"
#include "app/scenario/Recording.h"
#include "app/scenario/Scenario.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/core/FileWriter.h"
#include "engine/core/GameData.h"
#include "engine/core/Version.h"
#include "engine/core/TextFile.h"
#include "engine/input/Gamepads.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WindowPlace.h"
#include "engine/services/Analytics.h"
#include "engine/services/AppLinkOpener.h"
#include "engine/services/Attribution.h"
#include "engine/services/DeepLinkHandoff.h"
#include "engine/services/Language.h"
#include "engine/services/Spawn.h"
#include "engine/services/Https.h"
#include "engine/services/DesktopNotifications.h"
#include "engine/services/UrlOpener.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/actors/EquipForRun.h"
#include "game/rewards/ELocalNotification.h"
#include "game/ui/FPS.h"
#include "game/ui/GameSettings.h"
#include "game/util/BuildSettings.h"
#include "game/util/Strings.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"
#include "scenes/art/ArtKit.h"

namespace {

struct Options {
    std::string language;
    bool headless = false;
    int frames = -1;
    float frameTime = 1.0f / 60.0f;
    int scene = 0;
    std::string logLevel = "info";
    long long seed = -1;
    std::string dataDir;
    std::string size = "540x960";
    std::string screenshot;
    std::string gameType;
    std::string input;
    std::string report;
    bool autoplay = false;
    std::string autoplayHand;  // "mouse" (the flag alone) or "pad"
    int shots = 0;
    std::string equip;
    std::string record;
    std::string replay;
    std::string caFile;
    std::string sendNotification;
    std::string openedFromNotification;
    bool fps = false;
    bool fullscreen = false;
    bool windowed = false;
    std::string softwareGl;  // "auto", "on" or "off"; empty: the setting's
};

// A game type by name or number.
std::optional<game::GameType> ParseGameType(const std::string& text) {
    // Names must match exactly, case included. The numbers are needed too: a replay hands over its
    // recorded type as a number in text form, so 2 arrives here as "2" and gives Tournament.
    if (text == "Tutorial" || text == "0") return game::GameType::Tutorial;
    if (text == "Practice" || text == "1") return game::GameType::Practice;
    if (text == "Tournament" || text == "2") return game::GameType::Tournament;
    if (text == "TimeAttack" || text == "3") return game::GameType::TimeAttack;
    return std::nullopt;
}

// The lighter renderer's choice: the flag's for this run, else the setting's.
engine::SoftwareGlChoice SoftwareGlChoiceOf(const std::string& flag, std::int32_t setting) {
    if (flag == "on" || (flag.empty() && setting == game::GameSettings::kSoftwareGlOn)) return engine::SoftwareGlChoice::On;
    if (flag == "off" || (flag.empty() && setting == game::GameSettings::kSoftwareGlOff)) return engine::SoftwareGlChoice::Off;
    return engine::SoftwareGlChoice::Detect;
}

// Scripts and recordings are hand-made or a few minutes of play: far below this.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

// "WxH" in pixels, each side 1 to 16384.
bool ParseSize(const std::string& text, int& w, int& h) {
    // sscanf does not count %n in its result, so 2 means both numbers were read, and consumed then
    // tells where reading stopped. "540x960" stops at 7 of 7 characters and passes; "540x960px"
    // stops at 7 of 9 and is refused. On failure w and h may already have been changed, so callers
    // must not use them.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &consumed) != 2 || consumed != static_cast<int>(text.size())) return false;
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// On an unknown name out is left untouched, so the caller must test the result before it reads the
// level.
bool ParseLogLevel(const std::string& text, engine::LogLevel& out) {
    if (text == "debug") out = engine::LogLevel::Debug;
    else if (text == "info") out = engine::LogLevel::Info;
    else if (text == "warning") out = engine::LogLevel::Warning;
    else if (text == "error") out = engine::LogLevel::Error;
    else return false;
    return true;
}

// Whether two paths name one file, existing or not.
bool SameFile(const std::string& a, const std::string& b) {
    // An empty path stands for an option that was not given, and it matches nothing, not even
    // another empty one.
    if (a.empty() || b.empty()) return false;
    // With error codes the calls report a path that cannot be resolved instead of throwing; such a
    // path counts as different.
    std::error_code ec1, ec2;
    const auto x = std::filesystem::weakly_canonical(a, ec1), y = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && x == y;
}

// A seed for a run that was given none, so runs differ; the log names it.
std::int32_t FreshSeed() {
    std::uint32_t bits = 0;
    try {
        // random_device may throw where the system offers no source of randomness; the low 32 bits
        // of the clock's tick count then serve instead.
        bits = std::random_device{}();
    } catch (const std::exception&) {
        bits = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    // Clearing the top bit keeps the seed from 0 to 2147483647, the range --seed accepts, so a
    // logged seed can be given back. For example 0x80000005 becomes 5.
    return static_cast<std::int32_t>(bits & 0x7FFFFFFFu);
}

// The desktop starts the game for a link as `curlshot --deep-link URL` (dist/curlshot.desktop):
// the argument after the flag is the link whatever it holds, even one that starts with '-', so a
// link can never pass for another option. Taken out of argv before the options are read; the
// flag alone at the end (the desktop had no link to give) is an ordinary start.
std::optional<std::string> TakeDeepLink(int& argc, char** argv) {
    std::optional<std::string> link;
    // The arguments that stay are moved down over the ones taken out. out never gets ahead of i,
    // so nothing unread is overwritten: {curlshot, --deep-link, X, --fps} becomes {curlshot,
    // --fps} with argc 2. If the flag comes twice, the last link wins.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--deep-link") {
            if (i + 1 < argc) link = argv[++i];
            continue;
        }
        if (arg.rfind("--deep-link=", 0) == 0) {
            // 12 is the length of "--deep-link=". With nothing after the sign the link is an empty
            // string, which still counts as given.
            link = std::string(arg.substr(12));
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    return link;
}

// A launch that only opens the game, as the menu entry does: nothing asks it for a run of its
// own (frames, a screenshot, a script, the bot, a recording), so the game already open serves.
bool PlainLaunch(const CLI::App& app) {
    for (const char* flag : {"--frames", "--screenshot", "--input", "--report", "--autoplay", "--shots", "--record",
                             "--replay", "--scene", "--game-type"})
        if (app.count(flag) > 0) return false;
    return true;
}

// A game holds the hand-off socket but did not take what this launch brought: said, and the
// launch ends rather than staying open beside it.
int HandOffFailed(const std::filesystem::path& socket, const char* what) {
    std::fprintf(stderr,
                 "curlshot: a running Curlshot listens at %s but did not take %s within %lld seconds; "
                 "nothing was handed over. Try again, or close that game first.\n",
                 socket.c_str(), what, static_cast<long long>(engine::DeepLinkHandoff::kSendDeadline.count() / 1000));
    return 4;
}

// A notification slot given on the command line; none (and a log line) for anything else.
std::optional<int> ParseSlot(const char* flag, const std::string& text) {
    long long id = -1;
    int consumed = 0;
    // The number must fill the whole text: "3x" stops after one of two characters and is refused.
    // The id is checked as a long long and narrowed to int only once it is known to be a slot, so
    // a huge value cannot wrap into a valid one.
    if (std::sscanf(text.c_str(), "%lld%n", &id, &consumed) == 1 && consumed == static_cast<int>(text.size()))
        if (game::ELocalNotificationFromId(id)) return static_cast<int>(id);
    engine::Log::Warning(std::string(flag) + " " + engine::Log::Quote(text) + " is no notification slot; ignored");
    return std::nullopt;
}

// The program again, with the data folder in use, for what the desktop starts later.
std::vector<std::string> OwnCommand() {
    std::vector<std::string> command = {engine::GameData::ProgramPath().string()};
    // The folder is spelled out because a process started later does not inherit this run's
    // --data-dir and would use the default folder. Flag and path form one argument, so a space in
    // the path does no harm.
    command.push_back("--data-dir=" + engine::DataFolder::Path().string());
    return command;
}

// How long a notification shown while the game is closed waits for a click before its sender
// gives up (the desktop keeps it on screen or in its list meanwhile).
constexpr int kNotificationWaitSeconds = 3600;

// --send-notification N: run by the user's service manager while the game is closed.
int SendScheduledNotification(int slot) {
    engine::DesktopNotificationOptions options;
    options.timers = std::make_shared<engine::SystemdUserTimers>();
    options.wakeCommand = OwnCommand();
    options.wakeCommand.push_back("--send-notification");
    options.slotCount = static_cast<int>(game::ELocalNotification::Count);
    options.takeOverTimers = false;
    options.desktopIcon = options.desktopEntry = "curlshot";
    options.appName = "Curlshot";
    engine::DesktopNotificationService service(options);
    if (service.SendScheduledNow(slot, kNotificationWaitSeconds)) {
        std::vector<std::string> launch = OwnCommand();
        launch.push_back("--opened-from-notification");
        launch.push_back(std::to_string(slot));
        std::string error;
        if (engine::SpawnDetached(launch, error, true)) return 0;
        engine::Log::Warning("Notifications: cannot start " + engine::Log::Quote(launch[0]) + ": " + error);
        return 1;
    }
    return 0;
}

// Where the window opens: at the size asked for (--size), centred; else where it was left last
// time, if a display still shows that place; else a portrait window fitted to the usable area
// of the display it was on (or the first).
engine::WindowSettings PlaceWindow(bool sizeGiven, int width, int height) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    const std::vector<engine::ScreenArea> displays = engine::Window::UsableDisplays();
    const std::optional<engine::WindowPlace> kept = engine::window_place::Load();
    std::optional<engine::WindowPlace> fitted;
    if (kept) {
        ws.fullscreen = kept->fullscreen;
        fitted = engine::window_place::Fit(*kept, displays);
        if (!fitted)
            engine::Log::Info("Window: the last place (" + std::to_string(kept->x) + ", " + std::to_string(kept->y) +
                              ") lies on no display now; the window opens at its default place");
    }
    if (sizeGiven) {
        if (fitted) ws.display = fitted->display;
        return ws;
    }
    if (fitted) {
        ws.x = fitted->x;
        ws.y = fitted->y;
        ws.width = fitted->width;
        ws.height = fitted->height;
        ws.display = fitted->display;
        return ws;
    }
    const int display = kept && kept->display < static_cast<int>(displays.size()) ? kept->display : 0;
    if (display < static_cast<int>(displays.size()) && displays[display].width > 0 && displays[display].height > 0) {
        const engine::WindowPlace p = engine::window_place::Default(displays[display], display);
        ws.x = p.x;
        ws.y = p.y;
        ws.width = p.width;
        ws.height = p.height;
        ws.display = display;
    }
    return ws;
}

// What the command line asked for, with the parser that read it: later stages ask it which
// flags were given.
struct CommandLine {
    CLI::App app{"Curlshot: swipe, curl the ball past the wall, score."};
    Options opt;
    std::optional<std::string> deepLink;
    bool Given(const char* flag) const { return app.count(flag) > 0; }
};

// Reads the flags and refuses the combinations that make no run. A value: the run ends here
// with that exit status (--help and --version end it with 0).
std::optional<int> ReadCommandLine(int& argc, char** argv, CommandLine& line) {
    line.deepLink = TakeDeepLink(argc, argv);
    CLI::App& app = line.app;
    Options& opt = line.opt;
    app.set_version_flag("--version", "curlshot " + std::string(engine::AppVersion()), "Print the version and exit");
    app.add_flag("--headless", opt.headless, "Run without a window or sound, at a fixed frame duration");
    app.add_option("--frames", opt.frames, "Run this many frames, then quit (default: until the window closes)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", opt.frameTime, "Frame duration in seconds for headless runs")
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--scene", opt.scene, "Scene to start in, by number (0 is the main menu)")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", opt.seed,
                   "Seed of the shared random generator (default: a new one each run, named in the log)")
        ->check(CLI::Range(0LL, 2147483647LL));
    app.add_option("--data-dir", opt.dataDir, "Folder for the saved profile and preferences (default: $XDG_DATA_HOME/curlshot)");
    app.add_option("--log-level", opt.logLevel, "Lowest level printed: debug, info, warning or error");
    app.add_option("--size", opt.size, "Window (or headless screen) size in pixels, WxH (default 540x960)");
    app.add_option("--screenshot", opt.screenshot, "Write a PNG of the last frame (after --frames N, default 60) and exit");
    app.add_option("--game-type", opt.gameType, "Game type of a stadium started directly: Tutorial, Practice, Tournament or TimeAttack");
    app.add_option("--input", opt.input, "Scenario script of timed actions to play (see README)");
    app.add_option("--report", opt.report, "Write a JSON report of the run to this file (see README)");
    app.add_flag("--autoplay{mouse}", opt.autoplayHand,
                 "Let the bot play the match: one line per shot and a summary on stdout; --autoplay=pad plays "
                 "with a gamepad's right stick instead of the mouse");
    app.add_option("--shots", opt.shots, "With --autoplay: quit once the bot has played this many shots (a soak run)")
        ->check(CLI::PositiveNumber);
    app.add_option("--equip", opt.equip, "Ball and obstacle skin in use for this run, such as ball=33,obstacle=3");
    app.add_option("--record", opt.record,
                   "Write the run's start and every frame's duration and input to this file, for --replay (see README)");
    app.add_option("--replay", opt.replay,
                   "Play a recording made with --record again, headless, from the same start with the same frame "
                   "durations and input; --report writes its report (see README)");
    app.add_option("--ca-file", opt.caFile,
                   "Trust only the certificate authorities in this PEM file for the game's HTTPS requests "
                   "(for the local tournament sandbox, scripts/duv-sandbox)");
    app.footer("curlshot --deep-link URL starts the game for a tournament link (curlshot://...); "
               "with a game already running, it hands the link to that game and exits.");
    app.add_option("--send-notification", opt.sendNotification,
                   "Show scheduled notification N now and exit (run by the desktop's timers while the game is closed)");
    app.add_option("--opened-from-notification", opt.openedFromNotification,
                   "The game was opened from notification N (the desktop passes this on a click)");
    app.add_flag("--fps", opt.fps, "Show the frame time and frame rate in the top-left corner");
    app.add_option("--language", opt.language,
                   "Texts in this language for this run, without changing the setting: en, de, es, pt-BR or fr");
    app.add_flag("--fullscreen", opt.fullscreen, "Open in the desktop's fullscreen (F11 or Alt+Enter switches)");
    app.add_flag("--windowed", opt.windowed, "Open in a window, whatever the last run ended in");
    app.add_option("--software-gl", opt.softwareGl,
                   "Draw as on a software rasteriser (on), as on a GPU (off), or as the driver's name tells (auto), "
                   "for this run, without changing the setting");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    opt.autoplay = line.Given("--autoplay");
    if (opt.autoplay && opt.autoplayHand != "mouse" && opt.autoplayHand != "pad") {
        std::fprintf(stderr, "curlshot: --autoplay plays with the mouse, or with --autoplay=pad a gamepad, not '%s'\n",
                     opt.autoplayHand.c_str());
        return 2;
    }
    // The range check lets NaN through (every comparison with it is false).
    if (!std::isfinite(opt.frameTime) || opt.frameTime <= 0.0f) {
        std::fprintf(stderr, "curlshot: --frame-time must be a number of seconds from 0.0001 to 1\n");
        return 2;
    }

    if (opt.fullscreen && opt.windowed) {
        std::fprintf(stderr, "curlshot: --fullscreen and --windowed cannot both be given\n");
        return 2;
    }

    if (opt.shots > 0 && !opt.autoplay) {
        std::fprintf(stderr, "curlshot: --shots counts the bot's shots; it needs --autoplay\n");
        return 2;
    }
    return std::nullopt;
}

// The console's level from --log-level, then the run's language checked against the tables.
std::optional<int> SetUpLogging(const Options& opt) {
    engine::LogLevel level;
    if (!ParseLogLevel(opt.logLevel, level)) {
        std::fprintf(stderr, "curlshot: unknown log level '%s'\n", opt.logLevel.c_str());
        return 2;
    }
    engine::Log::SetConsoleLevel(level);
    if (!opt.softwareGl.empty() && opt.softwareGl != "auto" && opt.softwareGl != "on" && opt.softwareGl != "off") {
        std::fprintf(stderr, "curlshot: --software-gl wants auto, on or off, not '%s'\n", opt.softwareGl.c_str());
        return 2;
    }
    if (!opt.language.empty() && game::Strings::BestMatch(opt.language) != opt.language) {
        std::string offered;
        for (const auto& l : game::Strings::Languages()) offered += std::string(offered.empty() ? "" : ", ") + l.tag;
        std::fprintf(stderr, "curlshot: --language wants one of %s, not '%s'\n", offered.c_str(), opt.language.c_str());
        return 2;
    }
    return std::nullopt;
}

// A replay starts where its recording did and is fed only what was recorded: the recording
// settles the scene, the size, the game type and the skins, and the run is headless.
std::optional<int> LoadReplay(CommandLine& line, std::optional<scenario::Recording>& replay) {
    Options& opt = line.opt;
    if (opt.replay.empty()) return std::nullopt;
    for (const char* flag : {"--input", "--autoplay", "--record"})
        if (line.Given(flag)) {
            std::fprintf(stderr, "curlshot: --replay plays only the recorded input; it cannot be combined with %s\n",
                         flag);
            return 2;
        }
    for (const char* flag : {"--seed", "--scene", "--game-type", "--size", "--equip", "--frame-time", "--screenshot"})
        if (line.Given(flag)) {
            std::fprintf(stderr,
                         "curlshot: --replay starts the run as it was recorded; %s cannot be given with it\n", flag);
            return 2;
        }
    std::string text, error;
    if (!engine::ReadTextFile(opt.replay, kMaxScriptBytes, text, error)) {
        std::fprintf(stderr, "curlshot: cannot read the recording: %s\n", error.c_str());
        return 2;
    }
    replay = scenario::Recording::Parse(text, error);
    if (!replay) {
        std::fprintf(stderr, "curlshot: %s: %s\n", opt.replay.c_str(), error.c_str());
        return 2;
    }
    opt.headless = true;
    opt.scene = replay->scene;
    opt.size = std::to_string(replay->width) + "x" + std::to_string(replay->height);
    opt.gameType = std::to_string(static_cast<int>(replay->gameType));
    opt.equip = replay->equip;
    return std::nullopt;
}

// The data folder this run keeps its saves in, claimed for this process; or the launch ends
// here: it only sends a due reminder, a game already open takes its link or comes forward, or
// another copy holds the folder. `handoffSocket` is where a windowed game listens for later
// launches (empty for headless runs and replays).
std::optional<int> ClaimDataFolder(const CommandLine& line, bool replaying, std::filesystem::path& handoffSocket) {
    const Options& opt = line.opt;
    const std::optional<std::string>& deepLink = line.deepLink;
    if (!opt.dataDir.empty()) engine::DataFolder::Set(opt.dataDir);
    if (line.Given("--send-notification")) {
        const std::optional<int> slot = ParseSlot("--send-notification", opt.sendNotification);
        return slot ? SendScheduledNotification(*slot) : 2;
    }
    // One game window takes the links: a second launch for a link hands it over and ends, before
    // it would find the data folder in use by that game.
    handoffSocket = opt.headless || replaying ? std::filesystem::path{} : engine::DeepLinkHandoff::DefaultSocketPath();
    if (deepLink && !handoffSocket.empty()) {
        switch (engine::DeepLinkHandoff::SendToRunningGame(handoffSocket, *deepLink)) {
            case engine::HandOff::Taken:
                engine::Log::Info("The deep link was handed to the game already running");
                return 0;
            case engine::HandOff::NoAnswer:
            case engine::HandOff::Refused:
                return HandOffFailed(handoffSocket, "the deep link");
            case engine::HandOff::NoGame:
            case engine::HandOff::OtherGame:
                break;  // this launch plays it
        }
    }
    // Two copies on one folder would overwrite each other's profile: the second one stops here.
    if (std::string holder; engine::DataFolder::Claim(&holder) == engine::FolderClaim::InUse) {
        // One game at a time: launched again from the menu, the game already open on this
        // folder comes to the front instead.
        if (!handoffSocket.empty() && PlainLaunch(line.app)) {
            switch (engine::DeepLinkHandoff::AskToComeForward(handoffSocket, engine::DataFolder::Path())) {
                case engine::HandOff::Taken:
                    engine::Log::Info("The game already running on this data folder came forward");
                    return 0;
                case engine::HandOff::NoAnswer:
                case engine::HandOff::Refused:
                    return HandOffFailed(handoffSocket, "the request to come forward");
                case engine::HandOff::NoGame:
                case engine::HandOff::OtherGame:
                    break;  // the copy holding the folder has no window that listens
            }
        }
        const std::string who = "Another copy of Curlshot" + (holder.empty() ? "" : " (process " + holder + ")");
        const std::string where = "the data folder " + engine::DataFolder::Path().string() + ".";
        const std::string what = "Close it first, or give this one a folder of its own with --data-dir.";
        std::fprintf(stderr, "curlshot: %s is using %s %s\n", who.c_str(), where.c_str(), what.c_str());
        if (deepLink)
            std::fprintf(stderr, "curlshot: the link was not handed over: no game window takes links here\n");
        // The message box does not wrap its lines. The settings are the other copy's to read:
        // it speaks the system's language.
        if (!opt.headless) {
            game::Strings::Use(game::Strings::BestMatch(engine::MessageLanguageFromEnvironment()));
            const std::string process = holder.empty() ? "" : game::Strings::Format("start.inUse.process", {holder});
            engine::Window::ShowMessage(game::T("start.inUse.title"),
                                        game::Strings::Format("start.inUse.text", {process, engine::DataFolder::Path().string()}));
        }
        return 3;
    }
    return std::nullopt;
}

// The game's data folder and the build's settings (addresses, keys), named in the log.
void LoadBuildSettings() {
    if (engine::GameData::Current().found) engine::Log::Info("Game data: " + engine::GameData::Folder().string());
    game::BuildSettings::SetCurrent(game::BuildSettings::Load(game::BuildSettings::FileToRead(engine::GameData::Folder())));
    game::Global::ApplySettings(game::BuildSettings::Current());
    engine::Log::Info(game::BuildSettings::Current().Describe());
}

// What the run was handed besides flags: the screen's size, the trusted authorities, the game
// type and skins of a direct start, the scenario script and the recording's file. Each is
// refused before anything is built.
std::optional<int> ReadRunInputs(const Options& opt, int& width, int& height, scenario::Script& script) {
    if (!ParseSize(opt.size, width, height)) {
        std::fprintf(stderr, "curlshot: --size wants WxH in pixels, such as 540x960, not '%s'\n", opt.size.c_str());
        return 2;
    }
    if (!opt.caFile.empty() && !std::filesystem::is_regular_file(opt.caFile)) {
        std::fprintf(stderr, "curlshot: --ca-file: '%s' is not a file\n", opt.caFile.c_str());
        return 2;
    }
    if (opt.headless && !opt.screenshot.empty()) {
        std::fprintf(stderr, "curlshot: --screenshot needs a window; it cannot be combined with --headless\n");
        return 2;
    }

    if (!opt.gameType.empty()) {
        const auto type = ParseGameType(opt.gameType);
        if (!type) {
            std::fprintf(stderr, "curlshot: --game-type wants Tutorial, Practice, Tournament or TimeAttack, not '%s'\n",
                         opt.gameType.c_str());
            return 2;
        }
        game::Global::m_GameType = *type;
    }
    if (!opt.equip.empty()) {
        std::string error;
        game::g_EquipForRun = game::EquipForRun::Parse(opt.equip, error);
        if (!game::g_EquipForRun) {
            if (!opt.replay.empty())
                std::fprintf(stderr, "curlshot: %s: line 1: 'equip': %s\n", opt.replay.c_str(), error.c_str());
            else
                std::fprintf(stderr, "curlshot: --equip: %s\n", error.c_str());
            return 2;
        }
    }
    if (!opt.input.empty()) {
        std::string text, error;
        if (!engine::ReadTextFile(opt.input, kMaxScriptBytes, text, error)) {
            std::fprintf(stderr, "curlshot: cannot read the scenario: %s\n", error.c_str());
            return 2;
        }
        auto parsed = scenario::Script::Parse(text, error);
        if (!parsed) {
            std::fprintf(stderr, "curlshot: %s: %s\n", opt.input.c_str(), error.c_str());
            return 2;
        }
        script = std::move(*parsed);
    }
    for (const std::string* other : {&opt.input, &opt.report})
        if (!opt.record.empty() && SameFile(opt.record, *other)) {
            std::fprintf(stderr, "curlshot: --record would write over '%s'; give it a file of its own\n", other->c_str());
            return 2;
        }
    if (!opt.record.empty() && !std::ofstream(opt.record, std::ios::binary | std::ios::trunc)) {
        std::fprintf(stderr, "curlshot: cannot write the recording '%s'\n", opt.record.c_str());
        return 2;
    }
    return std::nullopt;
}

// Loads Mesa's GL driver on a worker while the display comes up: the driver and the LLVM it
// links take longer to load than anything else in a window's start, and the GL context then
// finds them loaded. With the flags Mesa's loader opens it with, so its own open is only a
// count. Where NVIDIA's driver runs, it brings its own GL and Mesa's is left alone.
std::jthread PreloadGlDriver() {
    return std::jthread([] {
        std::error_code ec;
        if (std::filesystem::exists("/proc/driver/nvidia/version", ec)) return;
        std::vector<std::string> folders;
#if defined(CURLSHOT_LIBRARY_ARCHITECTURE)
        folders.push_back("/usr/lib/" CURLSHOT_LIBRARY_ARCHITECTURE "/dri");
#endif
        folders.insert(folders.end(), {"/usr/lib64/dri", "/usr/lib/dri"});
        for (const std::string& folder : folders) {
            // Every Mesa driver of the gallium family is this one file under other names.
            const std::string driver = folder + "/swrast_dri.so";
            if (::access(driver.c_str(), R_OK) == 0 && dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL)) return;
        }
    });
}

// The window's icon, in pixels a side.
constexpr int kIconSize = 128;

// The running game: the engine and what main() makes beside it. Members go in reverse order,
// so the scripted players go before the pads, the hand-off listener and the engine.
struct Game {
    // The engine is the root: it owns the window, input, UI and audio it is given, and
    // destroys them after every scene.
    engine::Engine engine;
    // Made after the engine, so it stops listening before the engine goes.
    engine::DeepLinkHandoff handoff;
    engine::RenderSystem* renderer = nullptr;  // none in a headless run
    engine::InputSystem* input = nullptr;
    engine::UiSystem* ui = nullptr;
    std::unique_ptr<engine::SdlGamepads> gamepads;
    std::unique_ptr<scenario::Runner> runner;
    std::unique_ptr<scenario::Bot> bot;
    std::unique_ptr<scenario::Recorder> recorder;
    std::unique_ptr<scenario::Replayer> replayer;
    bool textsChosen = false;  // the run's language is in use
};

// The texts of --language for this run, else of the player's setting; once.
void UseRunLanguage(Game& game, const Options& opt) {
    if (game.textsChosen) return;
    game.textsChosen = true;
    game::Strings::Use(opt.language.empty() ? game::GameSettings::Current().language : opt.language);
}

// The sound, the scenes, the HTTPS trust, a replay's openers and the link hand-off: what the
// engine is given before anything is seeded or shown.
void ProvideEngineServices(Game& game, const CommandLine& line, bool replaying, const std::filesystem::path& handoffSocket) {
    const Options& opt = line.opt;
    engine::Engine& engine = game.engine;
    engine.drawsFrames = !opt.headless;
    // Headless runs never touch a sound device; sounds still keep time.
    engine::AudioSettings audioSettings;
    audioSettings.headless = opt.headless;
    engine.Make<engine::AudioSystem>(audioSettings);
    scenes::RegisterAll(engine);
    if (!opt.caFile.empty()) engine.Make<engine::CurlHttpClient>(engine).trustedCaFile = opt.caFile;
    if (replaying) {
        // Playing a session again must not open the store page again in a browser.
        engine.Provide<engine::UrlOpener>(std::make_shared<engine::RecordingUrlOpener>());
        engine.Provide<engine::AppLinkOpener>(std::make_shared<engine::RecordingAppLinkOpener>());
    }
    if (!handoffSocket.empty()) {
        // The window comes to the front for a link too: the player clicked it to play. Asked
        // through the window's queue, so a minimised game, asleep in it, wakes up for it.
        game.handoff.SetWake(&engine::Window::RequestRaise);
        game.handoff.Listen(
            engine, handoffSocket, [](const std::string& url) { engine::DesktopAttributionService::Deliver(url); },
            [] { engine::Log::Info("A later launch asked the game to come forward"); }, engine::DataFolder::Path());
    }
    if (line.deepLink) engine::DesktopAttributionService::Deliver(*line.deepLink);
}

// The shared random generator's seed: the recording's, --seed's, or a fresh one named in the log.
std::int32_t SeedRandom(const Options& opt, const std::optional<scenario::Recording>& replay) {
    std::int32_t seed = 0;
    if (replay)
        seed = replay->seed;
    else if (opt.seed >= 0)
        seed = static_cast<std::int32_t>(opt.seed);
    else
        seed = FreshSeed();
    engine::Random::InitState(seed);
    game::Global::m_RunSeed = seed;
    if (replay) {
        engine::Log::Info("Replaying '" + opt.replay + "': " + std::to_string(replay->frames.size()) +
                          " frames from scene " + std::to_string(replay->scene) + ", seed " + std::to_string(seed));
    } else if (opt.seed < 0) {
        engine::Log::Info("Random seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                          " plays with the same chances again)");
    }
    return seed;
}

// A scene this build lacks: a recording that starts there is refused, --scene falls back to the menu.
std::optional<int> CheckStartScene(Options& opt, bool replaying, const engine::Engine& engine) {
    if (replaying && opt.scene >= engine.SceneCountInBuild()) {
        std::fprintf(stderr, "curlshot: %s: it starts in scene %d, which is not in this build\n", opt.replay.c_str(),
                     opt.scene);
        return 2;
    }
    if (opt.scene >= engine.SceneCountInBuild()) {
        engine::Log::Error("Scene " + std::to_string(opt.scene) + " is not in the build; starting in scene 0");
        opt.scene = 0;
    }
    return std::nullopt;
}

// Reminders: kept in the data folder; a windowed game shows them on the desktop and hands
// them to the user's service manager when it closes. Headless runs touch neither.
void ProvideNotifications(engine::Engine& engine, const CommandLine& line) {
    const Options& opt = line.opt;
    engine::DesktopNotificationOptions notes;
    notes.useBus = !opt.headless;
    if (!opt.headless) {
        notes.timers = std::make_shared<engine::SystemdUserTimers>();
        notes.wakeCommand = OwnCommand();
        notes.wakeCommand.push_back("--send-notification");
    }
    notes.slotCount = static_cast<int>(game::ELocalNotification::Count);
    // The desktop entry and icon an installation ships (dist/).
    notes.desktopIcon = notes.desktopEntry = "curlshot";
    notes.appName = "Curlshot";
    auto service = std::make_shared<engine::DesktopNotificationService>(notes);
    if (line.Given("--opened-from-notification"))
        if (const std::optional<int> slot = ParseSlot("--opened-from-notification", opt.openedFromNotification))
            service->SetLaunchNotification(*slot);
    engine.Provide<engine::NotificationService>(service);
}

// The window and its renderer, showing the loading screen; `width` and `height` become its
// drawable area. Fails (status 1) where no window can be opened.
std::optional<int> OpenWindow(Game& game, const CommandLine& line, int& width, int& height) {
    const Options& opt = line.opt;
    // The display and the GL context take most of a start: meanwhile the worker paints the
    // window's icon and the atlas of the loading screen's face, which its text is drawn into.
    const engine::ImageRef icon =
        engine::Image::Deferred("AppIcon", kIconSize, kIconSize, [] { return scenes::art::AppIcon(kIconSize); });
    std::vector<engine::ImageRef> ahead{icon};
    if (const engine::Font* face = engine::Font::Default(engine::FontFace(true))) ahead.push_back(face->Atlas());
    engine::Image::PaintAhead(ahead);
    engine::WindowSettings ws = PlaceWindow(line.Given("--size"), width, height);
    if (opt.fullscreen) ws.fullscreen = true;
    if (opt.windowed) ws.fullscreen = false;
    icon->Realize();
    ws.icon = icon;
    ws.msaaSamples = game::GameSettings::Current().multisampling;
    ws.softwareGl = SoftwareGlChoiceOf(opt.softwareGl, game::GameSettings::Current().softwareGl);
    std::unique_ptr<engine::Window> window = engine::Window::Open(ws);
    if (!window) {
        std::fprintf(stderr, "curlshot: no window could be opened; run with --headless where there is no display\n");
        return 1;
    }
    // The screen is the window's drawable area, which the display's density may make
    // larger than the window.
    width = window->Width();
    height = window->Height();
    window->AddEventListener(&engine::Input::HandleSdlEvent);
    window->AddEventListener([w = window.get()](const SDL_Event& e) {
        if (engine::Window::IsRaiseRequest(e)) w->Raise();
    });
    game.renderer = &game.engine.Make<engine::RenderSystem>(std::move(window));
    game.engine.AddSystem(game.renderer);
    // The first scene takes a moment to build: the window shows the loading screen meanwhile,
    // in the run's language, as the scenes' own loading panels say it.
    UseRunLanguage(game, opt);
    game.renderer->ShowPlainScreen(engine::Color::Hex(scenes::kLoadingColour), game::T(scenes::kLoadingLine),
                                   scenes::kLoadingTextSize);
    return std::nullopt;
}

// The screen's size, the settings and language, input, UI and focus; in a window the pads,
// their rumble and the UI's painter too.
void MakeInputAndUi(Game& game, const Options& opt, int width, int height) {
    engine::Engine& engine = game.engine;
    engine::Screen::SetSize(width, height);
    game::GameSettings::Current().Apply(engine);
    UseRunLanguage(game, opt);
    game.input = &engine.Make<engine::InputSystem>(engine);
    game.ui = &engine.Make<engine::UiSystem>(engine);
    engine.Make<engine::FocusSystem>(engine);
    if (game.renderer) {
        // Pads plug in and out at any time, from SDL's database of makes, SDL_GAMECONTROLLERCONFIG
        // and a gamecontrollerdb.txt of the player's or of the game's data.
        std::vector<std::filesystem::path> mappings{engine::DataFolder::Path() / "gamecontrollerdb.txt"};
        if (engine::GameData::Current().found) mappings.push_back(engine::GameData::Folder() / "gamecontrollerdb.txt");
        game.gamepads = std::make_unique<engine::SdlGamepads>(mappings);
        game.renderer->GetWindow().AddEventListener(
            [pads = game.gamepads.get()](const SDL_Event& e) { pads->HandleSdlEvent(e); });
        engine.Provide<engine::PadRumble>(std::make_shared<engine::SdlPadRumble>());
    }
    if (game.renderer) engine::Canvas::SetPainter(&game.renderer->Painter());
}

// The script's runner, the bot, the recorder and the replayer, as the run asked; made before
// the first scene loads, so the timeline starts with it. Fails (status 2) when the recording
// cannot be written.
std::optional<int> MakeScriptedPlayers(Game& game, const Options& opt, scenario::Script& script,
                                       std::optional<scenario::Recording>& replay, std::int32_t seed, int width,
                                       int height) {
    engine::Engine& engine = game.engine;
    const bool scenarioRun = !opt.input.empty() || !opt.report.empty();
    if (scenarioRun) game.runner = std::make_unique<scenario::Runner>(engine, *game.input, *game.ui, std::move(script));
    if (opt.autoplay)
        game.bot = std::make_unique<scenario::Bot>(engine, *game.input, stdout, static_cast<std::uint32_t>(seed),
                                                   opt.autoplayHand == "pad" ? scenario::Bot::Hand::Pad
                                                                             : scenario::Bot::Hand::Pointer);
    if (game.bot) game.bot->SetShotLimit(static_cast<std::size_t>(opt.shots));
    if (!opt.record.empty()) {
        scenario::Recording start;
        start.seed = seed;
        start.scene = opt.scene;
        start.gameType = game::Global::m_GameType;
        start.width = width;
        start.height = height;
        start.equip = opt.equip;
        game.recorder = std::make_unique<scenario::Recorder>(engine, *game.input, start, opt.record);
        if (!game.recorder->Ok()) {
            std::fprintf(stderr, "curlshot: cannot write the recording '%s'\n", opt.record.c_str());
            return 2;
        }
        if (game.runner) game.runner->SetScriptListener(game.recorder.get());
    }
    if (replay)
        game.replayer =
            std::make_unique<scenario::Replayer>(engine, *game.input, *game.ui, game.runner.get(), std::move(*replay));
    return std::nullopt;
}

// The first scene, then frames until the run ends: a replay's, the window's (a screenshot's
// sixty by default), a script's or plain headless ones (600 by default; a bot's shot limit
// ends the run by itself). The status so far: 1 for a screenshot that was not written.
int RunGameLoop(Game& game, const Options& opt) {
    game.engine.LoadSceneNow(opt.scene);
    if (opt.fps) {
        engine::GameObject& counter = engine::GameObject::Create("FPS");
        counter.AddComponent<game::FPS>();
        engine::GameObject::DontDestroyOnLoad(counter);
    }
    int status = 0;
    if (game.replayer) {
        game.replayer->Run(opt.frames);
    } else if (game.renderer) {
        int frames = opt.frames;
        if (!opt.screenshot.empty() && frames <= 0) frames = 60;
        game.renderer->Run(game.engine, frames, opt.screenshot);
        if (!opt.screenshot.empty() && !game.renderer->LastScreenshotOk()) status = 1;
    } else if (game.runner) {
        // A shot limit ends the run by itself, with a report or without.
        game.runner->Run(opt.frames >= 0 ? opt.frames : (opt.shots > 0 && game.bot ? -1 : 600), opt.frameTime);
    } else {
        // A shot limit ends the run by itself.
        const int frames = opt.frames >= 0 ? opt.frames : (opt.shots > 0 && game.bot ? -1 : 600);
        game.engine.RunFrames(frames, opt.frameTime);
    }
    return status;
}

// Every way out ends here: the recording closed, the window's place kept, the quit hooks, the
// reminders handed to the desktop, the last save, the report and the bot's summary. The exit
// status: the loop's, or 1 for what the run was asked for and could not write.
int ShutDown(Game& game, const Options& opt, int status) {
    engine::Engine& engine = game.engine;
    if (game.recorder) {
        if (game.runner) game.runner->SetScriptListener(nullptr);
        if (!game.recorder->Finish()) {
            std::fprintf(stderr, "curlshot: cannot write the recording '%s'\n", opt.record.c_str());
            status = 1;
        }
    }
    // Where the window is now is where it opens next time.
    if (game.renderer) engine::window_place::Save(game.renderer->GetWindow().Place());
    engine.SendApplicationQuit();
    // After the quit hooks, which set the reminders.
    engine::NotificationService::Current().HandOff();
    engine.Provide<engine::NotificationService>(nullptr);
    engine::Canvas::SetPainter(nullptr);
    // After the quit hooks, so what they change is kept too.
    const bool saved = engine::Storage::SaveAll();
    engine::Analytics::WaitForPendingChecks();
    engine::Log::Info("Ran " + std::to_string(engine.GetClock().frameCount) + " frames in scene '" +
                      engine.ActiveScene()->Name() + "'");
    if (game.runner && !opt.report.empty()) {
        // Log lines and names may hold bytes that are not UTF-8 (a link, a folder's name): they
        // are written replaced rather than ending the run.
        const std::string text =
            game.runner->Report().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        if (std::string error; !engine::WriteWholeFile(opt.report, text, error)) {
            std::fprintf(stderr, "curlshot: the report is not written: %s\n", error.c_str());
            status = 1;
        }
    }
    // A check or a script must not take a run whose progress was lost for a good one.
    if (!saved && opt.headless) {
        std::fprintf(stderr, "curlshot: progress could not be saved (the log says why)\n");
        if (status == 0) status = 1;
    }
    game.runner.reset();
    if (game.bot) std::printf("autoplay: %s\n", game.bot->Summary().c_str());
    game.bot.reset();
    return status;
}

// A window's run ends here once ShutDown has saved: the databases closed, the hand-off socket
// taken away, what was printed flushed, and the process is gone. Freeing every scene, picture
// and GL object one by one (and then the context that would free them anyway) only keeps the
// player waiting on a closed window: the system takes the memory, the display and the sound
// device back at once.
[[noreturn]] void LeaveWindow(Game& game, int status) {
    game.handoff.Stop();
    engine::Storage::CloseAll(false);
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    engine::GameData::SetProgramName(argc > 0 ? argv[0] : nullptr);
    CommandLine line;
    Options& opt = line.opt;
    if (const std::optional<int> end = ReadCommandLine(argc, argv, line)) return *end;
    if (const std::optional<int> end = SetUpLogging(opt)) return *end;
    // A signal ends the run the way the window's close does: quit hooks (an open match-end
    // panel pays), the last save, the report.
    engine::Engine::QuitOnTerminationSignals();

    std::optional<scenario::Recording> replay;
    if (const std::optional<int> end = LoadReplay(line, replay)) return *end;
    std::filesystem::path handoffSocket;
    if (const std::optional<int> end = ClaimDataFolder(line, replay.has_value(), handoffSocket)) return *end;
    LoadBuildSettings();
    int width = 0, height = 0;
    scenario::Script script;
    if (const std::optional<int> end = ReadRunInputs(opt, width, height, script)) return *end;
    // Joined (at once: the window needed the driver) before the first frame, or on any way out.
    std::jthread preload;
    if (!opt.headless) preload = PreloadGlDriver();

    Game game;
    ProvideEngineServices(game, line, replay.has_value(), handoffSocket);
    const std::int32_t seed = SeedRandom(opt, replay);
    if (const std::optional<int> end = CheckStartScene(opt, replay.has_value(), game.engine)) return *end;
    ProvideNotifications(game.engine, line);
    if (!opt.headless)
        if (const std::optional<int> end = OpenWindow(game, line, width, height)) return *end;
    MakeInputAndUi(game, opt, width, height);
    if (const std::optional<int> end = MakeScriptedPlayers(game, opt, script, replay, seed, width, height)) return *end;

    if (preload.joinable()) preload.join();
    const int status = ShutDown(game, opt, RunGameLoop(game, opt));
    if (game.renderer) LeaveWindow(game, status);
    return status;
}

// curlshot in a web page: the same engine, scenes and game as the desktop program, with the
// browser's forms of the platform services. The browser runs the frames (one per display
// refresh), saves live in IndexedDB (mounted by pre.js before this runs), and the page's
// script (shell.html and the tests) reads the game's report lines from the console.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/scenario/Scenario.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/core/GameData.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/BrowserServices.h"
#include "engine/services/DeepLinkUrl.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/match/BallController.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/util/BuildSettings.h"
#include "game/util/Global.h"
#include "scenes/Scenes.h"

namespace {

// Where pre.js mounts the page's IndexedDB store.
constexpr const char* kSavesFolder = "/saves";

EM_JS(char*, QueryValue, (const char* key), {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(key));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var buffer = _malloc(size);
    stringToUTF8(value, buffer, size);
    return buffer;
});

EM_JS(int, PageWidth, (), { return Math.max(1, Math.round(window.innerWidth)); });
EM_JS(int, PageHeight, (), { return Math.max(1, Math.round(window.innerHeight)); });

std::optional<std::string> Query(const char* key) {
    char* raw = QueryValue(key);
    if (!raw) return std::nullopt;
    std::string value = raw;
    std::free(raw);
    return value;
}

// What the page's script and its tests read: the first menu frame's time, the frame times of
// the last frames, and the scenario report (events, profile, panels) on request.
class PageWatch : public engine::EngineSystem {
public:
    explicit PageWatch(engine::Engine& engine) : engine_(engine) {}
    void EndFrame() override {
        const float dt = engine_.GetClock().unscaledDeltaTime;
        frameSeconds_[next_++ % kFrames] = dt;
        if (!firstFrameSaid_ && engine_.ActiveScene() && engine_.ActiveScene()->Index() == 0) {
            firstFrameSaid_ = true;
            std::printf("curlshot-page first-menu-frame %.0f ms\n", emscripten_get_now());
        }
    }
    // The mean frame time of the last frames, in milliseconds.
    double MeanFrameMs() const {
        const int n = next_ < kFrames ? next_ : kFrames;
        if (n == 0) return 0.0;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += frameSeconds_[i];
        return sum * 1000.0 / n;
    }

private:
    static constexpr int kFrames = 120;
    engine::Engine& engine_;
    float frameSeconds_[kFrames] = {};
    int next_ = 0;
    bool firstFrameSaid_ = false;
};

struct Page {
    engine::Engine engine;
    engine::RenderSystem* renderer = nullptr;
    std::unique_ptr<scenario::Runner> runner;
    std::unique_ptr<PageWatch> watch;
};
Page* g_page = nullptr;

// A page is closed or put away without warning: what is kept must be in IndexedDB by then.
bool SaveNow() { return engine::Storage::SaveAll(); }

// (The window hears of it from SDL too, and tells the game it went to the background.)
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (g_page && event->hidden) SaveNow();
    return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void*) {
    if (g_page) {
        g_page->engine.SendApplicationQuit();
        SaveNow();
    }
    return nullptr;  // no "leave this page?" question
}

}  // namespace

// The scenario report of the page so far, as one console line.
extern "C" EMSCRIPTEN_KEEPALIVE void curlshot_report() {
    if (!g_page || !g_page->runner) return;
    nlohmann::ordered_json report = g_page->runner->Report();
    report["page"] = {{"meanFrameMs", g_page->watch->MeanFrameMs()},
                      {"screen", {engine::Screen::Width(), engine::Screen::Height()}}};
    std::printf("curlshot-report %s\n", report.dump().c_str());
}

// A few figures of the game now, cheap enough to ask for every frame (the full report is not):
// the scene, the match's type, the coins, the kicks and goals so far and the last shot's end.
extern "C" EMSCRIPTEN_KEEPALIVE const char* curlshot_status() {
    static std::string out;
    if (!g_page) return "";
    nlohmann::json status;
    status["scene"] = g_page->engine.ActiveSceneIndex();
    // As a number: Tutorial 0, Practice 1, Tournament 2, TimeAttack 3.
    status["gameType"] = game::GameLogic::instance.Get() ? nlohmann::json(static_cast<int>(game::Global::m_GameType))
                                                         : nlohmann::json(nullptr);
    status["coins"] = game::InventoryController::m_PlayerData ? nlohmann::json(game::InventoryController::m_ObsCoins)
                                                              : nlohmann::json(nullptr);
    int kicks = 0, goals = 0;
    for (const scenario::Event& e : g_page->runner->Events()) {
        kicks += e.kind == "kick";
        goals += e.kind == "goal";
    }
    status["kicks"] = kicks;
    status["goals"] = goals;
    const auto& shots = g_page->runner->Shots().Shots();
    status["lastShot"] = shots.empty() ? nlohmann::json(nullptr)
                                       : nlohmann::json{{"result", shots.back().result}, {"stopped", shots.back().stopped}, {"finished", shots.back().finished}};
    // Swipes the ball refused (pressed beside it, too slow, downward) and the last one's kind.
    game::GameLogic* logic = game::GameLogic::instance.Get();
    if (game::BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr)
        status["refusedSwipes"] = {ball->m_SwipeFailures, static_cast<int>(ball->m_LastSwipeFailure)};
    status["meanFrameMs"] = g_page->watch->MeanFrameMs();
    const engine::RenderSystem::Stats& drawn = g_page->renderer->LastFrameStats();
    status["drawn"] = {{"meshes", drawn.meshes}, {"drawCalls", drawn.drawCalls}, {"particles", drawn.particles},
                       {"trails", drawn.trails}, {"uiQuads", drawn.uiQuads}};
    status["screen"] = {engine::Screen::Width(), engine::Screen::Height()};
    out = status.dump();
    return out.c_str();
}

// Where the page's tests (and anyone at the console) find things on screen, in the game's
// screen pixels (x right, y up from the bottom-left corner): a UI object by name or path, and
// the ball in play. An empty text when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* curlshot_locate(const char* name) {
    static std::string out;
    out.clear();
    if (!g_page || !name) return out.c_str();
    if (const auto rect = g_page->engine.Get<engine::UiSystem>()->ScreenRectOf(name))
        out = nlohmann::json{{"x", rect->x}, {"y", rect->y}, {"w", rect->width}, {"h", rect->height}}.dump();
    return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* curlshot_ball() {
    static std::string out;
    out.clear();
    game::GameLogic* logic = game::GameLogic::instance.Get();
    game::BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
    engine::Camera* camera = engine::Camera::Main();
    if (ball && camera) {
        const engine::Vector3 at = camera->WorldToScreenPoint(ball->GetTransform().Position());
        out = nlohmann::json{{"x", at.x}, {"y", at.y}}.dump();
    }
    return out.c_str();
}

int main() {
    // The shipped data, packed into the page at /share/curlshot (web/CMakeLists.txt).
    setenv(engine::GameData::kOverrideVariable, "/share/curlshot", 1);
    engine::Log::SetConsoleLevel(Query("log") == std::optional<std::string>("debug") ? engine::LogLevel::Debug
                                                                                     : engine::LogLevel::Info);
    engine::DataFolder::Set(std::string(kSavesFolder) + "/curlshot");
    if (engine::GameData::Current().found) engine::Log::Info("Game data: " + engine::GameData::Folder().string());
    // The page carries the placeholders of data/settings.json only: no key of any platform.
    game::BuildSettings::SetCurrent(game::BuildSettings::Load(game::BuildSettings::FileToRead(engine::GameData::Folder())));
    game::Global::ApplySettings(game::BuildSettings::Current());

    g_page = new Page();  // lives as long as the page; the browser runs its frames
    engine::Engine& engine = g_page->engine;
    engine::UseBrowserServices(engine);
    engine.Make<engine::AudioSystem>(engine::AudioSettings{});
    scenes::RegisterAll(engine);

    std::int32_t seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(emscripten_random() * 2147483647.0));
    if (const auto text = Query("seed")) {
        char* end = nullptr;
        const long value = std::strtol(text->c_str(), &end, 10);
        if (end && *end == '\0' && value >= 0 && value <= 2147483647) seed = static_cast<std::int32_t>(value);
        else engine::Log::Warning("Page: seed " + engine::Log::Quote(*text) + " is no number from 0 to 2147483647; ignored");
    }
    engine::Random::InitState(seed);
    engine::Log::Info("Random seed " + std::to_string(seed) + " (?seed=" + std::to_string(seed) + " plays with the same chances again)");
    // A tournament link names a match of the platform, whose keys a public page must not hold:
    // the page stays in the menu.
    if (Query("deep_link_value"))
        engine::Log::Info("Page: tournament matches are played in the desktop game only; opening the menu");

    engine::WindowSettings ws;
    ws.width = PageWidth();
    ws.height = PageHeight();
    engine::Screen::SetSize(ws.width, ws.height);
    std::unique_ptr<engine::Window> window = engine::Window::Open(ws);
    if (!window) {
        std::fprintf(stderr, "curlshot: this browser gives the page no WebGL2\n");
        return 1;
    }
    window->AddEventListener(&engine::Input::HandleSdlEvent);
    g_page->renderer = &engine.Make<engine::RenderSystem>(std::move(window));
    engine.AddSystem(g_page->renderer);
    engine::InputSystem& input = engine.Make<engine::InputSystem>(engine);
    engine::UiSystem& ui = engine.Make<engine::UiSystem>(engine);
    engine::Canvas::SetPainter(&g_page->renderer->Painter());
    g_page->runner = std::make_unique<scenario::Runner>(engine, input, ui, scenario::Script{});
    g_page->watch = std::make_unique<PageWatch>(engine);
    engine.AddSystem(g_page->watch.get());

    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    emscripten_set_beforeunload_callback(nullptr, &OnBeforeUnload);
    engine.LoadSceneNow(0);
    g_page->renderer->Run(engine);
    return 0;
}

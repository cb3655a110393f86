// Milliseconds per rendered frame: 200 lit, shadow-casting meshes and 100 UI elements at
// 540 x 960. Under Xvfb this measures Mesa's software OpenGL; without a display the program
// says so and exits cleanly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "scenes/art/ArtKit.h"

using namespace engine;
namespace art = scenes::art;

namespace {

// The sprites are members, made once with the component, so OnGUI measures submitting UI elements
// and leaves out painting their images.
class HudLoad : public Component {
public:
    void OnGUI() override {
        UiPainter& p = RenderSystem::Current()->Painter();
        // 60 images (panels, icons) and 40 texts: a busy menu.
        for (int i = 0; i < 60; ++i) {
            // Six columns of 90 and ten rows of 96 tile the 540 x 960 screen exactly. Image 59
            // lands in column 5, row 9, at x = 450, y = 864.
            const float x = static_cast<float>((i % 6) * 90), y = static_cast<float>((i / 6) * 96);
            p.DrawImage({x + 4, y + 4, 82, 88}, Color{0.1f, 0.2f, 0.4f, 0.7f}, (i % 3 == 0 ? coin : panel).get());
        }
        for (int i = 0; i < 40; ++i) {
            // Four columns of 135 by ten rows, laid over the images. The column count is even, so
            // i % 2 gives columns 0 and 2 the word and columns 1 and 3 the number.
            const float x = static_cast<float>((i % 4) * 135), y = static_cast<float>((i / 4) * 96);
            p.DrawText({x, y, 135, 40}, i % 2 ? "1 250" : "PLAY \xE2\x96\xB6", 24, Color::White(), TextAnchor::MiddleCenter, i % 4 == 0);
        }
    }
    SpriteRef panel = art::RoundedPanel(16), coin = art::CoinIcon(64);
};

void BuildScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    cam.GetTransform().SetPosition({0, 6, -14});
    cam.GetTransform().LookAt({0, 0, 6});
    GameObject& sun = GameObject::Create("Sun");
    sun.AddComponent<Light>();
    sun.GetTransform().SetEulerAngles({50, -30, 0});
    RenderSettings::Current().skyImage = art::Sky(512, 256);

    auto pitch = std::make_shared<Material>("Pitch");
    pitch->SetMainTexture(art::Pitch(512, 512));
    GameObject& ground = GameObject::Create("Pitch");
    ground.AddComponent<MeshFilter>(Mesh::Plane(art::PitchPlaneWidth(), art::PitchPlaneLength(), 1));
    ground.AddComponent<MeshRenderer>(pitch);

    // Shapes and materials are indexed by the same i % 3, so the pairs stay fixed (sphere with
    // ball, capsule with shirt, box with crate) and the 199 objects share three meshes and three
    // materials.
    const MeshRef shapes[3] = {Mesh::Sphere(0.3f, 24, 12), Mesh::Capsule(0.25f, 1.6f, 16, 6), Mesh::Box({0.5f, 0.5f, 0.5f})};
    auto ball = std::make_shared<Material>("Ball");
    ball->SetMainTexture(art::BallPanels());
    const MaterialRef materials[3] = {ball, std::make_shared<Material>("Shirt", Color::Hex(0xD32F2F)),
                                      std::make_shared<Material>("Crate", Color::Hex(0x8D6E63))};
    for (int i = 0; i < 199; ++i) {  // and the pitch: 200 meshes
        GameObject& o = GameObject::Create("Thing");
        o.AddComponent<MeshFilter>(shapes[i % 3]);
        o.AddComponent<MeshRenderer>(materials[i % 3]);
        // Rows of 20, one unit apart in x and two in z. Object 198 is in column 18, row 9, so x =
        // 8 and z = 18. The division has to stay in integers before the cast, or each object would
        // get a z of its own.
        o.GetTransform().SetPosition({static_cast<float>(i % 20) - 10.0f, 0.8f, static_cast<float>(i / 20) * 2.0f});
    }
    GameObject::Create("Hud").AddComponent<HudLoad>();
}

// Members are destroyed in reverse order: renderer, window, engine. The renderer is built on the
// window, so it has to go first. When no window opens, the early return in main destroys just the
// engine.
struct Session {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> renderer;
};

// A benchmark function receives only its State, so main hands over its local Session through this
// pointer. It has to be set before the benchmarks run.
Session* g_session = nullptr;

void BM_RenderedFrame(benchmark::State& state) {
    Engine& engine = *g_session->engine;
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    // Read after the timed loop, so the counters describe the last frame and are not averages.
    const auto& s = g_session->renderer->LastFrameStats();
    state.counters["meshes"] = s.meshes;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["uiQuads"] = s.uiQuads;
}
// Timed by the wall clock, because the main thread's CPU time would miss work done on other
// threads and time spent waiting.
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleLevel(LogLevel::Warning);
    if (!Window::DisplayAvailable()) {
        std::printf("bench_render: no display; run it under xvfb-run to measure (skipped)\n");
        return 0;
    }
    Session session;
    session.engine = std::make_unique<Engine>();
    WindowSettings ws;
    ws.vsync = false;  // measure the work, not the display's rate
    session.window = Window::Open(ws);
    if (!session.window) {
        std::printf("bench_render: no OpenGL 3.3 window (skipped)\n");
        return 0;
    }
    session.renderer = std::make_unique<RenderSystem>(*session.window);
    session.engine->AddSystem(session.renderer.get());
    BuildScene();
    session.engine->RunFrames(3, 1.0f / 60.0f);  // uploads happen before timing
    g_session = &session;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine was given a raw pointer, so the renderer is taken out of it before being
    // destroyed. The window follows, and the engine goes last, with the session.
    session.engine->RemoveSystem(session.renderer.get());
    session.renderer.reset();
    session.window.reset();
    return 0;
}

// Runs only where a display exists (CI runs the suite under xvfb-run); skips otherwise.
#include "tests/harness/Harness.h"

#include <filesystem>

#include "engine/core/Camera.h"
#include "engine/render/ArtKit.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Draws one label through the painter, as the UI canvas does.
class Label : public Component {
public:
    std::string text = "GOAL!";
    Rect rect;
    void OnGUI() override {
        if (auto* rs = RenderSystem::Current()) rs->Painter().DrawText(rect, text, 72, Color::White(), TextAnchor::MiddleCenter, true);
    }
};

class Windowed : public harness::EngineTest {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        WindowSettings ws;
        ws.width = 540;
        ws.height = 960;
        window = Window::Open(ws);
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        renderer = std::make_unique<RenderSystem>(*window);
        engine.AddSystem(renderer.get());
    }
    void TearDown() override {
        if (renderer) engine.RemoveSystem(renderer.get());
        renderer.reset();
        window.reset();
    }

    RgbImage Capture() {
        renderer->RequestCapture();
        Frames(1);
        auto img = renderer->TakeCapture();
        EXPECT_TRUE(img.has_value());
        return img ? *img : RgbImage{};
    }

    // The pixel under a world point, through the main camera.
    Vector2 ToScreen(const Vector3& world) const {
        Camera* cam = Camera::Main();
        const Vector3 ndc = (cam->ProjectionMatrix() * cam->ViewMatrix()).MultiplyPoint(world);
        return {(ndc.x * 0.5f + 0.5f) * window->Width(), (ndc.y * 0.5f + 0.5f) * window->Height()};
    }
    Color At(const RgbImage& img, const Vector3& world) const {
        const Vector2 p = ToScreen(world);
        return img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    GameObject& Object(const std::string& name, MeshRef mesh, MaterialRef material) {
        GameObject& o = Make(name);
        o.AddComponent<MeshFilter>(std::move(mesh));
        o.AddComponent<MeshRenderer>(std::move(material));
        return o;
    }

    void BuildTestScene() {
        GameObject& cam = Make("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        cam.GetTransform().SetPosition({0, 2.2f, -6});
        cam.GetTransform().LookAt({0, 0.5f, 0});
        GameObject& sun = Make("Sun");
        light = &sun.AddComponent<Light>();
        sun.GetTransform().SetEulerAngles({45, 30, 0});
        Object("Ground", Mesh::Plane(30, 30, 1), std::make_shared<Material>("Grass", Color{0.2f, 0.65f, 0.2f}));
        Object("Ball", Mesh::Sphere(0.5f), std::make_shared<Material>("Red", Color{0.85f, 0.1f, 0.1f})).GetTransform().SetPosition({0, 0.5f, 0});
        Label& label = Make("Label").AddComponent<Label>();
        label.rect = {0, 960 - 200, 540, 160};
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> renderer;
    Light* light = nullptr;
};

float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

TEST_F(Windowed, ALitSphereOnAGreenPlaneWithALabelLooksRight) {
    BuildTestScene();
    Frames(2);
    const RgbImage img = Capture();
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    const auto path = (std::filesystem::temp_directory_path() / "curlshot_render_test.png").string();
    ScreenCapture::WritePng(img, path);  // to look at

    const Vector3 centre{0, 0.5f, 0};
    const Color ball = At(img, centre);
    EXPECT_GT(ball.r, ball.g + 0.25f) << "the ball is red";
    EXPECT_GT(ball.r, ball.b + 0.25f);
    // The side facing the sun is brighter than the side away from it.
    const Vector3 toSun = -light->Direction();
    const Vector3 camDir = (Camera::Main()->GetTransform().Position() - centre).Normalized();
    const Vector3 side = (toSun - camDir * Vector3::Dot(toSun, camDir)).Normalized();
    EXPECT_GT(At(img, centre + side * 0.4f).r, At(img, centre - side * 0.4f).r + 0.15f);

    // Open grass is green; the ball's shadow on it is darker.
    const Vector3 d = light->Direction();
    const Vector3 shadowSpot = centre + d * (centre.y / -d.y);
    const Vector3 openSpot{-shadowSpot.x - 1.5f, 0, shadowSpot.z};
    const Color grass = At(img, openSpot), shade = At(img, shadowSpot);
    EXPECT_GT(grass.g, grass.r + 0.2f);
    EXPECT_GT(grass.g, grass.b + 0.2f);
    EXPECT_LT(shade.g, grass.g * 0.8f) << "the ball casts a shadow";

    // Sky above the horizon, bluish.
    const Color sky = img.Pixel(270, 955);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(Luma(sky), 0.4f);

    // The label: bright pixels inside its rectangle, around its middle.
    int white = 0;
    for (int y = 960 - 200; y < 960 - 40; ++y)
        for (int x = 100; x < 440; ++x) {
            const Color c = img.Pixel(x, y);
            white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
        }
    EXPECT_GT(white, 800);
}

TEST_F(Windowed, TheFrameFollowsTheWindowsSize) {
    BuildTestScene();
    window->SetSize(360, 640);
    Frames(1);
    const RgbImage img = Capture();
    EXPECT_EQ(img.width, window->Width());
    EXPECT_EQ(img.height, window->Height());
    EXPECT_EQ(img.width, 360);
    EXPECT_EQ(img.height, 640);
}

TEST_F(Windowed, AScreenshotRequestWritesAPngOfTheWindow) {
    BuildTestScene();
    const auto path = (std::filesystem::temp_directory_path() / "curlshot_screenshot_test.png").string();
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path);
    Frames(1);
    EXPECT_TRUE(renderer->LastScreenshotOk());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
}

TEST_F(Windowed, EffectsAndUiPartsDrawWithoutErrors) {
    BuildTestScene();
    GameObject& fx = Make("Sparks");
    ParticleSystem& ps = fx.AddComponent<ParticleSystem>();
    ps.bursts = {{0, 40}};
    ps.startColor = Color::Yellow();
    fx.GetTransform().SetPosition({1, 1, 0});
    GameObject& ball = Make("Flying");
    TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
    trail.startColor = Color{1, 1, 1, 0.8f};
    for (int i = 0; i < 10; ++i) {
        ball.GetTransform().SetPosition({-1.0f + i * 0.1f, 1.0f + i * 0.05f, 0});
        Frames(1);
    }
    const RgbImage img = Capture();
    EXPECT_GT(renderer->LastFrameStats().particles, 0);
    EXPECT_EQ(renderer->LastFrameStats().trails, 1);
    EXPECT_TRUE(renderer->LastFrameStats().shadows);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Shader"));
    EXPECT_EQ(img.width, 540);
}

}  // namespace

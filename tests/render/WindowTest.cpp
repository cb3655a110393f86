// Runs only where a display exists (CI runs the suite under xvfb-run); skips otherwise.
#include "tests/harness/Harness.h"

#include <filesystem>

#include "engine/core/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiModel.h"
#include "engine/ui/Ui.h"
#include "game/ui/GameSettings.h"
#include "scenes/art/ArtKit.h"
#include "tests/render/SharedWindow.h"

using namespace engine;
namespace art = scenes::art;

// The desktop's message bus (which SDL asks about the screen saver) and the GL driver keep
// buffers for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:*_dri.so\nleak:libGLX_mesa.so\n"; }
// The exit-time leak check of a sanitizer build suspends every thread to scan it, and under
// Mesa's software rasteriser its tracer crashes now and then on the rasteriser's threads
// (always, for some tests, when run under ctest), failing a test that passed. This program's
// tests draw through that driver, so it runs without the exit check; the other programs, which
// exercise the same engine without a window, keep it.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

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

using rendertest::SharedWindow;

class Windowed : public harness::EngineTest {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        window = SharedWindow();
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window";
        window->SetSize(540, 960);
        renderer = std::make_unique<RenderSystem>(*window);
        madeWith = renderer->shadowMethod;
        // The shadow map as a GPU draws it, whatever rasteriser runs the tests; the blob
        // shadows' tests ask for theirs.
        renderer->shadowMethod = RenderSystem::ShadowMethod::Map;
        engine.AddSystem(renderer.get());
    }
    void TearDown() override {
        if (renderer) engine.RemoveSystem(renderer.get());
        renderer.reset();
    }

    // Reads back one frame in a fixed order: ask, run a frame that fulfils the request, then
    // collect. Each capture therefore advances the game by one frame, on top of those the caller
    // ran.
    RgbImage Capture() {
        renderer->RequestCapture();
        Frames(1);
        auto img = renderer->TakeCapture();
        EXPECT_TRUE(img.has_value());
        // EXPECT_TRUE does not stop the test, so an empty optional must not be dereferenced. The
        // caller gets a default image instead and its own checks go on from there.
        return img ? *img : RgbImage{};
    }

    // The pixel under a world point, through the main camera.
    Vector2 ToScreen(const Vector3& world) const {
        // Needs a main camera in the scene, since the pointer is used unchecked. Scenes without
        // one have to read pixels by position instead.
        Camera* cam = Camera::Main();
        const Vector3 ndc = (cam->ProjectionMatrix() * cam->ViewMatrix()).MultiplyPoint(world);
        // Maps -1..1 to 0..size on both axes without flipping y, because image rows count upwards
        // from the bottom. The middle of the view, (0, 0), becomes (270, 480) in a 540 x 960
        // window.
        return {(ndc.x * 0.5f + 0.5f) * window->Width(), (ndc.y * 0.5f + 0.5f) * window->Height()};
    }
    // The casts drop the fraction, so the pixel containing the point is read. The camera must not
    // have moved since the capture, or the projection no longer matches the picture.
    Color At(const RgbImage& img, const Vector3& world) const {
        const Vector2 p = ToScreen(world);
        return img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // Makes an object with a mesh and one material, left at its default place. The returned
    // reference lets the caller position it in the same statement.
    GameObject& Object(const std::string& name, MeshRef mesh, MaterialRef material) {
        GameObject& o = Make(name);
        o.AddComponent<MeshFilter>(std::move(mesh));
        o.AddComponent<MeshRenderer>(std::move(material));
        return o;
    }

    // The small scene shared by several tests: camera, sun, ground, ball and label. It also sets
    // the light member, which the lighting checks read to work out where bright and dark areas
    // belong.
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
        // A radius of 0.5 and a centre at height 0.5 make the ball just touch the ground at y = 0.
        Object("Ball", Mesh::Sphere(0.5f), std::make_shared<Material>("Red", Color{0.85f, 0.1f, 0.1f})).GetTransform().SetPosition({0, 0.5f, 0});
        Label& label = Make("Label").AddComponent<Label>();
        // Screen rectangles have their origin at the bottom left, so this one covers rows 760 to
        // 920, near the top of the window, across its full width.
        label.rect = {0, 960 - 200, 540, 160};
    }

    Window* window = nullptr;
    std::unique_ptr<RenderSystem> renderer;
    RenderSystem::ShadowMethod madeWith = RenderSystem::ShadowMethod::Map;  // the renderer's own choice
    Light* light = nullptr;
};

// The weights add up to 1, so a grey keeps its own value: 0.4 in each channel gives 0.4.
float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// White pixels inside the test scene's label, around its middle.
int LabelPixels(const RgbImage& img) {
    int white = 0;
    for (int y = 960 - 200; y < 960 - 40; ++y)
        for (int x = 100; x < 440; ++x) {
            const Color c = img.Pixel(x, y);
            white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
        }
    return white;
}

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
    EXPECT_GT(LabelPixels(img), 800);
}

TEST_F(Windowed, TheFrameFollowsTheWindowsSize) {
    BuildTestScene();
    window->SetSize(360, 640);
    Frames(1);
    const RgbImage img = Capture();
    EXPECT_EQ(img.width, window->Width());
    EXPECT_EQ(img.height, window->Height());
    // The two checks above tie the picture to what the window reports. These two also make sure
    // that the window really took the size asked for, which the first pair alone would not show.
    EXPECT_EQ(img.width, 360);
    EXPECT_EQ(img.height, 640);
}

TEST_F(Windowed, AScreenshotRequestWritesAPngOfTheWindow) {
    BuildTestScene();
    const auto path = (std::filesystem::temp_directory_path() / "curlshot_screenshot_test.png").string();
    // Clears a file left by an earlier run, so that finding one afterwards proves this run wrote
    // it. Removing a path that does not exist is no error.
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path);
    Frames(1);
    EXPECT_TRUE(renderer->LastScreenshotOk());
    EXPECT_TRUE(std::filesystem::exists(path));
    // A size above 1000 bytes rules out an empty file or one with little more than a header.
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
    // One small step per frame, from x = -1.0 to -0.1 and y = 1.0 to 1.45, gives the trail a path
    // to draw. Moving the ball in a single jump would leave only one step to follow.
    for (int i = 0; i < 10; ++i) {
        ball.GetTransform().SetPosition({-1.0f + i * 0.1f, 1.0f + i * 0.05f, 0});
        Frames(1);
    }
    const RgbImage img = Capture();
    ScreenCapture::WritePng(img, (std::filesystem::temp_directory_path() / "curlshot_effects_test.png").string());
    // The figures describe the frame run inside Capture, so particles and the trail must still be
    // alive at that point and not merely have been drawn earlier.
    EXPECT_GT(renderer->LastFrameStats().particles, 0);
    EXPECT_EQ(renderer->LastFrameStats().trails, 1);
    EXPECT_TRUE(renderer->LastFrameStats().shadows);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Shader"));
    EXPECT_EQ(img.width, 540);
}

// The player's quality and pacing settings reach the renderer and the window at once.
TEST_F(Windowed, TheShadowsSettingTurnsTheShadowMapOffAndOnAndTheFrameCapTurnsVsyncOff) {
    BuildTestScene();
    game::GameSettings s;
    s.shadows = false;
    s.frameCap = 60;
    s.Apply(engine);
    Frames(1);
    EXPECT_FALSE(renderer->LastFrameStats().shadows);
    EXPECT_FALSE(window->VsyncActive());
    EXPECT_EQ(engine.targetFrameRate, 60);
    s.shadows = true;
    s.frameCap = game::GameSettings::kVsync;
    s.Apply(engine);
    Frames(1);
    EXPECT_TRUE(renderer->LastFrameStats().shadows);
    // Where the driver gives vsync the display paces the frames, else the clock at 60.
    EXPECT_EQ(engine.targetFrameRate, window->VsyncActive() ? 0 : 60);
}

// At half the pixels the scene still fills the window, stretched back over it: the ball is red
// where it was, the grass green, and the UI over it as sharp as ever.
TEST_F(Windowed, AtARenderScaleOfAHalfTheSceneIsStretchedOverTheWholeWindow) {
    BuildTestScene();
    game::GameSettings s;
    s.renderScale = 0.5f;
    s.Apply(engine);
    Frames(1);
    const RgbImage img = Capture();
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    ScreenCapture::WritePng(img, (std::filesystem::temp_directory_path() / "curlshot_render_scale_test.png").string());
    const Color ball = At(img, {0, 0.5f, 0});
    EXPECT_GT(ball.r, ball.g + 0.25f) << "the ball is red";
    const Color grass = img.Pixel(100, 200);
    EXPECT_GT(grass.g, grass.r + 0.2f);
    const Color sky = img.Pixel(270, 955);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(LabelPixels(img), 800);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Shader"));
    s.renderScale = 1.0f;
    s.Apply(engine);
}

// A red ball as a UI model, half of it past the edge of a mask, a green square over its
// lower half drawn after it: the model is lit, clipped, and leaves the UI's state as it was.
// A loading screen hides the world: its first frame draws no mesh and shows the panel alone; the
// frames after it draw the world under it again, unseen, and once it goes the world shows.
TEST_F(Windowed, AFullScreenLoadingPanelLeavesTheWorldUndrawnOnItsFirstFrame) {
    BuildTestScene();
    UiSystem ui{engine};
    Canvas::SetPainter(&renderer->Painter());
    GameObject& canvas = Make("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& loading = Make("Loading", &canvas.GetTransform());
    RectTransform::Of(loading).Stretch();
    const Color shade = Color::Hex(0x0B1A2E);
    loading.AddComponent<UiImage>().color = shade;
    auto expectShade = [&](const RgbImage& img) {
        for (const Vector2 p : {Vector2{5, 5}, Vector2{270, 480}, Vector2{534, 954}}) {
            const Color c = img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_NEAR(c.r, shade.r, 0.01f);
            EXPECT_NEAR(c.b, shade.b, 0.01f);
        }
    };
    expectShade(Capture());
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 0);
    EXPECT_EQ(renderer->LastFrameStats().meshes, 0);
    expectShade(Capture());
    EXPECT_GT(renderer->LastFrameStats().drawCalls, 0) << "drawn under the panel, ready for when it goes";

    loading.SetActive(false);
    const RgbImage world = Capture();
    Canvas::SetPainter(nullptr);
    EXPECT_GT(renderer->LastFrameStats().drawCalls, 0);
    const Color ball = At(world, {0, 0.5f, 0});
    EXPECT_GT(ball.r, ball.g + 0.3f) << "the red ball again";
    EXPECT_FALSE(log.Contains(LogLevel::Error, "shader"));
}

// A red ball as a UI model, half of it past the edge of a mask, a green square over its
// lower half drawn after it: the model is lit, clipped, and leaves the UI's state as it was.
TEST_F(Windowed, AUiModelDrawsItsMeshesLitInsideItsRectangleAndTheMaskOnly) {
    UiSystem ui{engine};
    // The canvas takes the painter from this static pointer, which refers into the fixture's
    // renderer. It has to be set before the first frame and cleared before the renderer goes away.
    Canvas::SetPainter(&renderer->Painter());
    GameObject& canvas = Make("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& mask = Make("Mask", &canvas.GetTransform());
    // The anchors span the left half of the canvas over its full height, so the mask's right edge
    // runs down the middle of the window.
    RectTransform::Of(mask).SetAnchors({0, 0}, {0.5f, 1}).SetSize({0, 0});
    mask.AddComponent<RectMask>();
    GameObject& view = Make("Model", &mask.GetTransform());
    RectTransform::Of(view).SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}).SetSize({320, 320}).SetPosition({160, 0});
    UiModel& model = view.AddComponent<UiModel>();
    // The model's height unit is a little larger than the ball's diameter of 1, which leaves a
    // narrow empty border inside the rectangle.
    model.size = 1.1f;
    GameObject& ball = Make("Ball", &view.GetTransform());
    ball.AddComponent<MeshFilter>(Mesh::Sphere(0.5f));
    // The renderer is switched off so that the world's passes skip the ball, while the UI model
    // still draws it. The mesh count of 0 checked at the end depends on this.
    ball.AddComponent<MeshRenderer>(std::make_shared<Material>("Red", Color{0.85f, 0.1f, 0.1f})).SetEnabled(false);
    // A child of the canvas and not of the mask, made after it: it shows only if the mask's
    // clipping has ended by the time it is drawn.
    GameObject& cover = Make("Cover", &canvas.GetTransform());
    RectTransform::Of(cover).SetAnchors({0, 0.5f}, {0, 0.5f}).SetSize({80, 80}).SetPosition({320, -100});
    cover.AddComponent<UiImage>().color = Color::Green();
    Frames(1);
    const RgbImage img = Capture();
    // The painter belongs to the renderer that TearDown destroys, so a pointer left here would
    // dangle. It is cleared before the ASSERT below, which could leave the function early.
    Canvas::SetPainter(nullptr);
    ScreenCapture::WritePng(img, (std::filesystem::temp_directory_path() / "curlshot_uimodel_test.png").string());

    const Rect rect = view.GetComponent<RectTransform>()->ScreenRect();
    const Rect edge = mask.GetComponent<RectTransform>()->ScreenRect();
    const Vector2 c = rect.Center();
    ASSERT_LT(edge.x + edge.width, c.x + rect.width * 0.3f);
    // Reads a pixel at an offset from the centre of the model's rectangle, with positive dy going
    // up.
    auto at = [&](float dx, float dy) { return img.Pixel(static_cast<int>(c.x + dx), static_cast<int>(c.y + dy)); };
    auto dark = [](const Color& p) { return p.r < 0.1f && p.g < 0.1f && p.b < 0.1f; };
    // A height of 1.1 units fills the rectangle and the ball's radius is 0.5, so with 320 pixels
    // this is 160 / 1.1, about 145. The sample offsets below are fractions of it and keep to the
    // ball if the rectangle changes.
    const float r = rect.height * 0.5f / 1.1f;  // the ball's radius in pixels
    const Color left = at(-r * 0.5f, r * 0.3f);
    EXPECT_GT(left.r, left.g + 0.25f) << "red inside the mask";
    // The day sun comes from above: the top of the ball is brighter than its bottom.
    EXPECT_GT(at(-r * 0.3f, r * 0.6f).r, at(-r * 0.3f, -r * 0.6f).r + 0.1f);
    EXPECT_TRUE(dark(at(r * 0.5f, r * 0.3f))) << "clipped past the mask's edge";
    EXPECT_TRUE(dark(at(-r * 1.3f, 0))) << "nothing outside the ball";
    // The square drawn after the model covers it.
    const Rect square = cover.GetComponent<RectTransform>()->ScreenRect();
    const Color over = img.Pixel(static_cast<int>(square.Center().x), static_cast<int>(square.Center().y));
    EXPECT_GT(over.g, 0.9f);
    EXPECT_LT(over.r, 0.1f);
    // The world's passes leave the model's renderer alone.
    EXPECT_EQ(renderer->LastFrameStats().meshes, 0);
}

}  // namespace

namespace {

// A free kick as the game frames it, built only from the art kit: pitch, ball, goal and net,
// wall, keeper, stands, boards, sky and a HUD. The picture is written for a person to look
// at; the checks keep its main parts in place.
class Hud : public Component {
public:
    void OnGUI() override {
        auto* rs = RenderSystem::Current();
        if (!rs) return;
        UiPainter& p = rs->Painter();
        // Since y grows upwards, h is the top edge. Items near the top are placed by subtracting
        // from h, and the stars near the bottom by a plain offset.
        const float w = static_cast<float>(rs->GetWindow().Width()), h = static_cast<float>(rs->GetWindow().Height());
        // One scale for both axes keeps the icons square. The smaller ratio wins so that the
        // layout fits: at 540 x 960 it is min(0.84, 1) = 0.84, set by the width.
        const float s = std::min(w / 640.0f, h / 960.0f);
        p.DrawImage({16 * s, h - 96 * s, 250 * s, 76 * s}, Color{0.05f, 0.1f, 0.2f, 0.75f}, panel.get());
        p.DrawImage({26 * s, h - 88 * s, 60 * s, 60 * s}, Color::White(), coin.get());
        p.DrawText({96 * s, h - 96 * s, 160 * s, 76 * s}, "1 250", 40 * s, Color::White(), TextAnchor::MiddleLeft, true);
        p.DrawImage({w - 106 * s, h - 100 * s, 86 * s, 86 * s}, Color::Hex(0x2E9E4F), button.get());
        p.DrawImage({w - 92 * s, h - 80 * s, 58 * s, 58 * s}, Color::White(), sound.get());
        p.DrawText({0, h - 190 * s, w, 80 * s}, "SCORE 3", 44 * s, Color::White(), TextAnchor::MiddleCenter, true);
        // The first two bytes are the multiplication sign in UTF-8. The literal is split because a
        // hex escape takes in as many hex digits as follow, so the 2 would otherwise become part
        // of it.
        p.DrawText({0, h - 240 * s, w, 50 * s}, "\xC3\x97" "2 COMBO", 30 * s, Color::Hex(0xFFD23F), TextAnchor::MiddleCenter, true);
        // Five slots of 44 are centred as one row, each holding a 38-wide star. At a width of 540
        // the row is about 186 pixels wide and starts near x = 177.
        for (int i = 0; i < 5; ++i) p.DrawImage({(w - 5 * 44 * s) * 0.5f + i * 44 * s, 24 * s, 38 * s, 38 * s}, Color::White(), star.get());
    }
    // The pictures are made once with the component, not in each OnGUI. The painter is given plain
    // pointers, so these references keep the images alive.
    SpriteRef panel = art::RoundedPanel(24), coin = art::CoinIcon(), button = art::Button(), sound = art::SoundOnIcon(),
              star = art::StarIcon();
};

TEST_F(Windowed, AFreeKickBuiltFromTheArtKitShowsItsParts) {
    const float goalZ = 20.0f;
    GameObject& cam = Make("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>().fieldOfView = 50;
    cam.GetTransform().SetPosition({0, 1.7f, -4.0f});
    cam.GetTransform().LookAt({0, 1.2f, goalZ});
    GameObject& sun = Make("Sun");
    Light& l = sun.AddComponent<Light>();
    l.shadowDistance = 50;
    sun.GetTransform().SetEulerAngles({50, -35, 0});
    RenderSettings& rs = RenderSettings::Current();
    rs.skyImage = art::Sky();
    rs.fogDensity = 0.004f;
    rs.fogColor = Color::Hex(0xCFE5F6);

    auto lit = [](const std::string& name, Color c, ImageRef tex = nullptr) {
        auto m = std::make_shared<Material>(name, c);
        if (tex) m->SetMainTexture(std::move(tex));
        return m;
    };
    const float len = art::PitchPlaneLength();
    GameObject& pitch = Object("Pitch", Mesh::Plane(art::PitchPlaneWidth(), len, 1), lit("Pitch", Color::White(), art::Pitch()));
    pitch.GetTransform().SetPosition({0, 0, goalZ - (art::kPitchHalfLength + art::kPitchMargin) + len * 0.5f});
    auto grass = lit("Grass", Color::White(), art::Grass());
    grass->SetMainTextureScale({60, 60});
    Object("Surround", Mesh::Plane(240, 240, 1), grass).GetTransform().SetPosition({0, -0.02f, 0});

    auto ballMat = lit("Ball", Color::White(), art::BallPanels());
    ballMat->SetFloat("_Glossiness", 0.5f);
    Object("Ball", art::BallSphere(0.11f), ballMat).GetTransform().SetPosition({0, 0.11f, 0});

    auto white = lit("Posts", Color::Hex(0xF4F4F4));
    white->SetFloat("_Glossiness", 0.4f);
    for (float x : {-3.66f, 3.66f}) Object("Post", Mesh::Cylinder(0.06f, 2.44f), white).GetTransform().SetPosition({x, 1.22f, goalZ});
    GameObject& bar = Object("Bar", Mesh::Cylinder(0.06f, 7.44f), white);
    bar.GetTransform().SetPosition({0, 2.44f, goalZ});
    bar.GetTransform().SetEulerAngles({0, 0, 90});
    auto net = lit("Net", Color::White(), art::Net());
    net->blend = BlendMode::Transparent;  // thin cords fade out smoothly where a cutout would vanish
    net->doubleSided = true;
    net->castShadows = false;
    auto netBack = net->Clone();
    netBack->SetMainTextureScale({30, 10});
    Object("NetBack", Mesh::Quad(7.32f, 2.44f), netBack).GetTransform().SetPosition({0, 1.22f, goalZ + 2.0f});
    auto netTop = net->Clone();
    netTop->SetMainTextureScale({30, 8});
    GameObject& top = Object("NetTop", Mesh::Quad(7.32f, 2.0f), netTop);
    top.GetTransform().SetPosition({0, 2.44f, goalZ + 1.0f});
    top.GetTransform().SetEulerAngles({90, 0, 0});
    for (float x : {-3.66f, 3.66f}) {
        auto side = net->Clone();
        side->SetMainTextureScale({8, 10});
        GameObject& s = Object("NetSide", Mesh::Quad(2.0f, 2.44f), side);
        s.GetTransform().SetPosition({x, 1.22f, goalZ + 1.0f});
        s.GetTransform().SetEulerAngles({0, 90, 0});
    }

    // A figure is one draw in its kit picture.
    auto kit = [&](unsigned shirt, unsigned shorts, unsigned socks) {
        return lit("Kit", Color::White(), art::Kit({shirt, shorts, 0xE0AC69, socks, 0x1C1C1C, 0x3B2A1E, 0xE0AC69, 4}));
    };
    const MeshRef figure = art::Figure();
    const auto wallKit = kit(0xD32F2F, 0xFFFFFF, 0xD32F2F);
    for (int i = 0; i < 4; ++i) {
        GameObject& o = Make("Wall");
        o.AddComponent<MeshFilter>(figure);
        o.AddComponent<MeshRenderer>(wallKit);
        o.GetTransform().SetPosition({-0.9f + i * 0.6f, 0, 9.15f});
    }
    GameObject& keeperObj = Make("Keeper");
    keeperObj.AddComponent<MeshFilter>(figure);
    keeperObj.AddComponent<MeshRenderer>(kit(0xF9A825, 0x212121, 0xF9A825));
    keeperObj.GetTransform().SetPosition({1.6f, 0, goalZ - 0.4f});

    auto boards = std::make_shared<Material>("Boards", Color::White(), Shading::Unlit);
    boards->SetMainTexture(art::Boards());
    boards->SetMainTextureScale({4, 1});
    Object("Boards", Mesh::Quad(90, 1.0f), boards).GetTransform().SetPosition({0, 0.5f, goalZ + 5});
    auto crowd = lit("Crowd", Color::White(), art::Crowd());
    crowd->SetMainTextureScale({8, 4.0f});  // tiles as wide as they are tall, as the picture was drawn
    GameObject& stand = Object("Stand", Mesh::Quad(130, 16), crowd);
    stand.GetTransform().SetPosition({0, 5.5f, goalZ + 12});
    stand.GetTransform().SetEulerAngles({-35, 0, 0});
    Make("Hud").AddComponent<Hud>();

    Frames(2);
    const RgbImage img = Capture();
    ScreenCapture::WritePng(img, (std::filesystem::temp_directory_path() / "curlshot_free_kick.png").string());
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    // The ball's white and black panels are grey at any light; the grass around it is green.
    const Color ball = At(img, {0, 0.11f, 0});
    const float spread = std::max(ball.r, std::max(ball.g, ball.b)) - std::min(ball.r, std::min(ball.g, ball.b));
    EXPECT_LT(spread, 0.12f) << "the ball, not the grass behind it: " << ball.r << " " << ball.g << " " << ball.b;
    const Color beside = At(img, {0.5f, 0.0f, 0.0f});
    EXPECT_GT(beside.g - std::max(beside.r, beside.b), 0.12f) << "grass half a metre beside the ball";
    const Color grassPx = At(img, {2.0f, 0, 4.0f});
    EXPECT_GT(grassPx.g, grassPx.r);
    EXPECT_GT(grassPx.g, grassPx.b);
    const Color wall = At(img, {-0.9f, 1.25f, 9.15f});
    EXPECT_GT(wall.r, wall.g + 0.2f) << "a red wall player";
}

}  // namespace

namespace {

// Draws one example of each painter feature at fixed pixel positions, far enough apart that no
// example touches another's sample points.
class PainterProbe : public Component {
public:
    void OnGUI() override {
        UiPainter& p = RenderSystem::Current()->Painter();
        // The clip covers the left half only while the red bar below is 540 wide, so its right
        // half must vanish. The pop has to come before the next image, which reaches past x = 270.
        p.PushClip({0, 0, 270, 960});
        p.DrawImage({0, 0, 540, 100}, Color::Red(), nullptr);
        p.PopClip();
        p.DrawImage({100, 300, 340, 200}, Color::White(), panel.get());
        // The bar's centre is (270, 610). After a quarter turn it covers x 260 to 280 and y 540 to
        // 680 instead of x 200 to 340 and y 600 to 620.
        p.DrawImage({200, 600, 140, 20}, Color::Green(), nullptr, 90.0f);
        p.DrawImage({20, 800, 100, 100}, Color{0, 0, 1, 0.5f}, nullptr);
    }
    SpriteRef panel = art::RoundedPanel(24);
};

TEST_F(Windowed, ThePainterClipsSlicesRotatesAndBlends) {
    Make("Probe").AddComponent<PainterProbe>();  // no camera: a dark screen under the UI
    Frames(1);
    const RgbImage img = Capture();
    auto dark = [](const Color& c) { return c.r < 0.1f && c.g < 0.1f && c.b < 0.1f; };
    EXPECT_GT(img.Pixel(100, 50).r, 0.9f);
    EXPECT_TRUE(dark(img.Pixel(400, 50))) << "clipped away";
    // The panel's corners stay round and small when it is stretched; its edges are filled.
    EXPECT_TRUE(dark(img.Pixel(101, 301)));
    // Two pixels in from the panel's far corner at (440, 500): inside the rectangle, yet outside
    // the rounded shape.
    EXPECT_TRUE(dark(img.Pixel(438, 498)));
    EXPECT_GT(img.Pixel(270, 303).r, 0.8f);
    EXPECT_GT(img.Pixel(103, 400).r, 0.8f);
    EXPECT_GT(img.Pixel(270, 400).r, 0.95f);
    // Turned a quarter about its centre: now upright.
    EXPECT_GT(img.Pixel(270, 670).g, 0.9f);
    // Inside the bar as given, but outside it once turned, so this fails if the angle is ignored.
    EXPECT_TRUE(dark(img.Pixel(330, 610)));
    // Half-transparent blue over the dark background.
    const Color half = img.Pixel(70, 850);
    // Half of full blue plus half of the background's 0.06 gives 0.53.
    EXPECT_NEAR(half.b, 0.5f + 0.5f * 0.06f, 0.05f);
    EXPECT_LT(half.r, 0.1f);
}

}  // namespace

#include <SDL.h>

namespace {

// Keeps each pause and resume in the order received, so that a missing, doubled or swapped call
// shows up in the comparison.
class PauseProbe : public Component {
public:
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

TEST_F(Windowed, EventsReachListenersAndClosingTheWindowQuits) {
    std::vector<Uint32> seen;
    // The listener holds a reference to the local vector while the window lives on after the test.
    // It must be removed before the function ends, or a later event would write to a dead object.
    const int id = window->AddEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    PauseProbe& probe = Make("Probe").AddComponent<PauseProbe>();
    Frames(1);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // SDL window events name their window by this id, so the made-up event carries the id of the
    // real one.
    e.window.windowID = SDL_GetWindowID(window->Handle());
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    Frames(1);
    // SDL_PushEvent copies the event into its queue, so the same struct can be changed and sent
    // again. The frame in between has the minimise handled first.
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(engine.QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_QUIT)), seen.end()) << "listeners see every event";
    window->RemoveEventListener(id);
    const std::size_t before = seen.size();
    SDL_PushEvent(&quit);
    // Polls directly, without running a frame. This also takes the second quit event off SDL's
    // queue, which the whole process shares, so that it does not reach a later test.
    window->PollEvents(nullptr);
    EXPECT_EQ(seen.size(), before);
}

// Ctrl+Q is a desktop program's quit: the same way out as the window's close; Q alone is a key.
TEST_F(Windowed, CtrlQQuitsAsTheWindowsCloseDoesAndQAloneDoesNot) {
    Frames(1);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(window->Handle());
    key.key.keysym.sym = SDLK_q;
    key.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_FALSE(engine.QuitRequested());
    key.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(Windowed, AMalformedTextureDrawsWhiteWithOneLogLine) {
    BuildTestScene();
    auto bad = std::make_shared<Image>("Broken", 4, 4);
    // A 4 x 4 image needs data for 16 pixels, and 10 entries are too few in any format.
    bad->pixels.resize(10);
    auto m = std::make_shared<Material>("BadMat");
    m->SetMainTexture(bad);
    Object("Box", Mesh::Box(), m).GetTransform().SetPosition({1.5f, 0.5f, 0});
    Frames(3);
    // Three frames draw the box but only one line is logged, so the fault is reported once and not
    // on every frame.
    EXPECT_EQ(log.Count("Texture 'Broken'"), 1);
}

}  // namespace

TEST_F(Windowed, TheWindowHoldsOffTheScreenSaverWhileTheGameAsksTheDisplayToStayOn) {
    Frames(1);
    // SDL2 turns the screen saver off by default when its video part starts, so this holds only if
    // the window has allowed it again.
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the desktop's own setting unless the game asks";
    engine.screenSleepTimeout = SleepTimeout::NeverSleep;
    Frames(1);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(window->KeepScreenOn());
    engine.screenSleepTimeout = 30;  // seconds: a desktop leaves the timing to itself
    // The setting takes effect when a frame runs, so each change needs one before SDL's state is
    // checked.
    Frames(1);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

namespace {

// Two grey squares, the left at rest, the right half-way through its shine.
class ShineProbe : public Component {
public:
    // The progress of the shine is a value of the material, so two images at different stages need
    // a material each. This one never has its time set.
    UiMaterial rest{"Shine", UiEffect::Shine};
    UiMaterial midway{"Shine", UiEffect::Shine};
    void OnGUI() override {
        UiPainter& p = RenderSystem::Current()->Painter();
        midway.SetFloat(UiMaterial::TimeController, 0.5f);
        const Color grey{0.3f, 0.3f, 0.3f, 1.0f};
        p.DrawImageWithMaterial({40, 400, 200, 200}, grey, nullptr, 0.0f, rest);
        p.DrawImageWithMaterial({300, 400, 200, 200}, grey, nullptr, 0.0f, midway);
        p.DrawImage({0, 0, 20, 20}, Color::Red(), nullptr);  // plain images after a shine batch stay plain
    }
};

TEST_F(Windowed, AShineMaterialLightsABandAcrossItsImageOnlyWhileItRuns) {
    Make("Probe").AddComponent<ShineProbe>();
    Frames(1);
    const RgbImage img = Capture();
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    // (140, 500) is the centre of the left square, which covers x 40 to 240 and y 400 to 600. Its
    // plain grey of 0.3 must come through unchanged.
    EXPECT_NEAR(img.Pixel(140, 500).r, 0.3f, 0.03f) << "at rest no band";
    EXPECT_GT(img.Pixel(400, 500).r, 0.6f) << "the band's middle crosses the image's middle half-way";
    // Only 10 pixels in from the right square's left edge at x = 300, well away from the band at x
    // = 400.
    EXPECT_NEAR(img.Pixel(310, 500).r, 0.3f, 0.03f) << "the band is narrow: the image's edge is plain";
    EXPECT_NEAR(img.Pixel(10, 10).g, 0.0f, 0.03f);
    EXPECT_GT(img.Pixel(10, 10).r, 0.9f);
}

// Three copies of one mesh in one material go in one draw, each at its own place and each
// casting its own shadow; a fourth in another material draws apart.
TEST_F(Windowed, CopiesOfAMeshInOneMaterialDrawInOneInstancedDrawEachWhereItStands) {
    BuildTestScene();
    const MeshRef box = Mesh::Box();
    auto blue = std::make_shared<Material>("Blue", Color{0.1f, 0.2f, 0.9f});
    const float xs[3] = {-1.8f, 1.0f, 1.9f};
    for (float x : xs) Object("Box", box, blue).GetTransform().SetPosition({x, 0.5f, 2.0f});
    Object("Yellow box", box, std::make_shared<Material>("Yellow", Color{0.9f, 0.9f, 0.1f})).GetTransform().SetPosition({-1.0f, 0.5f, 3.0f});
    Frames(1);
    const RgbImage img = Capture();
    const RenderSystem::Stats& s = renderer->LastFrameStats();
    // Ground, ball, blue boxes, yellow box and the sky; in the shadow pass the ground, the ball
    // and the four boxes of one shape in one draw.
    EXPECT_EQ(s.drawCalls - s.shadowDrawCalls, 5);
    EXPECT_EQ(s.shadowDrawCalls, 3);
    EXPECT_EQ(s.shadowTriangles, 2 + static_cast<int>(Mesh::Sphere(0.5f)->indices.size() / 3) + 4 * 12);
    for (float x : xs) {
        const Color c = At(img, {x, 0.5f, 2.0f - 0.5f});
        EXPECT_GT(c.b, c.r + 0.2f) << "a blue box stands at x = " << x;
    }
    const Color y = At(img, {-1.0f, 0.5f, 2.5f});
    EXPECT_GT(y.r, y.b + 0.2f);
}

// A mesh with a coarser level draws it from its distance on, and the shadow pass draws its
// caster shape whatever the distance.
TEST_F(Windowed, AFarMeshDrawsItsLowerDetailAndTheShadowPassItsCasterShape) {
    BuildTestScene();
    auto fine = Mesh::Sphere(0.5f, 32, 16);
    fine->lowDetail = Mesh::Sphere(0.5f, 8, 4);
    fine->lowDetailDistance = 12.0f;
    fine->shadowCaster = Mesh::Box();
    GameObject& o = Object("Detailed", fine, std::make_shared<Material>("White", Color::White()));
    const int ground = 2, ball = static_cast<int>(Mesh::Sphere(0.5f)->indices.size() / 3);
    const int fineTris = static_cast<int>(fine->indices.size() / 3), coarseTris = static_cast<int>(fine->lowDetail->indices.size() / 3);
    struct Case {
        float z;
        int drawn;
    } cases[] = {{2.0f, fineTris}, {20.0f, coarseTris}};
    for (const Case& c : cases) {
        o.GetTransform().SetPosition({1.0f, 0.5f, c.z});
        Frames(1);
        const RenderSystem::Stats& s = renderer->LastFrameStats();
        EXPECT_EQ(s.triangles - s.shadowTriangles, ground + ball + c.drawn + 1) << "at z = " << c.z;  // and the sky's one
        EXPECT_EQ(s.shadowTriangles, ground + ball + 12) << "at z = " << c.z;
    }
}

// Software rasterisers by the names they give GL_RENDERER, in any case and under a layer over
// them; GPUs' names (one that mentions LLVM among them) are not taken for one.
TEST(SoftwareRendererName, TellsTheCpuRasterisersFromGpus) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Apple Software Renderer", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Window::IsSoftwareRenderer(c.name), c.software) << c.name;
}

// Where GL runs on the CPU the renderer throws patches under the objects that ask for one
// instead of drawing a shadow map: a post's patch runs from its foot as far as the sun throws
// its top, and no further; a wall's is a band its own width. A hidden object, or shadows
// switched off, throw none.
TEST_F(Windowed, BlobShadowsFallWhereTheSunThrowsAPostAndOnlyUnderWhatIsDrawn) {
    EXPECT_EQ(madeWith, window->SoftwareGl() ? RenderSystem::ShadowMethod::Blobs : RenderSystem::ShadowMethod::Map);
    renderer->shadowMethod = RenderSystem::ShadowMethod::Blobs;
    BuildTestScene();
    GameObject::Find("Ball")->SetActive(false);  // out of the way of the patch's far end
    const Vector3 foot{-1.5f, 0, 1};
    GameObject& post = Object("Post", Mesh::Box(), std::make_shared<Material>("White", Color::White()));
    post.GetTransform().SetPosition(foot + Vector3{0, 0.9f, 0});
    post.GetTransform().SetLocalScale({0.3f, 1.8f, 0.3f});
    BlobShadow& blob = post.AddComponent<BlobShadow>();
    blob.radius = 1.0f;  // the box's own units: 0.3 m across
    blob.base = -0.5f;
    blob.height = 1.0f;
    blob.opacity = 1.0f;
    const Vector3 d = light->Direction();
    const Vector3 tip = foot + Vector3{0, 1.8f, 0} + d * (1.8f / -d.y);
    const Vector3 along = Vector3{tip.x - foot.x, 0, tip.z - foot.z};
    Frames(1);
    const RgbImage img = Capture();
    ScreenCapture::WritePng(img, (std::filesystem::temp_directory_path() / "curlshot_blob_shadow_test.png").string());
    const RenderSystem::Stats& s = renderer->LastFrameStats();
    EXPECT_EQ(s.blobShadows, 1);
    EXPECT_EQ(s.shadowDrawCalls, 0);
    EXPECT_TRUE(s.shadows);
    const Color open = At(img, foot + along * 0.5f + Vector3{2.0f, 0, -1.0f});
    EXPECT_LT(At(img, foot + along * 0.8f).g, open.g * 0.8f) << "the patch reaches toward the top's shadow";
    EXPECT_GT(At(img, foot + along * 1.4f).g, open.g * 0.95f) << "and ends near it";
    EXPECT_GT(At(img, foot - along * 0.5f).g, open.g * 0.95f) << "nothing falls toward the sun";

    // A wall (here the patch alone: nothing drawn to hide it) throws a band as wide as itself.
    GameObject& wall = Make("Wall");
    wall.GetTransform().SetPosition({1.0f, 0.5f, 2.0f});
    BlobShadow& band = wall.AddComponent<BlobShadow>();
    band.width = 2.0f;
    band.radius = 0.05f;
    band.base = -0.5f;
    band.height = 1.0f;
    band.opacity = 1.0f;
    Frames(1);
    const RgbImage withWall = Capture();
    EXPECT_EQ(renderer->LastFrameStats().blobShadows, 2);
    const Vector3 wallFoot{1.0f, 0, 2.0f}, wallAlong = along * (1.0f / 1.8f);
    EXPECT_LT(At(withWall, wallFoot + Vector3{0.8f, 0, 0} + wallAlong * 0.5f).g, open.g * 0.8f) << "near the wall's end";
    EXPECT_GT(At(withWall, wallFoot + Vector3{1.5f, 0, 0} + wallAlong * 0.5f).g, open.g * 0.95f) << "past it";
    wall.SetActive(false);

    post.GetComponent<MeshRenderer>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(renderer->LastFrameStats().blobShadows, 0) << "a hidden post throws no shadow";
    post.GetComponent<MeshRenderer>()->SetEnabled(true);
    renderer->shadowsEnabled = false;
    Frames(1);
    EXPECT_EQ(renderer->LastFrameStats().blobShadows, 0);
    EXPECT_FALSE(renderer->LastFrameStats().shadows);
    renderer->shadowsEnabled = true;
}

}  // namespace

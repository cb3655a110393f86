#pragma once
// The renderer as an engine system. Each frame, in BeginRender, it draws the active scenes
// through the main camera: the shadow map of the sun, the sky, opaque meshes, then
// transparent meshes, particles and trails back to front. The UI (driven by the canvas
// through Painter()) goes on top until the end of the frame; EndFrame takes a pending
// screenshot and swaps. It also polls the window's events as the frame's input step.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/render/GlUiPainter.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"

namespace engine {

struct UiModelDraw;
class SceneScale;

// Holds GL objects of the window's context: create it after its Window and destroy it before.
class RenderSystem : public EngineSystem {
public:
    struct Stats {
        int meshes = 0;        // mesh renderers drawn
        int drawCalls = 0;     // scene draw calls, shadow pass included
        int triangles = 0;     // scene triangles, shadow pass included
        int shadowDrawCalls = 0;
        int shadowTriangles = 0;
        int stateChanges = 0;  // programs, materials, buffers and blend or cull changes of the scene's passes
        int particles = 0;
        int trails = 0;
        int uiQuads = 0;       // of the previous frame
        int uiDrawCalls = 0;   // of the previous frame
        int uiUploads = 0;     // buffer uploads of the previous frame's UI
        int uiAtlasCopies = 0; // pictures copied into the UI atlas in the previous frame
        int uiAtlasPages = 0;
        int blobShadows = 0;   // patches drawn for BlobShadow components
        bool shadows = false;  // the frame has the sun's shadows, by either method
    };
    // Where the sun's shadows come from: its shadow map, drawn from every caster (a GPU's), or a
    // patch under each BlobShadow (software GL's: the map's pass and its reads on every lit
    // pixel cost a CPU rasteriser a fifth of the frame).
    enum class ShadowMethod { Map, Blobs };

    explicit RenderSystem(Window& window);
    // The renderer that owns its window: the window closes after the renderer's resources go.
    explicit RenderSystem(std::unique_ptr<Window> window);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The renderer of the open window, or nullptr (headless).
    static RenderSystem* Current();

    Window& GetWindow() { return window_; }
    // The painter the UI canvas draws with; valid from BeginRender to the end of the frame.
    GlUiPainter& Painter();

    SystemOrder Order() const override { return SystemOrder::Window; }
    void PollInput() override;
    void BeginRender() override;
    void EndRender() override;
    void EndFrame() override;
    void SceneUnloading(Scene& scene) override;

    // Shows a plain screen at once, outside any frame: a background and one line in its
    // middle (`referenceSize` on the 640 x 960 reference screen). For the moment between the
    // window opening and the first scene's first frame, which would otherwise be black.
    void ShowPlainScreen(const Color& background, std::string_view line, float referenceSize);
    // The frame drawn so far, UI included; only meaningful before the frame is shown (in
    // end-of-frame routines), see ScreenCapture::ReadScreen.
    RgbImage ReadFrame();
    // Writes a PNG of this frame at its end, before it is shown.
    void RequestScreenshot(std::string path);
    // Keeps a copy of this frame at its end; TakeCapture hands it over once.
    void RequestCapture() { captureRequested_ = true; }
    std::optional<RgbImage> TakeCapture();
    // Result of the last requested screenshot.
    bool LastScreenshotOk() const { return screenshotOk_; }

    // Uploads a surface's picture now (painting it first if it is not yet), mipmaps and all,
    // so the frame that first draws it does not.
    void PrepareTexture(const std::shared_ptr<Image>& image);

    const Stats& LastFrameStats() const { return stats_; }
    int shadowMapSize = 2048;
    // The player's quality settings: false draws no shadow map and no shadows; a render scale
    // below 1 (down to 0.5) draws the scene at that fraction of the window's pixels and
    // stretches it over the window, under a UI of full sharpness.
    bool shadowsEnabled = true;
    float renderScale = 1.0f;
    // Blobs where the window's GL is software, else the map (set when the renderer is made).
    ShadowMethod shadowMethod = ShadowMethod::Map;

    // The window's main loop: frames timed by the clock, paced to Engine::targetFrameRate
    // (vsync where the display gives it), until the engine quits (closing the window) or
    // maxFrames have run (< 0: no limit). With a screenshot path, the last of maxFrames is
    // written there. Returns the number of frames run.
    int Run(Engine& engine, int maxFrames = -1, const std::string& screenshotPath = {});

private:
    std::unique_ptr<Window> ownedWindow_;  // first, so it is destroyed last
    struct Impl;
    struct DrawItem;
    struct FrameView;
    // The frame's passes, in order; the UI's pass follows in EndRender.
    void Gather(FrameView& v);
    void ShadowPass(FrameView& v);
    void SkyPass(FrameView& v);
    void OpaquePass(FrameView& v);
    void BlobShadowPass(FrameView& v);
    void TransparentPass(FrameView& v);
    void EffectsPass(FrameView& v);
    // `count` copies of one mesh's submesh in one material, in one draw (at most
    // gl::kMaxInstances; a lone item is a count of 1).
    void DrawMeshes(FrameView& v, const DrawItem* items, int count);
    // A model inside a UI rectangle (UiModel), lit like the world, over what is drawn so far.
    void DrawUiModel(const UiModelDraw& draw);
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<FrameView> frame_;  // the frame's lists, kept from frame to frame
    std::unique_ptr<SceneScale> sceneScale_;  // made when a render scale is first asked for
    Window& window_;
    Engine* engine_;  // the engine it was made for
    Stats stats_;
    std::string pendingScreenshot_;
    bool captureRequested_ = false;
    std::optional<RgbImage> capture_;
    bool screenshotOk_ = false;
    long long frames_ = 0;
};

}  // namespace engine

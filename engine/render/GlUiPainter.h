#pragma once
// The UI painter on OpenGL: images (plain, stretched, nine-sliced, rotated), UTF-8 texts
// through the glyph pages, and nested clip rectangles. Pictures and glyph pages share the
// pages of the UI atlas, each quad's texture coordinates put in its picture's place there, so
// the quads of one page go out in one draw whatever pictures they show; a clip that needs the
// scissor, a shine, a 3D model, a repeating picture and a page change are what part them.
// Drawn at the end of the UI pass and before a screen capture, so the canvas may paint at
// any time between BeginRender and the end of the frame.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/UiAtlas.h"
#include "engine/render/UiModel.h"
#include "engine/ui/UiPainter.h"

namespace engine {

namespace gl {
class TextureCache;
}

// Text layout shared by the GL painter and headless measuring: lines broken at '\n' and, when
// the rectangle is narrower than a line, at spaces.
struct TextLine {
    std::u32string text;
    float width = 0;
};
std::vector<TextLine> LayoutTextLines(std::string_view text, float fontSize, FontFace face, float maxWidth);

// Draws nothing but measures texts with the real fonts: the painter for headless runs.
class MeasuringUiPainter : public UiPainter {
public:
    void DrawImage(const Rect&, const Color&, const Sprite*, float) override {}
    void DrawText(const Rect&, std::string_view, float, const Color&, TextAnchor, FontFace) override {}
    Vector2 MeasureText(std::string_view text, float fontSize, FontFace face = {}) override;
    void PushClip(const Rect&) override {}
    void PopClip() override {}
};

class GlUiPainter : public UiPainter, public UiModelPainter {
public:
    // `atlasPageSize`: the side of the atlas's square pages in pixels.
    explicit GlUiPainter(gl::TextureCache& textures, int atlasPageSize = 2048);
    ~GlUiPainter() override;

    // Starts a UI pass over a framebuffer of that size.
    void Begin(int width, int height);
    // Draws what is queued; also called at the end of the pass and before a capture.
    void Flush();
    // Nine-slice borders are given in sprite pixels and drawn at this many window pixels per
    // sprite pixel (the canvas's scale to the reference resolution).
    float borderScale = 1.0f;

    void DrawImage(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg = 0.0f) override;
    // A shine is drawn in a batch of its own, through the shine program, with the image's
    // rectangle and the material's progress.
    void DrawImageWithMaterial(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg,
                               const UiMaterial& material) override;
    void DrawText(const Rect& rect, std::string_view text, float fontSize, const Color& color, TextAnchor anchor,
                  FontFace face = {}) override;
    Vector2 MeasureText(std::string_view text, float fontSize, FontFace face = {}) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    // Draws what is queued, then hands the model, clipped, to `modelDrawer` (the renderer's
    // lit pass); the next quads set their own state again.
    bool ModelVisible(const Rect& rect) const override;
    void DrawModel(UiModelDraw draw) override;
    std::function<void(const UiModelDraw&)> modelDrawer;

    int QuadsLastFrame() const { return quadsLastFrame_; }
    int DrawCallsLastFrame() const { return drawCallsLastFrame_; }
    int UploadsLastFrame() const { return uploadsLastFrame_; }
    // Pictures copied into the atlas in the previous frame, and its pages.
    int AtlasCopiesLastFrame() const { return atlasCopiesLastFrame_; }
    int AtlasPages() const { return atlas_.PageCount(); }

private:
    bool ShineReady();
    struct Vertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    // `uv` runs over the picture; `place` puts it in its texture (texture 0: plain white, from
    // the page of whatever it batches with). A `plain` quad is drawn without a texture.
    void Quad(const Vector2 corners[4], const Vector4& uv, const Color& c, const gl::AtlasPlace& place, bool plain = false);
    void ApplyClip(const Rect* clip);

    struct ShineBatch {
        Rect rect;
        float progress = 0.0f;
        Color color;
        float width = 0.0f;
    };
    // A run of queued quads drawn in one call: one texture, one scissor (none for quads clipped
    // on the CPU), plain or one shining image. A quad joins the latest batch of its kind that
    // no batch after it overlaps, so it is drawn earlier only past quads it does not touch and
    // the picture stays the same: a panel's labels go together, and its pictures together.
    // The frame's quads go up in one array per submission, and not at all when that buffer
    // already holds them (a still screen).
    struct Batch {
        std::vector<Vertex> vertices;  // its room kept from frame to frame
        unsigned texture = 0;
        int page = -1;  // of the atlas; -1 for a texture of its own
        bool plain = false;  // big plain rectangles, through the program that reads no texture
        bool scissored = false;
        Rect scissor;
        int shineId = 0;  // 0 plain; else one shining image's batch
        ShineBatch shineState;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the bounds of its quads
    };
    Batch& BatchFor(const gl::AtlasPlace& place, bool plain, const Rect* scissor, float x0, float y0, float x1, float y1);
    // One vertex buffer per submission of the frame (the UI pass, and one more after each 3D
    // model drawn in it), with a copy of what it holds.
    struct Submission {
        unsigned vao = 0, vbo = 0;
        std::vector<unsigned char> held;
    };
    std::vector<Batch> batches_;
    std::size_t batchCount_ = 0;  // the batches in use; those beyond keep their room
    int shineCount_ = 0;
    std::vector<std::size_t> batchFirst_;
    std::vector<Submission> submissions_;
    std::size_t submitted_ = 0;  // submissions of this frame so far
    int uploads_ = 0, uploadsLastFrame_ = 0;

    gl::TextureCache& textures_;
    gl::UiAtlas atlas_;
    int atlasCopiesLastFrame_ = 0;
    unsigned program_ = 0;
    int matrixLoc_ = -1, textureLoc_ = -1;
    unsigned plainProgram_ = 0;
    int plainMatrixLoc_ = -1;
    unsigned shineProgram_ = 0;
    bool shineTried_ = false;  // its compile is tried once, at the first shine
    int shineMatrixLoc_ = -1, shineTextureLoc_ = -1, shineRectLoc_ = -1, shineTimeLoc_ = -1, shineColorLoc_ = -1,
        shineWidthLoc_ = -1;
    // Set while the queued quads belong to one shining image.
    const ShineBatch* shine_ = nullptr;
    int width_ = 1, height_ = 1;
    std::vector<Vertex> vertices_;
    std::vector<Rect> clips_;
    int quads_ = 0, drawCalls_ = 0, quadsLastFrame_ = 0, drawCallsLastFrame_ = 0;
    bool began_ = false;
};

}  // namespace engine

#pragma once
// The UI painter on OpenGL: images (plain, stretched, nine-sliced, rotated), UTF-8 texts in
// DejaVu Sans through the glyph atlas, and nested clip rectangles. Quads are batched and
// drawn when the texture or the clip changes, at the end of the UI pass, and before a screen
// capture, so the canvas may paint at any time between BeginRender and the end of the frame.
#include <functional>
#include <memory>
#include <vector>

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
    explicit GlUiPainter(gl::TextureCache& textures);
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

private:
    struct Vertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    void Quad(const Vector2 corners[4], const Vector4& uv, const Color& c, unsigned texture);
    void UseTexture(unsigned texture);
    void ApplyClip();

    struct ShineBatch {
        Rect rect;
        float progress = 0.0f;
        Color color;
        float width = 0.0f;
    };

    gl::TextureCache& textures_;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int matrixLoc_ = -1, textureLoc_ = -1;
    unsigned shineProgram_ = 0;
    int shineMatrixLoc_ = -1, shineTextureLoc_ = -1, shineRectLoc_ = -1, shineTimeLoc_ = -1, shineColorLoc_ = -1,
        shineWidthLoc_ = -1;
    // Set while the queued quads belong to one shining image.
    const ShineBatch* shine_ = nullptr;
    int width_ = 1, height_ = 1;
    unsigned currentTexture_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Rect> clips_;
    int quads_ = 0, drawCalls_ = 0, quadsLastFrame_ = 0, drawCallsLastFrame_ = 0;
    bool began_ = false;
};

}  // namespace engine

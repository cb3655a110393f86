#include "engine/render/GlUiPainter.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/Shaders.h"

namespace engine {

std::vector<TextLine> LayoutTextLines(std::string_view text, float fontSize, FontFace face, float maxWidth) {
    std::vector<TextLine> lines;
    Font* font = Font::Default(face);
    if (!font || fontSize <= 0) return lines;
    const std::u32string all = DecodeUtf8(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != U'\n') continue;
        std::u32string_view para = std::u32string_view(all).substr(start, i - start);
        // Break at spaces while the line is too wide; a single word too wide stays whole.
        while (maxWidth > 0 && !para.empty() && font->LineWidth(para, fontSize) > maxWidth + 0.5f) {
            std::size_t cut = std::u32string_view::npos;
            for (std::size_t k = para.size(); k-- > 1;)
                if (para[k] == U' ' && font->LineWidth(para.substr(0, k), fontSize) <= maxWidth + 0.5f) {
                    cut = k;
                    break;
                }
            if (cut == std::u32string_view::npos) break;
            lines.push_back({std::u32string(para.substr(0, cut)), font->LineWidth(para.substr(0, cut), fontSize)});
            para = para.substr(cut + 1);
        }
        lines.push_back({std::u32string(para), font->LineWidth(para, fontSize)});
        start = i + 1;
    }
    return lines;
}

Vector2 MeasuringUiPainter::MeasureText(std::string_view text, float fontSize, FontFace face) {
    Font* font = Font::Default(face);
    return font ? font->Measure(text, fontSize) : Vector2{0, 0};
}

GlUiPainter::GlUiPainter(gl::TextureCache& textures) : textures_(textures) {
    program_ = gl::Program("ui", gl::kColouredVertex, gl::kColouredFragment);
    matrixLoc_ = glGetUniformLocation(program_, "uMatrix");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");
    shineProgram_ = gl::Program("ui-shine", gl::kColouredVertex, gl::kUiShineFragment);
    if (shineProgram_) {
        shineMatrixLoc_ = glGetUniformLocation(shineProgram_, "uMatrix");
        shineTextureLoc_ = glGetUniformLocation(shineProgram_, "uTexture");
        shineRectLoc_ = glGetUniformLocation(shineProgram_, "uRect");
        shineTimeLoc_ = glGetUniformLocation(shineProgram_, "uTime");
        shineColorLoc_ = glGetUniformLocation(shineProgram_, "uShine");
        shineWidthLoc_ = glGetUniformLocation(shineProgram_, "uWidth");
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

GlUiPainter::~GlUiPainter() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    if (shineProgram_) glDeleteProgram(shineProgram_);
}

void GlUiPainter::Begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    clips_.clear();
    currentTexture_ = 0;
    quadsLastFrame_ = quads_;
    drawCallsLastFrame_ = drawCalls_;
    quads_ = drawCalls_ = 0;
    began_ = true;
}

void GlUiPainter::Flush() {
    if (vertices_.empty() || !program_) {
        vertices_.clear();
        return;
    }
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight alpha in, and the frame's alpha stays opaque for captures.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    ApplyClip();
    const Matrix4x4 m = Matrix4x4::Orthographic(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
    if (shine_) {
        glUseProgram(shineProgram_);
        glUniformMatrix4fv(shineMatrixLoc_, 1, GL_FALSE, m.m);
        glUniform1i(shineTextureLoc_, 0);
        glUniform4f(shineRectLoc_, shine_->rect.x, shine_->rect.y, std::max(1.0f, shine_->rect.width),
                    std::max(1.0f, shine_->rect.height));
        glUniform1f(shineTimeLoc_, shine_->progress);
        glUniform4f(shineColorLoc_, shine_->color.r, shine_->color.g, shine_->color.b, shine_->color.a);
        glUniform1f(shineWidthLoc_, std::max(0.01f, shine_->width));
    } else {
        glUseProgram(program_);
        glUniformMatrix4fv(matrixLoc_, 1, GL_FALSE, m.m);
        glUniform1i(textureLoc_, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, currentTexture_ ? currentTexture_ : textures_.White());
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    ++drawCalls_;
    vertices_.clear();
}

void GlUiPainter::UseTexture(unsigned texture) {
    if (texture != currentTexture_) {
        Flush();
        currentTexture_ = texture;
    }
}

void GlUiPainter::ApplyClip() {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlUiPainter::PushClip(const Rect& rect) {
    Flush();
    Rect r = rect;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        const float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        const float x1 = std::min(r.x + r.width, o.x + o.width), y1 = std::min(r.y + r.height, o.y + o.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
}

void GlUiPainter::PopClip() {
    Flush();
    if (!clips_.empty()) clips_.pop_back();
}

bool GlUiPainter::ModelVisible(const Rect& rect) const {
    const Rect shown = clips_.empty() ? rect : IntersectRects(rect, clips_.back());
    return modelDrawer && shown.width > 0 && shown.height > 0 && shown.x < static_cast<float>(width_) &&
           shown.y < static_cast<float>(height_) && shown.x + shown.width > 0 && shown.y + shown.height > 0;
}

void GlUiPainter::DrawModel(UiModelDraw draw) {
    if (!modelDrawer || draw.parts.empty()) return;
    if (!clips_.empty()) draw.clip = IntersectRects(draw.clip, clips_.back());
    if (draw.clip.width <= 0 || draw.clip.height <= 0) return;
    Flush();
    modelDrawer(draw);
    ++drawCalls_;
}

void GlUiPainter::Quad(const Vector2 c[4], const Vector4& uv, const Color& col, unsigned texture) {
    UseTexture(texture);
    const Vertex v[4] = {{c[0].x, c[0].y, 0, uv.x, uv.y, col.r, col.g, col.b, col.a},
                         {c[1].x, c[1].y, 0, uv.z, uv.y, col.r, col.g, col.b, col.a},
                         {c[2].x, c[2].y, 0, uv.z, uv.w, col.r, col.g, col.b, col.a},
                         {c[3].x, c[3].y, 0, uv.x, uv.w, col.r, col.g, col.b, col.a}};
    vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    ++quads_;
}

void GlUiPainter::DrawImage(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    const unsigned texture = sprite && sprite->image ? textures_.Get(sprite->image, false) : textures_.White();
    const Vector2 centre = rect.Center();
    const float rad = rotationDeg * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    auto place = [&](float x, float y) {
        if (rotationDeg == 0.0f) return Vector2{x, y};
        const float dx = x - centre.x, dy = y - centre.y;
        return Vector2{centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
    };
    auto emit = [&](float x0, float y0, float x1, float y1, const Vector4& uv) {
        if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
        const Vector2 corners[4] = {place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)};
        Quad(corners, uv, color, texture);
    };
    const Vector4 uv = sprite ? sprite->uv : Vector4{0, 0, 1, 1};
    const bool sliced = sprite && sprite->image && (sprite->border.x > 0 || sprite->border.y > 0 || sprite->border.z > 0 || sprite->border.w > 0);
    if (!sliced) {
        emit(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, uv);
        return;
    }
    const float iw = static_cast<float>(sprite->image->width), ih = static_cast<float>(sprite->image->height);
    const Vector4 b = sprite->border;  // left, bottom, right, top in sprite pixels
    // Drawn border sizes, shrunk together when the rectangle is smaller than the frame.
    float l = b.x * borderScale, bo = b.y * borderScale, r = b.z * borderScale, t = b.w * borderScale;
    if (l + r > rect.width) {
        const float k = rect.width / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + t > rect.height) {
        const float k = rect.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.width - r, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + bo, rect.y + rect.height - t, rect.y + rect.height};
    const float us[4] = {uv.x, uv.x + b.x / iw, uv.z - b.z / iw, uv.z};
    const float vs[4] = {uv.y, uv.y + b.y / ih, uv.w - b.w / ih, uv.w};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) emit(xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j], us[i + 1], vs[j + 1]});
}

void GlUiPainter::DrawImageWithMaterial(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg,
                                        const UiMaterial& material) {
    const float progress = material.GetFloat(UiMaterial::TimeController);
    // At rest (or without the program) the band is off the image: a plain image, batched as usual.
    if (material.effect != UiEffect::Shine || !shineProgram_ || !(progress > 0.0f)) {
        DrawImage(rect, color, sprite, rotationDeg);
        return;
    }
    Flush();
    const ShineBatch batch{rect, std::min(progress, 1.0f), material.shineColor, material.shineWidth};
    shine_ = &batch;
    DrawImage(rect, color, sprite, rotationDeg);
    Flush();
    shine_ = nullptr;
}

void GlUiPainter::DrawText(const Rect& rect, std::string_view text, float fontSize, const Color& color, TextAnchor anchor, FontFace face) {
    if (text.empty() || fontSize <= 0 || color.a <= 0) return;
    Font* font = Font::Default(face);
    if (!font) return;
    const std::vector<TextLine> lines = LayoutTextLines(text, fontSize, face, rect.width);
    const float lineHeight = font->LineHeight(fontSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = rect.y + rect.height;  // upper anchors
    switch (anchor) {
        case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight:
            top = rect.y + (rect.height + blockHeight) * 0.5f;
            break;
        case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight:
            top = rect.y + blockHeight;
            break;
        default:
            break;
    }
    const int raster = std::max(1, static_cast<int>(std::lround(fontSize)));
    const float k = fontSize / static_cast<float>(raster);
    // Rasterise new glyphs first, so the atlas is uploaded once with all of them.
    for (const TextLine& line : lines)
        for (char32_t c : line.text) font->GetGlyph(c, raster);
    const unsigned texture = textures_.Get(font->Atlas(), false);
    // Quads queued earlier from this atlas stay valid: glyphs are only ever added to it.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TextLine& line = lines[n];
        float x = rect.x;
        switch (anchor) {
            case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter:
                x = rect.x + (rect.width - line.width) * 0.5f;
                break;
            case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight:
                x = rect.x + rect.width - line.width;
                break;
            default:
                break;
        }
        // Whole pixels keep the glyphs crisp.
        float pen = std::round(x);
        const float baseline = std::round(top - font->Ascent(fontSize) - lineHeight * static_cast<float>(n));
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const char32_t c = line.text[i];
            const Font::Glyph& g = font->GetGlyph(c, raster);
            if (!g.empty) {
                const float x0 = pen + g.x0 * k, x1 = pen + g.x1 * k;
                const float y0 = baseline + g.y0 * k, y1 = baseline + g.y1 * k;
                const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                Quad(corners, g.uv, color, texture);
            }
            pen += font->Advance(c, fontSize);
            if (i + 1 < line.text.size()) pen += font->Kerning(c, line.text[i + 1], fontSize);
        }
    }
}

Vector2 GlUiPainter::MeasureText(std::string_view text, float fontSize, FontFace face) {
    Font* font = Font::Default(face);
    return font ? font->Measure(text, fontSize) : Vector2{0, 0};
}

}  // namespace engine

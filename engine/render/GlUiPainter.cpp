#include "engine/render/GlUiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Font.h"
#include "engine/render/Shaders.h"

namespace engine {

namespace {
constexpr float kInvisibleAlpha = 0.5f / 255.0f;
// The share of the window from which a plain rectangle's texel reads cost more than a draw of
// its own (a screen's shade, a panel's backing; not a bar or a divider).
constexpr float kPlainShare = 1.0f / 8.0f;
}  // namespace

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

GlUiPainter::GlUiPainter(gl::TextureCache& textures, int atlasPageSize) : textures_(textures), atlas_(textures, atlasPageSize) {
    program_ = gl::Program("ui", gl::kColouredVertex, gl::kColouredFragment);
    matrixLoc_ = glGetUniformLocation(program_, "uMatrix");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");
    plainProgram_ = gl::Program("ui-plain", gl::kColouredVertex, gl::kUiPlainFragment);
    if (plainProgram_) plainMatrixLoc_ = glGetUniformLocation(plainProgram_, "uMatrix");
}

// Made when a band first crosses an image: no start-up screen shines, so the first frame
// does not wait for its compile.
bool GlUiPainter::ShineReady() {
    if (shineTried_) return shineProgram_ != 0;
    shineTried_ = true;
    shineProgram_ = gl::Program("ui-shine", gl::kColouredVertex, gl::kUiShineFragment);
    if (!shineProgram_) return false;
    shineMatrixLoc_ = glGetUniformLocation(shineProgram_, "uMatrix");
    shineTextureLoc_ = glGetUniformLocation(shineProgram_, "uTexture");
    shineRectLoc_ = glGetUniformLocation(shineProgram_, "uRect");
    shineTimeLoc_ = glGetUniformLocation(shineProgram_, "uTime");
    shineColorLoc_ = glGetUniformLocation(shineProgram_, "uShine");
    shineWidthLoc_ = glGetUniformLocation(shineProgram_, "uWidth");
    return true;
}

GlUiPainter::~GlUiPainter() {
    for (Submission& sub : submissions_) {
        if (sub.vbo) glDeleteBuffers(1, &sub.vbo);
        if (sub.vao) glDeleteVertexArrays(1, &sub.vao);
    }
    if (program_) glDeleteProgram(program_);
    if (plainProgram_) glDeleteProgram(plainProgram_);
    if (shineProgram_) glDeleteProgram(shineProgram_);
}

void GlUiPainter::Begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    batchCount_ = 0;
    clips_.clear();
    submitted_ = 0;
    quadsLastFrame_ = quads_;
    drawCallsLastFrame_ = drawCalls_;
    uploadsLastFrame_ = uploads_;
    quads_ = drawCalls_ = uploads_ = 0;
    // Between frames no queued quad holds a place in the atlas, so it may pack anew.
    atlas_.Reclaim();
    atlasCopiesLastFrame_ = atlas_.TakeCopies();
    // The glyph pages take their places before any picture, so that they share the first page
    // (only their places: a glyph page is painted and copied when a text first needs it).
    for (const FontFace f : {FontFace{}, FontFace(true), FontFace::Display()})
        if (Font* font = Font::Default(f)) atlas_.Reserve(font->Atlas());
    began_ = true;
}

GlUiPainter::Batch& GlUiPainter::BatchFor(const gl::AtlasPlace& place, bool plain, const Rect* scissor, float x0, float y0,
                                           float x1, float y1) {
    const int shineId = shine_ ? shineCount_ : 0;
    const bool anyPage = place.texture == 0;  // plain white: every page has a white block
    auto sameKind = [&](const Batch& b) {
        if (b.plain != plain || b.shineId != shineId || b.scissored != (scissor != nullptr)) return false;
        // A plain quad reads no texture; a white one reads the white block of the batch's page.
        if (!plain && (anyPage ? b.page < 0 || atlas_.White(b.page).page != b.page : b.texture != place.texture)) return false;
        return !scissor || *scissor == b.scissor;
    };
    // Back through the batches, past those this quad does not touch, to the latest of its kind.
    constexpr std::size_t kLookBack = 24;
    for (std::size_t n = 0; n < batchCount_ && n < kLookBack; ++n) {
        Batch& b = batches_[batchCount_ - 1 - n];
        if (sameKind(b) && (n == 0 || !shineId)) {
            b.x0 = std::min(b.x0, x0);
            b.y0 = std::min(b.y0, y0);
            b.x1 = std::max(b.x1, x1);
            b.y1 = std::max(b.y1, y1);
            return b;
        }
        if (b.shineId || shineId) break;  // a shine keeps its place
        if (x0 < b.x1 && x1 > b.x0 && y0 < b.y1 && y1 > b.y0) break;
    }
    // White from the page the batch before reads, so that what follows may join it.
    gl::AtlasPlace p = place;
    if (anyPage) p = atlas_.White(batchCount_ > 0 ? batches_[batchCount_ - 1].page : 0);
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[batchCount_++];
    b.vertices.clear();
    b.texture = p.texture;
    b.page = p.page;
    b.plain = plain;
    b.scissored = scissor != nullptr;
    if (scissor) b.scissor = *scissor;
    b.shineId = shineId;
    if (shine_) b.shineState = *shine_;
    b.x0 = x0;
    b.y0 = y0;
    b.x1 = x1;
    b.y1 = y1;
    return b;
}

void GlUiPainter::Flush() {
    vertices_.clear();
    batchFirst_.clear();
    for (std::size_t i = 0; i < batchCount_; ++i) {
        batchFirst_.push_back(vertices_.size());
        vertices_.insert(vertices_.end(), batches_[i].vertices.begin(), batches_[i].vertices.end());
    }
    if (vertices_.empty() || !program_) {
        vertices_.clear();
        batchCount_ = 0;
        return;
    }
    if (submitted_ >= submissions_.size()) {
        Submission sub;
        glGenVertexArrays(1, &sub.vao);
        glGenBuffers(1, &sub.vbo);
        glBindVertexArray(sub.vao);
        glBindBuffer(GL_ARRAY_BUFFER, sub.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(5 * sizeof(float)));
        submissions_.push_back(std::move(sub));
    }
    Submission& sub = submissions_[submitted_++];
    glBindVertexArray(sub.vao);
    glBindBuffer(GL_ARRAY_BUFFER, sub.vbo);
    // A still screen draws the same quads frame after frame: the buffer already holds them.
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    const auto* data = reinterpret_cast<const unsigned char*>(vertices_.data());
    if (sub.held.size() != bytes || std::memcmp(sub.held.data(), data, bytes) != 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
        sub.held.assign(data, data + bytes);
        ++uploads_;
    }
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight alpha in, and the frame's alpha stays opaque for captures.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glActiveTexture(GL_TEXTURE0);
    const Matrix4x4 m = Matrix4x4::Orthographic(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
    int program = -1;  // 0 textured, 1 shine, 2 plain
    for (std::size_t i = 0; i < batchCount_; ++i) {
        const Batch& b = batches_[i];
        if (b.vertices.empty()) continue;
        if (b.plain) {
            if (program != 2) {
                glUseProgram(plainProgram_);
                glUniformMatrix4fv(plainMatrixLoc_, 1, GL_FALSE, m.m);
                program = 2;
            }
        } else if (b.shineId) {
            glUseProgram(shineProgram_);
            glUniformMatrix4fv(shineMatrixLoc_, 1, GL_FALSE, m.m);
            glUniform1i(shineTextureLoc_, 0);
            const ShineBatch& s = b.shineState;
            glUniform4f(shineRectLoc_, s.rect.x, s.rect.y, std::max(1.0f, s.rect.width), std::max(1.0f, s.rect.height));
            glUniform1f(shineTimeLoc_, s.progress);
            glUniform4f(shineColorLoc_, s.color.r, s.color.g, s.color.b, s.color.a);
            glUniform1f(shineWidthLoc_, std::max(0.01f, s.width));
            program = 1;
        } else if (program != 0) {
            glUseProgram(program_);
            glUniformMatrix4fv(matrixLoc_, 1, GL_FALSE, m.m);
            glUniform1i(textureLoc_, 0);
            program = 0;
        }
        ApplyClip(b.scissored ? &b.scissor : nullptr);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : textures_.White());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batchFirst_[i]), static_cast<GLsizei>(b.vertices.size()));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    vertices_.clear();
    batchCount_ = 0;
}

void GlUiPainter::ApplyClip(const Rect* clip) {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = *clip;
    glEnable(GL_SCISSOR_TEST);
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)), y1 = static_cast<int>(std::ceil(r.y + r.height));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlUiPainter::PushClip(const Rect& rect) {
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
    if (!clips_.empty()) clips_.pop_back();
}

bool GlUiPainter::ModelVisible(const Rect& rect) const {
    const Rect shown = clips_.empty() ? rect : IntersectRects(rect, clips_.back());
    return modelDrawer && shown.width > 0 && shown.height > 0 && shown.x < static_cast<float>(width_) &&
           shown.y < static_cast<float>(height_) && shown.x + shown.width > 0 && shown.y + shown.height > 0;
}

// The draw is taken by value, so narrowing its clip leaves the caller's copy alone. The flush puts
// earlier quads under the model, and it follows the early returns so that a fully clipped model
// does not split a batch.
void GlUiPainter::DrawModel(UiModelDraw draw) {
    if (!modelDrawer || draw.parts.empty()) return;
    if (!clips_.empty()) draw.clip = IntersectRects(draw.clip, clips_.back());
    if (draw.clip.width <= 0 || draw.clip.height <= 0) return;
    Flush();
    modelDrawer(draw);
    ++drawCalls_;
}

void GlUiPainter::Quad(const Vector2 c[4], const Vector4& uvIn, const Color& col, const gl::AtlasPlace& place, bool plain) {
    // An upright quad is cut to the clip here, its texture coordinates with it, so a scroll
    // view's contents batch with what lies around it; a turned one keeps the scissor. A shine
    // reads its rectangle in window pixels and keeps the scissor too.
    Vector2 p[4] = {c[0], c[1], c[2], c[3]};
    Vector4 uv = uvIn;
    const Rect* scissor = nullptr;
    if (!clips_.empty()) {
        const Rect& clip = clips_.back();
        const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x && c[0].x < c[1].x &&
                             c[0].y < c[3].y;
        if (upright && !shine_) {
            const float x0 = c[0].x, x1 = c[1].x, y0 = c[0].y, y1 = c[3].y;
            const float cx0 = std::max(x0, clip.x), cx1 = std::min(x1, clip.x + clip.width);
            const float cy0 = std::max(y0, clip.y), cy1 = std::min(y1, clip.y + clip.height);
            if (cx1 <= cx0 || cy1 <= cy0) return;  // wholly outside
            const float du = (uv.z - uv.x) / (x1 - x0), dv = (uv.w - uv.y) / (y1 - y0);
            uv = {uv.x + (cx0 - x0) * du, uv.y + (cy0 - y0) * dv, uv.z - (x1 - cx1) * du, uv.w - (y1 - cy1) * dv};
            p[0] = {cx0, cy0};
            p[1] = {cx1, cy0};
            p[2] = {cx1, cy1};
            p[3] = {cx0, cy1};
        } else {
            scissor = &clip;
        }
    }
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    if (scissor) {
        x0 = std::max(x0, scissor->x);
        y0 = std::max(y0, scissor->y);
        x1 = std::min(x1, scissor->x + scissor->width);
        y1 = std::min(y1, scissor->y + scissor->height);
    }
    plain = plain && !shine_;
    Batch& batch = BatchFor(place, plain, scissor, x0, y0, x1, y1);
    // Into the picture's place in its texture: here, once a corner, so the fragment shader stays
    // the plain texture-times-colour one.
    const Vector4 r = place.texture ? place.rect : batch.page >= 0 ? atlas_.White(batch.page).rect : Vector4{0, 0, 1, 1};
    uv = {r.x + uv.x * r.z, r.y + uv.y * r.w, r.x + uv.z * r.z, r.y + uv.w * r.w};
    const Vertex v[4] = {{p[0].x, p[0].y, 0, uv.x, uv.y, col.r, col.g, col.b, col.a},
                         {p[1].x, p[1].y, 0, uv.z, uv.y, col.r, col.g, col.b, col.a},
                         {p[2].x, p[2].y, 0, uv.z, uv.w, col.r, col.g, col.b, col.a},
                         {p[3].x, p[3].y, 0, uv.x, uv.w, col.r, col.g, col.b, col.a}};
    batch.vertices.insert(batch.vertices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    ++quads_;
}

void GlUiPainter::DrawImage(const Rect& rect, const Color& color, const Sprite* sprite, float rotationDeg) {
    // Fainter than half a step of an 8-bit frame buffer (an invisible hit area) changes no pixel.
    if (rect.width <= 0 || rect.height <= 0 || color.a < kInvisibleAlpha) return;
    const gl::AtlasPlace texture = sprite && sprite->image ? atlas_.Get(sprite->image) : gl::AtlasPlace{};
    // A big plain rectangle (a panel's backing, a screen's shade) is drawn without a texture;
    // small ones go with the pictures and texts around them, in their draw.
    const bool plain = !texture.texture && plainProgram_ &&
                       rect.width * rect.height >= kPlainShare * static_cast<float>(width_) * static_cast<float>(height_);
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
        Quad(corners, uv, color, texture, plain);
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
    if (material.effect != UiEffect::Shine || !(progress > 0.0f) || !ShineReady()) {
        DrawImage(rect, color, sprite, rotationDeg);
        return;
    }
    const ShineBatch batch{rect, std::min(progress, 1.0f), material.shineColor, material.shineWidth};
    shine_ = &batch;
    ++shineCount_;  // the image's quads (nine for a nine-sliced one) make one batch of their own
    DrawImage(rect, color, sprite, rotationDeg);
    shine_ = nullptr;
}

void GlUiPainter::DrawText(const Rect& rect, std::string_view text, float fontSize, const Color& color, TextAnchor anchor, FontFace face) {
    if (text.empty() || fontSize <= 0 || color.a < kInvisibleAlpha) return;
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
    const gl::AtlasPlace texture = atlas_.Get(font->Atlas());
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

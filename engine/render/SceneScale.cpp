/*
 * Redirects the scene's drawing into a smaller offscreen target, then stretches that picture over
 * the window with one textured triangle. Begin works out the size, has Ensure build or reuse the
 * target, and leaves it bound. Call End only after a Begin that returned true, since it draws with
 * the program and texture that Ensure made. The GL objects belong to this object, so it must be
 * destroyed while their context is current.
 */
#include "engine/render/SceneScale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace engine {

namespace {

// One triangle over the whole screen, from the vertex index alone: no buffer to keep.
const char* kVertex = R"(
precision highp float;
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is forced to 1, so whatever blending left in the target's alpha does not reach the window.
const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uTexture, vUv).rgb, 1.0);
}
)";

}  // namespace

SceneScale::~SceneScale() {
    Release();
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void SceneScale::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Zeroed names and sizes make Ensure build afresh, and let Release run twice without deleting
    // twice.
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool SceneScale::Ensure(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return true;
    Release();
    // The program and vertex array do not depend on the size, so they survive Release and are kept
    // across resizes.
    if (!program_) {
        program_ = gl::Program("SceneScale", kVertex, kFragment);
        if (!program_) return false;
        texture_ = glGetUniformLocation(program_, "uTexture");
        glGenVertexArrays(1, &vao_);
    }
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool SceneScale::Begin(int width, int height, float scale, int& scaledWidth, int& scaledHeight) {
    // A NaN would slip through the >= comparison, so it needs its own test before the size is
    // computed.
    if (!std::isfinite(scale) || scale >= 0.999f || failed_ || width <= 0 || height <= 0) return false;
    scale = std::max(scale, kMin);
    // Rounded to the nearest pixel and at least 1: a 1280 x 720 window at scale 0.3 is first
    // raised to 0.5 and gives 640 x 360.
    scaledWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    scaledHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    if (!Ensure(scaledWidth, scaledHeight)) {
        // Kept for this object's life, so a target that cannot be made is not tried and logged
        // again every frame.
        failed_ = true;
        Log::Warning("Renderer: the scene cannot be drawn at a lower resolution here; it is drawn at full size");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, scaledWidth, scaledHeight);
    return true;
}

void SceneScale::End(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(texture_, 0);
    glBindVertexArray(vao_);
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), which covers the screen; uv runs
    // from 0 to 1 across the visible part.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // glClear obeys the depth mask, so depth writes must be on again before the clear below.
    glDepthMask(GL_TRUE);
    // The UI draws over it on a fresh depth buffer, as it does over a scene drawn in place.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace engine

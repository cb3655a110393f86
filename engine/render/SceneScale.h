#pragma once
// The scene drawn at a fraction of the window's pixels and stretched back over it: a lighter
// frame for a slow machine, at the price of a softer picture. The UI is drawn afterwards at the
// window's full size, so texts stay sharp. GL code: include only from the renderer's sources.
#include "engine/render/Gl.h"

namespace engine {

class SceneScale {
public:
    // The smallest fraction offered: below it the picture is more blur than game.
    static constexpr float kMin = 0.5f;

    SceneScale() = default;
    ~SceneScale();
    SceneScale(const SceneScale&) = delete;
    SceneScale& operator=(const SceneScale&) = delete;

    // Binds a target of `scale` times the window's size (scale clamped to [kMin, 1]) and gives
    // its size; false (nothing bound) when the scale is 1 or the target cannot be made
    // (logged once), and the scene then draws straight into the window.
    bool Begin(int width, int height, float scale, int& scaledWidth, int& scaledHeight);
    // Stretches what was drawn over the whole window (bound again, with its full viewport).
    void End(int width, int height);

private:
    bool Ensure(int width, int height);
    void Release();
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0, program_ = 0, vao_ = 0;
    GLint texture_ = -1;
    int width_ = 0, height_ = 0;
    bool failed_ = false;
};

}  // namespace engine

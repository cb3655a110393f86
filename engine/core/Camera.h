#pragma once
// Temporary stand-in for the physics branch's camera, with the same interface, so the renderer
// builds and can be tested before that branch lands.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewMatrix() const;

    // The enabled camera on the active object tagged "MainCamera", or nullptr.
    static Camera* Main();
    static void SetScreenSize(int w, int h);

private:
    static int screenWidth_;
    static int screenHeight_;
};

}  // namespace engine

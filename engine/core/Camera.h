#pragma once
// A camera's projection, as plain math: field of view, clip planes and the aspect of the
// screen. It needs no window, so headless runs, ray casts through the pointer and the
// renderer all read the same numbers.
//
// Conventions: the camera looks along its object's forward axis (+z, left-handed, y up).
// Screen points are pixels, x to the right, y up from the bottom-left corner; the z of a
// screen point is the distance in front of the camera along its forward axis, in metres.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The tag of the camera that draws the scene and carries the audio listener.
inline constexpr const char* MainCameraTag = "MainCamera";

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // Below this aspect (width / height) the camera keeps the horizontal angle it has at this
    // aspect, and its vertical angle grows instead: a tall phone sees as much to the sides as
    // a 9:16 one. 0: the vertical angle always holds.
    float minAspect = 0.0f;
    // The vertical angle in use at the current aspect, degrees.
    float EffectiveFieldOfView() const;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // What the renderer clears to where no sky or mesh is drawn.
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // Width / height of the screen, which the window (or the headless default) sets.
    float Aspect() const;
    static int PixelWidth();
    static int PixelHeight();
    // Called by the renderer when the window opens or is resized; sizes below 1 pixel are
    // refused with a log line. The default is the portrait 540 x 960.
    static void SetScreenSize(int width, int height);

    // Clip space as OpenGL takes it (z in [-1, 1]), from Matrix4x4::Perspective.
    Matrix4x4 ProjectionMatrix() const;
    // World to camera space: the inverse of the camera's position and rotation (scale ignored).
    Matrix4x4 ViewMatrix() const;

    // Pixels (y up from the bottom) and, as z, the distance in front of the camera. A point
    // behind the camera gets a negative z and mirrored x and y.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point at screen pixel (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The ray from the near plane through a screen pixel, pointing away from the camera.
    Ray ScreenPointToRay(const Vector3& screen) const;

    // The first enabled camera, of those enabled on active objects, whose object is tagged
    // "MainCamera"; or null.
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

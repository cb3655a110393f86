/*
 * Converts between world space, camera space and screen pixels, and finds the camera that draws
 * the scene. The methods that project or cast rays take their angle from EffectiveFieldOfView and
 * their shape from the current Viewport size, so a resize reaches them on the next call with
 * nothing cached. Enabled cameras join a list in the engine, and the main-camera lookup walks that
 * list.
 */
#include "engine/core/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Viewport.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Camera-space direction (z = 1) through a screen pixel.
Vector3 CameraDirectionThrough(const Camera& cam, float px, float py) {
    // k is half the view's height at distance 1, about 0.577 for 60 degrees. On a 540 x 960
    // screen, pixel (270, 480) gives (0, 0, 1). The result is not unit length: with z held at 1,
    // multiplying it by a distance gives that depth along the forward axis.
    const float k = std::tan(cam.EffectiveFieldOfView() * Mathf::Deg2Rad * 0.5f);
    const float ndcX = px / static_cast<float>(Viewport::Width()) * 2.0f - 1.0f;
    const float ndcY = py / static_cast<float>(Viewport::Height()) * 2.0f - 1.0f;
    return {ndcX * k * cam.Aspect(), ndcY * k, 1.0f};
}

}  // namespace

float Camera::Aspect() const { return static_cast<float>(Viewport::Width()) / static_cast<float>(Viewport::Height()); }
int Camera::PixelWidth() { return Viewport::Width(); }
int Camera::PixelHeight() { return Viewport::Height(); }

void Camera::SetScreenSize(int width, int height) {
    FAIL_IF(width < 1 || height < 1, Error,
            "Camera: screen size " + std::to_string(width) + " x " + std::to_string(height) + " refused; keeping " +
                std::to_string(Viewport::Width()) + " x " + std::to_string(Viewport::Height()));
    Viewport::Set(width, height);
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return Matrix4x4::Perspective(EffectiveFieldOfView(), Aspect(), nearClipPlane, farClipPlane);
}

float Camera::EffectiveFieldOfView() const {
    const float aspect = Aspect();
    // The negated comparisons also send NaN here, and a zero aspect never reaches the division
    // below.
    if (!(minAspect > 0.0f) || !(aspect < minAspect) || !(aspect > 0.0f)) return fieldOfView;
    // Widening the tangent by minAspect / aspect keeps the horizontal extent. With 60 degrees,
    // minAspect 0.5625 and aspect 0.45, 0.577 becomes 0.722, or about 71.6 degrees.
    const float half = std::atan(std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * minAspect / aspect);
    return 2.0f * half * Mathf::Rad2Deg;
}

Matrix4x4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform& t = GetTransform();
    const Vector3 c = t.Rotation().Inverse() * (world - t.Position());
    const float k = 1.0f / std::tan(EffectiveFieldOfView() * Mathf::Deg2Rad * 0.5f);
    // A point in the camera's own plane has no projection; keep it finite.
    const float z = std::fabs(c.z) > 1e-6f ? c.z : (c.z < 0.0f ? -1e-6f : 1e-6f);
    const float ndcX = k / Aspect() * c.x / z;
    const float ndcY = k * c.y / z;
    // The z returned is the true depth, not the clamped divisor, so ScreenToWorldPoint can take
    // the result back.
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(Viewport::Width()), (ndcY + 1.0f) * 0.5f * static_cast<float>(Viewport::Height()),
            c.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * (CameraDirectionThrough(*this, screen.x, screen.y) * screen.z);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Transform& t = GetTransform();
    const Vector3 dir = CameraDirectionThrough(*this, screen.x, screen.y);
    const Quaternion q = t.Rotation();
    // The origin uses the unnormalized direction, which puts it exactly on the near plane; only
    // the ray's direction is normalized.
    return {t.Position() + q * (dir * nearClipPlane), (q * dir).Normalized()};
}

Camera* Camera::Main() {
    // Asked for every frame by the renderer, the audio listener and the game: a short list.
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (Camera* cam : engine->Enabled<Camera>())
        if (!cam->IsDestroyPending() && cam->GetGameObject().tag == MainCameraTag) return cam;
    return nullptr;
}

void Camera::OnEnable() { Engine::Current().Join(*this); }
void Camera::OnDisable() { Engine::Current().Leave(*this); }

}  // namespace engine

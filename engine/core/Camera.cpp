#include "engine/core/Camera.h"

#include "engine/core/GameObject.h"

namespace engine {

int Camera::screenWidth_ = 540;
int Camera::screenHeight_ = 960;

Matrix4x4 Camera::ProjectionMatrix() const {
    const float aspect = screenHeight_ > 0 ? static_cast<float>(screenWidth_) / static_cast<float>(screenHeight_) : 1.0f;
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

Camera* Camera::Main() {
    for (GameObject* o : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (Camera* c = o->GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::SetScreenSize(int w, int h) {
    if (w > 0 && h > 0) {
        screenWidth_ = w;
        screenHeight_ = h;
    }
}

}  // namespace engine

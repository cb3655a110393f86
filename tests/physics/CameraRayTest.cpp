// The camera's projection and its rays through screen points (pixels, y up from the bottom),
// with ray casts that hit the first solid collider and pass trigger volumes.
#include "tests/physics/PhysicsTest.h"

namespace physics_test {
namespace {

class CameraRayTest : public PhysicsTest {
protected:
    CameraRayTest() { Camera::SetScreenSize(540, 960); }

    Camera& MainCamera(const Vector3& pos, const Vector3& euler) {
        GameObject& o = Make("Main Camera");
        o.tag = "MainCamera";
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
};

TEST_F(CameraRayTest, PointAheadProjectsToTheScreenCentreAndBack) {
    Camera& cam = MainCamera({0, 1, -10}, {0, 0, 0});
    EXPECT_EQ(Camera::Main(), &cam);
    const Vector3 s = cam.WorldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(s.x, 270.0f, 1e-3f);
    EXPECT_NEAR(s.y, 480.0f, 1e-3f);
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    // Up in the world is up on the screen, right is right.
    EXPECT_GT(cam.WorldToScreenPoint({0, 2, 0}).y, 480.0f);
    EXPECT_GT(cam.WorldToScreenPoint({1, 1, 0}).x, 270.0f);
    // The top edge of the screen is half the field of view above the axis.
    const Vector3 top = cam.WorldToScreenPoint({0, 1 + 10 * std::tan(30 * Mathf::Deg2Rad), 0});
    EXPECT_NEAR(top.y, 960.0f, 1e-2f);

    const Ray ray = cam.ScreenPointToRay({270, 480, 0});
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
    EXPECT_NEAR(ray.origin.z, -10.0f + cam.nearClipPlane, 1e-5f);
    const Vector3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint({3, -2, 7}));
    EXPECT_NEAR(back.x, 3.0f, 1e-3f);
    EXPECT_NEAR(back.y, -2.0f, 1e-3f);
    EXPECT_NEAR(back.z, 7.0f, 1e-3f);
}

TEST_F(CameraRayTest, ProjectionMatrixAgreesWithTheScreenPoints) {
    Camera& cam = MainCamera({2, 3, -4}, {15, -20, 0});
    const Vector3 world{1.0f, 1.5f, 6.0f};
    const Vector3 ndc = (cam.ProjectionMatrix() * cam.ViewMatrix()).MultiplyPoint(world);
    const Vector3 s = cam.WorldToScreenPoint(world);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 540.0f, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 960.0f, s.y, 1e-2f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

TEST_F(CameraRayTest, RayThroughTheBallsScreenPointHitsTheBallNotTheTriggerBeforeIt) {
    Camera::SetScreenSize(720, 1280);
    Camera& cam = MainCamera({0, 2, -6}, {12, 5, 0});
    GameObject& ball = Ball("Ball", {0.4f, 0.11f, 0});
    ball.GetComponent<Rigidbody>()->useGravity = false;
    Box("Zone", {0.2f, 0.5f, -3}, {4, 4, 0.5f}, "OutTrigger", true);
    Box("Pitch", {0, -0.5f, 0}, {20, 1, 20}, "Ground");

    const Vector3 screen = cam.WorldToScreenPoint(ball.GetTransform().Position());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Camera::Main()->ScreenPointToRay(screen), 500.0f, hit));
    EXPECT_EQ(hit.gameObject, &ball);
    EXPECT_EQ(hit.collider, ball.GetComponent<SphereCollider>());
    EXPECT_NEAR(Vector3::Distance(hit.point, ball.GetTransform().Position()), 0.11f, 1e-3f);
    // Ten pixels above the ball's top edge the ray reaches the ground far behind, not the ball.
    const Vector3 above = cam.WorldToScreenPoint(ball.GetTransform().Position() + Vector3{0, 0.3f, 0});
    ASSERT_TRUE(Physics::Raycast(cam.ScreenPointToRay(above), 500.0f, hit));
    EXPECT_EQ(hit.gameObject->name, "Pitch");
    // Too short a ray hits nothing.
    EXPECT_FALSE(Physics::Raycast(cam.ScreenPointToRay(screen), 1.0f, hit));
}

TEST_F(CameraRayTest, MainIsTheEnabledCameraOnAnActiveTaggedObject) {
    GameObject& plain = Make("Other");
    plain.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& cam = MainCamera({0, 0, 0}, {0, 0, 0});
    cam.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    cam.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &cam);
}

TEST_F(CameraRayTest, BadScreenSizesAndRaysAreRefused) {
    Camera::SetScreenSize(0, 960);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "screen size"));
    EXPECT_EQ(Camera::PixelWidth(), 540);
    RaycastHit hit;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10.0f, hit));
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, 0, 1}, 10.0f, hit));
    EXPECT_EQ(log.Count("is not a ray"), 2);
}

}  // namespace
}  // namespace physics_test

/*
 * Tests mesh building and editing on plain vertex data, with no window or engine fixture. One
 * parameterised test puts each built-in shape through the same checks of bounds, normals, texture
 * coordinates and winding. The others cover what changes after building: replaced vertices,
 * recalculated normals, submesh ranges and appended meshes. Indices are used in groups of three,
 * one group per triangle.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// Holds a function instead of a finished mesh, so the shape is built while its test runs and not
// when the tests are registered.
struct ShapeCase {
    const char* name;
    std::function<MeshRef()> make;
    Vector3 min, max;  // expected bounds
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, AreValidClosedToTheirBoundsAndWindClockwiseFromOutside) {
    const ShapeCase& c = GetParam();
    MeshRef m = c.make();
    // Fatal on purpose: the loops below use the indices unchecked, and a bad one would read past
    // the vertices.
    ASSERT_TRUE(m->IsValid());
    ASSERT_GT(m->indices.size(), 0u);
    Vector3 lo, hi;
    m->Bounds(lo, hi);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.min[k], 1e-4f) << c.name << " axis " << k;
        EXPECT_NEAR(hi[k], c.max[k], 1e-4f) << c.name << " axis " << k;
    }
    for (const Vector3& n : m->normals) EXPECT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << c.name;
    for (const Vector2& t : m->uv) {
        EXPECT_GE(t.x, -1e-5f);
        EXPECT_LE(t.x, 1 + 1e-5f);
        EXPECT_GE(t.y, -1e-5f);
        EXPECT_LE(t.y, 1 + 1e-5f);
    }
    // Clockwise seen from the front, in left-handed axes, means the cross product of the two
    // edges points out along the vertex normals; the renderer culls the other side.
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const Vector3& a = m->vertices[m->indices[i]];
        // Not normalised, since only the sign of the dot product counts. A triangle without area
        // gives a zero vector and fails too.
        const Vector3 face = Vector3::Cross(m->vertices[m->indices[i + 1]] - a, m->vertices[m->indices[i + 2]] - a);
        const Vector3 n = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
        ASSERT_GT(Vector3::Dot(face, n), 0.0f) << c.name << " triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Procedural, Shapes,
    ::testing::Values(
        ShapeCase{"sphere", [] { return Mesh::Sphere(0.5f, 24, 12); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        ShapeCase{"box", [] { return Mesh::Box({2, 1, 4}); }, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        ShapeCase{"cylinder", [] { return Mesh::Cylinder(0.5f, 2, 16); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        ShapeCase{"capsule", [] { return Mesh::Capsule(0.3f, 1.8f, 16, 6); }, {-0.3f, -0.9f, -0.3f}, {0.3f, 0.9f, 0.3f}},
        ShapeCase{"plane", [] { return Mesh::Plane(10, 6, 4); }, {-5, 0, -3}, {5, 0, 3}},
        ShapeCase{"quad", [] { return Mesh::Quad(2, 1); }, {-1, -0.5f, 0}, {1, 0.5f, 0}},
        ShapeCase{"grid", [] { return Mesh::Grid(4, 2, 8, 4); }, {-2, -1, 0}, {2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, SphereNormalsPointAwayFromTheCentre) {
    MeshRef m = Mesh::Sphere(2.0f);
    // The centre is the origin, so a vertex's direction is also its expected normal, whatever the
    // radius.
    for (std::size_t i = 0; i < m->vertices.size(); ++i)
        EXPECT_GT(Vector3::Dot(m->vertices[i].Normalized(), m->normals[i]), 0.999f);
}

TEST(Mesh, PlaneFacesUpAndQuadFacesTheCamera) {
    const MeshRef plane = Mesh::Plane(), quad = Mesh::Quad();
    for (const Vector3& n : plane->normals) EXPECT_EQ(n, Vector3::Up());
    for (const Vector3& n : quad->normals) EXPECT_EQ(n, Vector3::Back());
}

TEST(DynamicMesh, NewVerticesBumpTheVersionAndNormalsFollowTheShape) {
    MeshRef cloth = Mesh::Grid(2, 2, 2, 2);
    cloth->dynamic = true;
    const std::uint32_t before = cloth->Version();
    // Tilt the patch: every node moves forward with its height, as a net bulging backwards.
    std::vector<Vector3> v = cloth->vertices;
    // Works on a copy, so the change reaches the mesh through SetVertices, which is what raises
    // the version.
    for (Vector3& p : v) p.z = p.y;
    cloth->SetVertices(v);
    EXPECT_GT(cloth->Version(), before);
    cloth->RecalculateNormals();
    // The tilted patch contains the directions (1, 0, 0) and (0, 1, 1); (0, 1, -1) is at right
    // angles to both and keeps the side the grid faced before.
    const Vector3 expected = Vector3{0, 1, -1}.Normalized();
    for (const Vector3& n : cloth->normals) EXPECT_NEAR(Vector3::Dot(n, expected), 1.0f, 1e-4f);
    EXPECT_TRUE(cloth->IsValid());
}

TEST(DynamicMesh, ADifferentVertexCountKeepsTheMeshConsistent) {
    MeshRef m = Mesh::Quad();
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // SetVertices brings normals and texture coordinates to the new count, but the triangles are
    // the caller's job and are replaced here before the validity check.
    m->indices = {0, 2, 1};
    EXPECT_EQ(m->normals.size(), 3u);
    EXPECT_EQ(m->uv.size(), 3u);
    EXPECT_TRUE(m->IsValid());
    // Index 7 with three vertices must be noticed.
    m->indices = {0, 1, 7};
    EXPECT_FALSE(m->IsValid());
}

TEST(Mesh, SubMeshesSplitTheIndexRangeAndExtraMaterialsRedrawTheLast) {
    MeshRef m = Mesh::Box();
    const auto n = static_cast<std::uint32_t>(m->indices.size());
    EXPECT_EQ(m->SubMeshCount(), 1);
    EXPECT_EQ(m->GetSubMesh(0).count, n);
    // Each pair is a start and a count, not a start and an end; together the two cover all n
    // indices.
    m->subMeshes = {{0, 12}, {12, n - 12}};
    EXPECT_EQ(m->GetSubMesh(1).start, 12u);
    // There is no submesh 5, so the request falls back to the last one, which starts at 12.
    EXPECT_EQ(m->GetSubMesh(5).start, 12u);
    EXPECT_TRUE(m->IsValid());
}

TEST(Mesh, AppendMovesTheOtherMeshAndCanStartASubMesh) {
    Mesh m;
    m.Append(*Mesh::Box(), Matrix4x4::TRS({0, 1, 0}, Quaternion::Identity(), Vector3::One()), true);
    // The scale of -1 on x reverses the winding of each triangle, so Append has to turn it back.
    // The box reaches from 4.5 to 5.5 on x, and the first one, raised by 1, up to 1.5 on y.
    m.Append(*Mesh::Box(), Matrix4x4::TRS({5, 0, 0}, Quaternion::Identity(), {-1, 1, 1}), true);  // mirrored
    ASSERT_TRUE(m.IsValid());
    ASSERT_EQ(m.SubMeshCount(), 2);
    Vector3 lo, hi;
    m.Bounds(lo, hi);
    EXPECT_NEAR(hi.x, 5.5f, 1e-5f);
    EXPECT_NEAR(hi.y, 1.5f, 1e-5f);
    // A mirrored copy still winds clockwise from outside.
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vector3& a = m.vertices[m.indices[i]];
        const Vector3 face = Vector3::Cross(m.vertices[m.indices[i + 1]] - a, m.vertices[m.indices[i + 2]] - a);
        ASSERT_GT(Vector3::Dot(face, m.normals[m.indices[i]]), 0.0f) << i / 3;
    }
}

}  // namespace

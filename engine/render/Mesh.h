#pragma once
// Triangle meshes in memory. The renderer uploads a mesh on first use and again whenever its
// version changes, so a dynamic mesh (the net cloth) is just a mesh whose vertices the game
// rewrites each frame. Triangles wind clockwise seen from their front, the engine's
// left-handed convention.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> indices;  // three per triangle
    // Index ranges drawn with one material each; empty means one submesh of every index.
    struct SubMesh {
        std::uint32_t start = 0, count = 0;
    };
    std::vector<SubMesh> subMeshes;
    // Set on meshes rewritten every frame, so the renderer keeps a streaming buffer for them.
    bool dynamic = false;
    // A coarser mesh with the same submeshes, drawn instead from `lowDetailDistance` metres
    // from the camera on, where the finer one's triangles are smaller than a pixel or two.
    std::shared_ptr<Mesh> lowDetail;
    float lowDetailDistance = 0.0f;
    // A simpler shape the shadow pass draws for this mesh (the shadow map's texels are coarser
    // than any of its detail); none: the mesh itself.
    std::shared_ptr<Mesh> shadowCaster;

    Mesh() = default;
    explicit Mesh(std::string n) : name(std::move(n)) {}

    std::uint32_t Version() const { return version_; }
    // Call after changing any of the arrays.
    void MarkChanged() { ++version_; }
    void SetVertices(std::vector<Vector3> v);  // keeps normals and uvs when the count matches
    void RecalculateNormals();
    int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int i) const;
    // Adds another mesh's triangles, moved by `transform`, to the last submesh (or as a new
    // submesh with `asSubMesh`).
    void Append(const Mesh& other, const Matrix4x4& transform, bool asSubMesh = false);
    // Axis-aligned bounds of the vertices (min, max).
    void Bounds(Vector3& min, Vector3& max) const;
    // Consistent arrays, every index in range.
    bool IsValid() const;

    // Procedural shapes, centred on the origin, in metres.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::One());
    // Along y, with caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // Along y; height includes both hemispheres.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
    // In the xz plane facing up, `cells` squares per side; uvs 0..1 over the whole plane.
    static std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int cells = 10);
    // In the xy plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
    // A grid in the xy plane facing -z with (columns + 1) x (rows + 1) vertices, row by row from
    // the bottom-left: the shape of a cloth patch whose node positions replace the vertices.
    static std::shared_ptr<Mesh> Grid(float width, float height, int columns, int rows);

private:
    std::uint32_t version_ = 1;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace engine

/*
 * Builds procedural shapes and edits, merges and checks triangle meshes. Each shape function
 * clamps its counts, adds vertices with their normals and uvs through Builder, then asks it for
 * faces; Quad instead reuses Grid. Builder reads the stored normals to decide the winding, so
 * vertices must be added before the faces that use them. The editing methods work on the same
 * parallel arrays, one normal and one uv per vertex, and end with MarkChanged so that a changed
 * version tells the renderer to upload again.
 */
#include "engine/render/Mesh.h"

#include <limits>

namespace engine {

namespace {

// Collects vertices and turns every triangle so it winds clockwise seen from the side its
// normals point to; shapes are written by their geometry and never by hand-kept index order.
struct Builder {
    Mesh& mesh;
    std::uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& t) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3& pa = mesh.vertices[a];
        const Vector3 face = Vector3::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
        // The cross product's length is twice the area, so this drops triangles whose doubled area
        // is below 1e-7. That also catches slivers: legs of 0.0003 at a right angle give 9e-8.
        if (face.SqrMagnitude() < 1e-14f) return;  // degenerate (a pole)
        const Vector3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // In the left-handed system a clockwise triangle has its cross product pointing at the
        // viewer. If it points against the summed normals, exchanging two corners reverses it.
        if (Vector3::Dot(face, n) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void QuadFace(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Faces over a grid of (rows + 1) x (columns + 1) vertices laid out row by row from `first`.
    void GridFaces(int rows, int columns, std::uint32_t first = 0) {
        // Each row holds one vertex more than it has cells. With 2 columns the stride is 3, so the
        // cell at r = 1, c = 0 has the corners 3, 4, 7, 6, in order around its edge.
        const int row = columns + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const auto i = first + static_cast<std::uint32_t>(r * row + c);
                QuadFace(i, i + 1, i + 1 + row, i + row);
            }
    }
};

}  // namespace

void Mesh::SetVertices(std::vector<Vector3> v) {
    const bool sameCount = v.size() == vertices.size();
    vertices = std::move(v);
    // With a new count the old normals and uvs no longer match, so both get placeholder values.
    // Indices and submeshes are left as they are; after shrinking a mesh the caller must replace
    // any index past the new end.
    if (!sameCount) {
        normals.assign(vertices.size(), Vector3::Up());
        uv.assign(vertices.size(), Vector2{});
    }
    MarkChanged();
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> acc(vertices.size(), Vector3::Zero());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Triangles with an index out of range are skipped rather than read past the array.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Area-weighted: the unnormalised cross product.
        const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        acc[a] += face;
        acc[b] += face;
        acc[c] += face;
    }
    normals.resize(vertices.size());
    for (std::size_t i = 0; i < acc.size(); ++i) {
        const Vector3 n = acc[i].Normalized();
        // A vertex used by no triangle, or whose faces cancel out, has a zero sum and no
        // direction, so it gets up. Vertices sharing a position but not an index are not merged,
        // so such seams keep separate normals.
        normals[i] = n.SqrMagnitude() > 0.0f ? n : Vector3::Up();
    }
    MarkChanged();
}

void Mesh::Append(const Mesh& other, const Matrix4x4& transform, bool asSubMesh) {
    // Both offsets must be taken before anything is pushed: base shifts the other mesh's indices,
    // firstIndex marks where its triangles begin.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(indices.size());
    // Normals need the inverse transpose to stay perpendicular under uneven scale. Stretching x by
    // 2 turns the direction (1, 1, 0) into (0.5, 1, 0) before it is normalised.
    const Matrix4x4 normalMatrix = transform.Inverse().Transposed();
    for (std::size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(transform.MultiplyPoint3x4(other.vertices[i]));
        const Vector3 n = i < other.normals.size() ? normalMatrix.MultiplyVector(other.normals[i]).Normalized() : Vector3::Up();
        normals.push_back(n.SqrMagnitude() > 0 ? n : Vector3::Up());
        uv.push_back(i < other.uv.size() ? other.uv[i] : Vector2{});
    }
    for (std::uint32_t idx : other.indices) indices.push_back(base + idx);
    // A mirroring transform turns every triangle inside out: wind them back.
    const float det = Vector3::Dot(Vector3::Cross(transform.MultiplyVector(Vector3::Right()), transform.MultiplyVector(Vector3::Up())),
                                   transform.MultiplyVector(Vector3::Forward()));
    // The sign of the determinant tells a mirror: scale (-1, 1, 1) gives -1. Only the appended
    // triangles are rewound, since the existing ones were not transformed.
    if (det < 0)
        for (std::size_t i = firstIndex; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
    const auto added = static_cast<std::uint32_t>(indices.size()) - firstIndex;
    if (asSubMesh || subMeshes.empty()) {
        // An empty list stands for one submesh of every index, so that range must be written down
        // before another is added. With 36 indices present, it becomes {0, 36} and the new one
        // starts at 36.
        if (subMeshes.empty() && firstIndex > 0) subMeshes.push_back({0, firstIndex});
        subMeshes.push_back({firstIndex, added});
    } else {
        // Growing the count works because the last submesh is expected to end where the new
        // indices begin.
        subMeshes.back().count += added;
    }
    MarkChanged();
}

// An index outside the list, negative ones included, gives the last submesh; with no list, any
// index gives the whole mesh.
Mesh::SubMesh Mesh::GetSubMesh(int i) const {
    if (subMeshes.empty() || i < 0 || i >= static_cast<int>(subMeshes.size()))
        return subMeshes.empty() ? SubMesh{0, static_cast<std::uint32_t>(indices.size())} : subMeshes.back();
    return subMeshes[static_cast<std::size_t>(i)];
}

void Mesh::Bounds(Vector3& min, Vector3& max) const {
    if (vertices.empty()) {
        min = max = Vector3::Zero();
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    min = {inf, inf, inf};
    max = {-inf, -inf, -inf};
    for (const Vector3& v : vertices)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], v[k]);
            max[k] = std::max(max[k], v[k]);
        }
}

bool Mesh::IsValid() const {
    // An empty mesh passes. Submeshes are checked below only against the end of the index array,
    // not for gaps or overlaps.
    if (normals.size() != vertices.size() || uv.size() != vertices.size() || indices.size() % 3 != 0) return false;
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) return false;
    for (const SubMesh& s : subMeshes)
        if (s.start + s.count > indices.size()) return false;
    return true;
}

MeshRef Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    // A single ring would have only the two poles and no surface between them, hence at least 2.
    rings = std::max(rings, 2);
    auto mesh = std::make_shared<Mesh>("Sphere");
    Builder b{*mesh};
    for (int r = 0; r <= rings; ++r) {
        const float theta = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first at u = 1, so the texture does not run backwards across
        // the seam. Pole rows are whole rows of coinciding points, where Triangle drops half of
        // each quad: the default 32 x 16 gives 561 vertices and 960 triangles.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.Vertex(n * radius, n, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings});
        }
    }
    b.GridFaces(rings, segments);
    return mesh;
}

MeshRef Mesh::Box(const Vector3& size) {
    auto mesh = std::make_shared<Mesh>("Box");
    Builder b{*mesh};
    const Vector3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes (u right, v up as seen from outside).
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vector3 n = f[0], u = f[1], v = f[2];
        auto corner = [&](float su, float sv) {
            // Before scaling, every component is 1 or -1. For size (2, 4, 6) the first corner of
            // the +x face is (1, -1, -1), scaled by the half size to (1, -2, -3). Corners are not
            // shared between faces, so each face keeps its flat normal.
            return Vector3::Scale(n + u * su + v * sv, h);
        };
        const std::uint32_t a = b.Vertex(corner(-1, -1), n, {0, 0});
        const std::uint32_t c1 = b.Vertex(corner(1, -1), n, {1, 0});
        const std::uint32_t c2 = b.Vertex(corner(1, 1), n, {1, 1});
        const std::uint32_t c3 = b.Vertex(corner(-1, 1), n, {0, 1});
        b.QuadFace(a, c1, c2, c3);
    }
    return mesh;
}

MeshRef Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>("Cylinder");
    Builder b{*mesh};
    const float hy = height * 0.5f;
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 n{std::cos(phi), 0, std::sin(phi)};
        const float u = static_cast<float>(s) / segments;
        b.Vertex(n * radius + Vector3{0, -hy, 0}, n, {u, 0});
        b.Vertex(n * radius + Vector3{0, hy, 0}, n, {u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        const auto i = static_cast<std::uint32_t>(s * 2);
        // Side vertices come in bottom and top pairs from index 0, so the next pair is i + 2 and i
        // + 3; the caps must be added after them.
        b.QuadFace(i, i + 1, i + 3, i + 2);
    }
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 n{0, side, 0};
        // The caps repeat the rim because their normals point along y, not outwards. The rim must
        // directly follow the centre for the indices below to hold.
        const std::uint32_t centre = b.Vertex({0, hy * side, 0}, n, {0.5f, 0.5f});
        const std::uint32_t first = centre + 1;
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            b.Vertex({std::cos(phi) * radius, hy * side, std::sin(phi) * radius}, n,
                     {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
        }
        for (int s = 0; s < segments; ++s) b.Triangle(centre, first + s, first + s + 1);
    }
    return mesh;
}

MeshRef Mesh::Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 2);
    // At the smallest height half is 0: the two equator rows coincide, the band between them is
    // dropped as degenerate, and a sphere remains.
    height = std::max(height, radius * 2.0f);
    auto mesh = std::make_shared<Mesh>("Capsule");
    Builder b{*mesh};
    const float half = height * 0.5f - radius;  // centre of each hemisphere
    const int rings = capRings * 2 + 1;        // the equator appears twice: the straight part
    for (int r = 0; r <= rings; ++r) {
        const bool top = r <= capRings;
        // Rows after the upper equator step back by one, so both equators share an angle. With 8
        // cap rings, rows 8 and 9 both have k = 8, one at +half and one at -half, and the faces
        // between them form the straight wall.
        const int k = top ? r : r - 1;
        const float theta = 0.5f * Mathf::PI * static_cast<float>(k) / static_cast<float>(capRings);
        const float offset = top ? half : -half;
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            const Vector3 p = n * radius + Vector3{0, offset, 0};
            b.Vertex(p, n, {static_cast<float>(s) / segments, p.y / height + 0.5f});
        }
    }
    b.GridFaces(rings, segments);
    return mesh;
}

MeshRef Mesh::Plane(float width, float depth, int cells) {
    cells = std::max(cells, 1);
    auto mesh = std::make_shared<Mesh>("Plane");
    Builder b{*mesh};
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            // With the default 10 m and 10 cells, x = 3 gives u = 0.3 and a position of -2.
            b.Vertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::Up(), {u, v});
        }
    b.GridFaces(cells, cells);
    return mesh;
}

MeshRef Mesh::Quad(float width, float height) {
    // One cell gives four vertices: bottom-left, bottom-right, top-left, top-right.
    auto mesh = Grid(width, height, 1, 1);
    mesh->name = "Quad";
    return mesh;
}

MeshRef Mesh::Grid(float width, float height, int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    auto mesh = std::make_shared<Mesh>("Grid");
    Builder b{*mesh};
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            const float u = static_cast<float>(x) / columns, v = static_cast<float>(y) / rows;
            // Vertex (x, y) sits at index y * (columns + 1) + x, the order that positions passed
            // to SetVertices must follow. The normal towards -z makes Triangle swap the corners
            // that GridFaces hands over.
            b.Vertex({(u - 0.5f) * width, (v - 0.5f) * height, 0}, Vector3::Back(), {u, v});
        }
    b.GridFaces(rows, columns);
    return mesh;
}

}  // namespace engine

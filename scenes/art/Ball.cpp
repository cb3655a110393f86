// The ball's sphere as a cube pushed out onto it, and where each point of its picture lies on
// the ball: one face of the cube per sixth of the picture (three faces wide, two high).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "scenes/art/ArtKit.h"

namespace scenes::art {

using namespace engine;

namespace {

// Each face: its normal and the directions its picture's u and v run along.
struct Face {
    Vector3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

}  // namespace

Vector3 BallPictureDirection(float u, float v) {
    const float fu = std::clamp(u, 0.0f, 0.99999f) * 3.0f, fv = std::clamp(v, 0.0f, 0.99999f) * 2.0f;
    const int column = static_cast<int>(fu), row = static_cast<int>(fv);
    const Face& f = kFaces[row * 3 + column];
    const float s = (fu - static_cast<float>(column)) * 2.0f - 1.0f, t = (fv - static_cast<float>(row)) * 2.0f - 1.0f;
    return (f.n + f.u * s + f.v * t).Normalized();
}

MeshRef BallSphere(float radius, int cells) {
    cells = std::max(cells, 1);
    auto mesh = std::make_shared<Mesh>("BallSphere");
    // Half a texel in from each face's edges (of the picture's usual 128-texel faces), so the
    // filter never reads the next face.
    constexpr float kInset = 0.5f / 128.0f;
    for (int k = 0; k < 6; ++k) {
        const Face& f = kFaces[k];
        const float column = static_cast<float>(k % 3), row = static_cast<float>(k / 3);
        const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const float a = static_cast<float>(i) / static_cast<float>(cells), b = static_cast<float>(j) / static_cast<float>(cells);
                const Vector3 n = (f.n + f.u * (a * 2.0f - 1.0f) + f.v * (b * 2.0f - 1.0f)).Normalized();
                mesh->vertices.push_back(n * radius);
                mesh->normals.push_back(n);
                const float pa = kInset + a * (1.0f - 2.0f * kInset), pb = kInset + b * (1.0f - 2.0f * kInset);
                mesh->uv.push_back({(column + pa) / 3.0f, (row + pb) / 2.0f});
            }
        const std::uint32_t rowLength = static_cast<std::uint32_t>(cells) + 1;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const std::uint32_t p = first + static_cast<std::uint32_t>(j) * rowLength + static_cast<std::uint32_t>(i);
                const std::uint32_t quad[4] = {p, p + 1, p + 1 + rowLength, p + rowLength};
                for (const auto& tri : {std::array<std::uint32_t, 3>{quad[0], quad[1], quad[2]}, std::array<std::uint32_t, 3>{quad[0], quad[2], quad[3]}}) {
                    std::uint32_t x = tri[0], y = tri[1], z = tri[2];
                    // Wound to face outward, as the renderer culls the backs.
                    const Vector3 face = Vector3::Cross(mesh->vertices[y] - mesh->vertices[x], mesh->vertices[z] - mesh->vertices[x]);
                    if (Vector3::Dot(face, mesh->normals[x]) < 0.0f) std::swap(y, z);
                    mesh->indices.insert(mesh->indices.end(), {x, y, z});
                }
            }
    }
    return mesh;
}

}  // namespace scenes::art

#include "scenes/StadiumDressing.h"

#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/ArtKit.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "scenes/Stadium.h"

namespace scenes {

using namespace engine;

namespace {

// The procedural pictures take a moment to paint, so each is made once per process.
struct Art {
    ImageRef pitch = ArtKit::Pitch();
    ImageRef grass = ArtKit::Grass();
    ImageRef ball = ArtKit::BallPanels();
    ImageRef crowd = ArtKit::Crowd();
    ImageRef sky = ArtKit::Sky();
    ImageRef boards = ArtKit::Boards();
    ImageRef net = ArtKit::Net();
    MeshRef ballMesh;
};
const Art& TheArt() {
    static const Art art;
    return art;
}

MaterialRef Lit(const std::string& name, Color color, ImageRef texture = nullptr) {
    auto m = std::make_shared<Material>(name, color);
    if (texture) m->SetMainTexture(std::move(texture));
    return m;
}

GameObject& Visual(const std::string& name, GameObject* parent, MeshRef mesh, MaterialRef material) {
    GameObject& o = GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    o.AddComponent<MeshFilter>(std::move(mesh));
    o.AddComponent<MeshRenderer>(std::move(material));
    return o;
}

}  // namespace

void DressStadium(int stadium) {
    (void)stadium;  // one look so far
    const Art& art = TheArt();
    RenderSettings& look = RenderSettings::Current();
    look.skyImage = art.sky;
    look.fogDensity = 0.004f;
    look.fogColor = Color::Hex(0xCFE5F6);

    GameObject& sun = GameObject::Create("Sun");
    Light& light = sun.AddComponent<Light>();
    light.shadowDistance = 50.0f;
    sun.GetTransform().SetEulerAngles({50, -35, 0});

    // The pitch texture's far edge lies behind the goal line, which is z = 0 here.
    const float length = ArtKit::PitchPlaneLength();
    GameObject& pitch = Visual("PitchSurface", nullptr, Mesh::Plane(ArtKit::PitchPlaneWidth(), length, 1),
                               Lit("Pitch", Color::White(), art.pitch));
    pitch.GetTransform().SetPosition({0, 0, -(ArtKit::kPitchHalfLength + ArtKit::kPitchMargin) + length * 0.5f});
    auto grass = Lit("Grass", Color::White(), art.grass);
    grass->SetMainTextureScale({60, 60});
    Visual("Surround", nullptr, Mesh::Plane(240, 240, 1), grass).GetTransform().SetPosition({0, -0.02f, -40});

    // Posts, crossbar and net, on the goal's own measures.
    GameObject* gate = GameObject::Find("football_gate");
    auto white = Lit("Posts", Color::Hex(0xF4F4F4));
    white->SetFloat("_Glossiness", 0.4f);
    const float hw = kGoalWidth * 0.5f, r = kPostThickness * 0.5f;
    for (float x : {-hw - r, hw + r})
        Visual("PostModel", gate, Mesh::Cylinder(r, kGoalHeight + kPostThickness), white)
            .GetTransform()
            .SetLocalPosition({x, (kGoalHeight + kPostThickness) * 0.5f, r});
    GameObject& bar = Visual("CrossbarModel", gate, Mesh::Cylinder(r, kGoalWidth + 2 * kPostThickness), white);
    bar.GetTransform().SetLocalPosition({0, kGoalHeight + r, r});
    bar.GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto net = Lit("Net", Color::White(), art.net);
    net->blend = BlendMode::Transparent;  // thin cords fade out where a cutout would vanish
    net->doubleSided = true;
    net->castShadows = false;
    auto netBack = net->Clone();
    netBack->SetMainTextureScale({30, 10});
    Visual("NetBackModel", gate, Mesh::Quad(kGoalWidth, kGoalHeight), netBack)
        .GetTransform()
        .SetLocalPosition({0, kGoalHeight * 0.5f, kGoalDepth});
    auto netTop = net->Clone();
    netTop->SetMainTextureScale({30, 8});
    GameObject& top = Visual("NetTopModel", gate, Mesh::Quad(kGoalWidth, kGoalDepth), netTop);
    top.GetTransform().SetLocalPosition({0, kGoalHeight, kGoalDepth * 0.5f});
    top.GetTransform().SetLocalEulerAngles({90, 0, 0});
    for (float x : {-hw, hw}) {
        auto side = net->Clone();
        side->SetMainTextureScale({8, 10});
        GameObject& s = Visual("NetSideModel", gate, Mesh::Quad(kGoalDepth, kGoalHeight), side);
        s.GetTransform().SetLocalPosition({x, kGoalHeight * 0.5f, kGoalDepth * 0.5f});
        s.GetTransform().SetLocalEulerAngles({0, 90, 0});
    }

    // Advertising boards behind the goal and the crowd on the stands.
    auto boards = std::make_shared<Material>("Boards", Color::White(), Shading::Unlit);
    boards->SetMainTexture(art.boards);
    boards->SetMainTextureScale({4, 1});
    Visual("Boards", nullptr, Mesh::Quad(60, 1), boards).GetTransform().SetPosition({0, 0.5f, 6});
    auto crowd = std::make_shared<Material>("Crowd", Color::White(), Shading::Unlit);
    crowd->SetMainTexture(art.crowd);
    crowd->SetMainTextureScale({6, 2});
    Visual("CrowdBack", nullptr, Mesh::Quad(90, 18), crowd).GetTransform().SetPosition({0, 9, 15.95f});
    for (float x : {-44.95f, 44.95f}) {
        auto side = crowd->Clone();
        side->SetMainTextureScale({8, 2});
        GameObject& s = Visual("CrowdSide", nullptr, Mesh::Quad(122, 18), side);
        s.GetTransform().SetPosition({x, 9, -39});
        s.GetTransform().SetEulerAngles({0, x < 0 ? -90.0f : 90.0f, 0});
    }
}

void DressBall(GameObject& model, GameObject& readyMarker, float radius) {
    const Art& art = TheArt();
    static const MeshRef sphere = Mesh::Sphere(1.0f);
    static const MaterialRef panels = [&] {
        auto m = Lit("Ball", Color::White(), art.ball);
        m->SetFloat("_Glossiness", 0.5f);
        return m;
    }();
    model.AddComponent<MeshFilter>(sphere);
    model.AddComponent<MeshRenderer>(panels);
    model.GetTransform().SetLocalScale({radius, radius, radius});
    // A flat ring under a ball waiting to be kicked.
    static const MeshRef disc = Mesh::Cylinder(1.0f, 0.01f);
    static const MaterialRef glow = [] {
        auto m = std::make_shared<Material>("ReadyMarker", Color(1.0f, 0.85f, 0.2f, 0.55f), Shading::Unlit);
        m->blend = BlendMode::Transparent;
        m->castShadows = false;
        return m;
    }();
    readyMarker.AddComponent<MeshFilter>(disc);
    readyMarker.AddComponent<MeshRenderer>(glow);
    readyMarker.GetTransform().SetLocalPosition({0, -radius + 0.01f, 0});
    readyMarker.GetTransform().SetLocalScale({radius * 2.2f, 1, radius * 2.2f});
}

void DressPickup(GameObject& pickup, bool extraBall) {
    static const MeshRef sphere = Mesh::Sphere(0.35f);
    auto m = std::make_shared<Material>(extraBall ? "BonusBall" : "BonusTime",
                                        extraBall ? Color::Hex(0xFFC107) : Color::Hex(0x29B6F6), Shading::Unlit);
    GameObject& model = GameObject::Create("Model", &pickup.GetTransform());
    model.AddComponent<MeshFilter>(sphere);
    model.AddComponent<MeshRenderer>(m);
}

}  // namespace scenes

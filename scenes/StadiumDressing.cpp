#include "scenes/StadiumDressing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ImagePaint.h"
#include "engine/render/Renderer.h"
#include "engine/render/StockImages.h"
#include "engine/render/UiModel.h"
#include "engine/physics/Cloth.h"
#include "game/actors/BallSpinLook.h"
#include "game/actors/NetShape.h"
#include "game/match/PickupBob.h"
#include "game/ui/CrowdReaction.h"
#include "game/ui/ScrollingUV.h"
#include "game/ui/ScrollingUV_Banner.h"
#include "scenes/Stadium.h"
#include "scenes/art/ArtKit.h"

namespace scenes {

using namespace engine;

namespace {

// The back stand's banner: metres wide (a quarter of that high, one board panel's shape) and
// the height of its middle, above the goal and under the HUD's ball row.
constexpr float kBannerWidth = 9.0f;
constexpr float kBannerHeight = 5.2f;

// The procedural pictures take a moment to paint, so each is made once per process.
struct Art {
    ImageRef pitch = art::Pitch();
    ImageRef grass = art::Grass();
    ImageRef ball = art::BallPanels();
    ImageRef sky = art::Sky();
    ImageRef boards = art::Boards();
    ImageRef net = art::Net();
    MeshRef ballMesh;
};
const Art& TheArt() {
    static const Art art;
    return art;
}

const StadiumLook kLooks[kStadiumCount] = {
    {"day stadium", 18.0f, false, 0xD32F2F, 0x1E5BC6, 0xFFFFFF, 0xFFFFFF, 1.0f, 0xFFF48C, 0xFF4D0D, 0xE6E6EB, 0xFFD933,
     0.55f},
    // Under floodlights the pitch is lit nearly as by day; the ground beyond them falls dark.
    {"night stadium", 13.0f, true, 0xFFFFFF, 0x2E7D32, 0x4A544C, 0xD6E4DC, 1.0f, 0xFFF48C, 0xFF5A1A, 0xF2F7FF, 0xFFD933,
     0.6f},
    {"town ground", 5.0f, false, 0x6A1B9A, 0xFBC02D, 0xD8E4B0, 0xFFFFFF, 0.6f, 0xFFF48C, 0xFF4D0D, 0xE6E6EB, 0xFFD933,
     0.55f},
    // Gold would melt into the sand: a coral ribbon and cool white smoke, and a deeper, more
    // opaque amber ring.
    {"beach pitch", 3.0f, false, 0xFF7043, 0x00ACC1, 0xB39560, 0xC4A66E, 0.5f, 0xFF5A3C, 0xD81B60, 0xF0F5FF, 0xFF9800,
     0.8f},
};

// The beach's roped sand and the night sky, painted only when a stadium needs them.
ImageRef SandPitchArt() {
    static const ImageRef sand = art::SandPitch(Color::Hex(kLooks[3].pitch));
    return sand;
}
ImageRef NightSkyArt() {
    static const ImageRef sky = art::NightSky();
    return sky;
}

// A flat ring in the xz plane facing up, from radius `inner` to `outer`.
MeshRef Ring(float inner, float outer, int segments = 48) {
    auto mesh = std::make_shared<Mesh>("Ring");
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        mesh->vertices.push_back({c * inner, 0, s * inner});
        mesh->vertices.push_back({c * outer, 0, s * outer});
        mesh->normals.push_back({0, 1, 0});
        mesh->normals.push_back({0, 1, 0});
        mesh->uv.push_back({u, 0});
        mesh->uv.push_back({u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
    }
    return mesh;
}

// A stand's face of people, `width` x `height` metres, facing -z like a quad: the crowd picture
// repeats every 15 m along it and is stacked in whole frames up it (a frame is 9 m of terraces,
// squeezed or stretched a little to fit), each stack a frame of the picture from v = 0 to 1,
// so a material's offset alone picks the pose. A stand lower than a frame shows its front rows.
MeshRef CrowdFace(float width, float height) {
    constexpr float kFrameMetres = 9.0f;
    const int stacks = std::max(1, static_cast<int>(std::lround(height / kFrameMetres)));
    const float step = height / static_cast<float>(stacks);
    const float rows = std::min(1.0f, height / kFrameMetres);
    const MeshRef quad = Mesh::Quad(width, step);
    auto mesh = std::make_shared<Mesh>("CrowdFace");
    for (int k = 0; k < stacks; ++k)
        mesh->Append(*quad, Matrix4x4::TRS({0, (static_cast<float>(k) + 0.5f) * step - height * 0.5f, 0}, Quaternion{}, Vector3::One()));
    for (Vector2& uv : mesh->uv) uv = {uv.x * width / 15.0f, uv.y * rows};
    return mesh;
}

MaterialRef CrowdMaterial(int stadium) {
    auto crowd = std::make_shared<Material>("Crowd", Color::White(), Shading::Unlit);
    crowd->SetMainTexture(CrowdOf(stadium));
    crowd->SetMainTextureScale({1.0f, 1.0f / art::kCrowdPoseCount});
    return crowd;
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

// The floodlights: lamp banks on four masts and along the stands' roofs, each a bright panel
// in a soft additive halo so they glow against the night sky.
void Floodlights(const StadiumLook& look) {
    static const ImageRef haloImage = StockImages::SoftCircle(64);
    auto lamp = std::make_shared<Material>("Floodlight", Color(1.0f, 1.0f, 0.94f, 1.0f), Shading::Unlit);
    auto halo = std::make_shared<Material>("FloodlightHalo", Color(1.0f, 0.96f, 0.84f, 0.7f), Shading::Unlit);
    halo->SetMainTexture(haloImage);
    halo->blend = BlendMode::Additive;
    halo->castShadows = false;
    auto core = halo->Clone();
    core->color = Color(1.0f, 1.0f, 0.95f, 0.9f);
    auto steel = Lit("Mast", Color::Hex(0x90A4AE));
    static const MeshRef haloQuad = Mesh::Quad(1.0f, 1.0f);
    // A lamp bank at `at` facing the pitch along yaw `yaw`, its glow just in front of it.
    auto bank = [&](const std::string& name, GameObject* parent, const Vector3& at, float yaw, float width, float glow) {
        GameObject& b = Visual(name, parent, Mesh::Box({width, width * 0.4f, 0.3f}), lamp);
        b.GetTransform().SetLocalPosition(at);
        b.GetTransform().SetLocalEulerAngles({0, yaw, 0});
        for (auto [m, size] : {std::pair{halo, glow}, std::pair{core, glow * 0.4f}}) {
            GameObject& g = Visual(name + "Glow", &b, haloQuad, m);
            g.GetTransform().SetLocalPosition({0, 0, -0.4f});
            g.GetTransform().SetLocalScale({size, size, 1});
            g.GetComponent<MeshRenderer>()->castShadows = false;
        }
    };
    for (float x : {-46.0f, 46.0f})
        for (float z : {-60.0f, 14.0f}) {
            GameObject& mast = Visual("FloodlightMast", nullptr, Mesh::Cylinder(0.4f, 30.0f), steel);
            mast.GetTransform().SetPosition({x, 15, z});
            bank("FloodlightLamps", &mast, {0, 16, 0}, x < 0 ? 30.0f : -30.0f, 6.0f, 22.0f);
        }
    // Under each roof's front edge: a dark fascia carrying a row of lamp banks, low enough to
    // show over the goal from the kicker's spot.
    const float h = look.standHeight;
    auto fascia = Lit("RoofFascia", Color::Hex(0x263238));
    GameObject& back = Visual("RoofFascia", nullptr, Mesh::Box({90, 1.8f, 0.8f}), fascia);
    back.GetTransform().SetPosition({0, h - 0.9f, 15.5f});
    for (float x = -36.0f; x <= 36.0f; x += 9.0f) bank("RoofLamps", nullptr, {x, h - 0.9f, 14.95f}, 0, 2.6f, 12.0f);
    for (float side : {-1.0f, 1.0f}) {
        GameObject& g = Visual("RoofFascia", nullptr, Mesh::Box({0.8f, 1.8f, 122}), fascia);
        g.GetTransform().SetPosition({side * 44.5f, h - 0.9f, -39});
        for (float z = -92.0f; z <= 12.0f; z += 9.0f)
            bank("RoofLamps", nullptr, {side * 43.95f, h - 0.9f, z}, side * 90.0f, 2.6f, 12.0f);
    }
}

}  // namespace

ImageRef CrowdOf(int stadium) {
    if (stadium < 0 || stadium >= kStadiumCount) stadium = 0;
    static ImageRef crowds[kStadiumCount];
    ImageRef& crowd = crowds[stadium];
    if (!crowd) crowd = art::Crowd(512, 256, Color::Hex(kLooks[stadium].crowdA), Color::Hex(kLooks[stadium].crowdB));
    return crowd;
}

const StadiumLook& LookOf(int stadium) {
    return kLooks[stadium >= 0 && stadium < kStadiumCount ? stadium : 0];
}

std::vector<ImageRef> PicturesToPaintAhead(int stadium) {
    if (stadium < 0 || stadium >= kStadiumCount) stadium = 0;
    const StadiumLook& look = kLooks[stadium];
    const Art& art = TheArt();
    const bool sand = look.pitch != 0xFFFFFF && !look.night;
    std::vector<ImageRef> out;
    out.push_back(sand ? SandPitchArt() : art.pitch);
    out.push_back(look.night ? NightSkyArt() : art.sky);
    out.push_back(art.ball);
    out.push_back(CrowdOf(stadium));
    if (!sand) out.push_back(art.grass);
    out.push_back(art.net);
    return out;
}

void DressStadium(int stadium) {
    if (stadium < 0 || stadium >= kStadiumCount) stadium = 0;
    const StadiumLook& look = kLooks[stadium];
    const Art& art = TheArt();
    RenderSettings& settings = RenderSettings::Current();
    GameObject& sun = GameObject::Create(look.night ? "Floodlights" : "Sun");
    Light& light = sun.AddComponent<Light>();
    light.shadowDistance = 50.0f;
    if (look.night) {
        // Cold white floodlights high over the pitch, under a black, starry sky.
        settings.skyImage = NightSkyArt();
        settings.skyTop = Color::Hex(0x01020A);
        settings.skyHorizon = Color::Hex(0x15244A);
        settings.skyBottom = Color::Hex(0x05080C);
        settings.ambientLight = Color(0.2f, 0.22f, 0.28f, 1.0f);
        settings.fogDensity = 0.006f;
        settings.fogColor = Color::Hex(0x0A1020);
        light.color = Color(0.94f, 0.97f, 1.0f, 1.0f);
        light.intensity = 1.1f;
        sun.GetTransform().SetEulerAngles({70, 20, 0});
        Floodlights(look);
    } else {
        settings.skyImage = art.sky;
        settings.fogDensity = 0.004f;
        settings.fogColor = Color::Hex(0xCFE5F6);
        sun.GetTransform().SetEulerAngles({50, -35, 0});
    }

    // The pitch texture's far edge lies behind the goal line, which is z = 0 here.
    const float length = art::PitchPlaneLength();
    // Sand has no mown stripes: the beach pitch is raked sand with its lines laid in rope.
    const bool sand = look.pitch != 0xFFFFFF && !look.night;
    GameObject& pitch =
        Visual("PitchSurface", nullptr, Mesh::Plane(art::PitchPlaneWidth(), length, 1),
               sand ? Lit("Sand", Color::White(), SandPitchArt()) : Lit("Pitch", Color::Hex(look.pitch), art.pitch));
    pitch.GetTransform().SetPosition({0, 0, -(art::kPitchHalfLength + art::kPitchMargin) + length * 0.5f});
    // The ground takes shadows; nothing lies under it to take one of its own.
    pitch.GetComponent<MeshRenderer>()->castShadows = false;
    auto grass = sand ? Lit("Sand", Color::Hex(look.surround)) : Lit("Grass", Color::Hex(look.surround), art.grass);
    grass->SetMainTextureScale({60, 60});
    GameObject& surround = Visual("Surround", nullptr, Mesh::Plane(240, 240, 1), grass);
    surround.GetTransform().SetPosition({0, -0.02f, -40});
    surround.GetComponent<MeshRenderer>()->castShadows = false;

    // Posts, crossbar and net, on the goal's own measures.
    GameObject* gate = GameObject::Find("football_gate");
    auto white = Lit("Posts", Color::Hex(0xF4F4F4));
    white->SetFloat("_Glossiness", 0.4f);
    const float hw = kGoalWidth * 0.5f, r = kPostThickness * 0.5f;
    const MeshRef post = Mesh::Cylinder(r, kGoalHeight + kPostThickness);  // one mesh: both posts in one draw
    for (float x : {-hw - r, hw + r})
        Visual("PostModel", gate, post, white)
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
    // The back net is drawn by its cloth's particles: one grid node per particle.
    Transform* clothFrame = gate ? gate->GetTransform().Find("gate_net_cloth") : nullptr;
    Cloth* cloth = clothFrame ? clothFrame->GetGameObject().GetComponent<Cloth>() : nullptr;
    MeshRef backMesh = cloth ? Mesh::Grid(kGoalWidth, kGoalHeight, cloth->columns - 1, cloth->rows - 1)
                             : Mesh::Quad(kGoalWidth, kGoalHeight);
    backMesh->dynamic = cloth != nullptr;
    GameObject& back = Visual("NetBackModel", gate, backMesh, netBack);
    back.GetTransform().SetLocalPosition({0, kGoalHeight * 0.5f, kGoalDepth});
    if (cloth) back.AddComponent<game::NetShape>().cloth = cloth;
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
    GameObject& boardRow = Visual("Boards", nullptr, Mesh::Quad(60, 1), boards);
    boardRow.GetTransform().SetPosition({0, 0.5f, 6});
    // The boards run slowly sideways, a panel every few seconds, as lit boards do.
    boardRow.AddComponent<game::ScrollingUV>().uvAnimationRate = {0.06f, 0};
    // A banner on the back stand above the goal: one of the four panels at a time, turned on
    // to the next every few seconds.
    auto banner = std::make_shared<Material>("Banner", Color::White(), Shading::Unlit);
    banner->SetMainTexture(art.boards);
    banner->SetMainTextureScale({0.25f, 1});
    banner->castShadows = false;
    GameObject& bannerBoard = Visual("Banner", nullptr, Mesh::Quad(kBannerWidth, kBannerWidth / 4), banner);
    bannerBoard.GetTransform().SetPosition({0, kBannerHeight, 15.9f});
    bannerBoard.AddComponent<game::ScrollingUV_Banner>();
    // The stands' faces, the crowd filling the middle of each; concrete on both sides of it.
    const float h = look.standHeight;
    // One material for every stand, so the crowd's mood changes them all at once.
    auto crowd = CrowdMaterial(stadium);
    GameObject::Create("CrowdMood").AddComponent<game::CrowdReaction>().crowd = crowd;
    auto concrete = Lit("Stand", Color::Hex(0x9E9E9E));
    auto face = [&](const std::string& name, float width, const Vector3& at, float yaw) {
        const float filled = width * look.crowdShare;
        GameObject& f = Visual(name, nullptr, CrowdFace(filled, h), crowd);
        f.GetTransform().SetPosition(at);
        f.GetTransform().SetEulerAngles({0, yaw, 0});
        // Where the renderer draws patches, the stand's shadow over the pitch (a side camera
        // sees it), concrete and all.
        BlobShadow& shade = f.AddComponent<BlobShadow>();
        shade.width = width;
        shade.base = -h * 0.5f;
        shade.height = h;
        shade.radius = 0.5f;
        shade.opacity = 0.6f;
        if (look.crowdShare < 1.0f) {
            GameObject& back = Visual(name + "Concrete", nullptr, Mesh::Quad(width, h), concrete);
            back.GetTransform().SetPosition(at + f.GetTransform().Forward() * 0.02f);
            back.GetTransform().SetEulerAngles({0, yaw, 0});
        }
    };
    face("CrowdBack", 90, {0, h * 0.5f, 15.95f}, 0);
    face("CrowdLeft", 122, {-44.95f, h * 0.5f, -39}, -90);
    face("CrowdRight", 122, {44.95f, h * 0.5f, -39}, 90);
}

void DressBall(GameObject& model, GameObject& readyMarker, float radius, const StadiumLook& look) {
    const Art& art = TheArt();
    static const MeshRef sphere = art::BallSphere(1.0f);
    static const MaterialRef panels = [&] {
        auto m = Lit("Ball", Color::White(), art.ball);
        m->SetFloat("_Glossiness", 0.5f);
        return m;
    }();
    // The picture is a child of the spinning model that turns at a pace the eye can follow,
    // whatever the model's own turn per step (see BallSpinLook).
    GameObject& picture = GameObject::Create("Look", &model.GetTransform());
    picture.AddComponent<MeshFilter>(sphere);
    picture.AddComponent<MeshRenderer>(panels);
    picture.GetTransform().SetLocalScale({radius, radius, radius});
    picture.AddComponent<game::BallSpinLook>();
    // Its shadow where the renderer draws patches: the ball's own round, under it in flight too.
    BlobShadow& blob = picture.AddComponent<BlobShadow>();
    blob.radius = 1.0f;
    blob.opacity = 0.8f;
    // A flat disc under a ball waiting to be kicked, edged with a dark rim beside it (never
    // under it, so the two transparent layers cannot fight over their order).
    static const MeshRef disc = Mesh::Cylinder(1.0f, 0.01f);
    static const MeshRef rimMesh = Ring(1.0f, 1.14f);
    Color ring = Color::Hex(look.readyRing);
    ring.a = look.readyRingOpacity;
    // Every level's ball has one: balls of the same stadium share it (nothing changes it after).
    static MaterialRef glow;
    if (!glow || !(glow->color == ring)) {
        glow = std::make_shared<Material>("ReadyMarker", ring, Shading::Unlit);
        glow->blend = BlendMode::Transparent;
        glow->castShadows = false;
    }
    readyMarker.AddComponent<MeshFilter>(disc);
    readyMarker.AddComponent<MeshRenderer>(glow);
    readyMarker.GetTransform().SetLocalPosition({0, -radius + 0.01f, 0});
    readyMarker.GetTransform().SetLocalScale({radius * 2.2f, 1, radius * 2.2f});
    static const MaterialRef dark = [] {
        auto m = std::make_shared<Material>("ReadyMarkerRim", Color(0.12f, 0.08f, 0.03f, 0.6f), Shading::Unlit);
        m->blend = BlendMode::Transparent;
        m->castShadows = false;
        m->doubleSided = true;
        return m;
    }();
    GameObject& rim = GameObject::Create("ReadyMarkerRim", &readyMarker.GetTransform());
    rim.AddComponent<MeshFilter>(rimMesh);
    rim.AddComponent<MeshRenderer>(dark);
    rim.GetTransform().SetLocalPosition({0, 0.005f, 0});
}

namespace {

// The pickups' pictures, painted once per process.
struct PickupArt {
    ImageRef clock, ball, glow, plusOne, plusFive;
};
const PickupArt& ThePickupArt() {
    static const PickupArt art = [] {
        PickupArt a;
        a.clock = art::ClockIcon(128)->image;
        a.ball = art::BallIcon(128)->image;
        a.glow = StockImages::SoftCircle(64);
        ImagePaint::LetteringStyle gold;
        gold.top = Color::Hex(0xFFF59D);
        gold.bottom = Color::Hex(0xFFA000);
        gold.outline = Color::Hex(0x14233C);
        gold.outlineWidth = 7.0f;
        gold.shadowOffset = {0.0f, -5.0f};
        a.plusOne = ImagePaint::Lettering("+1", 96.0f, gold)->image;
        ImagePaint::LetteringStyle blue = gold;
        blue.top = Color::Hex(0xE1F5FE);
        blue.bottom = Color::Hex(0x29B6F6);
        a.plusFive = ImagePaint::Lettering("+5s", 96.0f, blue)->image;
        return a;
    }();
    return art;
}

MaterialRef Overlay(const std::string& name, ImageRef texture, Color color, BlendMode blend) {
    auto m = std::make_shared<Material>(name, color, Shading::Unlit);
    m->SetMainTexture(std::move(texture));
    m->blend = blend;
    m->castShadows = false;
    return m;
}

}  // namespace

void DressPickup(GameObject& pickup, bool extraBall) {
    const PickupArt& looks = ThePickupArt();
    // The picture bobs; the pickup's trigger on its parent stays put.
    GameObject& model = GameObject::Create("Model", &pickup.GetTransform());
    model.AddComponent<game::PickupBob>();
    const Color halo = extraBall ? Color(1.0f, 0.8f, 0.25f, 0.8f) : Color(0.35f, 0.8f, 1.0f, 0.8f);
    // A soft glow behind the object lifts it off grass, crowd and night sky alike.
    static const MeshRef glowQuad = Mesh::Quad(1.0f, 1.0f);
    Visual("Glow", &model, glowQuad, Overlay("PickupGlow", looks.glow, halo, BlendMode::Additive))
        .GetTransform()
        .SetLocalPosition({0, 0, 0.4f});
    // A flat token turned to the kicker: a coloured rim with its picture in front. The extra
    // ball is a gold badge with a ball drawn on its face, never a second match ball; the extra
    // time a blue clock.
    struct Token {
        const char* rimName;
        unsigned rimColour;
        float gloss;
        const char* faceName;
        const MeshRef* quad;
        const ImageRef* face;
    };
    static const MeshRef ballQuad = Mesh::Quad(kPickupRadius * 1.62f, kPickupRadius * 1.62f);
    static const MeshRef clockQuad = Mesh::Quad(kPickupRadius * 1.8f, kPickupRadius * 1.8f);
    const Token token = extraBall ? Token{"BonusBallRim", 0xFFB300, 0.6f, "BonusBallFace", &ballQuad, &looks.ball}
                                  : Token{"BonusTimeRim", 0x1E88E5, 0.4f, "BonusTimeFace", &clockQuad, &looks.clock};
    static const MeshRef rim = Mesh::Cylinder(kPickupRadius, 0.1f);
    auto rimLook = Lit(token.rimName, Color::Hex(token.rimColour));
    rimLook->SetFloat("_Glossiness", token.gloss);
    Visual("Rim", &model, rim, rimLook).GetTransform().SetLocalEulerAngles({90, 0, 0});
    auto face = Lit(token.faceName, Color::White(), *token.face);
    face->blend = BlendMode::Transparent;
    face->castShadows = false;
    Visual("Face", &model, *token.quad, face).GetTransform().SetLocalPosition({0, 0, -0.055f});
    // What it gives, in the game's lettering beside it: above, it would run into the HUD.
    const ImageRef& word = extraBall ? looks.plusOne : looks.plusFive;
    const float h = kPickupLabelHeight, w = h * static_cast<float>(word->width) / static_cast<float>(word->height);
    Visual("Label", &model, Mesh::Quad(w, h), Overlay("PickupLabel", word, Color::White(), BlendMode::Transparent))
        .GetTransform()
        .SetLocalPosition({kPickupRadius + 0.04f + w * 0.5f, -0.03f, -0.1f});
}

void DressTutorialBonus(GameObject& bonusBall, GameObject& arrow) {
    DressPickup(bonusBall, true);
    // A chevron pointing down at the ball, two thin bars in a V, unlit so it reads in any light.
    static const MeshRef bar = Mesh::Box({0.09f, 0.36f, 0.09f});
    static const MaterialRef gold = std::make_shared<Material>("TutorialArrow", Color::Hex(0xFFC107), Shading::Unlit);
    for (float side : {-1.0f, 1.0f}) {
        GameObject& half = Visual("Chevron", &arrow, bar, gold);
        half.GetTransform().SetLocalPosition({side * 0.11f, 0.0f, 0.0f});
        half.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, -side * 40.0f});
    }
}

void BuildStadiumPreview(GameObject& root, UiModel& view, int stadium) {
    if (stadium < 0 || stadium >= kStadiumCount) stadium = 0;
    const StadiumLook& look = kLooks[stadium];
    const Art& art = TheArt();
    const bool sand = look.pitch != 0xFFFFFF && !look.night;
    auto piece = [&](const std::string& name, MeshRef mesh, MaterialRef material, const Vector3& at) -> GameObject& {
        GameObject& o = Visual(name, &root, std::move(mesh), std::move(material));
        o.GetTransform().SetLocalPosition(at);
        return o;
    };
    // From behind a ball some twenty metres out, looking down at the goal as a match does.
    view.center = {0, 2.5f, 0};
    view.cameraEuler = {5, 0, 0};
    view.fieldOfView = 38.0f;
    view.size = 2.0f * 20.0f * std::tan(19.0f * Mathf::Deg2Rad);
    if (look.night) {
        view.lightEuler = {70, 20, 0};
        view.lightColor = Color(0.94f, 0.97f, 1.0f, 1.0f);
        view.lightIntensity = 1.1f;
        view.ambient = Color(0.2f, 0.22f, 0.28f, 1.0f);
    }

    // The sky over the stand: the band of the sky's wrap just above the horizon.
    auto sky = std::make_shared<Material>("PreviewSky", Color::White(), Shading::Unlit);
    sky->SetMainTexture(look.night ? NightSkyArt() : art.sky);
    sky->SetMainTextureScale({0.3f, 0.3f});
    sky->SetMainTextureOffset({0.35f, 0.5f});
    sky->doubleSided = true;
    piece("PreviewSky", Mesh::Quad(200, 90), sky, {0, 40, 70});

    // The stand behind the goal, the crowd filling its middle.
    const float h = look.standHeight;
    const float filled = 90.0f * look.crowdShare;
    piece("PreviewCrowd", CrowdFace(filled, h), CrowdMaterial(stadium), {0, h * 0.5f, 15.95f});
    if (look.crowdShare < 1.0f) piece("PreviewStand", Mesh::Quad(90, h), Lit("Stand", Color::Hex(0x9E9E9E)), {0, h * 0.5f, 15.97f});
    if (look.night) {
        // The floodlit roof's dark fascia with its lamp banks.
        piece("PreviewFascia", Mesh::Box({90, 1.8f, 0.8f}), Lit("RoofFascia", Color::Hex(0x263238)), {0, h - 0.9f, 15.5f});
        auto lamp = std::make_shared<Material>("Floodlight", Color(1.0f, 1.0f, 0.94f, 1.0f), Shading::Unlit);
        static const ImageRef haloImage = StockImages::SoftCircle(64);
        auto halo = std::make_shared<Material>("FloodlightHalo", Color(1.0f, 0.96f, 0.84f, 0.7f), Shading::Unlit);
        halo->SetMainTexture(haloImage);
        halo->blend = BlendMode::Additive;
        for (float x = -36.0f; x <= 36.0f; x += 9.0f) {
            piece("PreviewLamps", Mesh::Box({2.6f, 1.04f, 0.3f}), lamp, {x, h - 0.9f, 14.95f});
            piece("PreviewLampsGlow", Mesh::Quad(1, 1), halo, {x, h - 0.9f, 14.55f}).GetTransform().SetLocalScale({12, 12, 1});
        }
    }

    auto boards = std::make_shared<Material>("Boards", Color::White(), Shading::Unlit);
    boards->SetMainTexture(art.boards);
    boards->SetMainTextureScale({4, 1});
    piece("PreviewBoards", Mesh::Quad(60, 1), boards, {0, 0.5f, 6});

    const float length = art::PitchPlaneLength();
    piece("PreviewPitch", Mesh::Plane(art::PitchPlaneWidth(), length, 1),
          sand ? Lit("Sand", Color::White(), SandPitchArt()) : Lit("Pitch", Color::Hex(look.pitch), art.pitch),
          {0, 0, -(art::kPitchHalfLength + art::kPitchMargin) + length * 0.5f});
    auto grass = sand ? Lit("Sand", Color::Hex(look.surround)) : Lit("Grass", Color::Hex(look.surround), art.grass);
    grass->SetMainTextureScale({60, 60});
    piece("PreviewSurround", Mesh::Plane(240, 240, 1), grass, {0, -0.02f, -40});

    // The goal: posts, crossbar and the back of the net.
    auto white = Lit("Posts", Color::Hex(0xF4F4F4));
    white->SetFloat("_Glossiness", 0.4f);
    const float hw = kGoalWidth * 0.5f, r = kPostThickness * 0.5f;
    for (float x : {-hw - r, hw + r})
        piece("PreviewPost", Mesh::Cylinder(r, kGoalHeight + kPostThickness), white, {x, (kGoalHeight + kPostThickness) * 0.5f, r});
    piece("PreviewCrossbar", Mesh::Cylinder(r, kGoalWidth + 2 * kPostThickness), white, {0, kGoalHeight + r, r})
        .GetTransform()
        .SetLocalEulerAngles({0, 0, 90});
    auto net = Lit("Net", Color::White(), art.net);
    net->blend = BlendMode::Transparent;
    net->doubleSided = true;
    net->SetMainTextureScale({30, 10});
    piece("PreviewNet", Mesh::Quad(kGoalWidth, kGoalHeight), net, {0, kGoalHeight * 0.5f, kGoalDepth});

    // The view draws these itself; the world's passes must not.
    for (MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>(true)) renderer->SetEnabled(false);
}

}  // namespace scenes

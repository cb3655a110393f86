#include "scenes/Actors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animation.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/actors/AimArrow.h"
#include "game/actors/BallVariator.h"
#include "game/actors/EquipForRun.h"
#include "game/actors/FigurePoses.h"
#include "game/actors/Footballer.h"
#include "game/actors/Goalkeeper.h"
#include "game/match/GameLogic.h"
#include "scenes/Stadium.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Names.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

// --- the obstacle skins ----------------------------------------------------------------------

// An extra shape worn over the figure (horns, a tie, an afro), in the figure's own metres.
struct Extra {
    enum Shape { Ball, Block, Limb } shape;
    unsigned colour;
    Vector3 position, euler, scale;
};

struct SkinLook {
    const char* name;
    unsigned shirt, shorts, skin, socks, boots, hair;
    float width = 1.0f;  // sideways scale of the whole figure (the body-builder is broad)
    std::vector<Extra> extras;
    unsigned keeperShirt = 0;  // the goalkeeper's own shirt, 0: the skin's
    bool eyes = true;          // painted eyes and brows (the alien wears its own)
    bool frown = false;
    bool mixedSkin = false;    // a team of people: each wall player his own skin tone
};

const std::vector<SkinLook>& Skins() {
    static const std::vector<SkinLook> skins = {
        {"Default", 0xC62828, 0xFAFAFA, 0xE0AC82, 0xC62828, 0x212121, 0x4E342E, 1.0f, {}, 0xFDD835, true, false, true},
        {"Alien", 0xB0BEC5, 0x78909C, 0x7CB342, 0xB0BEC5, 0x455A64, 0x7CB342, 0.95f,
         {{Extra::Ball, 0x111111, {-0.06f, 1.70f, -0.10f}, {}, {0.07f, 0.09f, 0.05f}},
          {Extra::Ball, 0x111111, {0.06f, 1.70f, -0.10f}, {}, {0.07f, 0.09f, 0.05f}},
          {Extra::Limb, 0x7CB342, {0, 1.87f, 0}, {}, {0.025f, 0.08f, 0.025f}},
          {Extra::Ball, 0xEF5350, {0, 1.96f, 0}, {}, {0.06f, 0.06f, 0.06f}}},
         0, false},
        {"BodyBuilder", 0xC68642, 0x111111, 0xC68642, 0xC68642, 0x111111, 0x111111, 1.35f,
         {{Extra::Block, 0x111111, {0, 0.86f, 0}, {}, {0.36f, 0.1f, 0.24f}}}},
        {"Velmor", 0x6A1B9A, 0xFFC107, 0xF1C27D, 0x6A1B9A, 0xFFC107, 0xFFE082, 1.0f,
         {{Extra::Block, 0xFFC107, {0, 1.28f, -0.13f}, {}, {0.12f, 0.12f, 0.02f}}}, 0x212121},
        {"Disco", 0xEC407A, 0xFFFFFF, 0x8D5524, 0xFFFFFF, 0xFFFFFF, 0x3E2723, 1.0f,
         {{Extra::Ball, 0x3E2723, {0, 1.76f, 0.02f}, {}, {0.42f, 0.36f, 0.40f}},
          {Extra::Block, 0xFFD600, {0, 1.40f, -0.12f}, {0, 0, 45}, {0.1f, 0.1f, 0.02f}}}},
        {"Devil", 0x212121, 0x212121, 0xD32F2F, 0x212121, 0x212121, 0x212121, 1.0f,
         {{Extra::Limb, 0xFFF8E1, {-0.08f, 1.84f, 0}, {0, 0, 25}, {0.04f, 0.08f, 0.04f}},
          {Extra::Limb, 0xFFF8E1, {0.08f, 1.84f, 0}, {0, 0, -25}, {0.04f, 0.08f, 0.04f}},
          {Extra::Limb, 0xD32F2F, {0, 0.75f, 0.2f}, {60, 0, 0}, {0.03f, 0.2f, 0.03f}}},
         0, true, true},
        {"Suit", 0x1A237E, 0x1A237E, 0xE0AC82, 0x1A237E, 0x111111, 0x212121, 1.0f,
         {{Extra::Block, 0xFFFFFF, {0, 1.36f, -0.115f}, {}, {0.14f, 0.14f, 0.02f}},
          {Extra::Block, 0xC62828, {0, 1.30f, -0.128f}, {}, {0.05f, 0.22f, 0.02f}}},
         0, true, false, true},
        {"Bikini", 0xF1C27D, 0xFF4081, 0xF1C27D, 0xF1C27D, 0xFFFFFF, 0xFFEB3B, 0.9f,
         {{Extra::Block, 0xFF4081, {0, 1.36f, -0.07f}, {}, {0.32f, 0.09f, 0.14f}},
          {Extra::Limb, 0xFFEB3B, {0, 1.55f, 0.11f}, {}, {0.2f, 0.2f, 0.08f}}}},
    };
    return skins;
}

// Makes a new material on each call, so callers keep the result instead of asking again for each
// figure.
MaterialRef Colour(unsigned hex, float gloss = 0.2f) {
    auto m = std::make_shared<Material>("Figure", Color::Hex(hex));
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// The extras' materials, one per colour, made once like the figures' own.
MaterialRef ExtraColour(unsigned hex) {
    // A plain list searched from the front is enough for the handful of colours in the skin table.
    static std::vector<std::pair<unsigned, MaterialRef>> made;
    for (const auto& [h, m] : made)
        if (h == hex) return m;
    made.emplace_back(hex, Colour(hex));
    return made.back().second;
}

MeshRef FigureMesh(art::FigurePose pose = art::FigurePose::Standing) {
    static const MeshRef meshes[3] = {art::Figure(art::FigurePose::Standing), art::Figure(art::FigurePose::ArmsOut),
                                      art::Figure(art::FigurePose::ArmsUp)};
    return meshes[static_cast<int>(pose)];
}

// The shirt numbers of a skin's wall players, in pool order; the keeper wears 1.
constexpr int kWallNumbers[kWallFiguresPerSkin] = {4, 5, 6, 8, 10};
constexpr int kKeeperSlot = kWallFiguresPerSkin;

// One skin's figure: the shared footballer mesh in the skin's kit picture, and its extras.
// `slot` is the wall player's place in its pool (its number), kKeeperSlot, or -1 for a figure
// that only stands (the shop's).
void DressFigure(GameObject& parent, const SkinLook& look, int slot) {
    const bool keeper = slot == kKeeperSlot;
    const int shirtSlot = std::max(slot, 0);
    // A material per skin and shirt, made once: the numbers differ, so does the picture.
    static std::vector<std::array<MaterialRef, kWallFiguresPerSkin + 1>> materials;
    const auto skinIndex = static_cast<std::size_t>(&look - Skins().data());
    if (materials.size() < Skins().size()) materials.resize(Skins().size());
    MaterialRef& material = materials[skinIndex][static_cast<std::size_t>(shirtSlot)];
    if (!material) {
        art::KitLook kit;
        kit.shirt = keeper && look.keeperShirt ? look.keeperShirt : look.shirt;
        kit.shorts = look.shorts;
        // Tones from fair to dark, one per place; the first is the skin's own.
        static constexpr unsigned kTones[kWallFiguresPerSkin + 1] = {0, 0x8D5524, 0xF1C27D, 0xC68642, 0x5C3A21, 0xFFDBAC};
        kit.skin = look.mixedSkin && kTones[shirtSlot] ? kTones[shirtSlot] : look.skin;
        kit.socks = look.socks;
        kit.boots = look.boots;
        kit.hair = look.hair;
        kit.hands = keeper ? 0xF5F5F5 : kit.skin;  // gloves, so the keeper reads as one whatever the skin
        // A bare chest (the body-builder, the bikini) carries no number.
        kit.number = kit.shirt == look.skin ? 0 : keeper ? 1 : kWallNumbers[shirtSlot];
        const Color shirt = Color::Hex(kit.shirt);
        kit.numberColour = shirt.r * 0.3f + shirt.g * 0.59f + shirt.b * 0.11f > 0.6f ? 0x1A1A1A : 0xFFFFFF;
        kit.eyes = look.eyes;
        kit.frown = look.frown;
        material = std::make_shared<Material>("Figure", Color::White());
        material->SetMainTexture(art::Kit(kit));
        material->SetFloat("_Glossiness", look.name == std::string("Disco") ? 0.9f : 0.2f);
    }
    GameObject& model = GameObject::Create("Model", &parent.GetTransform());
    model.AddComponent<MeshFilter>(FigureMesh(keeper ? art::FigurePose::ArmsOut : art::FigurePose::Standing));
    model.AddComponent<MeshRenderer>(material);
    model.GetTransform().SetLocalScale({look.width, 1.0f, look.width});
    // On the pitch (not the shop's stand) its shadow where the renderer draws patches: a post
    // from the boots to the top of the head, shoulders wide.
    if (slot >= 0) {
        BlobShadow& blob = model.AddComponent<BlobShadow>();
        blob.radius = 0.26f;
        blob.height = 1.8f;
    }
    if (keeper) {
        KeeperPose& pose = model.AddComponent<KeeperPose>();
        pose.ready = FigureMesh(art::FigurePose::ArmsOut);
        pose.reach = FigureMesh(art::FigurePose::ArmsUp);
    } else if (slot >= 0) {
        WallJump& jump = model.AddComponent<WallJump>();
        jump.standing = FigureMesh(art::FigurePose::Standing);
        jump.armsUp = FigureMesh(art::FigurePose::ArmsUp);
        // Not quite together, as a real wall never is; fixed per place, never drawn at random.
        jump.delay += 0.04f * static_cast<float>(slot % 3);
    }

    static const MeshRef ball = Mesh::Sphere(0.5f, 16, 10);
    static const MeshRef block = Mesh::Box();
    static const MeshRef limb = Mesh::Capsule(0.5f, 2.0f, 12, 4);
    for (std::size_t i = 0; i < look.extras.size(); ++i) {
        const Extra& e = look.extras[i];
        GameObject& part = GameObject::Create("Extra" + std::to_string(i), &model.GetTransform());
        part.GetTransform().SetLocalPosition(e.position);
        part.GetTransform().SetLocalRotation(Quaternion::Euler(e.euler));
        part.GetTransform().SetLocalScale(e.scale);
        part.AddComponent<MeshFilter>(e.shape == Extra::Ball ? ball : e.shape == Extra::Block ? block : limb);
        part.AddComponent<MeshRenderer>(ExtraColour(e.colour));
    }
}

AnimationClipRef TipOverClip() {
    // Backwards, away from the ball that knocked it.
    static const AnimationClipRef clip = AnimationClip::TipOver("ObstacleAnim", {90, 0, 0}, 0.5f);
    return clip;
}

GameObject& WallFigure(const SkinLook& look, int index, GameObject& parent) {
    GameObject& figure =
        GameObject::Create(std::string("FootballUnit_") + look.name + "_" + std::to_string(index), &parent.GetTransform());
    figure.tag = game::tags::FootballUnit;
    BoxCollider& box = figure.AddComponent<BoxCollider>();
    box.center = {0, 0.9f, 0};
    box.size = {0.5f * look.width, 1.8f, 0.3f};
    Animation& anim = figure.AddComponent<Animation>();
    anim.playAutomatically = false;
    anim.AddClip(TipOverClip());
    DressFigure(figure, look, index);
    figure.SetActive(false);
    return figure;
}

// --- the balls -----------------------------------------------------------------------------

Color Hsv(float h, float s, float v) {
    // Wraps the hue into one turn, since callers add offsets to it: 1.3 becomes 0.3.
    h = h - std::floor(h);
    // c is the strongest channel's share, x that of the second one, and m the grey added to all
    // three. For hue 0.5 at full saturation and value, c and x are 1 and m is 0, which gives cyan
    // in case 3.
    const float c = v * s, x = c * (1.0f - std::fabs(std::fmod(h * 6.0f, 2.0f) - 1.0f)), m = v - c;
    float r = 0, g = 0, b = 0;
    // The remainder catches a hue that rounds up to exactly 1, which would otherwise be sector 6.
    switch (static_cast<int>(h * 6.0f) % 6) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, 1.0f};
}

// Blends from a at 0 to b at 1; the result is opaque whatever the inputs' alpha.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// Ball n's picture: the stitched panels recoloured, and on some balls a band or two halves.
ImageRef BallImage(int n, const Image& base) {
    if (n == 0) return std::make_shared<Image>(base);
    const float hue = std::fmod(static_cast<float>(n) * 0.618034f, 1.0f);
    Color light = Hsv(hue, n % 3 == 0 ? 0.15f : 0.55f, 1.0f);
    Color dark = Hsv(hue + 0.5f, 0.85f, n % 2 ? 0.35f : 0.75f);
    if (n % 7 == 3) std::swap(light, dark);
    const Color accent = Hsv(hue + 0.25f, 0.9f, 0.95f);
    auto img = std::make_shared<Image>("Ball" + std::to_string(n), base.width, base.height);
    img->repeat = true;
    for (int y = 0; y < base.height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(base.height);
        for (int x = 0; x < base.width; ++x) {
            const Color c = base.Get(x, y);
            const float l = (c.r + c.g + c.b) / 3.0f;
            Color out = Mix(dark, light, l);
            // Height on the ball, from the south pole (-1) to the north (1).
            const float up = art::BallPictureDirection((static_cast<float>(x) + 0.5f) / static_cast<float>(base.width), v).y;
            if (n % 4 == 1 && std::fabs(up) < 0.28f) out = Mix(out, accent, 0.85f);  // a band round the middle
            if (n % 4 == 2 && up > 0.0f && l > 0.5f) out = Mix(out, accent, 0.6f);   // two halves
            img->Set(x, y, out);
        }
    }
    return img;
}

struct BallLooks {
    std::vector<MeshRef> meshes;
    std::vector<MaterialRef> materials;
};

const BallLooks& Balls() {
    static const BallLooks looks = [] {
        BallLooks out;
        const MeshRef sphere = art::BallSphere(1.0f);
        // Its shadow is a few texels of the shadow map: a coarse ball casts the same one.
        sphere->shadowCaster = art::BallSphere(1.0f, 3);
        // The oblong ball: the sphere drawn out along z, the capsule collider's axis.
        auto oblong = std::make_shared<Mesh>(*sphere);
        std::vector<Vector3> v = oblong->vertices;
        for (Vector3& p : v) p = {p.x, p.y, p.z * 1.4f};
        oblong->SetVertices(std::move(v));
        oblong->RecalculateNormals();
        const ImageRef base = art::BallPanels(Color::White(), Color::Hex(0x1A1A1A), 480, 320);
        for (int n = 0; n < kBallCount; ++n) {
            out.meshes.push_back(n == 33 ? MeshRef(oblong) : sphere);
            auto m = std::make_shared<Material>("Ball" + std::to_string(n), Color::White());
            // Recoloured on first draw, from the panels painted then.
            const std::string name = n == 0 ? base->name : "Ball" + std::to_string(n);
            m->SetMainTexture(Image::Deferred(name, base->width, base->height, [n, base] {
                base->Realize();
                return BallImage(n, *base);
            }));
            m->SetFloat("_Glossiness", n % 5 == 0 ? 0.8f : 0.5f);
            out.materials.push_back(std::move(m));
        }
        return out;
    }();
    return looks;
}

// Position and rotation are in world space, even though the object hangs under a parent.
GameObject& Point(const std::string& name, GameObject& parent, const Vector3& position, const Quaternion& rotation) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    o.GetTransform().SetPositionAndRotation(position, rotation);
    return o;
}

bool g_OpenPitch = false;
constexpr float kPickupClearance = 1.2f;  // metres around a wall player, along the ground
constexpr float kOverTheWall = 2.3f;      // the figures are 1.8 m tall, the pickup 0.45 m round

}  // namespace

void SetOpenPitch(bool open) {
    g_OpenPitch = open;
}
bool OpenPitch() {
    return g_OpenPitch;
}

const std::vector<MeshRef>& BallMeshes() { return Balls().meshes; }

const std::vector<MeshRef>& BallPreviewMeshes() {
    static const std::vector<MeshRef> meshes = [] {
        // Six cells a face keep the outline within a pixel of round at the shop's size, at
        // little more than half the triangles; an even count keeps a vertex at each face's
        // middle, so the ball is as wide as the match ball.
        const MeshRef sphere = art::BallSphere(1.0f, 6);
        auto oblong = std::make_shared<Mesh>(*sphere);
        std::vector<Vector3> v = oblong->vertices;
        for (Vector3& p : v) p = {p.x, p.y, p.z * 1.4f};
        oblong->SetVertices(std::move(v));
        oblong->RecalculateNormals();
        std::vector<MeshRef> out;
        // Every ball but the oblong one wears the round mesh.
        for (const MeshRef& full : BallMeshes()) out.push_back(full == BallMeshes().front() ? sphere : MeshRef(oblong));
        return out;
    }();
    return meshes;
}
const std::vector<MaterialRef>& BallMaterials() { return Balls().materials; }

void DressSkinFigure(GameObject& parent, int skin) {
    if (skin < 0 || skin >= static_cast<int>(Skins().size())) skin = 0;
    // The shop's figure stands still, in the first wall player's shirt.
    DressFigure(parent, Skins()[static_cast<std::size_t>(skin)], -1);
}

void BuildObstaclePools(GameLogic& logic, GameObject& obstaclesParent) {
    // Listed in the row order of Skins(), because the loop below uses one index for both.
    GameLogic::ObstacleSet* sets[kObstacleSkinCount] = {
        &logic.m_DefaultObstacle, &logic.m_AlienObstacle,   &logic.m_BodyBuilder,      &logic.m_VelmorObstacle,
        &logic.m_DiscoObstacles,  &logic.m_DevilObstacles, &logic.m_SuitGuyObstacles, &logic.m_BikiniGirlObstacles};
    // Makes 8 times 5, so 40 figures. They are appended, so a second call on the same logic would
    // double each set.
    for (int s = 0; s < kObstacleSkinCount; ++s)
        for (int i = 0; i < kWallFiguresPerSkin; ++i)
            sets[s]->emplace_back(&WallFigure(Skins()[static_cast<std::size_t>(s)], i, obstaclesParent));
}

void AddBallLooks(GameObject& ballRoot, GameObject& model, float radius) {
    CapsuleCollider& capsule = ballRoot.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = radius * 2.8f;
    capsule.direction = 2;
    capsule.SetEnabled(false);
    // The press target of the balls drawn smaller than the rest; the look switches it on.
    SphereCollider& target = ballRoot.AddComponent<SphereCollider>();
    target.radius = radius;
    target.rayTargetOnly = true;
    target.SetEnabled(false);
    BallVariator& variator = ballRoot.AddComponent<BallVariator>();
    variator.m_VariatorType = VariatorType::Game;
    variator.m_BallMeshes = Balls().meshes;
    variator.m_Materials = Balls().materials;
    // The ball's picture: the model's child that carries the mesh (its scale is the ball's size).
    GameObject* picture = model.FindChild("Look");
    GameObject& drawn = picture ? *picture : model;
    variator.m_MeshFilter = drawn.GetComponent<MeshFilter>();
    variator.m_MeshRenderer = drawn.GetComponent<MeshRenderer>();
}

WallPlan PlanWall(const LevelSpot& spot, float ballRadius, LevelKind kind, int index) {
    WallPlan plan;
    PlanWall(spot, ballRadius, kind, index, plan);
    return plan;
}

void PlanWall(const LevelSpot& spot, float ballRadius, LevelKind kind, int index, WallPlan& plan) {
    // The plan may be reused, so all of it is reset before the early return below; a level without
    // a wall then yields an empty list and no movement.
    plan.points.clear();
    plan.facing = Quaternion{};
    plan.moving = false;
    // The further away the shot, the smaller the wall: four up to 22 m, three up to 28 m, two
    // beyond. The lines after this adjust the number in rising priority, so their order matters.
    int count = spot.distance <= 22.0f ? 4 : spot.distance <= 28.0f ? 3 : 2;
    // Tournament levels 0, 4, 8 and so on get a fifth player, but only from close range.
    if (kind == LevelKind::Tournament && index % 4 == 0 && spot.distance <= 22.0f) count = 5;
    // From a wide angle one player fewer is enough, though never fewer than two: five become four,
    // two stay two.
    if (std::fabs(spot.angle) > 30.0f) count = std::max(2, count - 1);
    // Tutorial levels ignore distance and angle: the first has no wall, the second two players,
    // the third three.
    if (kind == LevelKind::Tutorial) count = index == 0 ? 0 : index + 1;
    // A number set by the level overrides all of the above, zero included; a negative one means
    // unset. The cap is the number of figures each skin's pool holds.
    if (spot.wallCount >= 0) count = std::min(spot.wallCount, kWallFiguresPerSkin);
    // From under 12 m there is no wall, even when the level asks for one, as it would stand 9.15 m
    // out and almost on the goal.
    if (count == 0 || spot.distance < 12.0f) return;

    const Vector3 ball = BallSpotPosition(spot, ballRadius);
    // A real wall stands 9.15 m from the ball and covers the near post's half of the goal; a
    // level may point it elsewhere, to leave a newcomer an open lane.
    const float aimX = spot.hasWallAim ? spot.wallAim : ball.x < -2.0f ? -1.6f : ball.x > 2.0f ? 1.6f : 0.0f;
    // The goal line is at z = 0, so this is the level direction from the ball to the aimed point;
    // height is left out to keep the wall upright.
    const Vector3 toGoal = Vector3{aimX - ball.x, 0.0f, -ball.z}.Normalized();
    // Forward points away from the ball, yet the players look at it: the figures' faces, eyes and
    // ties are on their negative z side.
    plan.facing = Quaternion::LookRotation(toGoal);
    const Vector3 right = plan.facing * Vector3::Right();
    const Vector3 middle = Vector3{ball.x, 0.0f, ball.z} + toGoal * 9.15f;
    // Places the players 0.55 m apart and centred on the line of the shot: four stand at -0.825,
    // -0.275, 0.275 and 0.825 m.
    for (int k = 0; k < count; ++k)
        plan.points.push_back(middle + right * ((static_cast<float>(k) - static_cast<float>(count - 1) * 0.5f) * 0.55f));
    // Walls move on tournament levels 1, 4, 7 and so on and on odd practice levels; tutorial walls
    // stand still.
    plan.moving = kind == LevelKind::Tournament ? index % 3 == 1 : kind == LevelKind::Practice && index % 2 == 1;
}

void AddLevelActors(GameObject& levelRoot, const LevelSpot& spot, float ballRadius, LevelKind kind, int index) {
    if (g_OpenPitch) return;
    // The goalkeeper on its line, facing out; one model per skin, the one in use shown.
    const Vector3 ball = BallSpotPosition(spot, ballRadius);
    GameObject& keeper = Point("GoalKeeper", levelRoot, {0, 0, -0.45f},
                               Quaternion::LookRotation(Vector3{-ball.x, 0, -ball.z}.Normalized()));
    keeper.tag = game::tags::Goalkeeper;
    BoxCollider& box = keeper.AddComponent<BoxCollider>();
    box.center = {0, 0.95f, 0};
    box.size = {0.8f, 1.9f, 0.35f};
    Goalkeeper& keeping = keeper.AddComponent<Goalkeeper>();
    keeping.moveSpeed = spot.keeperSpeed;
    keeping.moveRange = {-spot.keeperRange, spot.keeperRange};
    GoalKeeperVariator& variator = keeper.AddComponent<GoalKeeperVariator>();
    for (const SkinLook& look : Skins()) {
        std::string name = GameObject::NameBuffer(7 + std::string_view(look.name).size());
        name.append("Keeper_").append(look.name);
        GameObject& model = GameObject::Create(std::move(name), &keeper.GetTransform());
        DressFigure(model, look, kKeeperSlot);
        model.SetActive(false);
        variator.m_GoalKeepers.emplace_back(&model);
    }

    static WallPlan plan;  // only ever used here, start to end: its list keeps its room
    PlanWall(spot, ballRadius, kind, index, plan);
    if (plan.points.empty()) return;
    GameObject& wall = GameObject::Create("Wall", &levelRoot.GetTransform());
    GameObject& points = GameObject::Create("PlayerPoints", &wall.GetTransform());
    for (std::size_t k = 0; k < plan.points.size(); ++k) {
        GameObject& p = Point("Point_" + std::to_string(k), points, plan.points[k], plan.facing);
        if (plan.moving) {
            Footballer& mover = p.AddComponent<Footballer>();
            mover.moveRange = 1.2f;
            mover.moveSpeed = 0.8f;
        }
    }
    wall.AddComponent<InventoryLoader>();

    // A pickup inside the wall could never be reached: it floats just over the heads instead,
    // where a shot lifted over the wall collects it.
    if (Transform* bonus = levelRoot.GetTransform().Find("BonusPoint")) {
        Vector3 b = bonus->Position();
        for (const Vector3& p : plan.points)
            if (Vector2::Distance({b.x, b.z}, {p.x, p.z}) < kPickupClearance) b.y = std::max(b.y, kOverTheWall);
        bonus->SetPosition(b);
    }
}

namespace {
// Made after the profile loader, so its creation comes after the profile's.
class EquipForRunApplier : public Component {
public:
    void OnCreate() override {
        EquipForRun::Apply();
        // The object has served its purpose after this one call and removes itself.
        GameObject::Destroy(&GetGameObject());
    }
};
}  // namespace

void AddEquipForRun() {
    GameObject::Create("EquipForRun").AddComponent<EquipForRunApplier>();
}

namespace {
// The arrow is made where the finger's ray meets the ball, up on its surface: its picture is
// laid on the pitch instead, and shown only once it lies there, so it never crosses the ball.
class ArrowOnGround : public Component {
public:
    void OnStart() override { Lay(); }
    // Repeated late in each frame, so the picture is put back on the pitch after the frame's
    // ordinary updates have moved its parent.
    void OnLateUpdate() override { Lay(); }

private:
    void Lay() {
        Transform& self = GetTransform();
        // Nothing to lay while the picture has not been attached.
        if (self.ChildCount() == 0) return;
        Transform& picture = *self.GetChild(0);
        const Vector3 p = picture.Position();
        // Sets the world height and keeps x and z, so the arrow stays under the finger's point
        // however high its root is.
        picture.SetPosition({p.x, kAimArrowHeight, p.z});
        // Must follow the move, or the picture would show for a moment at the height of the ball.
        picture.GetGameObject().SetActive(true);
    }
};
}  // namespace

void BuildAimGuide() {
    static const MeshRef block = Mesh::Box();
    static const MaterialRef glow = [] {
        auto m = std::make_shared<Material>("AimArrow", Color(1.0f, 0.9f, 0.2f, 0.6f), Shading::Unlit);
        m->blend = BlendMode::Transparent;
        m->castShadows = false;
        return m;
    }();
    // Flat on the ground, pointing along its forward and starting past the ball's ready ring;
    // no collider, so the ray under the finger never lands on the arrow itself.
    TemplateRef arrow = MakeTemplate("AimArrow", [](GameObject& root) {
        root.AddComponent<ArrowOnGround>();
        GameObject& picture = GameObject::Create("Picture", &root.GetTransform());
        // Hidden in the template; ArrowOnGround shows it once it lies on the pitch.
        picture.SetActive(false);
        const float from = kAimArrowStart;
        GameObject& shaft = GameObject::Create("Shaft", &picture.GetTransform());
        // Centred half its length beyond the start, so the shaft runs from 0.4 to 1.4 m ahead.
        shaft.GetTransform().SetLocalPosition({0, 0, from + 0.5f});
        shaft.GetTransform().SetLocalScale({0.12f, 0.01f, 1.0f});
        shaft.AddComponent<MeshFilter>(block);
        shaft.AddComponent<MeshRenderer>(glow);
        GameObject& head = GameObject::Create("Head", &picture.GetTransform());
        head.GetTransform().SetLocalPosition({0, 0, from + 1.0f});
        // A quarter-turned square points a corner forward: the front half forms the arrow's tip,
        // about 0.25 m past the shaft's end, and the back half overlaps the shaft.
        head.GetTransform().SetLocalRotation(Quaternion::Euler(0, 45, 0));
        head.GetTransform().SetLocalScale({0.35f, 0.01f, 0.35f});
        head.AddComponent<MeshFilter>(block);
        head.AddComponent<MeshRenderer>(glow);
    });
    GameObject& guide = GameObject::Create("AimGuide");
    guide.AddComponent<ArrowController>().arrow = arrow;
}

}  // namespace scenes

#include "scenes/Stadium.h"

#include "scenes/MainMenu.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/GameData.h"
#include "engine/physics/Physics.h"
#include "engine/render/ImagePaint.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/StockImages.h"
#include "engine/ui/Ui.h"
#include "game/actors/AimArrow.h"
#include "game/match/BallController.h"
#include "game/match/BonusMover.h"
#include "game/match/GameLogic.h"
#include "game/match/GoalReplay.h"
#include "game/match/PadShot.h"
#include "game/match/RandomRotator.h"
#include "game/profile/InventoryController.h"
#include "game/profile/ProductPrices.h"
#include "game/rewards/AttentionPulse.h"
#include "game/rewards/GameOverController.h"
#include "game/rewards/MatchAchievements.h"
#include "game/ui/CloseOnBack.h"
#include "game/ui/CrowdReaction.h"
#include "game/ui/CrowdSwell.h"
#include "game/ui/GuiTextStatic.h"
#include "game/ui/NativeScreenshotSharing.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/PauseMenuController.h"
#include "game/ui/ShotResultBanner.h"
#include "game/ui/SwipeHint.h"
#include "game/ui/TutorialFinger.h"
#include "game/ui/TutorialSteps.h"
#include "scenes/Actors.h"
#include "scenes/SoundSetup.h"
#include "game/util/Strings.h"
#include "scenes/SettingsPanel.h"
#include "scenes/StadiumDressing.h"
#include "scenes/TournamentPanel.h"
#include "scenes/UiKit.h"
#include "scenes/art/ArtKit.h"
#include "game/util/Names.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

GameObject& Child(std::string_view name, GameObject& parent, const Vector3& localPosition = {}) {
    std::string own = GameObject::NameBuffer(name.size());
    own.assign(name);
    GameObject& o = GameObject::Create(std::move(own), &parent.GetTransform());
    o.GetTransform().SetLocalPosition(localPosition);
    return o;
}

BoxCollider& Box(GameObject& o, const Vector3& size, bool trigger = false) {
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
}

// A solid or trigger box from its min and max corners, in the parent's space.
GameObject& Volume(const std::string& name, const std::string& tag, GameObject* parent, const Vector3& min,
                   const Vector3& max, bool trigger) {
    GameObject& o = GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    o.tag = tag;
    o.GetTransform().SetLocalPosition((min + max) * 0.5f);
    Box(o, max - min, trigger);
    return o;
}

// --- the price lists: for the menu, and for a stadium started without it -----------------

std::vector<std::int32_t> PriceList(const nlohmann::json& root, const char* key) {
    std::vector<std::int32_t> out;
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_number_integer()) out.push_back(v.get<std::int32_t>());
    return out;
}

}  // namespace

void AddProfileLoader() {
    if (InventoryController::m_IsInventoryLoaded) return;
    const std::string file = engine::GameData::File("prices.json").string();
    std::ifstream in(file);
    nlohmann::json root = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!root.is_object()) Log::Warning("Prices: cannot read the price lists in " + file);
    GameObject& o = GameObject::Create("ProductPrices");
    ProductPrices& prices = o.AddComponent<ProductPrices>();
    prices.m_BallsPrice = PriceList(root, "balls");
    prices.m_StadiumsPrice = PriceList(root, "stadiums");
    prices.m_ObstaclesPrices = PriceList(root, "obstacles");
}

namespace {

// --- the ground, the goal and the field ----------------------------------------------------

void BuildPitch(const StadiumLook& look) {
    Volume("Pitch", game::tags::Ground, nullptr, {-45, -1, -100}, {45, 0, 20}, false);
    // The stands behind the goal and along both sides.
    const float h = look.standHeight;
    Volume("Tribune_Back", game::tags::Tribunes, nullptr, {-45, 0, 16}, {45, h, 22}, false);
    Volume("Tribune_Left", game::tags::Tribunes, nullptr, {-51, 0, -100}, {-45, h, 22}, false);
    Volume("Tribune_Right", game::tags::Tribunes, nullptr, {45, 0, -100}, {51, h, 22}, false);
}

GameObject& BuildGoal() {
    GameObject& gate = GameObject::Create("football_gate");
    const float hw = kGoalWidth * 0.5f;
    const float t = kPostThickness;
    // Posts and crossbar stand just behind the line, their inner faces on the goal's measures.
    Volume("Post_Left", game::tags::GatePost, &gate, {-hw - t, 0, 0}, {-hw, kGoalHeight + t, t}, false);
    Volume("Post_Right", game::tags::GatePost, &gate, {hw, 0, 0}, {hw + t, kGoalHeight + t, t}, false);
    Volume("Crossbar", game::tags::GatePost, &gate, {-hw, kGoalHeight, 0}, {hw, kGoalHeight + t, t}, false);

    // The solid net: back, sides and roof.
    const float n = 0.04f;
    Volume("Net_Back", game::tags::GateNet, &gate, {-hw - t, 0, kGoalDepth}, {hw + t, kGoalHeight + t, kGoalDepth + n}, false);
    Volume("Net_Left", game::tags::GateNet, &gate, {-hw - t - n, 0, t}, {-hw - t, kGoalHeight + t, kGoalDepth}, false);
    Volume("Net_Right", game::tags::GateNet, &gate, {hw + t, 0, t}, {hw + t + n, kGoalHeight + t, kGoalDepth}, false);
    Volume("Net_Top", game::tags::GateNet, &gate, {-hw - t, kGoalHeight + t, t}, {hw + t, kGoalHeight + t + n, kGoalDepth},
           false);
    // The net volume: a layer just inside the net.
    Volume("Net_Zone", game::tags::GateNet, &gate, {-hw, 0, kGoalDepth - 0.3f}, {hw, kGoalHeight, kGoalDepth - 0.02f}, true);
    // The goal volume: a ball inside it has wholly crossed the line.
    Volume("GoalTrigger", game::tags::GoalTrigger, &gate, {-hw, 0, 0.22f}, {hw, kGoalHeight, kGoalDepth - 0.3f}, true);

    // The back net's cloth, switched on when the match starts.
    GameObject& clothObject = Child("gate_net_cloth", gate, {0, kGoalHeight * 0.5f, kGoalDepth - 0.05f});
    Cloth& cloth = clothObject.AddComponent<Cloth>();
    cloth.rows = 8;
    cloth.columns = 24;
    cloth.size = {kGoalWidth, kGoalHeight};
    cloth.pinnedEdges = ClothEdgeTop | ClothEdgeLeft | ClothEdgeRight | ClothEdgeBottom;
    clothObject.SetActive(false);
    return gate;
}

void BuildOutVolumes() {
    const float hw = kGoalWidth * 0.5f + kPostThickness + 0.08f;
    // Beyond the goal line beside the goal, above it, and behind the net ("Back", silent: a
    // ball there has already been judged by the net).
    Volume("Left", game::tags::OutTrigger, nullptr, {-45, 0, 0.3f}, {-hw, 30, 16}, true);
    Volume("Right", game::tags::OutTrigger, nullptr, {hw, 0, 0.3f}, {45, 30, 16}, true);
    Volume("Top", game::tags::OutTrigger, nullptr, {-hw, kGoalHeight + 0.2f, 0.3f}, {hw, 30, 16}, true);
    Volume("Back", game::tags::OutTrigger, nullptr, {-hw, 0, kGoalDepth + 0.3f}, {hw, kGoalHeight + 0.2f, 16}, true);
    // Over the touchlines.
    Volume("Side_Left", game::tags::OutTrigger, nullptr, {-45, 0, -100}, {-40, 30, 0.3f}, true);
    Volume("Side_Right", game::tags::OutTrigger, nullptr, {40, 0, -100}, {45, 30, 0.3f}, true);
}

GameObject& Pickup(const std::string& name, const std::string& tag, const Vector3& position) {
    GameObject& o = GameObject::Create(name);
    o.tag = tag;
    o.GetTransform().SetPosition(position);
    SphereCollider& sphere = o.AddComponent<SphereCollider>();
    sphere.radius = 0.45f;
    sphere.isTrigger = true;
    o.AddComponent<BonusMover>();
    return o;
}

// --- the camera rig --------------------------------------------------------------------------

GameObject& BuildCamera(const MatchTuning& tuning) {
    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = game::tags::MainCamera;
    Camera& lens = camera.AddComponent<Camera>();
    lens.fieldOfView = tuning.fieldOfView;
    // The goal, the wall and the ball stay in view on a phone taller than 9:16.
    lens.minAspect = 9.0f / 16.0f;
    lens.nearClipPlane = 0.1f;
    lens.farClipPlane = 500.0f;
    // The second view point the camera move can drive apart from the camera.
    Child("ViewPoint", camera);
    Child("TournamentCompleted_Point", camera, {0, 0.3f, 3});
    return camera;
}

// --- templates ---------------------------------------------------------------------------

// The two effects of the end-of-tournament count. Both burst once and remove themselves when
// their last particle has gone (a ParticleController), which is what the match waits for before
// it goes on. Their particles move with the object, so a copy under the camera stays on screen.

// A ball left turned into points: a puff of gold sparkles at its HUD mark, like a coin caught
// in the light.
TemplateRef CoinBurstTemplate() {
    static const ImageRef spark = StockImages::Spark(64);
    auto gold = std::make_shared<Material>("CoinSparkle", Color::White(), Shading::Unlit);
    gold->blend = BlendMode::Additive;
    gold->castShadows = false;
    gold->SetMainTexture(spark);
    return MakeTemplate("BonusScore", [gold](GameObject& root) {
        ParticleSystem& ps = root.AddComponent<ParticleSystem>();
        ps.material = gold;
        ps.loop = false;
        ps.duration = 0.3f;
        ps.worldSpace = false;
        ps.rateOverTime = 0.0f;
        ps.bursts = {{0.0f, 32}, {0.12f, 14}};
        ps.startLifetime = {0.45f, 0.8f};
        ps.startSpeed = {0.8f, 1.8f};
        ps.startSize = {0.1f, 0.22f};
        ps.endSize = 0.3f;
        ps.angularVelocity = {-180.0f, 180.0f};
        ps.startColor = Color::Hex(0xFFD54F);
        ps.startColor2 = Color::Hex(0xFFF3C4);
        ps.endTint = Color(1.0f, 0.7f, 0.3f, 0.0f);
        ps.gravityModifier = 0.12f;
        ps.drag = 2.5f;
        ps.shape = EmitShape::Sphere;
        ps.shapeRadius = 0.03f;
        ps.maxParticles = 64;
        root.AddComponent<game::ParticleController>();
    });
}

// The tournament completed: paper confetti thrown up in front of the view, fluttering down
// under gravity. Three emitters, each with two of the six colours.
TemplateRef ConfettiTemplate() {
    static const ImageRef flake = art::ConfettiFlake(16);
    auto paper = std::make_shared<Material>("Confetti", Color::White(), Shading::Unlit);
    paper->blend = BlendMode::Transparent;
    paper->castShadows = false;
    paper->SetMainTexture(flake);
    struct Pair {
        std::uint32_t a, b;
    };
    static constexpr Pair kColours[] = {{0xE53935, 0xFFEB3B}, {0x1E88E5, 0x43A047}, {0xEC407A, 0xFF9800}};
    return MakeTemplate("TournamentCompleted", [paper](GameObject& root) {
        auto dress = [&paper](ParticleSystem& ps, const Pair& colours) {
            ps.material = paper;
            ps.loop = false;
            ps.duration = 0.5f;
            ps.worldSpace = false;
            ps.rateOverTime = 0.0f;
            ps.bursts = {{0.0f, 45}, {0.25f, 25}};
            ps.startLifetime = {2.0f, 2.8f};
            ps.startSpeed = {1.6f, 3.4f};
            ps.startSize = {0.05f, 0.09f};
            ps.endSize = 0.9f;
            ps.startRotation = {0.0f, 360.0f};
            ps.angularVelocity = {-420.0f, 420.0f};
            ps.startColor = Color::Hex(colours.a);
            ps.startColor2 = Color::Hex(colours.b);
            ps.endTint = Color(1, 1, 1, 0.3f);  // paper keeps its colour as it falls away
            ps.gravityModifier = 0.22f;
            ps.drag = 1.6f;  // paper: it soon falls at its own slow pace
            ps.shape = EmitShape::Cone;
            ps.coneAngle = 40.0f;
            ps.shapeRadius = 0.25f;
            ps.maxParticles = 100;
        };
        // Thrown up and out: the cone opens around the object's up axis.
        root.GetTransform().SetRotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));
        dress(root.AddComponent<ParticleSystem>(), kColours[0]);
        for (std::size_t i = 1; i < std::size(kColours); ++i) {
            GameObject& more = GameObject::Create("Confetti_" + std::to_string(i), &root.GetTransform());
            dress(more.AddComponent<ParticleSystem>(), kColours[i]);
        }
        root.AddComponent<game::ParticleController>();
    });
}

// The ball's two trails, made children of the ball in flight. The smoke: soft puffs left
// hanging where the ball passed, grey-white, tinted per stadium to read against its ground
// and sky.
TemplateRef SmokeTrailTemplate(const StadiumLook& look) {
    static const ImageRef puff = StockImages::SmokePuff(64);
    auto smoke = std::make_shared<Material>("SmokeTrail", Color::White(), Shading::Unlit);
    smoke->blend = BlendMode::Transparent;
    smoke->castShadows = false;
    smoke->SetMainTexture(puff);
    const Color tint = Color::Hex(look.smoke, 0.85f);
    return MakeTemplate("SmokeTrail", [smoke, tint](GameObject& root) {
        ParticleSystem& ps = root.AddComponent<ParticleSystem>();
        ps.material = smoke;
        ps.loop = true;
        ps.duration = 1.0f;
        ps.worldSpace = true;
        ps.rateOverTime = 0.0f;
        ps.rateOverDistance = 7.0f;
        ps.startLifetime = {0.55f, 0.9f};
        ps.startSpeed = {0.05f, 0.3f};
        ps.startSize = {0.16f, 0.26f};
        ps.endSize = 3.2f;
        ps.angularVelocity = {-90.0f, 90.0f};
        ps.startColor = tint;
        ps.startColor2 = Color(tint.r * 0.85f, tint.g * 0.85f, tint.b * 0.87f, tint.a * 0.8f);
        ps.endTint = Color(1, 1, 1, 0);
        ps.gravityModifier = -0.02f;  // warm air: the puffs drift up a little
        ps.drag = 1.5f;
        ps.shape = EmitShape::Sphere;
        ps.shapeRadius = 0.05f;
        ps.maxParticles = 200;
    });
}

// The "bet" trail: a thin bright ribbon that draws the line of the curl, bright at the ball and
// burning out behind it.
TemplateRef BetTrailTemplate(const StadiumLook& look) {
    static const ImageRef ribbon = StockImages::Ribbon(32);
    auto glow = std::make_shared<Material>("BetTrail", Color::White(), Shading::Unlit);
    glow->blend = BlendMode::Transparent;
    glow->castShadows = false;
    glow->SetMainTexture(ribbon);
    const Color head = Color::Hex(look.ribbonHead), tail = Color::Hex(look.ribbonTail, 0.0f);
    return MakeTemplate("BetTrail", [glow, head, tail](GameObject& root) {
        TrailRenderer& trail = root.AddComponent<TrailRenderer>();
        trail.material = glow;
        trail.time = 0.9f;
        trail.startWidth = 0.12f;
        trail.endWidth = 0.02f;
        trail.minVertexDistance = 0.15f;
        trail.startColor = head;
        trail.endColor = tail;
    });
}

TemplateRef BallTemplate(const MatchTuning& tuning, const StadiumLook& look) {
    TemplateRef smoke = SmokeTrailTemplate(look);
    TemplateRef bet = BetTrailTemplate(look);
    return MakeTemplate("Ball", [tuning, smoke, bet, look](GameObject& root) {
        root.tag = game::tags::Ball;
        SphereCollider& sphere = root.AddComponent<SphereCollider>();
        sphere.radius = tuning.ballRadius;
        Rigidbody& body = root.AddComponent<Rigidbody>();
        body.mass = tuning.ballMass;
        body.drag = tuning.ballDrag;
        BallController& ball = root.AddComponent<BallController>();
        ball.forwardKick = tuning.forwardKick;
        ball.sideKick = tuning.sideKick;
        ball.upKick = tuning.upKick;
        ball.windRes = tuning.windRes;
        ball.timeOut = tuning.timeOut;
        ball.trailDelay = tuning.trailDelay;
        ball.maxVelocityMagnitude = tuning.maxVelocityMagnitude;
        ball.maxBounceVolume = tuning.maxBounceVolume;
        ball.maxVelocityMagnitudeOnGround = tuning.maxVelocityMagnitudeOnGround;
        ball.smokeTrail = smoke;
        ball.betTrail = bet;
        // First child: the ring that marks a ball ready to kick; the kick hides it.
        GameObject& marker = Child("ReadyMarker", root);
        // Held on the ball's spot: whatever nudges the ball before the kick, the ring stays on
        // the ground where the shot is taken from.
        marker.AddComponent<game::GuiTextStatic>();
        // The spinning model, apart from the body so the spin never turns the kick's axes.
        GameObject& model = Child("Model", root);
        model.AddComponent<RandomRotator>();
        DressBall(model, marker, tuning.ballRadius, look);
        // The ball in use dresses the model and hands the ball to the net's cloth.
        AddBallLooks(root, model, tuning.ballRadius);
    });
}

// What a level's set-up reads from the tuning: each level template keeps only these, not a
// copy of the whole tuning with every level list in it.
struct LevelRig {
    float ballRadius;
    float cameraBehindBall;
    float cameraHeight;
    float ballScreenHeight;
    float fieldOfView;
};

TemplateRef LevelTemplate(const std::string& name, const LevelSpot& spot, const LevelRig& tuning, LevelKind kind,
                          int index) {
    return MakeTemplate(name, [spot, tuning, kind, index](GameObject& root) {
        const Vector3 ballPos = BallSpotPosition(spot, tuning.ballRadius);
        const Quaternion facing = BallSpotRotation(spot);
        GameObject& ballSpot = Child("BallSpawnPoint", root, ballPos);
        ballSpot.GetTransform().SetRotation(facing);

        // Behind and above the ball, pitched down so the ball sits low on the screen with the
        // goal above it.
        const Vector3 ahead = facing * Vector3::Forward();
        const Vector3 cameraPos =
            ballPos - ahead * tuning.cameraBehindBall + Vector3{0, tuning.cameraHeight - tuning.ballRadius, 0};
        const float below = std::atan2(cameraPos.y - ballPos.y, tuning.cameraBehindBall);
        const float offAxis =
            std::atan((1.0f - 2.0f * tuning.ballScreenHeight) * std::tan(tuning.fieldOfView * 0.5f * Mathf::Deg2Rad));
        const float pitch = below - offAxis;
        const Vector3 look = ahead * std::cos(pitch) + Vector3{0, -std::sin(pitch), 0};
        GameObject& cameraSpot = Child("CameraSpawnPoint", root, cameraPos);
        cameraSpot.GetTransform().SetRotation(Quaternion::LookRotation(look));

        Child("BonusPoint", root, spot.bonus);
        if (spot.hasBonusBall) {
            GameObject& bonus = Child("Bonus_Ball", root, spot.bonusBall);
            bonus.tag = game::tags::BonusBall;
            SphereCollider& sphere = bonus.AddComponent<SphereCollider>();
            sphere.radius = 0.45f;
            sphere.isTrigger = true;
            // The pointer at the bonus ball.
            GameObject& arrow = Child("Arrow", root, spot.bonusBall + Vector3{0, 0.8f, 0});
            DressTutorialBonus(bonus, arrow);
        }
        AddLevelActors(root, spot, tuning.ballRadius, kind, index);
    });
}

std::vector<TemplateRef> LevelTemplates(const std::string& prefix, const std::vector<LevelSpot>& spots,
                                        const MatchTuning& tuning, LevelKind kind) {
    const LevelRig rig{tuning.ballRadius, tuning.cameraBehindBall, tuning.cameraHeight, tuning.ballScreenHeight,
                       tuning.fieldOfView};
    std::vector<TemplateRef> out;
    out.reserve(spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i)
        out.push_back(LevelTemplate(prefix + std::to_string(i), spots[i], rig, kind, static_cast<int>(i)));
    return out;
}

// --- the canvas ------------------------------------------------------------------------------

GameObject& UiElement(const std::string& name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                      Vector2 position = {}) {
    GameObject& o = GameObject::Create(name, &parent.GetTransform());
    RectTransform::Of(o).SetAnchors(anchorMin, anchorMax).SetSize(size).SetPosition(position);
    return o;
}

UiImage& Image(GameObject& o, const Color& color, bool raycast = true) {
    UiImage& image = o.AddComponent<UiImage>();
    image.color = color;
    image.raycastTarget = raycast;
    return image;
}

Text& Label(GameObject& parent, const std::string& name, const std::string& text, float size,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    GameObject& o = UiElement(name, parent, {0, 0}, {1, 1}, {0, 0});
    Text& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = alignment;
    label.bold = true;
    label.raycastTarget = false;
    return label;
}

GameObject& ButtonAt(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size, Vector2 position,
                     const std::string& caption) {
    GameObject& o = UiElement(name, parent, anchor, anchor, size, position);
    // Opaque and rounded like the menu's buttons: whatever lies behind must not show through.
    static const SpriteRef face = kit::ButtonFace();
    Image(o, Color::Hex(0x1E5AA8)).sprite = face;
    o.AddComponent<Button>();
    if (!caption.empty()) Label(o, "Caption", caption, 30);
    return o;
}

// The match-end panel. The reward panel's body keeps its children in the order the
// controller counts on: 0 caption, 1 amount, 2 coin, 3 claim, 4 double reward.
void BuildGameOver(GameObject& canvasObject) {
    GameObject& root = UiElement("GameOver", canvasObject, {0, 0}, {1, 1}, {0, 0});
    GameOverController& over = root.AddComponent<GameOverController>();
    root.AddComponent<game::NativeScreenshotSharing>();
    GameObject& menu = UiElement("GameOverMenu", root, {0, 0}, {1, 1}, {0, 0});
    Image(menu, Color(0, 0, 0, 0.7f));
    over.gameOverMenu = &menu;

    // One column around the middle with even gaps: the result card, the reward, the revive offer
    // (for a few seconds, in the gap under the reward) and the buttons.
    GameObject& card = UiElement("Card", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 330}, {0, 300});
    Image(card, Color::Hex(0x14233C, 0.95f), false).sprite = kit::Panel();
    Text& overTitle = Label(UiElement("Title", card, {0, 1}, {1, 1}, {0, 70}, {0, -45}), "Text", game::T("over.title"), 44);
    overTitle.color = Color::Hex(0xFFD23F);
    overTitle.display = true;
    Label(UiElement("ScoreCaption", card, {0, 1}, {0.5f, 1}, {0, 52}, {0, -112}), "Text", game::T("over.score"), 28);
    over.txt_Score = &Label(UiElement("Txt_Score", card, {0.5f, 1}, {1, 1}, {0, 52}, {0, -112}), "Text", "0", 40);
    over.txt_Score->display = true;
    // The best score of the game type, before this match raised it; "NEW BEST!" when it did.
    GameObject& best = UiElement("Best", card, {0, 1}, {1, 1}, {0, 52}, {0, -166});
    over.m_TxtBestCaption = &Label(UiElement("BestCaption", best, {0, 0}, {0.5f, 1}, {0, 0}), "Text", game::T("over.best"), 28);
    over.m_TxtBest = &Label(UiElement("Txt_Best", best, {0.5f, 0}, {1, 1}, {0, 0}), "Text", "0", 40);
    over.m_BestRow = &best;
    Label(UiElement("CoinsCaption", card, {0, 1}, {0.5f, 1}, {0, 52}, {0, -220}), "Text", game::T("over.coinsWon"), 28);
    over.m_TxtCoins = &Label(UiElement("Txt_Coins", card, {0.5f, 1}, {1, 1}, {0, 52}, {0, -220}), "Text", "0", 40);
    Label(UiElement("TotalCaption", card, {0, 1}, {0.5f, 1}, {0, 52}, {0, -274}), "Text", game::T("over.yourCoins"), 28);
    over.m_TxtAllCoins =
        &Label(UiElement("Txt_AllCoins", card, {0.5f, 1}, {1, 1}, {0, 52}, {0, -274}), "Text", "0", 40);

    GameObject& reward = UiElement("RewardPanel", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 250}, {0, -30});
    over.m_RewardPanel = &reward;
    GameObject& body = UiElement("Body", reward, {0, 0}, {1, 1}, {0, 0});
    Image(body, Color::Hex(0x1F7A3A, 0.95f), false).sprite = kit::Panel();
    Label(UiElement("Caption", body, {0, 1}, {1, 1}, {0, 50}, {0, -35}), "Text", game::T("over.reward"), 30);
    GameObject& amount = UiElement("Amount", body, {0.5f, 1}, {0.5f, 1}, {200, 70}, {30, -95});
    Text& amountText = amount.AddComponent<Text>();
    amountText.text = "0";
    amountText.fontSize = 52;
    amountText.bold = true;
    amountText.display = true;
    amountText.alignment = TextAnchor::MiddleCenter;
    amountText.color = Color::Hex(0xFFD23F);
    amountText.raycastTarget = false;
    Image(UiElement("Coin", body, {0.5f, 1}, {0.5f, 1}, {56, 56}, {-90, -95}), Color::White(), false).sprite =
        kit::Coin(96);
    GameObject& claim = ButtonAt("Btn_Claim", body, {0.25f, 0}, {190, 80}, {0, 60}, game::T("over.claim"));
    claim.GetComponent<Button>()->AddOnClick(over, &GameOverController::ClaimReward);
    GameObject& doubled = ButtonAt("Btn_Double", body, {0.75f, 0}, {190, 80}, {0, 60}, game::T("over.tripleVideo"));
    doubled.GetComponent<UiImage>()->color = Color::Hex(0xE67E22);
    doubled.GetComponent<Button>()->AddOnClick(over, &GameOverController::DoubleRewardClicked);
    doubled.AddComponent<AttentionPulse>();

    GameObject& revive = UiElement("RevivePanel", menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {460, 100}, {0, -205});
    Image(revive, Color::Hex(0x8E44AD, 0.95f), false).sprite = kit::Panel();
    GameObject& reviveButton = ButtonAt("Btn_Revive", revive, {0.5f, 0.5f}, {400, 76}, {0, 0}, game::T("over.revive"));
    reviveButton.GetComponent<Button>()->AddOnClick(over, &GameOverController::ShowVideo);
    over.m_VideoButton = reviveButton.GetComponent<Button>();
    over.m_RevivePanel = &revive;
    revive.SetActive(false);

    ButtonAt("Btn_Restart", menu, {0.5f, 0.5f}, {200, 86}, {-110, -300}, game::T("over.restart"))
        .GetComponent<Button>()
        ->AddOnClick(over, &GameOverController::Restart, 1);
    ButtonAt("Btn_Menu", menu, {0.5f, 0.5f}, {200, 86}, {110, -300}, game::T("over.menu"))
        .GetComponent<Button>()
        ->AddOnClick(over, &GameOverController::Restart, 0);
    ButtonAt("Btn_Share", menu, {0.5f, 0.5f}, {420, 76}, {0, -400}, game::T("over.share"))
        .GetComponent<Button>()
        ->AddOnClick(over, &GameOverController::Share);
    menu.SetActive(false);
}

// The pictures of the shot feedback, painted once per process: they take a moment.
struct FeedbackArt {
    SpriteRef goal, miss, saved, rays, hand, streak, glow;
};
const FeedbackArt& TheFeedbackArt() {
    // Painted once per language: the words are the language's.
    static std::map<std::string, FeedbackArt> painted;
    if (auto it = painted.find(game::Strings::InUse()); it != painted.end()) return it->second;
    const FeedbackArt art = [] {
        const Color ink = Color::Hex(0x14233C);  // the panels' navy, dark against grass and sky
        FeedbackArt a;
        ImagePaint::LetteringStyle goal;
        goal.top = Color::Hex(0xFFF59D);
        goal.bottom = Color::Hex(0xFFA000);
        goal.outline = ink;
        goal.outlineWidth = 9.0f;
        goal.shadowOffset = {0.0f, -9.0f};
        a.goal = ImagePaint::Lettering(ShotResultBanner::Word(ShotResultBanner::Result::Goal), 150.0f, goal);
        ImagePaint::LetteringStyle miss = goal;
        miss.top = Color::Hex(0xFF8A80);
        miss.bottom = Color::Hex(0xD32F2F);
        miss.outlineWidth = 8.0f;
        miss.shadowOffset = {0.0f, -7.0f};
        a.miss = ImagePaint::Lettering(ShotResultBanner::Word(ShotResultBanner::Result::Miss), 112.0f, miss);
        ImagePaint::LetteringStyle saved = miss;
        saved.top = Color::Hex(0xB3E5FC);
        saved.bottom = Color::Hex(0x0288D1);
        a.saved = ImagePaint::Lettering(ShotResultBanner::Word(ShotResultBanner::Result::Saved), 112.0f, saved);
        a.rays = art::Rays(256, 14);
        a.hand = art::HandIcon(160);
        a.streak = art::Streak(64, 32);
        a.glow = ImagePaint::MakeSprite(StockImages::SoftCircle(64));
        return a;
    }();
    return painted.emplace(game::Strings::InUse(), art).first->second;
}

// A layer over the whole canvas that the pointer passes through: the ball under it must
// still take the press.
GameObject& PassThroughLayer(const std::string& name, GameObject& parent) {
    GameObject& layer = UiElement(name, parent, {0, 0}, {1, 1}, {0, 0});
    layer.AddComponent<CanvasGroup>().blocksRaycasts = false;
    return layer;
}

Text& LineOfText(GameObject& parent, const std::string& name, const std::string& text, float size, bool bold,
                 const Color& color) {
    Text& label = Label(parent, name, text, size);
    label.bold = bold;
    label.color = color;
    return label;
}

// `hud`: the HUD's elements the result's word keeps clear of.
void BuildShotFeedback(GameObject& canvasObject, std::vector<Handle<GameObject>> hud) {
    const FeedbackArt& art = TheFeedbackArt();
    GameObject& root = PassThroughLayer("ShotFeedback", canvasObject);

    // The word of the result, in the upper middle, clear of the ball and the goal mouth.
    GameObject& resultLayer = PassThroughLayer("ShotResult", root);
    ShotResultBanner& result = resultLayer.AddComponent<ShotResultBanner>();
    GameObject& banner = UiElement("Banner", resultLayer, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 360}, {0, 40});
    result.m_Banner = &banner;
    result.m_Group = &banner.AddComponent<CanvasGroup>();
    UiImage& rays = Image(UiElement("Rays", banner, {0.5f, 0.5f}, {0.5f, 0.5f}, {620, 620}, {0, 30}),
                          Color(1.0f, 0.88f, 0.35f, 0.7f), false);
    rays.sprite = art.rays;
    result.m_Rays = &rays;
    UiImage& word = Image(UiElement("Word", banner, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 180}, {0, 30}), Color::White(), false);
    result.m_Word = &word;
    GameObject& detail = UiElement("Points", banner, {0.5f, 0.5f}, {0.5f, 0.5f}, {250, 66}, {0, -85});
    Image(detail, Color::Hex(0x14233C, 0.85f), false).sprite = kit::Panel();
    result.m_Detail = &detail;
    result.m_DetailText = &LineOfText(detail, "Text", "", 42, true, Color::Hex(0xFFD23F));
    result.m_GoalSprite = art.goal;
    result.m_MissSprite = art.miss;
    result.m_SavedSprite = art.saved;
    result.m_GoalBox = {kGoalWidth + 2.0f * kPostThickness, kGoalHeight + kPostThickness + 0.04f, kGoalDepth};
    banner.SetActive(false);

    // The swipe hint, low under the ball.
    GameObject& hintLayer = PassThroughLayer("SwipeHint", root);
    SwipeHint& hint = hintLayer.AddComponent<SwipeHint>();
    GameObject& pill = UiElement("Hint", hintLayer, {0.5f, 0}, {0.5f, 0}, {470, 92}, {0, 90});
    Image(pill, Color(0, 0, 0, 0.42f), false).sprite = kit::Panel();
    hint.m_Hint = &pill;
    hint.m_Group = &pill.AddComponent<CanvasGroup>();
    hint.m_Message = &LineOfText(UiElement("Message", pill, {0, 0.42f}, {1, 1}, {0, 0}), "Text", game::T(SwipeHint::kMessage), 32,
                                 true, Color(1, 1, 1, 0.92f));
    hint.m_Reason = &LineOfText(UiElement("Reason", pill, {0, 0.06f}, {1, 0.46f}, {0, 0}), "Text", "", 23, false,
                                Color::Hex(0xFFE082, 0.9f));
    pill.SetActive(false);

    // The tutorial's finger over the ball.
    GameObject& fingerLayer = PassThroughLayer("TutorialFinger", root);
    TutorialFinger& finger = fingerLayer.AddComponent<TutorialFinger>();
    GameObject& shown = UiElement("Finger", fingerLayer, {0, 0}, {1, 1}, {0, 0});
    finger.m_Finger = &shown;
    finger.m_Group = &shown.AddComponent<CanvasGroup>();
    UiImage& touch = Image(UiElement("Touch", shown, {0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}), Color(1, 1, 1, 0), false);
    touch.sprite = art.glow;
    finger.m_Touch = &touch;
    UiImage& streak = Image(UiElement("Streak", shown, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 30}), Color(1, 1, 1, 0.8f), false);
    streak.sprite = art.streak;
    finger.m_Streak = &streak;
    GameObject& hand = UiElement("Hand", shown, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 150});
    RectTransform::Of(hand).SetPivot(art::HandIconTip());
    Image(hand, Color::White(), false).sprite = art.hand;
    finger.m_Hand = &hand;
    shown.SetActive(false);

    // The tutorial's line and step count, in a pill under the top row.
    GameObject& stepsLayer = PassThroughLayer("TutorialSteps", root);
    TutorialSteps& steps = stepsLayer.AddComponent<TutorialSteps>();
    GameObject& stepPill = UiElement("Steps", stepsLayer, {0.5f, 1}, {0.5f, 1}, {500, 100}, {0, -175});
    Image(stepPill, Color(0, 0, 0, 0.45f), false).sprite = kit::Panel();
    steps.m_Panel = &stepPill;
    steps.m_Step = &LineOfText(UiElement("Step", stepPill, {0, 0.58f}, {1, 1}, {0, 0}), "Text", TutorialSteps::Count(0),
                               24, true, Color::Hex(0xFFD23F));
    steps.m_Line = &LineOfText(UiElement("Line", stepPill, {0, 0.04f}, {1, 0.62f}, {0, 0}), "Text", TutorialSteps::Line(0),
                               32, true, Color::White());
    stepPill.SetActive(false);
    // The tutorial's pill sits in the HUD's top band as much as the HUD does.
    hud.emplace_back(&stepPill);
    result.m_KeepClear = std::move(hud);
}

// The goal replay's caption along the top, its hint and skip button at the foot; shown only
// while a replay plays. Escape skips it, as the back of the topmost thing.
void BuildGoalReplay(GameObject& canvasObject, const MatchTuning& tuning) {
    GoalReplay& replay = GameObject::Create("GoalReplay").AddComponent<GoalReplay>();
    replay.delay = tuning.replayDelay;
    replay.before = tuning.replayBefore;
    replay.after = tuning.replayAfter;
    replay.speed = tuning.replaySpeed;
    GameObject& layer = UiElement("Replay", canvasObject, {0, 0}, {1, 1}, {0, 0});
    Handle<GoalReplay> handle(&replay);
    layer.AddComponent<CloseOnBack>().onBack = [handle] {
        if (GoalReplay* r = handle.Get()) r->Skip();
    };
    // Along the foot, clear of the HUD and of the flight: the tag in one corner, SKIP in the
    // other, the hint between; the canvas can be as low as 540 units (a wide window).
    GameObject& tag = UiElement("Caption", layer, {0, 0}, {0, 0}, {180, 58}, {110, 100});
    Image(tag, Color::Hex(0xC62828, 0.92f), false).sprite = kit::Panel();
    Label(tag, "Text", "REPLAY", 34).display = true;
    GameObject& skip = ButtonAt("Btn_SkipReplay", layer, {1, 0}, {180, 64}, {-110, 100}, "SKIP");
    skip.GetComponent<Button>()->AddOnClick(replay, &GoalReplay::Skip);
    Label(UiElement("Hint", layer, {0.5f, 0}, {0.5f, 0}, {460, 36}, {0, 40}), "Text", "Tap or press any key to skip", 22)
        .color = Color(1, 1, 1, 0.85f);
    replay.overlay = &layer;
    // A replay is shown clean, as on television: no HUD, no shot banner.
    for (const char* name : {"GameplayMenu", "ShotFeedback"})
        if (Transform* t = canvasObject.GetTransform().Find(name)) replay.hideWhilePlaying.emplace_back(&t->GetGameObject());
    layer.SetActive(false);
}

void BuildCanvas(GameLogic& logic, const MatchTuning& tuning) {
    GameObject& canvasObject = GameObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameplayMenuController& hud = canvasObject.AddComponent<GameplayMenuController>();
    PauseMenuController& pause = canvasObject.AddComponent<PauseMenuController>();

    // The HUD.
    GameObject& menu = UiElement("GameplayMenu", canvasObject, {0, 0}, {1, 1}, {0, 0});
    hud.gameplayMenu = &menu;

    GameObject& pauseButton = ButtonAt("Btn_Pause", menu, {1, 1}, {90, 90}, {-60, -60}, "");
    pauseButton.GetComponent<Button>()->AddOnClick(pause, &PauseMenuController::ShowPause);
    // Two rounded bars, a little above the middle: the button's lip takes the bottom.
    for (float x : {-12.0f, 12.0f})
        Image(UiElement("Bar", pauseButton, {0.5f, 0.5f}, {0.5f, 0.5f}, {14, 40}, {x, 4}), Color::White(), false);
    pause.m_PauseButton = &pauseButton;
    pause.m_LeaveCard = &kit::QuestionCard("LeaveCard", canvasObject, game::T("leave.question"),
                                           {{"Btn_Leave", game::T("leave.yes"), 0xC0392B,
                                             [] {
                                                 if (GameLogic* logic = GameLogic::instance.Get()) logic->LeaveMatch();
                                             }},
                                            {"Btn_Stay", game::T("leave.no"), kit::kCloseColor, nullptr}});

    GameObject& score = UiElement("Score", menu, {0, 1}, {0, 1}, {220, 110}, {130, -70});
    Image(score, Color(0, 0, 0, 0.45f), false).sprite = kit::Panel();
    hud.score = &score;
    GameObject& scoreRow = UiElement("ScoreRow", score, {0, 0.4f}, {1, 1}, {0, 0});
    hud.txt_Score = &Label(scoreRow, "Txt_Score", "0", 52);
    hud.txt_Score->display = true;
    GameObject& mpRow = UiElement("MultiplierRow", score, {0, 0}, {1, 0.4f}, {0, 0});
    hud.txt_MP = &Label(mpRow, "Txt_MP", game::Strings::Format("hud.multiplier", {"1"}), 30);

    // Below the score box with a clear gap: the two never touch, whatever the screen's width.
    GameObject& stats = UiElement("StatPanel", menu, {0.5f, 1}, {0.5f, 1}, {320, 80}, {0, -185});
    Image(stats, Color(0, 0, 0, 0.45f), false).sprite = kit::Panel();
    hud.m_StatPanel = &stats;
    GameObject& balls = UiElement("BallCounter", stats, {0, 0}, {1, 1}, {0, 0});
    hud.ballCounter = &balls;
    const int slots = tuning.tournamentBallCount;
    const SpriteRef ballIcon = art::BallIcon(96);
    for (int i = 1; i <= slots; ++i) {
        const float x = (static_cast<float>(i) - (static_cast<float>(slots) + 1.0f) * 0.5f) * 58.0f;
        GameObject& slot = UiElement("Ball_" + std::to_string(i), balls, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {x, 0});
        Image(slot, Color(1, 1, 1, 0.25f), false);
        GameObject& mark = UiElement("Mark", slot, {0, 0}, {1, 1}, {-8, -8});
        Image(mark, Color::White(), false).sprite = ballIcon;
    }
    GameObject& time = UiElement("TimeCounter", stats, {0, 0}, {1, 1}, {0, 0});
    hud.timeCounter = &time;
    // A clock and its caption, so the number reads as the seconds left.
    Image(UiElement("Clock", time, {0, 0.5f}, {0, 0.5f}, {56, 56}, {42, 0}), Color::White(), false).sprite =
        art::ClockIcon(96);
    // Room for the word in every language ("TIEMPO").
    Text& timeCaption = Label(UiElement("Caption", time, {0, 0}, {0.6f, 1}, {-70, 0}, {70, 0}), "Text", game::T("hud.time"), 22,
                              TextAnchor::MiddleLeft);
    timeCaption.color = Color::Hex(0xFFD23F);
    GameObject& timeValue = UiElement("Value", time, {0.6f, 0}, {1, 1}, {0, 0});
    hud.txt_Time = &Label(timeValue, "Txt_Time", std::to_string(WholeSeconds(tuning.timeForTimeAttackMode)), 48);
    hud.txt_Time->display = true;

    // The fade between shots covers the match and its HUD; the word of the shot just resolved,
    // the pause panel and the match-end panels stay readable over it.
    GameObject& black = UiElement("BlackScreen", canvasObject, {0, 0}, {1, 1}, {0, 0});
    logic.blackScreen = &Image(black, Color(0, 0, 0, 0), false);
    black.SetActive(false);

    // Over the HUD and under the pause and match-end panels: what follows a shot.
    BuildShotFeedback(canvasObject, {&score, &stats, &pauseButton});

    // The pause panel.
    GameObject& panel = UiElement("PauseMenu", canvasObject, {0, 0}, {1, 1}, {0, 0});
    Image(panel, Color(0, 0, 0, 0.65f));
    pause.m_PauseMenu = &panel;
    // A card behind the title and the buttons, in the navy of the match-end panels.
    GameObject& card = UiElement("Card", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {440, 740}, {0, -30});
    Image(card, Color::Hex(0x14233C, 0.97f), false).sprite = kit::Panel();
    GameObject& title = UiElement("Title", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 260});
    Label(title, "Text", game::T("pause.title"), 56);
    ButtonAt("Btn_Resume", panel, {0.5f, 0.5f}, {360, 90}, {0, 120}, game::T("pause.resume"))
        .GetComponent<Button>()
        ->AddOnClick(pause, &PauseMenuController::HidePause);
    GameObject& sound = ButtonAt("Btn_Sound", panel, {0.5f, 0.5f}, {360, 90}, {0, 10}, "");
    sound.GetComponent<Button>()->AddOnClick(pause, &PauseMenuController::SoundUpdate);
    GameObject& soundOn = UiElement("SoundOn", sound, {0, 0}, {1, 1}, {0, 0});
    Label(soundOn, "Text", game::T("pause.soundOn"), 30);
    GameObject& soundOff = UiElement("SoundOff", sound, {0, 0}, {1, 1}, {0, 0});
    Label(soundOff, "Text", game::T("pause.soundOff"), 30);
    pause.m_SoundOn = &soundOn;
    pause.m_SoundOff = &soundOff;
    ButtonAt("Btn_Settings", panel, {0.5f, 0.5f}, {360, 90}, {0, -100}, game::T("settings.title"))
        .GetComponent<Button>()
        ->AddOnClick([] { OpenSettingsPanel(SettingsFrom::Match); });
    // Leaving goes after the click, like every button of the panel.
    ButtonAt("Btn_Restart", panel, {0.5f, 0.5f}, {360, 90}, {0, -210}, game::T("pause.restart"))
        .GetComponent<Button>()
        ->AddOnClick(pause, &PauseMenuController::RestartLevel);
    ButtonAt("Btn_Menu", panel, {0.5f, 0.5f}, {360, 90}, {0, -320}, game::T("pause.mainMenu"))
        .GetComponent<Button>()
        ->AddOnClick(pause, &PauseMenuController::LoadMenu);
    panel.SetActive(false);

    BuildGameOver(canvasObject);
    BuildDUVGameOver(canvasObject);

    // The video notices answer the offers of the match-end panels, when the HUD is hidden: they
    // sit on the canvas over those panels, not in the HUD.
    GameObject& loadingVideo = UiElement("PanelVideoLoading", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {420, 120});
    Image(loadingVideo, Color(0, 0, 0, 0.8f));
    Label(loadingVideo, "Text", game::T("video.loading"), 30);
    loadingVideo.SetActive(false);
    hud.m_PanelVideoLoading = &loadingVideo;
    GameObject& failedVideo = UiElement("PanelVideoFailed", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {420, 220});
    Image(failedVideo, Color(0, 0, 0, 0.8f));
    GameObject& failedText = UiElement("Message", failedVideo, {0, 0.45f}, {1, 1}, {0, 0});
    Label(failedText, "Text", game::T("video.failed"), 28);
    GameObject& close = ButtonAt("Btn_Close", failedVideo, {0.5f, 0}, {200, 70}, {0, 55}, game::T("common.ok"));
    Handle<GameObject> failedHandle(&failedVideo);
    close.GetComponent<Button>()->AddOnClick([failedHandle] {
        if (GameObject* panel = failedHandle.Get()) panel->SetActive(false);
    });
    failedVideo.SetActive(false);
    hud.m_PanelVideoFailed = &failedVideo;

    GameObject& loading = UiElement("Loading", canvasObject, {0, 0}, {1, 1}, {0, 0});
    Image(loading, Color::Hex(0x0B1A2E));
    Label(loading, "Text", game::T("common.loading"), 44);
    loading.SetActive(false);
}

}  // namespace

Vector3 BallSpotPosition(const LevelSpot& spot, float ballRadius) {
    const float a = spot.angle * Mathf::Deg2Rad;
    return {spot.distance * std::sin(a), ballRadius, -spot.distance * std::cos(a)};
}

Quaternion BallSpotRotation(const LevelSpot& spot) {
    const Vector3 ball = BallSpotPosition(spot, 0.0f);
    return Quaternion::LookRotation(Vector3{-ball.x, 0.0f, -ball.z}.Normalized());
}

void BuildStadium(Scene& scene, int stadium, const MatchTuning& tuning) {
    (void)scene;
    AddProfileLoader();
    AddEquipForRun();
    CreateSoundController();

    BuildPitch(LookOf(stadium));
    BuildGoal();
    BuildOutVolumes();
    DressPickup(Pickup("Bonus_Ball", game::tags::BonusBall, {0, 1.4f, -10}), true);
    DressPickup(Pickup("Bonus_Time", game::tags::BonusTime, {0, 1.4f, -10}), false);
    DressStadium(stadium);

    GameObject& camera = BuildCamera(tuning);
    GameObject& obstacles = GameObject::Create("Obstacles");
    obstacles.SetActive(false);

    GameObject& controller = GameObject::Create("GameLogic");
    GameLogic& logic = controller.AddComponent<GameLogic>();
    logic.ball = BallTemplate(tuning, LookOf(stadium));
    logic.p_TournamentCompleted = ConfettiTemplate();
    logic.p_BonusScore = CoinBurstTemplate();
    logic.levels = LevelTemplates("Level_", tuning.levels, tuning, LevelKind::Tournament);
    logic.practiceLevels = LevelTemplates("Practice_", tuning.practiceLevels, tuning, LevelKind::Practice);
    logic.tutorialLevels = LevelTemplates("Tutorial_", tuning.tutorialLevels, tuning, LevelKind::Tutorial);
    logic.cameraMoveSpeed = tuning.cameraMoveSpeed;
    logic.timeForTimeAttackMode = tuning.timeForTimeAttackMode;
    logic.tournamentBallCount = tuning.tournamentBallCount;
    logic.m_ObstaclesParent = &obstacles;
    PadShot& pad = controller.AddComponent<PadShot>();
    pad.stickSpeed = tuning.padStickSpeed;
    pad.deadZone = tuning.padDeadZone;
    pad.kickShake = tuning.padKick;
    pad.postShake = tuning.padPost;
    pad.goalShake = tuning.padGoal;
    controller.AddComponent<MatchAchievements>();
    BuildObstaclePools(logic, obstacles);
    BuildAimGuide();
    if (GameObject* gate = GameObject::Find("football_gate"))
        if (Transform* cloth = gate->GetTransform().Find("gate_net_cloth"))
            logic.m_NetCloth = cloth->GetGameObject().GetComponent<Cloth>();

    // The camera starts at the first level's view.
    if (!tuning.levels.empty()) {
        const LevelSpot& first = tuning.levels.front();
        const Vector3 ball = BallSpotPosition(first, tuning.ballRadius);
        camera.GetTransform().SetPosition(ball + Vector3{0, tuning.cameraHeight, -tuning.cameraBehindBall});
    }
    BuildCanvas(logic, tuning);
    if (GameObject* canvas = GameObject::Find("Canvas")) BuildGoalReplay(*canvas, tuning);
    // The murmur that rises with the ball in flight, and how long the stands react.
    GameObject::Create("CrowdSwell").AddComponent<CrowdSwell>().swell = tuning.murmurSwell;
    if (GameObject* mood = GameObject::Find("CrowdMood"))
        if (CrowdReaction* crowd = mood->GetComponent<CrowdReaction>()) {
            crowd->cheerSeconds = tuning.crowdCheerSeconds;
            crowd->groanSeconds = tuning.crowdGroanSeconds;
        }
}

}  // namespace scenes

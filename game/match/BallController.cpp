#include "game/match/BallController.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Overlay.h"
#include "engine/render/Animation.h"
#include "game/match/GameLogic.h"
#include "game/match/MatchEvents.h"
#include "game/match/PadShot.h"
#include "game/match/RandomRotator.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

// The swipe rules count reference pixels (of the 640 x 960 screen the UI is laid out on), so a
// gesture kicks the same at every window size: the screen's pixels divided by the UI scale.
// Bend tracking only moves the bend point in steps of more than this many pixels.
constexpr float kBendStep = 10.0f;
constexpr float kRayLength = 500.0f;
// A drag at least this long that began beside the ball was a swipe that missed it.
constexpr float kMissedSwipeLength = 60.0f;

// The pointer in reference pixels.
Vector3 Reference(Vector2 screen) {
    const float k = Canvas::UiScale(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return Vector3{screen / k};
}

}  // namespace

void BallController::OnStart() {
    startRot = GetTransform().Rotation();
    TakeScreenScale();
    m_Rbdoy = GetComponent<Rigidbody>();
}

// The pointer is read in reference pixels already: the screen is the reference screen.
void BallController::TakeScreenScale() {
    widthScale = heightScale = 1.0f;
}

void BallController::OnUpdate() {
    GameLogic* logic = GameLogic::instance.Get();
    if (!logic || !logic->bCanPlay) return;

    // The cap doubles the threshold rather than holding it, and holds while paused or over too.
    if (Rigidbody* body = m_Rbdoy.Get()) {
        const Vector3 v = body->Velocity();
        const float speed = v.Magnitude();
        if (speed > maxVelocityMagnitude) body->SetVelocity(v * (2.0f * maxVelocityMagnitude / speed));
    }

    if (Global::m_GameOver || Global::m_IsPaused) return;
    if (bCanKick) Swipe();
}

// The wind blows per physics step rather than per frame: the same force over the same time
// whatever the frame rate, so a curl bends the same at 20 frames per second as at 120.
void BallController::OnFixedUpdate() {
    GameLogic* logic = GameLogic::instance.Get();
    if (!logic || !logic->bCanPlay || Global::m_GameOver || Global::m_IsPaused) return;
    if (bKicked) Wind(Time::FixedDeltaTime());
}

// The swipe is read from the frame's pointer events one by one, each at its own position and
// time: a fast flick that has left the ball by the end of the frame it began in still pressed
// on the ball, and the bend point sees every move, not only where the frames fell.
void BallController::Swipe() {
    // A modal card over the game (an ad, a service prompt, a question) takes every press; a swipe begun
    // before it opened ends with no kick, as if the pointer had been lifted off the game.
    if (Overlay::ModalOpen() || MatchEvents::HoldsPresses()) {
        bClicked = false;
        offBallPress_ = false;
        return;
    }
    Camera* camera = Camera::Main();
    for (const InputEvent& e : Input::FrameEvents()) {
        if (!e.IsPointer() || (e.type != InputEventType::PointerMove && e.button != 0)) continue;
        if (e.type == InputEventType::PointerUp) {
            Release(e);
            if (bKicked) return;
            continue;
        }
        // Moves matter only while a swipe is on.
        if (e.type == InputEventType::PointerMove && !bClicked) continue;
        if (e.type == InputEventType::PointerDown) offBallPress_ = false;
        RaycastHit hit;
        // Where the ray finds nothing, the press and the bend tracking are skipped.
        if (!camera || !Physics::Raycast(camera->ScreenPointToRay(Vector3{e.position}), kRayLength, hit)) continue;
        if (e.type == InputEventType::PointerDown) Press(e, hit.gameObject == &GetGameObject());
        if (bClicked) TrackBend(Reference(e.position));
    }
    if (bClicked && Time::RealtimeExact() - pressTime_ > timeOut) {
        bClicked = false;
        Fail(SwipeFailure::TooSlow);
    }
}

void BallController::Press(const InputEvent& e, bool onBall) {
    offBallPress_ = !onBall;
    offBallPoint_ = Reference(e.position);
    if (!onBall) return;
    bClicked = true;
    clickPos = middlePoint = Reference(e.position);
    pressTime_ = e.time;
    // The press's moment on the game clock, which may lie a little before this frame.
    clickTime = static_cast<float>(Time::GameTimeExact() - (Time::RealtimeExact() - e.time) * Time::TimeScale());
    windResistanceSide.clear();
}

// The first sideways excursion of more than the step fixes the bend's side; the bend point then
// follows only further that way.
void BallController::TrackBend(const Vector3& pointer) {
    const float x = pointer.x;
    if (windResistanceSide.empty()) {
        if (x < middlePoint.x - kBendStep) {
            windResistanceSide = "Right";
            middlePoint = pointer;
        } else if (x > middlePoint.x + kBendStep) {
            windResistanceSide = "Left";
            middlePoint = pointer;
        }
    } else if (windResistanceSide == "Right") {
        if (x < middlePoint.x - kBendStep) middlePoint = pointer;
    } else if (windResistanceSide == "Left") {
        if (x > middlePoint.x + kBendStep) middlePoint = pointer;
    }
}

void BallController::Release(const InputEvent& e) {
    const Vector3 pointer = Reference(e.position);
    if (!bClicked) {
        // A drag that began beside the ball was meant as a swipe; a tap elsewhere was not.
        if (offBallPress_ && !e.cancelled && Vector3::Distance(offBallPoint_, pointer) >= kMissedSwipeLength)
            Fail(SwipeFailure::OffBall);
        offBallPress_ = false;
        return;
    }
    bClicked = false;
    offBallPress_ = false;
    // A release the player did not make (the window lost focus) kicks nothing.
    if (e.cancelled) return;
    if (e.time - pressTime_ > timeOut) {
        Fail(SwipeFailure::TooSlow);
        return;
    }
    lastHitPoint = pointer;
    releaseTime_ = e.time;
    if (lastHitPoint.y > clickPos.y) {
        bClicked = true;  // Kick clears it, as a kick from the swipe does
        Kick();
    } else {
        Fail(SwipeFailure::Downward);
    }
}

void BallController::Fail(SwipeFailure why) {
    m_LastSwipeFailure = why;
    ++m_SwipeFailures;
}

void BallController::Wind(float dt) {
    if (std::fabs(windResistance) <= 0.1f) return;
    if (Rigidbody* body = m_Rbdoy.Get())
        body->AddForce(GetTransform().Right() * (windResistance * dt), ForceMode::Impulse);
    windResistance = windResistance >= 0.0f ? windResistance - 10.0f * dt : windResistance + 10.0f * dt;
    if (std::fabs(windResistance) <= 0.1f) windResistance = 0.0f;
}

void BallController::Kick() {
    GameLogic* logic = GameLogic::instance.Get();
    if (logic) logic->m_LatestShotBC = this;
    GameObject& self = GetGameObject();
    if (self.ChildCount() > 0) self.GetChild(0)->SetActive(false);
    MatchEvents::Sound(MatchCue::Kick);
    PadShot::Feel(PadShot::Moment::Kick);
    // The kick's axes are those of the ball spot, whatever the ball did since.
    GetTransform().SetRotation(startRot);
    Invoke(ops::SpawnTrail, trailDelay);

    float length = Vector3::Distance(clickPos, lastHitPoint);
    if (windResistanceSide.empty())
        middlePoint = lastHitPoint;
    else
        length = (length + Vector3::Distance(clickPos, middlePoint)) / 2.0f;

    bClicked = false;
    bKicked = true;
    bCanKick = false;

    // A press and release at one moment took no time: the hardest kick, not a division by zero.
    const float held = static_cast<float>(releaseTime_ - pressTime_);
    const float forward = held > 0.0f ? forwardKick.Clamp(forwardKick.capacity / held) : forwardKick.maxSpeed;
    const float up = upKick.Clamp(length * heightScale * upKick.capacity);
    const float side = sideKick.Clamp(widthScale * (middlePoint.x - clickPos.x) * sideKick.capacity);
    // The wind takes the reference-pixel difference, without the width scale.
    windResistance = windRes.Clamp((lastHitPoint.x - middlePoint.x) * windRes.capacity);
    // The shot log speaks screen pixels, as the pointer does.
    const float k = Canvas::UiScale(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    m_LastKick = {clickPos * k, middlePoint * k, lastHitPoint * k, held, length, forward, up, side, windResistance};

    // The ball's own axes are startRot's: the body may not have taken the new rotation yet.
    if (Rigidbody* body = m_Rbdoy.Get()) body->AddForce(startRot * Vector3{side, up, forward}, ForceMode::Impulse);
    if (RandomRotator* spin = RandomRotator::m_Instance.Get()) spin->m_RotationIsEnabled = true;
    if (logic) logic->BallKicked();
    Invoke(ops::TimeOut, 3.0f);
}

void BallController::SpawnTrail() {
    GameObject& self = GetGameObject();
    if (self.IsDestroyPending()) return;
    auto spawn = [&](const TemplateRef& recipe, Handle<GameObject>& inst) {
        if (inst || !recipe) return;
        GameObject* trail = Instantiate(recipe);
        if (!trail) return;
        trail->GetTransform().SetPosition(GetTransform().Position());
        trail->GetTransform().SetParent(&GetTransform(), true);
        trail->GetTransform().SetLocalPosition(Vector3::Zero());
        inst = trail;
    };
    spawn(smokeTrail, smokeTrailInst);
    spawn(betTrail, betTrailInst);
}

void BallController::TimeOut() {
    CancelInvoke(ops::TimeOut);
    StartRoutine(CheckIfBallIsStopped());
}

Routine BallController::CheckIfBallIsStopped() {
    if (!bGoal && !bMissed && Velocity().Magnitude() < 1.0f) {
        // A report without sound, which the match ignores: the camera move resolves the shot.
        if (GameLogic* logic = GameLogic::instance.Get()) logic->GoalMissed(false);
        co_return;
    }
    co_await WaitForSeconds{0.5f};
    StartRoutine(CheckIfBallIsStopped());
}

void BallController::ResetToDefault() {
    clickPos = lastHitPoint = middlePoint = Vector3::Zero();
    startRot = GetTransform().Rotation();
    if (RandomRotator* spin = RandomRotator::m_Instance.Get()) spin->m_RotationIsEnabled = false;
    clickTime = 0.0f;
    windResistance = 0.0f;
    bClicked = bKicked = bGoal = bMissed = bGoalSound = bNetTouched = bKeeperTouched = false;
    offBallPress_ = false;
    m_FirstContact.clear();
    TakeScreenScale();
    if (GameObject* trail = smokeTrailInst.Get()) GameObject::Destroy(trail);
    bCanKick = true;
}

void BallController::DestroyBall() {
    GameObject::Destroy(&GetGameObject());
}

// --- contacts ----------------------------------------------------------------------------

void BallController::OnCollisionEnter(const Collision& collision) {
    if (!bKicked || !IsLive(collision.gameObject)) return;
    StopSpin();
    const GameObject& other = *collision.gameObject;
    const std::string& tag = other.tag;
    NoteFirstContact(tag);
    // Inside a physics step the frame duration reads as the step.
    const float dt = Time::DeltaTime();
    // The velocity after the step that touched: a bounce reads as moving away.
    const Vector3 v = Velocity();
    const float k = v.Magnitude() / maxVelocityMagnitude;

    if (tag == tags::GateNet) {
        bNetTouched = true;
        windResistance = 0.0f;
        SetVelocity(v / 11.5f);
        DestroyTrails();
        if (bGoal && !bGoalSound) {
            bGoalSound = true;
            MatchEvents::Sound(MatchCue::GoalNet);
        }
    } else if (tag == tags::Ground) {
        if (windResistance != 0.0f) {
            windResistance = Mathf::MoveTowards(windResistance, 0.0f, 20.0f * dt);
            if (std::fabs(windResistance) <= 10.0f * dt) windResistance = 0.0f;
        }
        if (v.Magnitude() >= 1.0f) {
            const float b = v.y >= maxVelocityMagnitudeOnGround
                                ? maxBounceVolume
                                : maxBounceVolume / (maxVelocityMagnitudeOnGround - v.y);
            MatchEvents::Sound({MatchCue::Bounce, {0.0f, b}});
        }
    } else {
        windResistance = 0.0f;
        DestroyTrails();
    }

    if (tag == tags::GatePost) {
        PadShot::Feel(PadShot::Moment::Post);
        MatchEvents::Sound({MatchCue::Post, {}, k});
    } else if (tag == tags::Tribunes) {
        SetVelocity(Velocity() * Time::FixedDeltaTime());
    } else if (tag == tags::Goalkeeper || tag == tags::FootballUnit) {
        if (tag == tags::Goalkeeper) bKeeperTouched = true;
        MatchEvents::Sound({MatchCue::Figure, {}, k});
        if (tag == tags::FootballUnit)
            if (Animation* anim = collision.gameObject->GetComponent<Animation>()) anim->Play("ObstacleAnim");
    }
}

void BallController::OnTriggerEnter(Collider& other) {
    if (!bKicked || !IsLive(&other.GetGameObject())) return;
    StopSpin();
    const GameObject& volume = other.GetGameObject();
    const std::string& tag = volume.tag;
    GameLogic* logic = GameLogic::instance.Get();

    if (tag == tags::GateNet) {
        NoteFirstContact(tag);
        DestroyTrails();
        bNetTouched = true;
        windResistance = 0.0f;
        if (!bGoal && !bGoalSound) {
            bGoalSound = true;
            MatchEvents::Sound(MatchCue::GoalNet);
        }
    }
    if (tag == tags::OutTrigger && !bGoal && !bMissed) {
        // Behind the goal the shot is already decided; the crowd stays quiet.
        if (volume.name != "Back" && logic) logic->GoalMissed(true);
        bMissed = true;
    }
    if (!bMissed && !bNetTouched && logic) {
        if (tag == tags::BonusTime)
            logic->Bonus(bonus::Time);
        else if (tag == tags::BonusBall)
            logic->Bonus(bonus::Ball);
    }
    if (tag == tags::GoalTrigger && !bGoal && !bMissed) {
        bGoal = true;
        if (logic) logic->Goal(this);
    }
}

void BallController::NoteFirstContact(const std::string& tag) {
    if (!m_FirstContact.empty() || tag == tags::Ground || tag.empty()) return;
    m_FirstContact = tag;
    m_FirstContactPoint = GetTransform().Position();
}

void BallController::DestroyTrails() {
    if (GameObject* t = smokeTrailInst.Get()) GameObject::Destroy(t);
    if (GameObject* t = betTrailInst.Get()) GameObject::Destroy(t);
}

void BallController::StopSpin() {
    if (RandomRotator* spin = RandomRotator::m_Instance.Get()) spin->m_RotationIsEnabled = false;
}

Vector3 BallController::Velocity() const {
    const Rigidbody* body = m_Rbdoy.Get();
    return body ? body->Velocity() : Vector3::Zero();
}

void BallController::SetVelocity(const Vector3& v) {
    if (Rigidbody* body = m_Rbdoy.Get()) body->SetVelocity(v);
}

const OperationTable& BallController::Operations() const {
    static const OperationTable table = OperationTable::For<BallController>()
                                            .Add("ResetToDefault", &BallController::ResetToDefault)
                                            .Add("DestroyBall", &BallController::DestroyBall)
                                            .Add("Kick", &BallController::Kick)
                                            .Add(ops::SpawnTrail, &BallController::SpawnTrail)
                                            .Add(ops::TimeOut, &BallController::TimeOut)
                                            .AddRoutine("CheckIfBallIsStopped", &BallController::CheckIfBallIsStopped);
    return table;
}

}  // namespace game

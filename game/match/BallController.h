#pragma once
// The ball: turns the player's swipe into one kick (a forward, an upward and a sideways
// impulse in the ball's own axes), then curls the flight with a sideways wind that decays to
// nothing. It caps the speed, spawns the trails, watches for the ball at rest, and decides
// from its contacts, once per ball, whether it scored or went out.
#include <string>

#include "engine/core/Core.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/Physics.h"
#include "game/match/BallParameters.h"
#include "game/util/MatchView.h"

namespace game {

class BallController : public MatchBall {
public:
    BallParameters forwardKick;
    BallParameters sideKick;
    BallParameters upKick;
    BallParameters windRes;
    float timeOut = 0.5f;  // longest swipe, seconds
    float trailDelay = 0.1f;
    float maxVelocityMagnitude = 40.0f;
    engine::TemplateRef smokeTrail;
    engine::TemplateRef betTrail;
    bool bCanKick = true;
    float maxBounceVolume = 1.0f;
    float maxVelocityMagnitudeOnGround = 5.0f;
    // Screen pixels, y up.
    engine::Vector3 clickPos{};
    engine::Vector3 lastHitPoint{};
    engine::Vector3 middlePoint{};
    engine::Quaternion startRot{};
    bool bClicked = false;
    bool bKicked = false;
    bool bGoal = false;
    bool bMissed = false;
    bool bGoalSound = false;
    bool bNetTouched = false;
    // The goalkeeper got a hand to it: a shot that then ends without a goal was saved.
    bool bKeeperTouched = false;
    float clickTime = 0.0f;
    float windResistance = 0.0f;
    // Reference-pixel distances to the 640 x 960 reference screen: the points above are in
    // reference pixels (the screen's divided by the UI scale), so both are 1.
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    // "" (no bend yet), "Right" or "Left".
    std::string windResistanceSide;
    engine::Handle<engine::GameObject> smokeTrailInst;
    engine::Handle<engine::GameObject> betTrailInst;
    engine::Handle<engine::Rigidbody> m_Rbdoy;

    // Why the last swipe on this ball was not taken, for the hint that tells the player.
    enum class SwipeFailure { None, OffBall, TooSlow, Downward };
    SwipeFailure m_LastSwipeFailure = SwipeFailure::None;
    int m_SwipeFailures = 0;  // counts them, so a watcher can tell a new one from the last

    // The gesture and the kick it made, for the shot log.
    struct KickRecord {
        engine::Vector3 press, bend, release;  // screen pixels
        float duration = 0;                    // seconds from press to release
        float length = 0;                      // the swipe length L, pixels
        float forward = 0, up = 0, side = 0;   // the impulse's parts
        float wind = 0;                        // the wind at the kick
    };
    KickRecord m_LastKick;
    // The first thing the kicked ball touched other than the ground (its tag, empty until
    // then) and where the ball was.
    std::string m_FirstContact;
    engine::Vector3 m_FirstContactPoint{};

    bool Kicked() const override { return bKicked; }
    float Curl() const override { return windResistance; }

    void OnStart() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    void ResetToDefault();
    void DestroyBall();

    void Kick();
    void SpawnTrail();
    void TimeOut();
    engine::Routine CheckIfBallIsStopped();

    const engine::OperationTable& Operations() const override;

private:
    void TakeScreenScale();
    void Swipe();
    void Press(const engine::InputEvent& e, bool onBall);
    void TrackBend(const engine::Vector3& pointer);
    void Release(const engine::InputEvent& e);
    void Fail(SwipeFailure why);
    void Wind(float dt);
    void NoteFirstContact(const std::string& tag);
    void DestroyTrails();
    void StopSpin();
    engine::Vector3 Velocity() const;
    void SetVelocity(const engine::Vector3& v);

    // Real times of the press and the release, from the input events: the swipe's speed is
    // the gesture's, wherever the frames fall.
    double pressTime_ = 0.0;
    double releaseTime_ = 0.0;
    // A press beside the ball, to tell a swipe that missed the ball from a tap elsewhere.
    bool offBallPress_ = false;
    engine::Vector3 offBallPoint_{};
};

}  // namespace game

#pragma once
// The goal replay: a moment after a goal, the last stretch of the flight plays again at half
// speed from a camera beside it, then the match carries on where it stood. A tap, a key, a
// gamepad's button, the skip button or Escape ends it early. It is off in the tutorial and in
// platform matches.
//
// It changes nothing of the match: while it plays the game's clock stands still (time scale 0:
// no physics step, no timer, no match second passes), the ball shown is a copy following the
// poses recorded while the real one flew, the keeper's figure is drawn where he stood then (his
// body and collider stay put), and the real ball, the keeper's figure, the camera and the time
// scale are put back exactly as they were. It watches the match controller's flags, so the match has no
// hook for it beyond the one component in its scene.
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Core.h"
#include "engine/render/Renderer.h"

namespace game {

class BallController;
class BallVariator;

class GoalReplay : public engine::Component {
public:
    static inline engine::Handle<GoalReplay> instance;

    bool enabled = true;
    float delay = 0.6f;    // game seconds after the goal before it starts
    float before = 1.3f;   // seconds of flight shown up to the goal
    float after = 0.3f;    // and after it, into the net
    float speed = 0.5f;    // of the flight's own pace
    engine::Handle<engine::GameObject> overlay;  // "REPLAY", the hint and the skip button
    // What would stand in the replay's way (the shot's banner), hidden while it plays.
    std::vector<engine::Handle<engine::GameObject>> hideWhilePlaying;

    void OnCreate() override;
    void OnLateUpdate() override;
    // A scene change in the middle of a replay must not leave the game's clock stopped.
    void OnDestroy() override;

    void Skip();
    bool Playing() const { return playing_; }
    int Played() const { return played_; }  // replays started in this scene

private:
    struct Sample {
        float t;  // game seconds since the kick
        engine::Vector3 position;
        engine::Quaternion rotation;
        engine::Vector3 keeper;  // the keeper's place
    };
    void Record(BallController& ball);
    void Start(BallController& ball);
    bool Allowed() const;
    void Play();
    void Stop();
    Sample At(float t) const;

    std::vector<Sample> samples_;
    engine::Handle<BallController> ball_;  // the ball recorded
    engine::Handle<BallVariator> look_;    // and its look, whose model is what is drawn
    float sinceKick_ = 0.0f;
    float goalAt_ = -1.0f;         // seconds since the kick of the goal; < 0: none yet
    float waited_ = 0.0f;
    bool sawGoal_ = false;
    bool done_ = false;            // this ball's replay was played (or skipped)

    bool playing_ = false;
    bool skip_ = false;
    int played_ = 0;
    float playT_ = 0.0f, endT_ = 0.0f;
    float timeScale_ = 1.0f;
    engine::Handle<engine::GameObject> ghost_;
    engine::Handle<engine::GameObject> camera_;
    engine::Handle<engine::Camera> mainCamera_;
    engine::Handle<engine::MeshRenderer> hiddenBall_;  // the real ball's renderer, off meanwhile
    engine::Vector3 side_{};
    std::vector<engine::Handle<engine::GameObject>> hidden_;
    // The shot's keeper, and his shown figure, moved while the replay plays.
    engine::Handle<engine::GameObject> keeper_, keeperFigure_;
};

}  // namespace game

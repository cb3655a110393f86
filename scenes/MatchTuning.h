#pragma once
// The stadium's tuning values, read from data/match.json: the match's clock, balls and camera
// move, the kick parameters, the ball's body, the camera rig and the ball spots of every level
// list. A value the file gets wrong keeps the one below, with a warning; a member a present
// section leaves out keeps it too, with a debug line (leaving it out is how the default is chosen).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/match/BallParameters.h"
#include "game/match/PadShot.h"

namespace scenes {

// One shot's spot: the ball `distance` metres from the middle of the goal line, `angle`
// degrees to the right of straight in front (negative: to the left).
struct LevelSpot {
    float distance = 20.0f;
    float angle = 0.0f;
    // Where the level's pickup waits, in world metres.
    engine::Vector3 bonus{0.0f, 1.4f, -10.0f};
    // The tutorial's own bonus ball, if this level has one.
    bool hasBonusBall = false;
    engine::Vector3 bonusBall{0.0f, 1.4f, -10.0f};
    // How fast the goalkeeper slides along his line, metres a second, and how far to each side.
    float keeperSpeed = 1.8f;
    float keeperRange = 2.0f;
    // The wall: how many figures (-1: as many as the distance calls for) and, when set, the
    // point of the goal line it covers, metres right of the middle (otherwise the near post's
    // half, or the middle from straight in front).
    int wallCount = -1;
    bool hasWallAim = false;
    float wallAim = 0.0f;
};

struct MatchTuning {
    // Longer level lists in the file are cut here, with a log line.
    static constexpr std::size_t kMaxLevels = 64;

    // The match.
    float cameraMoveSpeed = 2.5f;
    float timeForTimeAttackMode = 60.0f;
    int tournamentBallCount = 5;

    // The ball.
    float ballRadius = 0.11f;
    float ballMass = 0.45f;
    float ballDrag = 0.05f;
    game::BallParameters forwardKick{5.5f, 8.5f, 1.6f};
    game::BallParameters upKick{0.3f, 3.1f, 0.009f};
    game::BallParameters sideKick{-4.5f, 4.5f, 0.010f};
    game::BallParameters windRes{-5.5f, 5.5f, 0.07f};
    float timeOut = 0.5f;
    float trailDelay = 0.1f;
    float maxVelocityMagnitude = 40.0f;
    float maxBounceVolume = 1.0f;
    float maxVelocityMagnitudeOnGround = 5.0f;

    // The camera rig: metres behind and above the ball, and where the ball sits on the screen
    // (a fraction of the height from the bottom).
    float cameraBehindBall = 2.6f;
    float cameraHeight = 1.5f;
    float ballScreenHeight = 0.25f;
    float fieldOfView = 60.0f;

    // The goal replay: game seconds after the goal before it starts, seconds of the flight it
    // shows before the goal and after it, and the pace (a fraction of the flight's own).
    float replayDelay = 0.6f;
    float replayBefore = 1.3f;
    float replayAfter = 0.3f;
    float replaySpeed = 0.5f;

    // The stands: seconds they stand and wave after a goal, and hold their heads after a shot
    // just wide; how much louder again the murmur grows as a ball flies at the goal.
    float crowdCheerSeconds = 3.5f;
    float crowdGroanSeconds = 2.0f;
    float murmurSwell = 1.5f;

    // The goalkeeper of every level that does not set its own.
    float keeperSpeed = 1.8f;
    float keeperRange = 2.0f;

    // The shot with a gamepad's right stick: reference pixels per second at full deflection,
    // the dead zone, and the shakes of the kick, a post and a goal (motors 0 to 1, milliseconds).
    float padStickSpeed = 2400.0f;
    float padDeadZone = 0.25f;
    game::PadShot::Shake padKick{0.3f, 0.6f, 120};
    game::PadShot::Shake padPost{0.9f, 0.4f, 200};
    game::PadShot::Shake padGoal{0.7f, 1.0f, 450};

    std::vector<LevelSpot> levels;
    std::vector<LevelSpot> practiceLevels;
    std::vector<LevelSpot> tutorialLevels;

    // The values above with the built-in level lists.
    static MatchTuning Defaults();
    // The defaults overridden by the file; a missing or broken file is a log line.
    static MatchTuning Load(const std::filesystem::path& file);
    // match.json of the game's data folder (see engine/core/GameData.h).
    static std::filesystem::path DefaultFile();
};

// A clock's seconds as a whole number for the screen: 0 for anything not above 0, at most a day.
int WholeSeconds(float seconds);

}  // namespace scenes

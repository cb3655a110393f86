#pragma once
// What the match tells the game around it. The match controller and its ball say what happened
// (a kick, a goal, a miss, a pickup, the end, a revive, leaving) and the subsystems above the
// match (the HUD, the sounds, the achievements, the pause panel, the match-end panels) listen:
// the match includes none of them.
//
// A listener joins the list when it is enabled and leaves when it is disabled (OnEnable /
// OnDisable call MatchEvents::Join / Leave), as the engine's enabled lists do; the list lives
// in the engine (Engine::Enabled<MatchListener>()), so a fresh engine starts with none. Every
// event calls the listeners in one fixed order, by their rank, and within a rank in the order
// they joined:
//
//   Achievements, Panel, PlatformPanel, Hud, Sound, Pause
//
// (the counters first, as a goal is counted before it is cheered; on a revive the match-end
// panel goes before the HUD comes back; the ordinary panel pays before the platform's).
//
// Sounds are cues sent at the moment the match plays them, not consequences of an event: a
// sound picks its clip, volume and pitch from the shared random generator, so its place among
// the match's own draws (the goal shout, the crowd, the camera) is part of a seeded run.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/util/GameType.h"

namespace game {

// The start of a match, and a revive's restart: the game type is set (after Global::Init).
struct MatchStart {
    GameType type = GameType::Tournament;
};

// The ball left the foot. `ballsLeft` counts the kicked ball (the HUD takes its mark).
struct MatchKick {
    GameType type = GameType::Tournament;
    std::int32_t ballsLeft = 0;
};

// A goal that counts: once per ball, never after the end.
struct MatchGoal {
    GameType type = GameType::Tournament;
};

// A shot that went out, heard once per ball in the scoring types.
struct MatchMiss {
    GameType type = GameType::Tournament;
};

// The ball flew through a pickup. `ballShown` is the ball mark it gave back (0: none).
struct MatchBonus {
    std::string kind;  // bonus::Ball or bonus::Time
    std::int32_t ballShown = 0;
};

// The time a TimeAttack match has left, each frame it runs.
struct MatchClock {
    float secondsLeft = 0.0f;
    bool platformMatch = false;
};

// The match is over (the whistle follows).
struct MatchOver {
    GameType type = GameType::Tournament;
    std::int32_t score = 0;
};

// After the whistle: the match-end panel shows, the platform's one for a platform match.
struct MatchEnd {
    GameType type = GameType::Tournament;
    std::int32_t score = 0;
    bool platformMatch = false;
};

// A revive: play goes on with the balls (or seconds) it gives.
struct MatchRevive {
    GameType type = GameType::Tournament;
    std::int32_t fullBallCount = 0;  // the marks above the two balls given back go
};

// Escape during a match. `over`: the match has ended or its panel is up.
struct MatchBack {
    bool over = false;
    bool canPause = false;
};

enum class MatchCue {
    GameLoop,         // the stadium's loop and crowd, at the start and on a revive
    StartWhistle,
    EndWhistle,
    GoalShout,        // a second goal in a row, now and then
    Multiplier,
    GoalCrowd,
    MissedCrowd,
    Kick,             // the foot and the ball
    GoalNet,          // the ball in the net, once
    Bounce,           // on the ground: `volume` as given
    Post,             // the woodwork: `strength` scales the slot's volume range
    Figure,           // the keeper or a wall player: as the post
};

struct MatchSoundCue {
    MatchCue cue = MatchCue::Kick;
    engine::Vector2 volume{};  // Bounce
    float strength = 0.0f;     // Post, Figure: the ball's speed over its top speed
};

class MatchListener {
public:
    // The order of the calls, documented above.
    enum class Rank { Achievements, Panel, PlatformPanel, Hud, Sound, Pause };

    explicit MatchListener(Rank rank) : rank_(rank) {}
    virtual ~MatchListener() = default;
    MatchListener(const MatchListener&) = delete;
    MatchListener& operator=(const MatchListener&) = delete;

    Rank ListenerRank() const { return rank_; }

    // --- events, in the order a match meets them ---
    virtual void OnMatchStart(const MatchStart&) {}
    virtual void OnKick(const MatchKick&) {}
    virtual void OnGoal(const MatchGoal&) {}
    virtual void OnScore(std::int32_t) {}
    virtual void OnMultiplier(std::int32_t) {}
    virtual void OnMiss(const MatchMiss&) {}
    virtual void OnBonus(const MatchBonus&) {}
    virtual void OnClock(const MatchClock&) {}
    virtual void OnGameOver(const MatchOver&) {}
    // The end of a Tournament counts each ball left: its mark goes as it pays.
    virtual void OnBallCounted(std::int32_t) {}
    virtual void OnMatchEnd(const MatchEnd&) {}
    virtual void OnRevive(const MatchRevive&) {}
    // Before the menu or a restart loads: what is owed is paid now.
    virtual void OnLeave() {}
    virtual void OnSound(const MatchSoundCue&) {}
    // True when this listener answered the key; the match leaves when none does.
    virtual bool OnBack(const MatchBack&) { return false; }

    // --- what the match asks ---
    // A match-end panel of this listener is up.
    virtual bool ShowsMatchEnd() const { return false; }
    // This listener offers a pause panel.
    virtual bool OffersPause() const { return false; }
    // Something this listener shows over the pitch takes every press (a question card).
    virtual bool HoldsPresses() const { return false; }
    // Where the HUD shows ball mark `ball`, for an effect there; null when it does not.
    virtual const engine::Transform* BallMarkAt(std::int32_t) const { return nullptr; }
    // How many clips the sound of `cue` picks from (the panel waits a second for each).
    virtual int ClipCount(MatchCue) const { return 0; }

private:
    Rank rank_;
};

namespace MatchEvents {

// In rank order, then in the order they joined.
const std::vector<MatchListener*>& Listeners();
void Join(MatchListener& listener);
void Leave(MatchListener& listener);

void Start(const MatchStart& e);
void Kick(const MatchKick& e);
void Goal(const MatchGoal& e);
void Score(std::int32_t score);
void Multiplier(std::int32_t multiplier);
void Miss(const MatchMiss& e);
void Bonus(const MatchBonus& e);
void Clock(const MatchClock& e);
void GameOver(const MatchOver& e);
void BallCounted(std::int32_t ball);
void End(const MatchEnd& e);
void Revive(const MatchRevive& e);
void Leave();
void Sound(const MatchSoundCue& cue);
inline void Sound(MatchCue cue) { Sound(MatchSoundCue{cue}); }
// Offers the key to the listeners in order until one answers; false when none did.
bool Back(const MatchBack& e);

bool ShowsMatchEnd();
bool OffersPause();
bool HoldsPresses();
const engine::Transform* BallMarkAt(std::int32_t ball);
int ClipCount(MatchCue cue);

}  // namespace MatchEvents

}  // namespace game

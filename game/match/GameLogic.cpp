/*
 * Runs a match from the first whistle to the end panel. Each frame the update for the current game
 * type checks whether a level stands; if none does, it picks one and builds it with its camera
 * spot, ball and pickup. A kick starts a camera move that reschedules itself, and its end settles
 * the shot: the match ends, the tutorial's bonus step repeats, or the screen fades to black. At
 * full black the level is destroyed, which makes the next update build another. Delayed steps run
 * through Invoke by operation name, while the goal, miss and pause flags keep them from acting
 * twice or at the wrong time.
 */
#include "game/match/GameLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/BallVariator.h"
#include "game/match/BonusMover.h"
#include "game/match/MatchEvents.h"
#include "game/match/PadShot.h"
#include "game/profile/EquippedStadium.h"
#include "game/profile/InventoryController.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game {

using namespace engine;

namespace {

// An empty handle is passed over, so a scene without the pickups still plays.
void SetShown(const Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

void ShowLoading() {
    if (GameObject* canvas = GameObject::Find("Canvas")) {
        if (Transform* loading = canvas->GetTransform().Find("Loading"))
            if (!loading->GetGameObject().ActiveSelf()) loading->GetGameObject().SetActive(true);
    }
}

// These two types keep a score, show a pickup and delay the whistle; tutorial and practice do none
// of that.
bool IsScoringType(GameType type) {
    return type == GameType::Tournament || type == GameType::TimeAttack;
}

}  // namespace

// The tag search is the fallback for when no main camera is registered.
GameObject* GameLogic::MainCamera() {
    if (Camera* camera = Camera::Main()) return &camera->GetGameObject();
    return GameObject::FindWithTag(tags::MainCamera);
}

// The first child is the second view that MoveCamera may move in place of the main camera; null
// when there is no camera or no child.
GameObject* GameLogic::CameraChild() {
    GameObject* camera = MainCamera();
    return camera && camera->ChildCount() > 0 ? camera->GetChild(0) : nullptr;
}

// --- lifecycle ---------------------------------------------------------------------------

void GameLogic::OnCreate() {
    // Must be set before OnStart, because ApplyGameType reaches the match through instance.
    instance = this;
    current = this;
}

// The order matters: the level generator is seeded before any level is drawn, and Global::Init
// runs before ApplyGameType copies the game type out of Global.
void GameLogic::OnStart() {
    AddDefaultObstalces();

    gate = GameObject::Find("football_gate");
    if (GameObject* g = gate.Get()) {
        if (Transform* cloth = g->GetTransform().Find("gate_net_cloth")) cloth->GetGameObject().SetActive(true);
    } else {
        Log::Error("GameLogic: the scene has no 'football_gate'");
    }

    // The handles are kept here because both pickups are hidden at once, and BuildLevel later
    // shows the one that suits the game type.
    bonusBall = GameObject::Find("Bonus_Ball");
    bonusTime = GameObject::Find("Bonus_Time");
    SetShown(bonusBall, false);
    SetShown(bonusTime, false);

    if (GameObject* camera = MainCamera()) {
        // The place both views return to after a shot. BuildLevel replaces it when the level
        // brings its own camera spot.
        cameraStartPos = camera->GetTransform().Position();
        if (GameObject* child = CameraChild()) child->GetTransform().SetPosition(cameraStartPos);
    }

    currentBallCount = tournamentBallCount;
    currentTime = timeForTimeAttackMode;
    // LevelSeed also counts the match, so it is called once per match; a second call would give a
    // different seed.
    m_LevelRandom.Seed(LevelSeed());
    Global::Init();
    ApplyGameType();
    MatchEvents::Sound(MatchCue::GameLoop);
    Global::m_IsPaused = false;
}

// The second half of a match's start after Global::Init: the game type reaches the match and
// its listeners (the HUD shows what that type counts).
void GameLogic::ApplyGameType() {
    GameLogic* logic = GameLogic::instance.Get();
    FAIL_IF(!logic, Error, "Global.Init: no match controller in the loaded scene");
    logic->gameType = Global::m_GameType;
    MatchEvents::Start({Global::m_GameType});
}

void GameLogic::EndDUVTournament() {
    Log::Info("DUV Tournament Ended");
    // Cleared before the scene goes, so that OnDestroy does not report this match as left without
    // its submission.
    Global::m_IsDUVTournament = false;
    // Everything from the stadium's load up to the submission counts, rounded to hundredths
    // with halves to even (62.125 s is 62.12, 62.375 s is 62.38).
    MatchTime = Time::TimeSinceLevelLoad();
    MatchTime = Round(MatchTime, 2);
    SceneManager::LoadScene(0);
}

void GameLogic::OnDestroy() {
    // The flag still being set means that EndDUVTournament never ran for this match.
    if (!Global::m_IsDUVTournament) return;
    Global::m_IsDUVTournament = false;
    Log::Info("DUV: the platform match was left without its submission; its tournament is over");
}

void GameLogic::OnUpdate() {
    // Escape (the phone's back button) answers even after game over and while paused: the
    // pause panel's listener closes what is open over the match, closes the pause panel, or
    // pauses a match that can pause (back means pause in a desktop game) or asks whether to
    // leave one that cannot; from the match end, or with no one to answer, it leaves as MENU
    // does.
    if (Input::GetKeyDown(Key::Escape) &&
        !MatchEvents::Back({Global::m_GameOver || MatchEvents::ShowsMatchEnd(), CanPause()}))
        LeaveMatch();
    // Past this point nothing runs while paused or over: no level is built and the time attack
    // clock stands.
    if (Global::m_GameOver || Global::m_IsPaused) return;
    switch (gameType) {
        case GameType::Tutorial:
            UpdateTutorial();
            break;
        case GameType::Practice:
            UpdatePractice();
            break;
        case GameType::Tournament:
            UpdateTournament();
            break;
        case GameType::TimeAttack:
            UpdateTimeAttack();
            break;
    }
}

bool GameLogic::CanPause() const {
    return gameType != GameType::Tutorial && !Global::m_IsDUVTournament && !Global::m_GameOver &&
           !MatchEvents::ShowsMatchEnd() && MatchEvents::OffersPause();
}

// Listeners hear of the leaving first, while the match's scene is still loaded.
void GameLogic::LeaveMatch() {
    MatchEvents::Leave();
    SceneManager::LoadScene(0);
}

// --- match control -----------------------------------------------------------------------

void GameLogic::StartGame() {
    // Later levels and repeated balls call this too. Once the match runs, such a call only drops a
    // pending start, so the whistle blows once.
    if (bGameStarted) {
        CancelInvoke(ops::StartGame);
        return;
    }
    // The timed types give the player a second to look before the whistle.
    if (!bStartGame && IsScoringType(gameType)) {
        // Marks the start as under way, so the delayed second call skips this branch and goes on
        // to the whistle. A tournament's first level thus calls at 0 s and starts at 1 s.
        bStartGame = true;
        Invoke(ops::StartGame, 1.0f);
        return;
    }
    bStartGame = true;
    bGameStarted = true;
    CancelInvoke(ops::StartGame);
    MatchEvents::Sound(MatchCue::StartWhistle);
    // Until this is set the ball takes no swipe and the time attack clock does not run.
    bCanPlay = true;
}

void GameLogic::GameOver() {
    // Set first: it stops the per-type updates, so time attack cannot end twice, and from here on
    // Goal leaves the score alone.
    Global::m_GameOver = true;
    MatchEvents::GameOver({gameType, Score});
    MatchEvents::Sound(MatchCue::EndWhistle);
    // The panel waits one second per whistle clip, plus half a second: a count, not a length.
    const float clips = static_cast<float>(MatchEvents::ClipCount(MatchCue::EndWhistle));
    Invoke(Global::m_IsDUVTournament ? ops::ShowDUVGameOver : ops::ShowGameOver, clips + 0.5f);
}

void GameLogic::ShowGameOver() {
    MatchEvents::End({gameType, Score, false});
}

void GameLogic::ShowDUVGameOver() {
    MatchEvents::End({gameType, Score, true});
}

void GameLogic::Revive() {
    // The old level has to go, since the updates build a new one only when none stands.
    DestroyLevel();
    Global::m_GameOver = false;
    ReStart();
}

// Starts play again within the same match. Neither the score nor bGameStarted is set here, and the
// streak falls back to 1.
void GameLogic::ReStart() {
    SetShown(bonusBall, false);
    SetShown(bonusTime, false);
    if (GameObject* camera = MainCamera()) {
        cameraStartPos = camera->GetTransform().Position();
        if (GameObject* child = CameraChild()) child->GetTransform().SetPosition(cameraStartPos);
    }
    Global::Init();
    ApplyGameType();
    MatchEvents::Sound(MatchCue::GameLoop);
    Global::m_IsPaused = false;
    xpCount = 1;
    if (gameType == GameType::TimeAttack) {
        // A revived match gets a small allowance, ten seconds here or two balls below, rather than
        // the full starting amount.
        currentTime = 10.0f;
    } else if (gameType == GameType::Tournament) {
        currentBallCount = 2;
    }
    // The panel goes, the HUD comes back (with the marks of the two balls given back).
    MatchEvents::Revive({gameType, tournamentBallCount});
}

// The stored best only ever rises: an equal or lower score leaves it as it is, and the types
// without a score store nothing.
void GameLogic::SubmitScore() {
    if (gameType == GameType::Tournament) {
        if (Score > InventoryController::m_ObsTourHighScore) InventoryController::m_ObsTourHighScore = Score;
    } else if (gameType == GameType::TimeAttack) {
        if (Score > InventoryController::m_ObsTimeHighScore) InventoryController::m_ObsTimeHighScore = Score;
    }
}

void GameLogic::LoadMenu(float delay) {
    StartRoutine(LoadLevel("mainMenu", delay));
}

void GameLogic::RestartLevel(float delay) {
    // The stadium in use, as the match-end panel's restart picks it: every stadium is a scene
    // of its own, and "main" is only the first.
    StartRoutine(LoadLevel(EquippedStadiumScene(), delay));
}

// The name is taken by value because the routine resumes after the caller has returned, when a
// reference could point at a string that is gone.
Routine GameLogic::LoadLevel(std::string levelName, float delay) {
    ShowLoading();
    co_await WaitForSeconds{delay};
    MatchEvents::Leave();
    SceneManager::LoadScene(levelName);
}

// The same steps for a scene given by its index.
Routine GameLogic::LoadLevel(int scene, float delay) {
    ShowLoading();
    co_await WaitForSeconds{delay};
    MatchEvents::Leave();
    SceneManager::LoadScene(scene);
}

std::int32_t GameLogic::LevelSeed() {
    // A tournament match takes the seed it was given, so equal seeds draw equal level orders. It
    // returns before the counter below and does not use up an ordinary match's number.
    if (Global::m_IsDUVTournament) return Global::m_TournamentSeed;
    // The run's first match plays the run's seed as it is; later ones a mix of it and their
    // number, so each is reproducible from --seed yet a session does not repeat one order.
    const std::uint32_t n = static_cast<std::uint32_t>(Global::m_OrdinaryMatches++);
    if (n == 0) return Global::m_RunSeed;
    // Unsigned arithmetic wraps on overflow where signed would be undefined. Both multipliers are
    // odd and each shift-and-xor can be undone, so different match numbers stay different until
    // the final mask.
    std::uint32_t x = static_cast<std::uint32_t>(Global::m_RunSeed) ^ (n * 0x9E3779B9u);
    x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
    // The mask clears the top bit, so the seed is never negative.
    return static_cast<std::int32_t>((x ^ (x >> 13)) & 0x7FFFFFFFu);
}

// Scales by a power of ten, rounds to a whole number and scales back. An exact half goes to the
// even neighbour: with no digits 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
float GameLogic::Round(float _value, std::int32_t digits) {
    const double p = std::pow(10.0, digits);
    const double v = static_cast<double>(_value) * p;
    const double below = std::floor(v);
    double n;
    // Only a half that is exact in binary lands here; other values go to the nearest whole number
    // below.
    if (v - below == 0.5)
        n = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    else
        n = v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    return static_cast<float>(n / p);
}

// --- game modes --------------------------------------------------------------------------

void GameLogic::BuildLevel(const TemplateRef& recipe) {
    // If the template yields nothing, level stays empty and the next update picks again.
    GameObject* built = Instantiate(recipe);
    level = built;
    if (!built) return;

    GameObject* camera = MainCamera();
    if (Transform* spot = built->GetTransform().Find("CameraSpawnPoint"); spot && camera) {
        // The level decides the view. The child takes only the rotation here; its position follows
        // from cameraStartPos in DisableBlackScreen, so that value has to be set before the call.
        camera->GetTransform().SetPositionAndRotation(spot->Position(), spot->Rotation());
        if (GameObject* child = CameraChild()) child->GetTransform().SetRotation(spot->Rotation());
        cameraStartPos = camera->GetTransform().Position();
    }
    // Needs level to be set already, because the ball's spot is looked up inside it.
    SpawnBall();

    if (IsScoringType(gameType)) {
        // A tournament offers an extra ball, time attack extra seconds; the other pickup stays
        // hidden.
        const Handle<GameObject>& pickup = gameType == GameType::Tournament ? bonusBall : bonusTime;
        if (GameObject* p = pickup.Get()) {
            if (Transform* spot = built->GetTransform().Find("BonusPoint"))
                p->GetTransform().SetPosition(spot->Position());
            p->SetActive(true);
            // Drawn from the shared Random and not from m_LevelRandom, so the pickup does not
            // shift the seeded order of levels.
            const int draw = Random::Range(0, 100);
            if (BonusMover* mover = p->GetComponent<BonusMover>()) mover->bCanMove = draw >= 21 && draw <= 29;
        }
        StartGame();
        DisableBlackScreen();
    } else {
        DisableBlackScreen();
        // On the very first level the start is still waiting on the timer set by the update, so
        // nothing is started here.
        if (bStartGame) StartGame();
    }
}

void GameLogic::UpdateTutorial() {
    // Goes on only when no level stands: at the start, and after each fade has destroyed the last
    // one. The steps run 0, 1, 2 and then the menu.
    if (level) return;
    if (!bStartGame) {
        levelNum = 0;
        Invoke(ops::StartGame, 0.5f);
    } else if (levelNum == 0) {
        levelNum = 1;
    } else if (levelNum == 1) {
        levelNum = 2;
    } else {
        SceneManager::LoadScene("mainMenu");
        return;
    }
    PlayTutorialAnim("Finger_Tutorial_" + std::to_string(levelNum));
    // levelNum can run past a short list, so it is checked before it is used as an index.
    if (levelNum >= static_cast<std::int32_t>(tutorialLevels.size())) {
        Log::Error("GameLogic: the tutorial has no level " + std::to_string(levelNum));
        return;
    }
    BuildLevel(tutorialLevels[static_cast<std::size_t>(levelNum)]);
}

void GameLogic::UpdatePractice() {
    if (level) return;
    FAIL_IF(practiceLevels.empty(), Error, "GameLogic: no practice levels");
    // The first practice level is always entry 0; later ones are drawn and may repeat the one just
    // played.
    if (!bStartGame) {
        levelNum = 0;
        Invoke(ops::StartGame, 0.5f);
    } else {
        levelNum = m_LevelRandom.Range(0, static_cast<int>(practiceLevels.size()));
    }
    BuildLevel(practiceLevels[static_cast<std::size_t>(levelNum)]);
}

void GameLogic::UpdateTournament() {
    if (level) return;
    const int count = static_cast<int>(levels.size());
    FAIL_IF(count == 0, Error, "GameLogic: no levels");
    // Past the end of the list counts as an empty entry: back to a random earlier level.
    if (levelNum < 0 || levelNum >= count || !levels[static_cast<std::size_t>(levelNum)])
        levelNum = m_LevelRandom.Range(0, count - 1);
    BuildLevel(levels[static_cast<std::size_t>(levelNum)]);
    // The order goes on from the level just built, even after a random pick: a draw of 3 is
    // followed by 4.
    ++levelNum;
}

void GameLogic::UpdateTimeAttack() {
    if (!level) {
        const int count = static_cast<int>(levels.size());
        FAIL_IF(count == 0, Error, "GameLogic: no levels");
        if (!bStartGame) {
            // The opening level comes from the first four entries, or from fewer if the list is
            // shorter.
            levelNum = m_LevelRandom.Range(0, std::min(count, 4));
        } else if (count < 2) {
            // One level cannot differ from the last one; drawing until it does would never end.
            Log::Error("GameLogic: time attack needs two levels; repeating the only one");
            levelNum = 0;
        } else {
            // Draws until the number differs from the last level's, so no level comes twice in a
            // row. This needs at least two levels to end.
            const std::int32_t previous = levelNum;
            do {
                levelNum = m_LevelRandom.Range(0, count);
            } while (levelNum == previous);
        }
        BuildLevel(levels[static_cast<std::size_t>(levelNum)]);
    }

    // The clock waits for the whistle, and stands from a goal until the fade has reached full
    // black.
    if (bCanPlay && !bStopTime) currentTime -= Time::DeltaTime();
    if (currentTime <= 0.0f) {
        // Held at zero so the display never shows a negative time; the clock event below still
        // reports this last value.
        currentTime = 0.0f;
        GameOver();
    }
    MatchEvents::Clock({Round(currentTime, 2), Global::m_IsDUVTournament});
}

void GameLogic::SpawnBall() {
    // Searched for before the new ball exists, so the search cannot pick the new one.
    if (BallController* old = GameObject::FindObjectOfType<BallController>(true))
        GameObject::Destroy(&old->GetGameObject());
    GameObject* l = level.Get();
    Transform* spot = l ? l->GetTransform().Find("BallSpawnPoint") : nullptr;
    FAIL_IF(!spot || !ball, Error, "GameLogic: no ball template or no 'BallSpawnPoint' in the level");
    GameObject* spawned = Instantiate(ball, spot->Position(), spot->Rotation());
    BallController* controller = spawned ? spawned->GetComponent<BallController>() : nullptr;
    FAIL_IF(!controller, Error, "GameLogic: the ball template has no BallController");
    // Makes the ball ready to kick and takes the spot's rotation as the axes of its kick, so it
    // must come after the ball is placed.
    controller->ResetToDefault();
    // Goal counts only for this ball; a goal reported by an earlier one is ignored.
    m_LatestBC = controller;
}

// Settles a shot once the camera move is over: ends the match, repeats the tutorial's bonus step,
// or fades out for the next level.
void GameLogic::RespawnBall() {
    if (Global::m_GameOver) return;
    // The end-of-tournament effect plays out first.
    if (particleSpawnCount != 0 || particleInstance) {
        // Asks again about a frame later, until the pending spawn and the running effect are both
        // gone.
        Invoke(ops::RespawnBall, Time::DeltaTime());
        return;
    }
    bParticleSound = false;
    particleSpawnDelay = 0.3f;
    // Drops other pending calls, so one shot is not settled twice.
    CancelInvoke(ops::RespawnBall);
    CancelInvoke(ops::MoveCamera);

    // Checked only now and not at the kick, because a pickup hit by the last ball can bring the
    // count from 0 back to 1.
    if (gameType == GameType::Tournament && currentBallCount < 1) {
        GameOver();
        return;
    }
    if (bGoal) {
        // xpCount is left alone on this path, which is what lets goals in a row build up the
        // multiplier.
        bGoal = false;
        // The last tutorial step repeats after a goal until the bonus has been hit.
        if (gameType == GameType::Tutorial && levelNum == 2 && !bTutorialBonus) {
            // The bonus step again, on the same level and without a fade.
            SpawnBall();
            StartGame();
            // No level is rebuilt here, so DisableBlackScreen does not run and both views have to
            // be put back by hand.
            if (GameObject* camera = MainCamera()) camera->GetTransform().SetPosition(cameraStartPos);
            if (GameObject* child = CameraChild()) child->GetTransform().SetPosition(cameraStartPos);
            PlayTutorialAnim("Finger_Tutorial_2");
        } else {
            ActiveBlackScreen();
        }
        return;
    }
    ActiveBlackScreen();
    // A miss ends the streak, and clearing the flag lets the next miss be reported.
    bMissed = false;
    xpCount = 1;
    MatchEvents::Multiplier(1);
    StartGame();
    if (gameType == GameType::Tutorial) PlayTutorialAnim("Finger_Tutorial_" + std::to_string(levelNum));
}

void GameLogic::PlayTutorialAnim(const std::string& animName) {
    (void)animName;
}

// --- contacts and scoring ----------------------------------------------------------------

void GameLogic::BallKicked() {
    // Sent before the count drops: with three balls left, listeners receive 3 and the match then
    // holds 2.
    MatchEvents::Kick({gameType, currentBallCount});
    if (gameType == GameType::Tournament) --currentBallCount;
    // The speed falls by the elapsed time, so it also limits the move: a value of 3 runs out after
    // about three seconds.
    currentCameraMoveSpeed = cameraMoveSpeed;
    // The starting bound for MoveCamera's check that the view is still getting nearer to its aim.
    if (GameObject* g = gate.Get())
        distanceFromCameraToMiddlePoint = Vector3::Distance(g->GetTransform().Position(), cameraStartPos);
    // In about 65 of 100 shots the camera's child makes the move; otherwise the main camera does.
    bMoveCamera = Random::Value() > 0.35f;
    MoveCamera();
}

void GameLogic::Goal(BallController* _BC) {
    // The score is final once the match has ended: the panel, the claim and the best score all
    // read it, and a ball still rolling in must not change it behind them.
    if (Global::m_GameOver) return;
    if (!_BC || _BC != m_LatestBC.Get()) return;
    // Set before the check of the game type, since RespawnBall needs it in tutorial and practice
    // too.
    bGoal = true;
    bStopTime = true;
    PadShot::Feel(PadShot::Moment::Goal);
    MatchEvents::Goal({gameType});
    if (!IsScoringType(gameType)) return;
    // A multiplier of 2 or more means the goal before this one also counted. The flag allows one
    // try for the shout per shot.
    if (xpCount >= 2 && !bParticleSound) {
        bParticleSound = true;
        if (Random::Value() > 0.5f) MatchEvents::Sound(MatchCue::GoalShout);
    }
    // Adds first and raises afterwards, so goals in a row bring 1, 2, 3, 4, 5 and then 5 each
    // time: 15 points after five, 20 after six.
    AddScore(xpCount);
    if (xpCount <= 4) {
        ++xpCount;
        MatchEvents::Sound(MatchCue::Multiplier);
        MatchEvents::Multiplier(xpCount);
    }
    if (Random::Value() > 0.3f) MatchEvents::Sound(MatchCue::GoalCrowd);
}

void GameLogic::GoalMissed(bool withSound) {
    // A silent report changes nothing, and bMissed keeps a second report of the same shot from
    // sounding again. The multiplier is reset later, in RespawnBall.
    if (!IsScoringType(gameType) || !withSound || bMissed) return;
    bMissed = true;
    MatchEvents::Miss({gameType});
    if (Random::Value() > 0.3f) MatchEvents::Sound(MatchCue::MissedCrowd);
}

void GameLogic::Bonus(const std::string& type) {
    if (gameType == GameType::Tutorial) {
        // Lets RespawnBall leave the bonus step after the next goal.
        bTutorialBonus = true;
        if (GameObject* l = level.Get()) {
            if (Transform* t = l->GetTransform().Find("Bonus_Ball")) t->GetGameObject().SetActive(false);
            if (Transform* t = l->GetTransform().Find("Arrow")) t->GetGameObject().SetActive(false);
        }
    }
    // Stays 0 when no ball is given back, so listeners can tell that no mark has to return.
    std::int32_t ballShown = 0;
    if (type == bonus::Ball) {
        SetShown(bonusBall, false);
        // Never goes above the starting number. The kick has already taken its ball, so even a hit
        // with the first one gives it back.
        if (currentBallCount < tournamentBallCount) ballShown = ++currentBallCount;
    } else if (type == bonus::Time) {
        SetShown(bonusTime, false);
        currentTime += 5.0f;
    }
    MatchEvents::Bonus({type, ballShown});
}

void GameLogic::AddScore(std::int32_t count) {
    Score += count;
    // Listeners get the new total, not the amount added.
    MatchEvents::Score(Score);
}

// Where a scene effect shows at an object: a HUD element lives on the screen, so its effect
// goes to the world point under it, a short way in front of the main camera.
Vector3 GameLogic::WorldPointOf(const Transform& target) {
    const RectTransform* rect = target.GetGameObject().GetComponent<RectTransform>();
    Camera* camera = Camera::Main();
    if (!rect || !camera) return target.Position();
    constexpr float kHudEffectDepth = 2.5f;  // metres: in front of the pitch, behind nothing
    const Vector2 onScreen = rect->ScreenPosition();
    return camera->ScreenToWorldPoint({onScreen.x, onScreen.y, kHudEffectDepth});
}

Routine GameLogic::AddBonusScore() {
    // Counts down a copy, a quarter of a second and 100 points per unused ball: two left over add
    // 200 in half a second. currentBallCount itself keeps its value.
    std::int32_t i = currentBallCount;
    while (i > 0) {
        MatchEvents::BallCounted(i);
        const Transform* slot = MatchEvents::BallMarkAt(i);
        if (slot && p_BonusScore) {
            GameObject* camera = MainCamera();
            Instantiate(p_BonusScore, WorldPointOf(*slot), camera ? &camera->GetTransform() : nullptr);
        }
        co_await WaitForSeconds{0.25f};
        AddScore(100);
        --i;
    }
    // Raised before the delayed spawn is scheduled, so RespawnBall already waits during the delay.
    ++particleSpawnCount;
    Invoke(ops::SpawnTournamentCompleted, particleSpawnDelay);
    co_await WaitForSeconds{particleSpawnDelay};
    MatchEvents::End({gameType, Score, false});
    co_await WaitForSeconds{0.3f};
}

void GameLogic::SpawnTournamentCompleted() {
    GameObject* camera = MainCamera();
    Transform* point = camera ? camera->GetTransform().Find("TournamentCompleted_Point") : nullptr;
    if (point && p_TournamentCompleted) {
        particleInstance = Instantiate(p_TournamentCompleted, point->Position(), &camera->GetTransform());
    }
    // Lowered even if nothing was spawned, or RespawnBall would wait for ever. From here
    // particleInstance alone keeps it waiting, until the effect is gone.
    --particleSpawnCount;
}

// --- camera and fade ---------------------------------------------------------------------

void GameLogic::MoveCamera() {
    // One step of the move toward the goal. Each step schedules the next after a frame's time, and
    // every way out of the chain goes through RespawnBall.
    GameObject* moving = bMoveCamera ? CameraChild() : MainCamera();
    GameObject* g = gate.Get();
    // With nothing to move or no goal to move to, the shot is settled at once, so the match does
    // not stall.
    if (!moving || !g) {
        RespawnBall();
        return;
    }
    Transform& o = moving->GetTransform();
    const float dt = Time::DeltaTime();
    const Vector3 goal = g->GetTransform().Position();
    const Vector3 toGoal = goal - o.Position();
    const float distance = toGoal.Magnitude();
    // At the goal itself the direction is zero, which avoids dividing by a vanishing distance.
    const Vector3 d = distance > 0.00001f ? toGoal / distance : Vector3::Zero();
    o.SetPosition(o.Position() + d * (dt * currentCameraMoveSpeed));
    // Its up vector read in its own axes: it rises gently while it approaches.
    o.Translate(o.Up() * (dt * currentCameraMoveSpeed * 0.5f), Space::Self);

    currentCameraMoveSpeed -= dt;
    if (currentCameraMoveSpeed < 0.0f) {
        RespawnBall();
        return;
    }
    // A quarter of the summed positions: a goal at z = 24 and a start at z = -8 give an aim at z =
    // 4.
    const Vector3 aim = (goal + cameraStartPos) * 0.25f;
    const float e = Vector3::Distance(o.Position(), aim);
    // The move goes on while the distance to the aim shrinks or stays equal. The first step that
    // takes the view farther away ends it.
    if (e <= distanceFromCameraToMiddlePoint) {
        distanceFromCameraToMiddlePoint = e;
        Invoke(ops::MoveCamera, dt);
    } else {
        RespawnBall();
    }
}

void GameLogic::ActiveBlackScreen() {
    // One step of the fade to black, which calls itself again each frame until the screen is
    // opaque.
    UiImage* image = blackScreen.Get();
    FAIL_IF(!image, Error, "GameLogic: no black screen");
    GameObject& screen = image->GetGameObject();
    // Only the first step finds the screen hidden and resets it to clear; later steps add to the
    // alpha already reached.
    if (!screen.ActiveSelf()) {
        screen.SetActive(true);
        image->color = Color(0, 0, 0, 0);
    }
    // Full black takes about a third of a second: at 60 frames per second each step adds 0.05, so
    // about 20 steps.
    image->color.a += 3.0f * Time::DeltaTime();
    if (image->color.a >= 1.0f) {
        bStopTime = false;
        // Done only behind the black screen, so the player does not see the change. With the level
        // gone the next update builds another, and BuildLevel lifts the screen.
        DestroyLevel();
        if (BallController* shot = m_LatestShotBC.Get()) shot->DestroyBall();
        CancelInvoke(ops::ActiveBlackScreen);
    } else {
        Invoke(ops::ActiveBlackScreen, Time::DeltaTime());
    }
}

void GameLogic::DisableBlackScreen() {
    // This is the last ball kicked, not the one SpawnBall has just placed, which becomes the
    // latest shot only at its own kick.
    if (BallController* shot = m_LatestShotBC.Get()) shot->DestroyBall();
    CancelInvoke(ops::ActiveBlackScreen);
    if (UiImage* image = blackScreen.Get()) {
        image->GetGameObject().SetActive(false);
        image->color = Color(0, 0, 0, 0);
    }
    // Undoes the camera move of the last shot, whichever of the two views made it.
    if (GameObject* camera = MainCamera()) camera->GetTransform().SetPosition(cameraStartPos);
    if (GameObject* child = CameraChild()) child->GetTransform().SetPosition(cameraStartPos);
}

// --- level dressing ----------------------------------------------------------------------

void GameLogic::DestroyLevel() {
    GameObject* l = level.Get();
    if (!l) return;
    // The wall players hang under the level's points: they go back to the pool first, or they
    // would be destroyed along with the level.
    if (InventoryLoader* loader = l->GetComponentInChildren<InventoryLoader>()) loader->GiveBack();
    GameObject::Destroy(l);
}

void GameLogic::AddDefaultObstalces() {
    // The position in this list is the skin number that ObstaclePool looks up, so the order must
    // stay as it is. A second call would append the sets again.
    m_AllObstacles.push_back(m_DefaultObstacle);
    m_AllObstacles.push_back(m_AlienObstacle);
    m_AllObstacles.push_back(m_BodyBuilder);
    m_AllObstacles.push_back(m_VelmorObstacle);
    m_AllObstacles.push_back(m_DiscoObstacles);
    m_AllObstacles.push_back(m_DevilObstacles);
    m_AllObstacles.push_back(m_SuitGuyObstacles);
    m_AllObstacles.push_back(m_BikiniGirlObstacles);
}

MatchBall* GameLogic::WatchedBall() const {
    // The ball in play comes first; the last one kicked stands in when that is gone.
    if (BallController* ball = m_LatestBC.Get()) return ball;
    return m_LatestShotBC.Get();
}

const GameLogic::ObstacleSet* GameLogic::ObstaclePool(std::int32_t skin) const {
    // An unknown skin gives null, which callers have to check. The pointer leads into the list
    // itself and holds only while nothing is added to it.
    if (skin < 0 || skin >= static_cast<std::int32_t>(m_AllObstacles.size())) return nullptr;
    return &m_AllObstacles[static_cast<std::size_t>(skin)];
}

void GameLogic::SetNetCollidders(GameObject* _Obj) {
    Cloth* cloth = m_NetCloth.Get();
    if (!cloth || !_Obj) return;
    // Both lists are replaced, not extended, so the net reacts to this object alone and no longer
    // to an earlier ball.
    cloth->sphereColliders = {ClothSphereColliderPair(_Obj->GetComponent<SphereCollider>())};
    cloth->capsuleColliders = {Handle<CapsuleCollider>(_Obj->GetComponent<CapsuleCollider>())};
}

const OperationTable& GameLogic::Operations() const {
    // Built once, on the first call. Invoke and CancelInvoke name their target by these strings,
    // so a step that is to run delayed needs an entry here.
    static const OperationTable table = OperationTable::For<GameLogic>()
                                            .Add(ops::StartGame, &GameLogic::StartGame)
                                            .Add("GameOver", &GameLogic::GameOver)
                                            .Add(ops::ShowGameOver, &GameLogic::ShowGameOver)
                                            .Add(ops::ShowDUVGameOver, &GameLogic::ShowDUVGameOver)
                                            .Add("Revive", &GameLogic::Revive)
                                            .Add("ReStart", &GameLogic::ReStart)
                                            .Add("SubmitScore", &GameLogic::SubmitScore)
                                            .Add("SpawnBall", &GameLogic::SpawnBall)
                                            .Add(ops::RespawnBall, &GameLogic::RespawnBall)
                                            .Add("PlayTutorialAnim", &GameLogic::PlayTutorialAnim)
                                            .Add("BallKicked", &GameLogic::BallKicked)
                                            .Add("GoalMissed", &GameLogic::GoalMissed)
                                            .Add("Bonus", &GameLogic::Bonus)
                                            .Add("AddScore", &GameLogic::AddScore)
                                            .AddRoutine("AddBonusScore", &GameLogic::AddBonusScore)
                                            .Add(ops::SpawnTournamentCompleted, &GameLogic::SpawnTournamentCompleted)
                                            .Add(ops::MoveCamera, &GameLogic::MoveCamera)
                                            .Add(ops::ActiveBlackScreen, &GameLogic::ActiveBlackScreen)
                                            .Add("DisableBlackScreen", &GameLogic::DisableBlackScreen)
                                            .Add("AddDefaultObstalces", &GameLogic::AddDefaultObstalces);
    return table;
}

}  // namespace game

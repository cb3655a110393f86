#pragma once
// The match controller of a stadium: the state of the running match (game type, score, goal
// multiplier, balls and time left, the current level and ball), driven once per frame. A
// match is a sequence of shots, each on a freshly built level: build, aim and kick, flight,
// resolve when the camera move ends, fade to black and clear.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Cloth.h"
#include "engine/ui/Graphic.h"
#include "game/match/BallController.h"
#include "game/util/GameType.h"
#include "game/util/MatchView.h"

namespace game {

class GameLogic : public MatchView {
public:
    static inline engine::Handle<GameLogic> instance;

    GameType gameType = GameType::Tournament;  // copied from Global at scene start
    engine::TemplateRef ball;
    engine::Handle<engine::UiImage> blackScreen;
    engine::TemplateRef p_TournamentCompleted;
    engine::TemplateRef p_BonusScore;
    // An empty entry of `levels` sends the tournament walk back to a random earlier level.
    std::vector<engine::TemplateRef> levels;
    std::vector<engine::TemplateRef> practiceLevels;
    std::vector<engine::TemplateRef> tutorialLevels;
    float cameraMoveSpeed = 1.0f;
    float timeForTimeAttackMode = 60.0f;
    std::int32_t tournamentBallCount = 5;
    engine::Handle<engine::GameObject> m_ObstaclesParent;
    using ObstacleSet = std::vector<engine::Handle<engine::GameObject>>;
    ObstacleSet m_DefaultObstacle;
    ObstacleSet m_AlienObstacle;
    ObstacleSet m_BodyBuilder;
    ObstacleSet m_VelmorObstacle;
    ObstacleSet m_DiscoObstacles;
    ObstacleSet m_DevilObstacles;
    ObstacleSet m_SuitGuyObstacles;
    ObstacleSet m_BikiniGirlObstacles;
    std::vector<ObstacleSet> m_AllObstacles;
    engine::Handle<engine::GameObject> level;
    engine::Handle<engine::GameObject> gate;
    engine::Handle<engine::GameObject> bonusBall;
    engine::Handle<engine::GameObject> bonusTime;
    engine::Handle<engine::GameObject> particleInstance;
    engine::Vector3 cameraStartPos{};
    float currentCameraMoveSpeed = 0.0f;
    float distanceFromCameraToMiddlePoint = 0.0f;
    float currentTime = 0.0f;
    float particleSpawnDelay = 0.3f;
    std::int32_t levelNum = 0;
    std::int32_t currentBallCount = 0;
    std::int32_t Score = 0;
    float MatchTime = 0.0f;
    engine::Handle<BallController> m_LatestBC;      // only this ball can score
    engine::Handle<BallController> m_LatestShotBC;  // the ball kicked last
    bool m_IsDouble = false;
    std::int32_t xpCount = 1;
    std::int32_t particleSpawnCount = 0;
    bool bGoal = false;
    bool bMissed = false;
    bool bStartGame = false;
    bool bGameStarted = false;
    bool bCanPlay = false;
    bool bParticleSound = false;
    bool bStopTime = false;
    bool bTutorialBonus = false;
    bool bMoveCamera = false;
    engine::Handle<engine::Cloth> m_NetCloth;
    // The level of each shot is drawn from here, seeded when the match starts (Global's match
    // seeds), so a match's level order depends on its seed alone; every other draw of the
    // match stays with the shared generator.
    engine::RandomStream m_LevelRandom;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    // A platform match left without its submission (Escape, a restart, a new link) ends its
    // tournament here, so the next match is an ordinary one (game/services/TournamentMatch.cpp).
    void OnDestroy() override;

    // --- match control ---
    // A Tutorial and a platform match have no pause; the others do until the match is over.
    bool CanPause() const;
    // Pays what leaving pays and goes back to the menu (Escape at the match end, LEAVE).
    void LeaveMatch();
    void StartGame();
    void GameOver();
    void ShowGameOver();
    void ShowDUVGameOver();
    void Revive();
    void ReStart();
    void SubmitScore();
    // Ends the platform match: its tournament is over, its duration is measured (MatchTime,
    // which the platform's panel then reports) and the menu loads at the end of the frame.
    void EndDUVTournament();
    // The match's own part of a start, after Global::Init: its game type and the HUD for it.
    void ApplyGameType();
    void LoadMenu(float delay);
    void RestartLevel(float delay);
    // The seed of this match's level generator (Global's match seeds); counts an ordinary match.
    static std::int32_t LevelSeed();
    // Rounds to `digits` decimals, halves to even.
    static float Round(float _value, std::int32_t digits);

    // --- game modes ---
    void UpdateTutorial();
    void UpdatePractice();
    void UpdateTournament();
    void UpdateTimeAttack();
    void SpawnBall();
    void RespawnBall();
    // The tutorial's hint hook; it shows nothing.
    void PlayTutorialAnim(const std::string& animName);

    // --- contacts and scoring ---
    void BallKicked();
    void Goal(BallController* _BC);
    void GoalMissed(bool withSound);
    void Bonus(const std::string& type);
    void AddScore(std::int32_t count);
    engine::Routine AddBonusScore();
    static engine::Vector3 WorldPointOf(const engine::Transform& target);
    void SpawnTournamentCompleted();

    // --- camera and fade ---
    void MoveCamera();
    void ActiveBlackScreen();
    void DisableBlackScreen();

    // --- level dressing ---
    void AddDefaultObstalces();
    void SetNetCollidders(engine::GameObject* _Obj) override;
    // Hands the level's wall players back to the pool, then destroys the level.
    void DestroyLevel();

    // --- what the pitch's figures read ---
    MatchBall* WatchedBall() const override;
    const ObstacleSet* ObstaclePool(std::int32_t skin) const override;
    engine::GameObject* ObstaclesParent() const override { return m_ObstaclesParent.Get(); }

    const engine::OperationTable& Operations() const override;

private:
    engine::Routine LoadLevel(std::string levelName, float delay);
    engine::Routine LoadLevel(int scene, float delay);
    // Builds `recipe` as the shot's level: camera, ball, pickup, start and the fade cleared.
    void BuildLevel(const engine::TemplateRef& recipe);
    static engine::GameObject* MainCamera();
    static engine::GameObject* CameraChild();
};

}  // namespace game

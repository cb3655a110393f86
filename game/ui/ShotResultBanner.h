#pragma once
// The word a player sees when a shot is decided: "GOAL!" with the points the goal gave and the
// multiplier that gave them (the word alone where no score is shown), "MISS" for a shot that
// went out or ended short, "SAVED" for one the goalkeeper touched and that then went without a
// goal. It watches the ball in play and the match, decides once per ball, and pops the word in
// and fades it out on game time, frozen while the match is paused.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "game/match/BallController.h"

namespace game {

class GameLogic;

class ShotResultBanner : public engine::Component {
public:
    enum class Result { None, Goal, Miss, Saved };

    // Filled by the scene setup. The banner holds the rest and is hidden between results.
    engine::Handle<engine::GameObject> m_Banner;
    engine::Handle<engine::CanvasGroup> m_Group;
    engine::Handle<engine::UiImage> m_Word;     // the word's picture; it pops in
    engine::Handle<engine::UiImage> m_Rays;     // the burst behind a goal
    engine::Handle<engine::GameObject> m_Detail;  // the panel of the points line
    engine::Handle<engine::Text> m_DetailText;
    engine::SpriteRef m_GoalSprite;
    engine::SpriteRef m_MissSprite;
    engine::SpriteRef m_SavedSprite;
    float m_WordScale = 1.0f;  // canvas units per pixel of the word's picture
    float m_Duration = 1.2f;   // game seconds from the pop to gone
    // What the word never covers: the HUD's elements, where they are shown. Measured when
    // the word is placed, so the HUD may lay itself out as the window's shape asks.
    std::vector<engine::Handle<engine::GameObject>> m_KeepClear;
    // The goal's outer measures in metres, posts, bar and net included: its width across the
    // line's middle, its height from the grass and its depth behind the line.
    engine::Vector3 m_GoalBox{7.56f, 2.6f, 2.0f};

    void OnStart() override;
    void OnLateUpdate() override;

    // Shows a result now; `points` and `multiplier` fill the points line of a goal, which is
    // left out when points is 0 or less.
    void Show(Result result, std::int32_t points = 0, std::int32_t multiplier = 0);
    void Hide();
    // What shows now; None when hidden.
    Result Shown() const { return shown_; }
    // The word of a result: "GOAL!", "MISS", "SAVED"; empty for None.
    static std::string Word(Result result);
    // The points line of a goal: "+3  x3".
    static std::string Detail(std::int32_t points, std::int32_t multiplier);

private:
    void Watch(GameLogic& logic);
    void Decide(GameLogic& logic, const BallController& ball);
    void Animate(float dt);
    // Puts the banner over the goal mouth as the camera sees it now, under the HUD, or under
    // the goal line where the HUD leaves no room; never across the goal mouth. Again each
    // frame: the camera still moves after the shot, and the window may change.
    void PlaceBesideGoal();

    Result shown_ = Result::None;
    float age_ = 0.0f;
    bool withPoints_ = false;
    // Which side of the goal the word has taken; it keeps it while there is room.
    enum class Side { None, OverBar, UnderLine } side_ = Side::None;
    // The HUD's rectangles in the word's columns, gathered each frame it shows (kept, so a
    // frame makes no list of its own).
    std::vector<engine::Rect> hud_;
    // The ball whose result is awaited, and whether it has had its word.
    engine::Handle<BallController> ball_;
    bool decided_ = false;
    // The match as it stood after the last frame: a goal's points are the score it added.
    std::int32_t scoreSeen_ = 0;
    std::int32_t multiplierSeen_ = 1;
    // Where the scene placed the word and the points line; the animation moves around them.
    engine::Vector2 wordBase_{};
    engine::Vector2 detailBase_{};
    engine::Vector2 bannerBase_{};
};

}  // namespace game

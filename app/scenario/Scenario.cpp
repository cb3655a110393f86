/*
 * Plays a script into a running game and keeps a timeline of what follows. At each input stage the
 * source calls Feed, which starts the actions now due; Start turns most of them into queued
 * events, and Feed hands those over once their time has come. At the end of a frame Observe
 * compares the game with what it saw the time before and notes the differences. Both sides write
 * through Record, which also passes a line to the listener while `scripting_` is set. Report can
 * be asked for at any moment and joins that timeline to a snapshot of the match, HUD, profile and
 * panels.
 */
#include "app/scenario/Scenario.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TextFile.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/actors/BallVariator.h"
#include "game/match/GameLogic.h"
#include "game/profile/InventoryController.h"
#include "game/ui/GameplayMenuController.h"
#include "game/ui/SoundController.h"
#include "game/util/Global.h"

namespace scenario {

using namespace engine;
using nlohmann::json;

namespace {

const char* GameTypeName(game::GameType type) {
    switch (type) {
        case game::GameType::Tutorial:
            return "Tutorial";
        case game::GameType::Practice:
            return "Practice";
        case game::GameType::Tournament:
            return "Tournament";
        case game::GameType::TimeAttack:
            return "TimeAttack";
    }
    // Reached only by a value outside the four above. With no default label, a compiler can warn
    // when a new enumerator has no case.
    return "?";
}

// The profile as the game holds it now: coins, what is in use (index, -1 for nothing) and how
// many of each kind are owned; null before the profile is loaded.
nlohmann::ordered_json ProfileReport() {
    using game::InventoryController;
    using game::ShopProdType;
    const auto& data = InventoryController::m_PlayerData;
    if (!data) return nullptr;
    auto owned = [](const std::vector<game::Item>& items) {
        return std::count_if(items.begin(), items.end(), [](const game::Item& i) { return i.m_IsPurchased; });
    };
    return {{"coins", InventoryController::m_ObsCoins},
            {"ball", InventoryController::GetCurrentItem(ShopProdType::Ball)},
            {"stadium", InventoryController::GetCurrentItem(ShopProdType::Stadium)},
            {"obstacle", InventoryController::GetCurrentItem(ShopProdType::Obstacle)},
            {"owned",
             {{"balls", owned(data->m_Balls)}, {"stadiums", owned(data->m_Stadiums)}, {"obstacles", owned(data->m_Obstacles)}}}};
}

// A UI object draws something: it, or one of its shown descendants, has an image or a text
// switched on. A shown holder whose panel inside is hidden draws nothing.
bool DrawsSomething(const GameObject& object) {
    for (const Graphic* g : object.GetComponentsInChildren<Graphic>(false))
        if (g->IsActiveAndEnabled()) return true;
    return false;
}

// What the player sees of the UI: each root canvas that is shown, followed by its direct
// children that are shown and draw something, canvases in draw order and children in their
// order.
nlohmann::ordered_json PanelsReport() {
    nlohmann::ordered_json panels = nlohmann::ordered_json::array();
    for (const Canvas* canvas : Canvas::RootCanvases()) {
        const GameObject& root = canvas->GetGameObject();
        if (!canvas->IsActiveAndEnabled() || !root.ActiveInHierarchy()) continue;
        const std::string path = root.GetTransform().Path();
        panels.push_back(path);
        for (int i = 0; i < root.ChildCount(); ++i) {
            const GameObject* child = root.GetChild(i);
            // A child already marked for destruction is left out even though it may still be
            // active.
            if (child->ActiveInHierarchy() && !child->IsDestroyPending() && DrawsSomething(*child))
                panels.push_back(path + "/" + child->name);
        }
    }
    return panels;
}

// The point a share `t` of the way from `a` to `b`. `t` is not clamped, so callers keep it within
// 0 to 1: from (0, 0) to (100, 40), 0.25 gives (25, 10).
Vector2 Along(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Lets the runner be polled without being an input source itself. It holds a plain reference to
// the runner, so it must be taken out of the input system before the runner goes; the destructor
// does that.
class Runner::Source : public InputSource {
public:
    explicit Source(Runner& runner) : runner_(runner) {}
    void Poll(const InputTime& now, std::vector<InputEvent>& out) override { runner_.Feed(now, out); }

private:
    Runner& runner_;
};

// `done_` takes its size from the member `script_`, not from the parameter, which has been moved
// from by then. This depends on `script_` being declared before `done_`.
Runner::Runner(Engine& engine, InputSystem& input, UiSystem& ui, Script script)
    : engine_(engine),
      input_(input),
      ui_(ui),
      source_(std::make_shared<Source>(*this)),
      script_(std::move(script)),
      done_(script_.actions.size(), false) {
    engine_.AddSystem(this);
    input_.AddSource(source_);
    // The line is built as a string of its own because a posted one is recorded after this call
    // has returned, when the text behind the view may be gone. Only the main thread touches
    // `events_`, which has no lock.
    logSink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        std::string line = std::string("[") + LogLevelName(level) + "] " + std::string(text);
        if (std::this_thread::get_id() == mainThread_)
            Record("log", std::move(line));
        else
            engine_.Post(life_, [this, line = std::move(line)]() mutable { Record("log", std::move(line)); });
    });
}

// Withdraws what the constructor registered, since the source, the log sink and the engine all
// lead back to this object.
Runner::~Runner() {
    input_.RemoveSource(source_.get());
    Log::RemoveSink(logSink_);
    life_->alive = false;  // lines still queued for the timeline are dropped
    engine_.RemoveSystem(this);
}

// Stamps the line with the engine clock as it stands now, not with the time an action was due. The
// listener gets a reference into `events_`, which a later push may move, so it must copy a line it
// wants to keep.
void Runner::Record(std::string kind, std::string name) {
    const Clock& clock = engine_.GetClock();
    events_.push_back({clock.frameCount, clock.time, std::move(kind), std::move(name)});
    if (scripting_ && listener_) listener_->ScriptNoted(events_.back());
}

void Runner::Run(int frames, float frameTime) {
    FixedPacer pacer(frameTime);
    engine_.Run(pacer, frames);
}

// The first poll sets the zero point for both seconds and frames. If it comes at realtime 12.0, an
// action at 0.5 is due from realtime 12.5 on.
void Runner::Feed(const InputTime& time, std::vector<InputEvent>& out) {
    if (!started_) {
        started_ = true;
        origin_ = time;
    }
    lastFrame_ = time.frame;
    const double now = time.realtime - origin_.realtime;
    const long long frame = time.frame - origin_.frame;
    // The whole list is walked each time because actions need not be in time order; those due in
    // the same frame start in list order.
    for (std::size_t i = 0; i < script_.actions.size(); ++i) {
        const Action& a = script_.actions[i];
        // The small margin absorbs rounding: a `now` of 0.9999999999999999 still starts an action
        // set for 1.0 instead of leaving it to the next frame.
        if (done_[i] || (a.byFrame ? a.frame > frame : a.at > now + 1e-9)) continue;
        // Marked whether or not the action achieves anything, so a swipe that finds no ball is not
        // tried again.
        done_[i] = true;
        // A timed action began at its own moment, which may fall between two frames.
        scripting_ = true;
        // A swipe set for 0.51 s and picked up at 0.5167 s still ends at 0.66 s with the default
        // duration, because its events are timed from 0.51.
        Start(a, a.byFrame ? now : a.at);
        scripting_ = false;
    }
    // Due input, in time order; what is due by now reaches this frame's input stage.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& x, const Pending& y) { return x.at < y.at; });
    // The sort has to be stable: a key's press and release carry the same time and must stay in
    // the order they were queued, as must a pad's connection and its first button.
    std::size_t due = 0;
    // Queue times count from the first poll, so the origin is added back to give each event its
    // own moment on the input clock. Events still to come, such as the later moves of a swipe,
    // stay queued.
    for (; due < pending_.size() && pending_[due].at <= now + 1e-9; ++due)
        out.push_back(pending_[due].event.At(origin_.realtime + pending_[due].at));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

// Queues the events of one action, with `now` in seconds from the first poll. Nothing queued here
// reaches the game until Feed has started all due actions. A click does not go through the queue,
// so it takes effect ahead of a press due in the same frame, even one listed before it.
void Runner::Start(const Action& a, double now) {
    switch (a.kind) {
        case Action::Kind::Press:
            pending_.push_back({now, InputEvent::Down(a.point)});
            Record("input", "press " + ToString(a.point));
            break;
        case Action::Kind::Move:
            pending_.push_back({now, InputEvent::Move(a.point)});
            break;
        case Action::Kind::Release:
            pending_.push_back({now, InputEvent::Up(a.point)});
            Record("input", "release " + ToString(a.point));
            break;
        case Action::Kind::Key:
            // Both halves carry the same time, so the key is never held from one frame to the
            // next.
            pending_.push_back({now, InputEvent::KeyPress(a.key)});
            pending_.push_back({now, InputEvent::KeyRelease(a.key)});
            Record("input", "key " + std::to_string(a.key));
            break;
        case Action::Kind::Pad:
        case Action::Kind::Stick: {
            // A pad of the script's own, with an id no pad SDL opens gets in one run.
            constexpr int kScriptPad = (1 << 20) + 1;
            // Queued ahead of the first button or axis event at the same time, so the pad is
            // connected before it is used.
            if (!padConnected_) pending_.push_back({now, InputEvent::PadConnect(kScriptPad)});
            padConnected_ = true;
            if (a.kind == Action::Kind::Pad) {
                pending_.push_back({now, InputEvent::PadPress(kScriptPad, a.padButton)});
                pending_.push_back({now, InputEvent::PadRelease(kScriptPad, a.padButton)});
                Record("input", "pad " + std::to_string(static_cast<int>(a.padButton)));
            } else {
                const PadAxis x = a.rightStick ? PadAxis::RightX : PadAxis::LeftX;
                const PadAxis y = a.rightStick ? PadAxis::RightY : PadAxis::LeftY;
                // No return to the centre is queued; the stick stays where it is put until another
                // action moves it. Like a plain move, this adds no line to the timeline.
                pending_.push_back({now, InputEvent::PadMove(kScriptPad, x, a.point.x)});
                pending_.push_back({now, InputEvent::PadMove(kScriptPad, y, a.point.y)});
            }
            break;
        }
        case Action::Kind::Click: {
            // What the click sets off is the game's own doing, not the script's line.
            if (listener_) listener_->ScriptClicked(a.path);
            scripting_ = false;
            // The click runs to its end inside this call, so lines it causes stand on the timeline
            // before the "click" line below. With the flag off they are recorded but not passed to
            // the listener.
            const bool clicked = ui_.ClickPath(a.path);
            scripting_ = true;
            Record("input", "click " + a.path + (clicked ? "" : " (nothing clicked)"));
            break;
        }
        case Action::Kind::Swipe: {
            // The ball is looked up when the swipe starts, since the script gives offsets from it.
            // The points are fixed from then on: a ball that moves during the swipe is not
            // followed.
            game::GameLogic* logic = game::GameLogic::instance.Get();
            game::BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
            Camera* camera = Camera::Main();
            if (!ball || !camera) {
                Log::Warning("Scenario: a swipe with no ball to swipe; skipped");
                break;
            }
            const Vector3 onScreen = camera->WorldToScreenPoint(ball->GetTransform().Position());
            const Vector2 origin{onScreen.x, onScreen.y};
            const Vector2 from = origin + a.start, to = origin + a.end, bend = origin + a.bend;
            // One move a frame at 60 frames per second, at least four.
            const int steps = std::max(4, static_cast<int>(std::lround(a.duration * 60.0)));
            pending_.push_back({now, InputEvent::Down(from)});
            for (int k = 1; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                Vector2 p;
                // With a bend the path is two straight legs, each taking half the time. An odd
                // number of moves steps over the bend itself: of 9, the 4th is 8/9 along the first
                // leg and the 5th is 1/9 into the second.
                if (!a.hasBend)
                    p = Along(from, to, t);
                else
                    p = t <= 0.5f ? Along(from, bend, t * 2.0f) : Along(bend, to, (t - 0.5f) * 2.0f);
                pending_.push_back({now + a.duration * t, InputEvent::Move(p)});
            }
            // Has the same time as the last move, which was queued first, so the pointer reaches
            // the end point before it lifts.
            pending_.push_back({now + a.duration, InputEvent::Up(to)});
            Record("input", "swipe from " + ToString(from) + " to " + ToString(to));
            break;
        }
    }
}

void Runner::SceneLoaded(Scene& scene) {
    Record("scene", scene.Name());
}

void Runner::EndFrame() {
    Observe();
    shots_.Observe();
}

// Finds events by comparing the state at the end of this frame with `seen_`, then updates `seen_`.
// Something that changes and changes back between two looks leaves no line.
void Runner::Observe() {
    // Sound slots that started (or started again) this frame.
    if (game::SoundController* sound = game::SoundController::instance.Get()) {
        const int n = game::SoundController::kSlotCount;
        // Fills the lists on the first call only; later calls keep the values. A slot already
        // playing at the first look therefore counts as started.
        seen_.playing.resize(n, false);
        seen_.position.resize(n, 0.0f);
        for (int i = 0; i < n; ++i) {
            const auto& field = game::SoundController::kSlots[i];
            game::SoundProperties* slot = (sound->*field.field).Get();
            AudioSource* source = slot ? slot->m_AudioSource.Get() : nullptr;
            const bool playing = source && source->IsPlaying();
            const float position = playing ? source->PlaybackTime() : 0.0f;
            const float last = seen_.position[static_cast<std::size_t>(i)];
            // A looping bed that comes round again was not played again.
            const bool wrapped = source && source->Loop() && source->Clip() && last + 0.1f >= source->Clip()->Length();
            // A position that went backwards means a restart, unless a loop came round. For a
            // looping 10 s clip, going from 9.95 to 0.03 is a wrap and gives no line, while going
            // from 4.0 to 0.02 is noted as a new start.
            if (playing && (!seen_.playing[static_cast<std::size_t>(i)] || (position < last && !wrapped)))
                Record("sound", field.name);
            seen_.playing[static_cast<std::size_t>(i)] = playing;
            seen_.position[static_cast<std::size_t>(i)] = position;
        }
    }

    game::GameLogic* logic = game::GameLogic::instance.Get();
    // Without a match `seen_` keeps its match values, and the next match is compared with them.
    if (!logic) return;
    // Handles, not addresses: a new ball may take the old one's place in memory.
    game::BallController* shot = logic->m_LatestShotBC.Get();
    // A different ball as the latest shot is a new kick. The goal and miss flags are cleared so
    // that the new shot's own result is noted even if the last one ended the same way.
    if (shot && shot->Token() != seen_.shot.RawToken()) {
        seen_.shot = Handle<Component>(shot);
        seen_.goal = seen_.missed = false;
        GameObject* level = logic->level.Get();
        Record("kick", level ? level->name : "");
    }
    // Runs in the same frame as the kick above, so a shot first seen with its goal already scored
    // gives "kick" and then "goal".
    if (shot && shot->Token() == seen_.shot.RawToken()) {
        if (shot->bGoal && !seen_.goal) Record("goal", "Score " + std::to_string(logic->Score));
        if (shot->bMissed && !seen_.missed) Record("miss", "");
        seen_.goal = shot->bGoal;
        seen_.missed = shot->bMissed;
    }
    // A pickup hidden while its level stays is a pickup taken.
    const bool sameLevel = logic->level && logic->level.RawToken() == seen_.level.RawToken();
    const bool ballShown = logic->bonusBall && logic->bonusBall->ActiveSelf();
    const bool timeShown = logic->bonusTime && logic->bonusTime->ActiveSelf();
    // The level test matters because a change of level also makes the old pickups disappear, with
    // nobody having taken them.
    if (sameLevel && seen_.bonusBall && !ballShown) Record("pickup", "Bonus_Ball");
    if (sameLevel && seen_.bonusTime && !timeShown) Record("pickup", "Bonus_Time");
    seen_.level = logic->level;
    seen_.bonusBall = ballShown;
    seen_.bonusTime = timeShown;
    // Noted once when the flag rises; it must fall again before another line can follow.
    if (game::Global::m_GameOver && !seen_.gameOver) Record("gameOver", "");
    seen_.gameOver = game::Global::m_GameOver;
}

nlohmann::ordered_json Runner::Report() const {
    nlohmann::ordered_json report;
    // Frames whose input stage ran since the first one, the last included.
    report["frames"] = started_ ? lastFrame_ - origin_.frame + 1 : 0;
    const Scene* scene = engine_.ActiveScene();
    report["scene"] = {{"index", engine_.ActiveSceneIndex()}, {"name", scene ? scene->Name() : ""}};
    if (const game::GameLogic* logic = game::GameLogic::instance.Get()) {
        report["match"] = {{"gameType", GameTypeName(logic->gameType)},
                           {"Score", logic->Score},
                           {"xpCount", logic->xpCount},
                           {"currentBallCount", logic->currentBallCount},
                           {"currentTime", logic->currentTime},
                           {"gameOver", game::Global::m_GameOver},
                           {"paused", game::Global::m_IsPaused}};
        // What the pitch shows, whatever the profile says: the look the ball wears and the
        // skins of the wall figures standing on the pitch.
        const game::BallVariator* look =
            logic->m_LatestBC ? logic->m_LatestBC->GetComponent<game::BallVariator>() : nullptr;
        // Lists each skin index at most once, in rising order: the break leaves only the inner
        // loop, so three standing figures of skin 2 add a single 2.
        nlohmann::ordered_json skins = nlohmann::ordered_json::array();
        for (std::size_t skin = 0; skin < logic->m_AllObstacles.size(); ++skin)
            for (const Handle<GameObject>& figure : logic->m_AllObstacles[skin])
                if (figure && figure->ActiveInHierarchy()) {
                    skins.push_back(skin);
                    break;
                }
        // Null when there is no latest ball or it has no variator. Both arms are wrapped as JSON
        // because the two sides of a conditional need a common type.
        report["match"]["onPitch"] = {{"ball", look ? nlohmann::ordered_json(look->m_ID) : nlohmann::ordered_json()},
                                      {"wallSkins", std::move(skins)}};
    } else {
        report["match"] = nullptr;
    }
    if (const game::GameplayMenuController* hud = game::GameplayMenuController::instance.Get()) {
        auto text = [](const Handle<Text>& t) { return t ? t->text : std::string(); };
        auto shown = [](const Handle<GameObject>& o) { return o && o->ActiveInHierarchy(); };
        // One character per slot, '1' where the slot's first child is switched on: three slots
        // with the first two on give "110". It reads the child's own switch, so the marks do not
        // change when the whole counter is hidden.
        std::string marks;
        if (GameObject* counter = hud->ballCounter.Get())
            for (int i = 0; i < counter->ChildCount(); ++i) {
                GameObject* slot = counter->GetChild(i);
                marks += slot->ChildCount() > 0 && slot->GetChild(0)->ActiveSelf() ? '1' : '0';
            }
        GameObject* pause = hud->gameplayMenu ? hud->gameplayMenu->FindChild("Btn_Pause") : nullptr;
        report["hud"] = {{"score", text(hud->txt_Score)},
                         {"multiplier", text(hud->txt_MP)},
                         {"time", text(hud->txt_Time)},
                         {"ballMarks", marks},
                         {"shown",
                          {{"menu", shown(hud->gameplayMenu)},
                           {"score", shown(hud->score)},
                           {"balls", shown(hud->ballCounter)},
                           {"time", shown(hud->timeCounter)},
                           {"pauseButton", pause && pause->ActiveInHierarchy()}}}};
    } else {
        report["hud"] = nullptr;
    }
    report["profile"] = ProfileReport();
    report["panels"] = PanelsReport();
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    // Times are rounded to the millisecond, 1.23456 becoming 1.235, which keeps float noise out of
    // the report.
    for (const Event& e : events_)
        events.push_back(
            {{"frame", e.frame}, {"time", std::round(e.time * 1000.0) / 1000.0}, {"kind", e.kind}, {"name", e.name}});
    report["events"] = std::move(events);
    report["shots"] = shots_.ToJson();
    return report;
}

}  // namespace scenario

#include "app/scenario/Bot.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/input/StickPointer.h"
#include "engine/ui/Canvas.h"
#include "game/match/GameLogic.h"
#include "game/rewards/GameOverController.h"
#include "game/rewards/GameOverControllerDUV.h"
#include "game/util/Global.h"

namespace scenario {

using namespace engine;

class Bot::Source : public InputSource {
public:
    explicit Source(Bot& bot) : bot_(bot) {}
    void Poll(const InputTime& now, std::vector<InputEvent>& out) override { bot_.Feed(now, out); }

private:
    Bot& bot_;
};

namespace {
// The bot's own pad: an id no pad SDL opens would get in this run.
constexpr int kBotPad = 1 << 20;
}  // namespace

Bot::Bot(Engine& engine, InputSystem& input, std::FILE* out, std::uint32_t seed, Hand hand)
    : engine_(engine), input_(input), out_(out), source_(std::make_shared<Source>(*this)), hand_(hand) {
    // Spread the seed's bits (xorshift must not start at 0).
    std::uint32_t x = seed * 0x9E3779B9u + 0x7F4A7C15u;
    x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
    random_ = (x ^ (x >> 13)) | 1u;
    engine_.AddSystem(this);
    input_.AddSource(source_);
}

Bot::~Bot() {
    input_.RemoveSource(source_.get());
    if (padConnected_) input_.Queue(InputEvent::PadDisconnect(kBotPad));
    engine_.RemoveSystem(this);
}

bool Bot::MatchEndPanelOpen() {
    const game::GameOverController* over = game::GameOverController::instance.Get();
    const game::GameOverControllerDUV* duv = game::GameOverControllerDUV::instance.Get();
    const GameObject* a = over ? over->gameOverMenu.Get() : nullptr;
    const GameObject* b = duv ? duv->gameOverMenu.Get() : nullptr;
    return (a && a->ActiveInHierarchy()) || (b && b->ActiveInHierarchy());
}

// One xorshift step; its top 24 bits fit a float exactly and are scaled to 0 through 1, so both lo
// and hi can come up.
float Bot::Range(float lo, float hi) {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    const float t = static_cast<float>(random_ >> 8) / static_cast<float>((1u << 24) - 1u);
    return lo + (hi - lo) * t;
}

int Bot::Goals() const {
    return static_cast<int>(
        std::count_if(shots_.begin(), shots_.end(), [](const Shot& s) { return s.result == "goal"; }));
}

std::string Bot::Summary() const {
    const int n = static_cast<int>(shots_.size());
    const int goals = Goals();
    // 2 goals in 3 shots give 66.67, rounded to 67; with no shots the division is skipped.
    const int percent = n > 0 ? static_cast<int>(std::lround(100.0 * goals / n)) : 0;
    return std::to_string(n) + " shots, " + std::to_string(goals) + " goals (" + std::to_string(percent) + "%)";
}

void Bot::Feed(const InputTime& now, std::vector<InputEvent>& out) {
    now_ = now.realtime;
    if (hand_ == Hand::Pad && !padConnected_) {
        padConnected_ = true;
        out.push_back(InputEvent::PadConnect(kBotPad).At(now_));
    }
    std::size_t due = 0;
    for (; due < pending_.size() && pending_[due].at <= now_ + 1e-9; ++due)
        out.push_back(pending_[due].event.At(pending_[due].at));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

// The swipe of a player who looks at the goal: from the ball toward the goal's middle on the
// screen, with an aim to one side, a bend, a length and a speed that all vary.
void Bot::Plan(double now) {
    game::GameLogic* logic = game::GameLogic::instance.Get();
    game::BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;
    Camera* camera = Camera::Main();
    GameObject* gate = logic ? logic->gate.Get() : nullptr;
    if (!ball || !camera || !gate) return;
    const Vector3 b = camera->WorldToScreenPoint(ball->GetTransform().Position());
    const Vector3 g = camera->WorldToScreenPoint(gate->GetTransform().Position() + Vector3{0, 1.2f, 0});
    const Vector2 from{b.x, b.y};
    Vector2 up = Vector2{g.x - b.x, g.y - b.y}.Normalized();
    if (up.y <= 0.1f) up = {0, 1};
    const Vector2 side{up.y, -up.x};

    // A player's swipe grows with the picture: the bot's sizes are those of a 540 x 960 window,
    // carried to this one by the UI scale.
    const float scale = Canvas::UiScale(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) /
                        Canvas::UiScale(540.0f, 960.0f);
    current_ = Shot{};
    GameObject* level = logic->level.Get();
    current_.level = level ? level->name : "";
    current_.length = Range(250.0f, 430.0f);
    current_.seconds = Range(0.09f, 0.3f);
    current_.aim = Range(-110.0f, 110.0f);
    current_.bend = Range(0.0f, 1.0f) < 0.4f ? Range(-90.0f, 90.0f) : 0.0f;
    const float length = current_.length * scale, aim = current_.aim * scale, bendBy = current_.bend * scale;
    const Vector2 to = from + up * length + side * aim;
    const Vector2 bend = from + up * (length * 0.5f) + side * (aim * 0.5f + bendBy);
    if (hand_ == Hand::Pad) {
        PlanStick(now, from, bend, to);
        return;
    }

    const int steps = std::max(4, static_cast<int>(std::lround(current_.seconds * 60.0f)));
    pending_.push_back({now, InputEvent::Down(from)});
    for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const Vector2 p = t <= 0.5f ? from + (bend - from) * (t * 2.0f) : bend + (to - bend) * ((t - 0.5f) * 2.0f);
        pending_.push_back({now + current_.seconds * t, InputEvent::Move(p)});
    }
    pending_.push_back({now + current_.seconds, InputEvent::Up(to)});
}

// The same swipe played with the right stick, as a player would: the stick is pushed toward the
// swipe's first leg, swung toward its second halfway through and let go. The deflection sets
// the pointer's speed (a full push moves it `speed` reference pixels a second), so a swipe
// faster than a full push allows takes longer, as it would a player.
void Bot::PlanStick(double now, Vector2 from, Vector2 bend, Vector2 to) {
    const StickPointer& stick = input_.Stick();
    const float full = stick.speed * stick.pixelsPerReference;  // screen pixels a second
    if (!(full > 0.0f)) return;
    const Vector2 leg1 = bend - from, leg2 = to - bend;
    const float fastest = 2.0f * std::max(leg1.Magnitude(), leg2.Magnitude()) / full;
    // A push inside the dead zone would press nothing: no leg is slower than a clear push.
    const float shortest = std::min(leg1.Magnitude(), leg2.Magnitude());
    const float slowest = 2.0f * shortest / (full * std::min(1.0f, stick.deadZone * 1.5f));
    const float seconds = std::max(std::min(current_.seconds, slowest), fastest);
    current_.seconds = seconds;
    const float half = seconds * 0.5f;
    const Vector2 d1 = leg1 / (full * half), d2 = leg2 / (full * half);
    auto push = [&](double at, Vector2 d) {
        pending_.push_back({at, InputEvent::PadMove(kBotPad, PadAxis::RightX, d.x)});
        pending_.push_back({at, InputEvent::PadMove(kBotPad, PadAxis::RightY, d.y)});
    };
    push(now, d1);
    push(now + half, d2);
    push(now + seconds, {});
}

void Bot::Finish() {
    current_.result = goal_ ? "goal" : (out_of_play_ ? "out" : "no goal");
    shots_.push_back(current_);
    if (shotLimit_ > 0 && shots_.size() >= shotLimit_) engine_.Quit();
    if (out_) {
        const game::GameLogic* logic = game::GameLogic::instance.Get();
        std::fprintf(out_, "shot %zu %s: length %.0f px in %.2f s, aim %+.0f px, bend %+.0f px: %s (score %d)\n",
                     shots_.size(), current_.level.c_str(), current_.length, current_.seconds, current_.aim,
                     current_.bend, current_.result.c_str(), logic ? logic->Score : 0);
        std::fflush(out_);
    }
}

void Bot::EndFrame() {
    game::GameLogic* logic = game::GameLogic::instance.Get();
    game::BallController* ball = logic ? logic->m_LatestBC.Get() : nullptr;

    // The ball played last is gone: its shot is over.
    if (ball_.RawToken() && !ball_ && kicked_) {
        Finish();
        kicked_ = false;
    }
    // The match is over: the last shot counts as it stands.
    if (game::Global::m_GameOver && kicked_) {
        if (ball && ball->Token() == ball_.RawToken()) {
            goal_ = goal_ || ball->bGoal;
            out_of_play_ = out_of_play_ || ball->bMissed;
        }
        Finish();
        kicked_ = false;
    }
    // A shot limit beyond what the match has (a Tournament's balls, a TimeAttack's minute) ends
    // the run with the match, once its end panel is up: nobody is left to press a button.
    if (shotLimit_ > 0 && game::Global::m_GameOver && MatchEndPanelOpen()) engine_.Quit();
    if (!ball || game::Global::m_GameOver) return;
    if (ball->Token() != ball_.RawToken()) {
        if (kicked_) Finish();  // replaced before it was cleared (a repeated tutorial step)
        ball_ = Handle<Component>(ball);
        planned_ = kicked_ = goal_ = out_of_play_ = false;
        aimUntil_ = now_ + Range(0.4f, 1.2f);
    }
    if (ball->bKicked) {
        kicked_ = true;
        goal_ = goal_ || ball->bGoal;
        out_of_play_ = out_of_play_ || ball->bMissed;
        return;
    }
    // A swipe that did not kick (too early, paused) is tried again after another look.
    if (planned_ && pending_.empty() && !ball->bClicked && now_ > aimUntil_ + 1.0) {
        planned_ = false;
        aimUntil_ = now_ + Range(0.4f, 1.2f);
    }
    if (!planned_ && logic->bCanPlay && !game::Global::m_IsPaused && ball->HasStarted() && now_ >= aimUntil_) {
        planned_ = true;
        Plan(now_);
    }
}

}  // namespace scenario

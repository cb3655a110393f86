#pragma once
// The autoplay bot: plays the match with human-like swipes (a pause to aim, varied speed,
// length and bend, aimed from the ball toward the goal), one line per shot and a summary.
// It drives the pointer, or a gamepad's right stick, through an input source, so it plays
// headless or in a window alike.
// Its choices come from a generator of its own: a player does not draw from the game's
// random sequence, so the game's chances are the same with the bot, a script or a replay.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/input/InputEvent.h"

namespace engine {
class InputSystem;
}

namespace scenario {

class Bot : public engine::EngineSystem {
public:
    // How the bot plays: with the pointer (a mouse or a finger), or with a gamepad's right
    // stick (a pad of its own, connected when the bot starts).
    enum class Hand { Pointer, Pad };
    // Lines go to `out` (none when null); `seed` sets the bot's own choices.
    Bot(engine::Engine& engine, engine::InputSystem& input, std::FILE* out = stdout, std::uint32_t seed = 1,
        Hand hand = Hand::Pointer);
    ~Bot() override;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    void EndFrame() override;

    struct Shot {
        std::string level;
        float length = 0, seconds = 0, aim = 0, bend = 0;
        std::string result;  // "goal", "out" or "no goal"
    };
    const std::vector<Shot>& Shots() const { return shots_; }
    int Goals() const;
    // "N shots, G goals (R%)".
    std::string Summary() const;
    // Ends the run (Engine::Quit) once this many shots have played out, or the match has ended
    // before that (its end panel is open); 0: no limit.
    void SetShotLimit(std::size_t shots) { shotLimit_ = shots; }

private:
    class Source;
    friend class Source;
    void Feed(const engine::InputTime& now, std::vector<engine::InputEvent>& out);
    void Plan(double now);
    void PlanStick(double now, engine::Vector2 from, engine::Vector2 bend, engine::Vector2 to);
    void Finish();
    static bool MatchEndPanelOpen();
    // [lo, hi], from the bot's own generator.
    float Range(float lo, float hi);

    struct Pending {
        double at;
        engine::InputEvent event;
    };
    engine::Engine& engine_;
    engine::InputSystem& input_;
    std::FILE* out_;
    std::shared_ptr<Source> source_;
    std::vector<Pending> pending_;
    std::vector<Shot> shots_;
    // The ball being played and what it did.
    engine::Handle<engine::Component> ball_;
    bool planned_ = false;
    double aimUntil_ = 0.0;
    bool kicked_ = false;
    bool goal_ = false;
    bool out_of_play_ = false;
    Shot current_;
    double now_ = 0.0;
    std::uint32_t random_;
    std::size_t shotLimit_ = 0;
    Hand hand_;
    bool padConnected_ = false;
};

}  // namespace scenario

/*
 * Carries the match's events to its listeners and puts the match's questions to them. Events go
 * through Tell, which walks a copy of the engine's listener list, while questions walk the live
 * list and mostly stop at the first useful answer. Nothing here sorts at the time of a call: the
 * order of the calls rests on Join putting each listener in its place by rank.
 */
#include "game/match/MatchEvents.h"

#include <algorithm>
#include <array>

namespace game::MatchEvents {

using namespace engine;

namespace {

std::vector<MatchListener*>& List() {
    return Engine::Current().Enabled<MatchListener>();
}

// Each event tells the listeners as they were when it began: one that joins or leaves while
// it is being told (a panel shown by an earlier listener) is heard from the next event on.
template <class Fn>
void Tell(Fn&& fn) {
    // A reference to the live list, kept beside the copy: the search before each call looks here,
    // so a listener that has left meanwhile is compared by address only and never called.
    const std::vector<MatchListener*>& list = List();
    constexpr std::size_t kInline = 16;
    if (list.size() <= kInline) {
        // Up to 16 listeners are copied to the stack, so an event sent every frame allocates no
        // memory for its copy; a longer list takes the vector below.
        std::array<MatchListener*, kInline> now{};
        std::copy(list.begin(), list.end(), now.begin());
        // Fixed before the first call, as the live list may grow during the loop. With 3
        // listeners, a fourth that joins does not move the end from 3, and the null slots beyond
        // are not reached.
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i)
            if (std::find(list.begin(), list.end(), now[i]) != list.end()) fn(*now[i]);
        return;
    }
    const std::vector<MatchListener*> now = list;
    for (MatchListener* l : now)
        if (std::find(list.begin(), list.end(), l) != list.end()) fn(*l);
}

// Walks the live list with no copy, so a question must not make a listener join or leave: that
// would invalidate the loop's iterators.
template <class Fn>
bool Any(Fn&& fn) {
    for (const MatchListener* l : List())
        if (fn(*l)) return true;
    return false;
}

}  // namespace

const std::vector<MatchListener*>& Listeners() {
    return List();
}

// Joining twice changes nothing, so a listener is not called twice for one event.
void Join(MatchListener& listener) {
    std::vector<MatchListener*>& list = List();
    if (std::find(list.begin(), list.end(), &listener) != list.end()) return;
    // upper_bound gives the place after the last listener of equal rank, which keeps the order of
    // joining. With Achievements, Hud, Sound in the list, a second Hud goes in at index 2, before
    // Sound.
    const auto after = std::upper_bound(list.begin(), list.end(), listener.ListenerRank(),
                                        [](MatchListener::Rank r, const MatchListener* l) { return r < l->ListenerRank(); });
    list.insert(after, &listener);
}

void Leave(MatchListener& listener) {
    // A listener may outlive the engine it joined (its own teardown).
    if (Engine* engine = Engine::CurrentOrNull()) std::erase(engine->Enabled<MatchListener>(), &listener);
}

void Start(const MatchStart& e) {
    Tell([&](MatchListener& l) { l.OnMatchStart(e); });
}
void Kick(const MatchKick& e) {
    Tell([&](MatchListener& l) { l.OnKick(e); });
}
void Goal(const MatchGoal& e) {
    Tell([&](MatchListener& l) { l.OnGoal(e); });
}
void Score(std::int32_t score) {
    Tell([&](MatchListener& l) { l.OnScore(score); });
}
void Multiplier(std::int32_t multiplier) {
    Tell([&](MatchListener& l) { l.OnMultiplier(multiplier); });
}
void Miss(const MatchMiss& e) {
    Tell([&](MatchListener& l) { l.OnMiss(e); });
}
void Bonus(const MatchBonus& e) {
    Tell([&](MatchListener& l) { l.OnBonus(e); });
}
void Clock(const MatchClock& e) {
    Tell([&](MatchListener& l) { l.OnClock(e); });
}
void GameOver(const MatchOver& e) {
    Tell([&](MatchListener& l) { l.OnGameOver(e); });
}
void BallCounted(std::int32_t ball) {
    Tell([&](MatchListener& l) { l.OnBallCounted(ball); });
}
void End(const MatchEnd& e) {
    Tell([&](MatchListener& l) { l.OnMatchEnd(e); });
}
void Revive(const MatchRevive& e) {
    Tell([&](MatchListener& l) { l.OnRevive(e); });
}
// The event of leaving the match; the overload that takes a listener removes it from the list.
void Leave() {
    Tell([&](MatchListener& l) { l.OnLeave(); });
}
void Sound(const MatchSoundCue& cue) {
    Tell([&](MatchListener& l) { l.OnSound(cue); });
}

bool Back(const MatchBack& e) {
    bool answered = false;
    // Tell cannot be stopped half way, so the flag keeps the listeners after the answering one
    // from being offered the key.
    Tell([&](MatchListener& l) {
        if (!answered) answered = l.OnBack(e);
    });
    return answered;
}

bool ShowsMatchEnd() {
    return Any([](const MatchListener& l) { return l.ShowsMatchEnd(); });
}
bool OffersPause() {
    return Any([](const MatchListener& l) { return l.OffersPause(); });
}
bool HoldsPresses() {
    return Any([](const MatchListener& l) { return l.HoldsPresses(); });
}

// The first listener in rank order that shows the mark decides.
const Transform* BallMarkAt(std::int32_t ball) {
    for (const MatchListener* l : List())
        if (const Transform* at = l->BallMarkAt(ball)) return at;
    return nullptr;
}

// A sum over the listeners, so 0 when none of them has a clip for the cue.
int ClipCount(MatchCue cue) {
    int clips = 0;
    for (const MatchListener* l : List()) clips += l->ClipCount(cue);
    return clips;
}

}  // namespace game::MatchEvents

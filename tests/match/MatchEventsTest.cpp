// The match's listeners: who hears an event, and in which order.
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/match/MatchEvents.h"
#include "game/rewards/GameOverController.h"
#include "game/rewards/GameOverControllerDUV.h"
#include "game/rewards/MatchAchievements.h"
#include "tests/harness/Harness.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::MatchCue;
using game::MatchListener;
namespace events = game::MatchEvents;
using Rank = MatchListener::Rank;

// Writes "<name> <event>" for each event it hears; answers the back key when asked to.
class Recorder : public Component, public MatchListener {
public:
    explicit Recorder(Rank rank) : MatchListener(rank) {}
    // Joining and leaving hang on the component's own enable and disable calls, so SetEnabled,
    // SetActive and Destroy all change the list without a further call from the test.
    void OnEnable() override { events::Join(*this); }
    void OnDisable() override { events::Leave(*this); }

    // The line is written before onHeard runs, so a listener that changes the list from its hook
    // is already on record as having heard the event.
    void Note(const char* what) {
        heard->push_back(name + " " + what);
        if (onHeard) onHeard();
    }
    void OnMatchStart(const game::MatchStart&) override { Note("start"); }
    void OnKick(const game::MatchKick&) override { Note("kick"); }
    void OnGoal(const game::MatchGoal&) override { Note("goal"); }
    void OnScore(std::int32_t) override { Note("score"); }
    void OnMultiplier(std::int32_t) override { Note("multiplier"); }
    void OnMiss(const game::MatchMiss&) override { Note("miss"); }
    void OnBonus(const game::MatchBonus&) override { Note("bonus"); }
    void OnClock(const game::MatchClock&) override { Note("clock"); }
    void OnGameOver(const game::MatchOver&) override { Note("over"); }
    void OnBallCounted(std::int32_t) override { Note("counted"); }
    void OnMatchEnd(const game::MatchEnd&) override { Note("end"); }
    void OnRevive(const game::MatchRevive&) override { Note("revive"); }
    void OnLeave() override { Note("leave"); }
    void OnSound(const game::MatchSoundCue&) override { Note("sound"); }
    // The line is written whatever the answer, so a test sees who was asked as well as who took
    // the key.
    bool OnBack(const game::MatchBack&) override {
        Note("back");
        return takesBack;
    }

    std::string name;
    // Null until MatchEventsTest::Add fills it in, and Note does not check it: a recorder has to
    // be made through Add before any event is sent.
    std::vector<std::string>* heard = nullptr;
    std::function<void()> onHeard;
    bool takesBack = false;
};

// The recorders of a test write into one shared list, so the order of its lines is the order in
// which the event was delivered, across listeners.
class MatchEventsTest : public harness::EngineTest {
protected:
    Recorder& Add(const std::string& name, Rank rank) {
        // The name serves twice: the object carries it, so GameObject::Find can reach the
        // recorder, and it starts each line the recorder writes.
        Recorder& r = Make(name).AddComponent<Recorder>(rank);
        r.name = name;
        r.heard = &heard;
        return r;
    }
    // The lines of one full round: Heard("goal") gives "achievements goal", "panel goal" and so on
    // to "pause goal". It fits just those tests that have added all six names.
    std::vector<std::string> Heard(const char* event) const {
        std::vector<std::string> out;
        for (const std::string& n : order) out.push_back(n + " " + event);
        return out;
    }

    std::vector<std::string> heard;
    // The ranks' order, whatever order the listeners joined in.
    const std::vector<std::string> order = {"achievements", "panel", "platform", "hud", "sound", "pause"};
};

TEST_F(MatchEventsTest, EveryEventReachesTheListenersInRankOrderAndADisabledOneHearsNothing) {
    // Joined out of order, with a second HUD after the first to show that a rank keeps the
    // order of joining.
    Add("sound", Rank::Sound);
    Add("pause", Rank::Pause);
    Recorder& hud = Add("hud", Rank::Hud);
    Add("platform", Rank::PlatformPanel);
    Add("panel", Rank::Panel);
    Add("achievements", Rank::Achievements);

    // One row per event. The values sent do not matter to the recorders, which write the event's
    // name alone.
    struct Case {
        const char* event;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"start", [] { events::Start({GameType::Tournament}); }},
        {"kick", [] { events::Kick({GameType::Tournament, 5}); }},
        {"goal", [] { events::Goal({GameType::Tournament}); }},
        {"score", [] { events::Score(3); }},
        {"multiplier", [] { events::Multiplier(2); }},
        {"miss", [] { events::Miss({GameType::TimeAttack}); }},
        {"bonus", [] { events::Bonus({"Ball", 4}); }},
        {"clock", [] { events::Clock({12.5f, false}); }},
        {"over", [] { events::GameOver({GameType::Tournament, 9}); }},
        {"counted", [] { events::BallCounted(2); }},
        {"end", [] { events::End({GameType::Tournament, 9, false}); }},
        {"revive", [] { events::Revive({GameType::Tournament, 5}); }},
        {"leave", [] { events::Leave(); }},
        {"sound", [] { events::Sound(MatchCue::Kick); }},
        {"back", [] { events::Back({false, true}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Emptied before each event, so the comparison of whole lists also shows that nobody heard
        // it twice and that no other event came along with it.
        heard.clear();
        c.send();
        EXPECT_EQ(heard, Heard(c.event));
    }

    // Disabling calls OnDisable and so takes the recorder out of the list; the other five keep
    // their order around the gap.
    hud.SetEnabled(false);
    heard.clear();
    events::Score(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements score", "panel score", "platform score", "sound score",
                                               "pause score"}));

    // Back on: in its rank again, not at the end.
    hud.SetEnabled(true);
    heard.clear();
    events::Score(5);
    EXPECT_EQ(heard, Heard("score"));

    // An inactive object's listener is as good as disabled; a destroyed one is gone for good.
    hud.GetGameObject().SetActive(false);
    GameObject::Destroy(GameObject::Find("sound"));
    // The frame lets the destruction be carried out, so that the recorder has left before the next
    // event is sent.
    Frames(1);
    heard.clear();
    events::Score(6);
    // Of the six, the HUD is inactive and the sound recorder destroyed, which leaves four.
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements score", "panel score", "platform score", "pause score"}));
}

TEST_F(MatchEventsTest, AListenerDisabledByAnEarlierOneDuringAnEventIsNotToldOfIt) {
    Recorder& first = Add("achievements", Rank::Achievements);
    Recorder& later = Add("hud", Rank::Hud);
    Recorder& joined = Add("sound", Rank::Sound);
    // It joined when it was added and leaves again here, so it is outside the list when the goal
    // is sent.
    joined.SetEnabled(false);
    // Runs in the middle of the goal's round. The HUD was in the list when the round began and its
    // turn is still to come, so it has to be skipped there. The sound recorder ranks after the one
    // now speaking, so a plain walk over the changed list would reach it; it must not hear this
    // goal.
    first.onHeard = [&] {
        later.SetEnabled(false);
        joined.SetEnabled(true);
    };
    events::Goal({GameType::Tournament});
    // The one that joined meanwhile hears from the next event on.
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements goal"}));
    // Without the hook the second goal changes nothing. It shows the state the first one left: the
    // HUD out, the sound recorder in.
    first.onHeard = nullptr;
    heard.clear();
    events::Goal({GameType::Tournament});
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements goal", "sound goal"}));
}

TEST_F(MatchEventsTest, TheBackKeyStopsAtTheFirstListenerThatAnswersIt) {
    Add("achievements", Rank::Achievements);
    Recorder& hud = Add("hud", Rank::Hud);
    Add("pause", Rank::Pause);
    // Nobody takes the key, so all three are asked in rank order and the sender is told false.
    EXPECT_FALSE(events::Back({}));
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements back", "hud back", "pause back"}));

    // Now the round ends at the HUD: the pause recorder, next in rank, is not asked, and the
    // sender is told true.
    hud.takesBack = true;
    heard.clear();
    EXPECT_TRUE(events::Back({}));
    EXPECT_EQ(heard, (std::vector<std::string>{"achievements back", "hud back"}));
}

// The real stadium: its listeners join as it is built, in the documented order, and the menu
// keeps only the sound controller, which lives across scenes.
TEST_F(MatchTest, TheStadiumsListenersAreInTheListInRankOrder) {
    StartMatch(GameType::Tournament);
    std::vector<std::string> kinds;
    for (const MatchListener* l : events::Listeners()) {
        // Each listener is known by its concrete type. One of an unexpected type is not dropped
        // but added under its typeid name, so the comparison fails and says what joined.
        if (dynamic_cast<const game::MatchAchievements*>(l)) kinds.push_back("achievements");
        else if (dynamic_cast<const game::GameOverController*>(l)) kinds.push_back("panel");
        else if (dynamic_cast<const game::GameOverControllerDUV*>(l)) kinds.push_back("platform panel");
        else if (dynamic_cast<const game::GameplayMenuController*>(l)) kinds.push_back("hud");
        else if (dynamic_cast<const game::SoundController*>(l)) kinds.push_back("sound");
        else if (dynamic_cast<const game::PauseMenuController*>(l)) kinds.push_back("pause");
        else kinds.push_back(typeid(*l).name());
    }
    // Equal lists mean that each of the six joined exactly once, besides being in order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"achievements", "panel", "platform panel", "hud", "sound", "pause"}));

    Logic()->LoadMenu(0.0f);
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneIndex() == 0; }, 10));
    // One more frame after the scene index changes, for the stadium's listeners to leave the list.
    Frames(1);
    // Fatal on purpose: front() on the next line must not be called on an empty list.
    ASSERT_EQ(events::Listeners().size(), 1u);
    EXPECT_NE(dynamic_cast<const game::SoundController*>(events::Listeners().front()), nullptr);
}

}  // namespace
}  // namespace matchtest

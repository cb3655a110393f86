// The tutorial says what each step is for, and where it stands, for the whole step.
#include "game/ui/TutorialSteps.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

using game::TutorialSteps;

TEST_F(MatchTest, EachTutorialStepShowsItsLineAndCountAndOtherMatchesShowNone) {
    StartMatch(GameType::Tutorial);
    WaitForPlay();
    TutorialSteps* steps = GameObject::FindObjectOfType<TutorialSteps>();
    ASSERT_NE(steps, nullptr);
    for (int step = 0; step < TutorialSteps::kSteps; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            Logic()->DestroyLevel();  // as the fade does at the end of a shot
            ASSERT_TRUE(RunUntil([&] { return Logic()->level && Logic()->levelNum == step; }, 10));
            Frames(1);
        }
        ASSERT_TRUE(steps->m_Panel->ActiveInHierarchy());
        EXPECT_EQ(steps->m_Step->text, "STEP " + std::to_string(step + 1) + " / 3");
        EXPECT_EQ(steps->m_Line->text, TutorialSteps::Line(step));
        EXPECT_FALSE(steps->m_Line->text.empty());
        EXPECT_LE(steps->m_Line->text.size(), 32u) << "one short line";
    }
    StartMatch(GameType::Practice);
    Frames(2);
    steps = GameObject::FindObjectOfType<TutorialSteps>();
    ASSERT_NE(steps, nullptr);
    EXPECT_FALSE(steps->m_Panel->ActiveInHierarchy());
}

}  // namespace
}  // namespace matchtest

// A modal card over the stadium takes the ball's presses: no swipe kicks while it is open.
#include "engine/ui/Overlay.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

class OverlaySwipeTest : public MatchTest {};

TEST_F(OverlaySwipeTest, NoSwipeKicksUnderAModalCardAndTheNextOneAfterItDoes) {
    StartMatch(GameType::Tournament);
    WaitForPlay();
    BallController* ball = Ball();
    ASSERT_NE(ball, nullptr);

    GameObject& card = Overlay::OpenLayer("Card", true);
    Swipe(340, 0, 9);
    Frames(12);
    EXPECT_FALSE(ball->bKicked);
    EXPECT_FALSE(ball->bClicked);
    EXPECT_EQ(Logic()->currentBallCount, 5);

    Overlay::CloseLayer(card);
    Frames(1);
    Swipe(340, 0, 9);
    EXPECT_TRUE(RunUntil([&] { return ball->bKicked; }, 20));
}

}  // namespace
}  // namespace matchtest

// The kick's numbers, worked out by hand from the swipe rules for a table of swipes with known
// press, bend and release points and times: the forward part from the swipe's time, the upward
// part from its length, the sideways part from the bend point's offset, the wind from the
// release's offset from the bend point. The rules count pixels of the 640 x 960 reference screen
// (a window's pixels over the UI scale, the smaller of width / 640 and height / 960; the width and
// height scales are then 1), so each swipe is given in reference pixels and made on the screen in
// that many of its own pixels times its scale: 1 for 720x960 and 640x1200, 1.6875 for 1080x1920.
// Each part is checked on the shot log and on the ball's velocity just after the kick (the
// impulse along the ball's own axes).
#include <cmath>

#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

struct SwipeCase {
    const char* name;
    int width, height;
    float scale;  // screen pixels per reference pixel, by hand
    // Offsets from the press point (on the ball), in pixels, and seconds from the press.
    std::vector<std::pair<double, Vector2>> moves;
    double releaseAt;
    Vector2 release;
    // By hand; see each case.
    float F, U, S, wind;
};

// Kick parameters set for the test, so a retune of data/match.json leaves the sums alone:
// forward 4..9 (capacity 1.6), up 0.3..3.1 (0.009), side -2..2 (0.010), wind -5.5..5.5 (0.07).
void SetKickParameters(BallController& ball) {
    ball.forwardKick = {4.0f, 9.0f, 1.6f};
    ball.upKick = {0.3f, 3.1f, 0.009f};
    ball.sideKick = {-2.0f, 2.0f, 0.010f};
    ball.windRes = {-5.5f, 5.5f, 0.07f};
}

const SwipeCase kSwipes[] = {
    // Straight (8 px of drift stays under the 10 px bend step): no bend, the release is the bend
    // point. L = sqrt(8^2 + 300^2) = 300.1066; F = 1.6 / 0.2 = 8; U = 300.1066 * 0.009 = 2.70096;
    // S = 8 * 0.010 = 0.08.
    {"straight, 720x960", 720, 960, 1.0f, {{0.1, {4, 150}}}, 0.2, {8, 300}, 8.0f, 2.700960f, 0.08f, 0.0f},
    // The same swipe on a big screen, 1.6875 times as many pixels: the same kick.
    {"straight, 1080x1920", 1080, 1920, 1.6875f, {{0.1, {4, 150}}}, 0.2, {8, 300}, 8.0f, 2.700960f, 0.08f, 0.0f},
    // Slow: 1.6 / 0.45 = 3.556, up to the minimum 4. L = 200, U = 1.8.
    {"slow, 720x960", 720, 960, 1.0f, {{0.2, {0, 100}}}, 0.45, {0, 200}, 4.0f, 1.8f, 0.0f, 0.0f},
    // Fast and long: 1.6 / 0.1 = 16, down to 9; U = 400 * 0.009 = 3.6, down to 3.1.
    {"fast and long, 720x960", 720, 960, 1.0f, {{0.05, {0, 200}}}, 0.1, {0, 400}, 9.0f, 3.1f, 0.0f, 0.0f},
    // Bent left then back: the first move fixes the side ("Right") and the bend point at
    // (-80, 150); the move to -60 is not a further step of more than 10 px. L = (|(-50, 320)| +
    // |(-80, 150)|) / 2 = (323.8827 + 170) / 2 = 246.9413; U = 2.222472; S = -80 * 0.010 = -0.8;
    // wind = (-50 - -80) * 0.07 = 2.1.
    {"bent left, 720x960", 720, 960, 1.0f, {{0.1, {-80, 150}}, {0.15, {-60, 250}}}, 0.2, {-50, 320}, 8.0f, 2.222472f,
     -0.8f, 2.1f},
    {"bent left, 1080x1920", 1080, 1920, 1.6875f, {{0.1, {-80, 150}}, {0.15, {-60, 250}}}, 0.2, {-50, 320}, 8.0f,
     2.222472f, -0.8f, 2.1f},
    // Far out and back: S = -300 * 0.010 = -3, held at -2; wind = 100 * 0.07 = 7, held at 5.5.
    // L = (|(-200, 350)| + |(-300, 100)|) / 2 = (403.1129 + 316.2278) / 2 = 359.6703, U = 3.237
    // held at 3.1; F = 1.6 / 0.25 = 6.4.
    {"far out and back, 720x960", 720, 960, 1.0f, {{0.08, {-300, 100}}}, 0.25, {-200, 350}, 6.4f, 3.1f, -2.0f, 5.5f},
    // Straight on the tall screen: F = 1.6 / 0.16 = 10, held at 9; L = |(-6, 300)| = 300.06,
    // U = 300.06 * 0.009 = 2.70054; S = -6 * 0.010 = -0.06.
    {"straight, 640x1200", 640, 1200, 1.0f, {{0.08, {-3, 150}}}, 0.16, {-6, 300}, 9.0f, 2.700540f, -0.06f, 0.0f},
    // Bent right on the tall screen: side "Left" at (40, 120), then (70, 200) is a further step;
    // L = (|(20, 330)| + |(70, 200)|) / 2 = (330.6055 + 211.8962) / 2 = 271.2509; U = 271.2509 *
    // 0.009 = 2.441258; S = 70 * 0.010 = 0.7; wind = (20 - 70) * 0.07 = -3.5; F = 1.6 / 0.3 =
    // 5.3333.
    {"bent right, 640x1200", 640, 1200, 1.0f, {{0.1, {40, 120}}, {0.15, {70, 200}}}, 0.3, {20, 330}, 5.333333f,
     2.441258f, 0.7f, -3.5f},
};

class KickNumbersTest : public MatchTest {};

TEST_F(KickNumbersTest, EachPartOfTheKickFollowsTheSwipeAsWorkedOutByHand) {
    for (const SwipeCase& c : kSwipes) {
        SCOPED_TRACE(c.name);
        Screen::SetSize(c.width, c.height);
        Camera::SetScreenSize(c.width, c.height);
        StartMatch(GameType::Tournament);
        WaitForPlay();
        BallController* ball = Ball();
        ASSERT_NE(ball, nullptr);
        SetKickParameters(*ball);
        const Vector2 p = BallOnScreen();
        // Between frames (every 1/60 s), so no time is moved to a frame's edge.
        const double t0 = 0.005;
        ScriptedInput& s = Script();
        s.PressAt(t0, p);
        for (const auto& [at, offset] : c.moves) s.MoveAt(t0 + at, p + offset * c.scale);
        s.ReleaseAt(t0 + c.releaseAt, p + c.release * c.scale);
        ASSERT_TRUE(RunUntil([&] { return ball->bKicked; }, 60));

        const BallController::KickRecord& kick = ball->m_LastKick;
        EXPECT_NEAR(kick.duration, c.releaseAt, 1e-5);
        EXPECT_NEAR(kick.forward, c.F, 1e-4f);
        EXPECT_NEAR(kick.up, c.U, 1e-4f);
        EXPECT_NEAR(kick.side, c.S, 1e-4f);
        EXPECT_NEAR(kick.wind, c.wind, 1e-4f);
        EXPECT_NEAR(ball->windResistance, c.wind, 1e-4f);
        // The impulse, along the ball's prepared axes, before any physics step moved it on.
        const Quaternion axes = ball->startRot;
        const Vector3 v = ball->m_Rbdoy->Velocity();
        const float mass = ball->m_Rbdoy->mass;
        EXPECT_NEAR(Vector3::Dot(v, axes * Vector3::Forward()) * mass, c.F, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(v, axes * Vector3::Up()) * mass, c.U, 1e-3f);
        EXPECT_NEAR(Vector3::Dot(v, axes * Vector3::Right()) * mass, c.S, 1e-3f);
    }
    Screen::SetSize(540, 960);
    Camera::SetScreenSize(540, 960);
}

}  // namespace
}  // namespace matchtest

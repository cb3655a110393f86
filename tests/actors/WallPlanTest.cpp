// Where the level walls stand, for every level of the shipped tuning file.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "scenes/Actors.h"
#include "scenes/MatchTuning.h"
#include "scenes/Stadium.h"

namespace {

using scenes::LevelKind;

TEST(WallPlanTest, EveryWallStandsAFreeKickDistanceAwayAndFitsThePool) {
    const scenes::MatchTuning tuning = scenes::MatchTuning::Load(scenes::MatchTuning::DefaultFile());
    int moving = 0, walls = 0;
    const struct {
        const std::vector<scenes::LevelSpot>* spots;
        LevelKind kind;
    } lists[] = {{&tuning.levels, LevelKind::Tournament},
                 {&tuning.practiceLevels, LevelKind::Practice},
                 {&tuning.tutorialLevels, LevelKind::Tutorial}};
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.spots->size(); ++i) {
            SCOPED_TRACE(std::to_string(static_cast<int>(list.kind)) + "/" + std::to_string(i));
            const scenes::LevelSpot& spot = (*list.spots)[i];
            const scenes::WallPlan plan = scenes::PlanWall(spot, tuning.ballRadius, list.kind, static_cast<int>(i));
            ASSERT_LE(static_cast<int>(plan.points.size()), scenes::kWallFiguresPerSkin);
            if (plan.points.empty()) continue;
            ++walls;
            moving += plan.moving ? 1 : 0;
            const engine::Vector3 ball = scenes::BallSpotPosition(spot, tuning.ballRadius);
            engine::Vector3 middle{};
            for (const engine::Vector3& p : plan.points) middle = middle + p / static_cast<float>(plan.points.size());
            EXPECT_NEAR(engine::Vector2::Distance({middle.x, middle.z}, {ball.x, ball.z}), 9.15f, 0.01f);
            EXPECT_EQ(middle.y, 0.0f);
            // Between the ball and the goal line, inside the goal's width seen from the ball.
            EXPECT_LT(middle.z, 0.0f);
            EXPECT_GT(middle.z, ball.z);
            // Facing the goal, so the figures (built facing -z) look at the ball.
            const engine::Vector3 ahead = plan.facing * engine::Vector3::Forward();
            EXPECT_GT(ahead.z, 0.5f);
        }
    }
    EXPECT_GT(walls, 5);
    EXPECT_GT(moving, 0);  // some walls step sideways
}

TEST(WallPlanTest, TheTutorialStartsWithoutAWallAndGrowsOne) {
    scenes::LevelSpot spot;
    spot.distance = 18.0f;
    EXPECT_TRUE(scenes::PlanWall(spot, 0.11f, LevelKind::Tutorial, 0).points.empty());
    EXPECT_EQ(scenes::PlanWall(spot, 0.11f, LevelKind::Tutorial, 1).points.size(), 2u);
    EXPECT_EQ(scenes::PlanWall(spot, 0.11f, LevelKind::Tutorial, 2).points.size(), 3u);
}

TEST(WallPlanTest, TheFirstPracticeSpotLeavesALaneToTheMiddleOfTheGoal) {
    const scenes::MatchTuning tuning = scenes::MatchTuning::Load(scenes::MatchTuning::DefaultFile());
    ASSERT_FALSE(tuning.practiceLevels.empty());
    const scenes::LevelSpot& spot = tuning.practiceLevels[0];
    const scenes::WallPlan plan = scenes::PlanWall(spot, tuning.ballRadius, LevelKind::Practice, 0);
    ASSERT_FALSE(plan.points.empty());
    // Every figure stands clear of the straight line from the ball to the middle of the goal,
    // by more than half a figure and the ball.
    const engine::Vector3 ball = scenes::BallSpotPosition(spot, tuning.ballRadius);
    const engine::Vector3 lane = engine::Vector3{-ball.x, 0.0f, -ball.z}.Normalized();
    for (const engine::Vector3& p : plan.points) {
        const engine::Vector3 d{p.x - ball.x, 0.0f, p.z - ball.z};
        const float off = std::fabs(d.x * lane.z - d.z * lane.x);
        EXPECT_GT(off, 0.35f + tuning.ballRadius);
    }
}

}  // namespace

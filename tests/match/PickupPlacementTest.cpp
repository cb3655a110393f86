// Where the pickups stand on the screen: a token the player can aim at, clear of the goal frame
// and the boards behind it, on every level of the list they show on.
#include <algorithm>
#include <string>

#include "engine/render/Renderer.h"
#include "tests/match/MatchFixture.h"

namespace matchtest {
namespace {

struct ScreenBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(const Vector3& world) {
        const Vector3 p = Camera::Main()->WorldToScreenPoint(world);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    void AddBox(const Vector3& lo, const Vector3& hi) {
        for (int i = 0; i < 8; ++i) Add({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    }
    bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    std::string Text() const {
        return "[" + std::to_string(x0) + ", " + std::to_string(y0) + "]-[" + std::to_string(x1) + ", " +
               std::to_string(y1) + "]";
    }
};

// The pickup's token and label as drawn, at the top and the bottom of its bob.
ScreenBox PickupOnScreen(GameObject& pickup) {
    ScreenBox box;
    for (MeshRenderer* r : pickup.GetComponentsInChildren<MeshRenderer>()) {
        if (r->GetGameObject().name == "Glow") continue;  // a soft light around it, not the token
        const MeshFilter* filter = r->GetGameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        Vector3 lo, hi;
        filter->mesh->Bounds(lo, hi);
        const Transform& t = r->GetTransform();
        for (float bob : {-0.05f, 0.05f})
            for (int i = 0; i < 8; ++i)
                box.Add(t.TransformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}) +
                        Vector3{0, bob, 0});
    }
    return box;
}

TEST_F(MatchTest, EveryTournamentPickupStandsClearOfTheGoalFrameAndTheBoards) {
    StartMatch(GameType::Tournament);
    GameLogic& logic = *Logic();
    for (int i = 0; i < static_cast<int>(logic.levels.size()); ++i) {
        SCOPED_TRACE("Level_" + std::to_string(i));
        logic.DestroyLevel();
        logic.levelNum = i;
        Frames(2);
        ASSERT_TRUE(logic.level);
        GameObject* pickup = logic.bonusBall.Get();
        ASSERT_NE(pickup, nullptr);
        ASSERT_TRUE(pickup->ActiveSelf());
        const ScreenBox token = PickupOnScreen(*pickup);
        ASSERT_LT(token.x0, token.x1);
        const Vector3 g = logic.gate->GetTransform().Position();
        constexpr float hw = 3.66f, t = 0.12f, bar = 2.44f;
        ScreenBox left, right, crossbar, boards;
        left.AddBox(g + Vector3{-hw - t, 0, 0}, g + Vector3{-hw, bar + t, t});
        right.AddBox(g + Vector3{hw, 0, 0}, g + Vector3{hw + t, bar + t, t});
        crossbar.AddBox(g + Vector3{-hw, bar, 0}, g + Vector3{hw, bar + t, t});
        boards.AddBox(g + Vector3{-30, 0, 6}, g + Vector3{30, 1, 6});
        EXPECT_FALSE(token.Overlaps(left)) << token.Text() << " and the left post " << left.Text();
        EXPECT_FALSE(token.Overlaps(right)) << token.Text() << " and the right post " << right.Text();
        EXPECT_FALSE(token.Overlaps(crossbar)) << token.Text() << " and the bar " << crossbar.Text();
        EXPECT_FALSE(token.Overlaps(boards)) << token.Text() << " and the boards " << boards.Text();
        // On the screen, and under the ball strip at the top.
        EXPECT_GE(token.x0, 0.0f);
        EXPECT_LE(token.x1, 540.0f);
        EXPECT_LE(token.y1, 960.0f - 200.0f);
    }
}

}  // namespace
}  // namespace matchtest

// The scenes' look: scrolling boards, the banner's rest and jump, the shine's sweep, the pinned
// marker and the frame-rate label.
#include <cmath>

#include "engine/input/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "game/ui/FPS.h"
#include "game/ui/GuiTextStatic.h"
#include "game/ui/ScrollingUV.h"
#include "game/ui/ScrollingUV_Banner.h"
#include "game/ui/Shiner.h"
#include "tests/harness/Harness.h"

using namespace engine;

namespace {

// Runs each visual component for a counted number of fixed 1/60 s frames and compares the result
// with values worked out from its rate and timing. Board() supplies a material shared by two
// renderers, OffsetOf() reads what the scrolled board shows, and the shared pointer shows whether
// the other board was touched. Shine builds on the same fixture with an image and a shiner already
// set to fixed timing. The other tests follow a pinned transform and the labels the UI system
// recorded for its last frame. Frame counts add up within a test, so changing one shifts every
// later check.
class Effects : public harness::EngineTest {
protected:
    // A board with one material, shared with a second board that must not move along.
    GameObject& Board() {
        shared = std::make_shared<Material>("Boards", Color::White(), Shading::Unlit);
        GameObject& o = Make("Board");
        o.AddComponent<MeshRenderer>(shared);
        Make("OtherBoard").AddComponent<MeshRenderer>(shared);
        return o;
    }
    // Reads slot 0 only, so it sees a scroller whose index is left at its default. After
    // scrolling, this offset differs from the one on the shared material.
    Vector2 OffsetOf(GameObject& o) { return o.GetComponent<MeshRenderer>()->GetMaterial(0)->MainTextureOffset(); }
    MaterialRef shared;
};

TEST_F(Effects, ScrollingBoardsMoveByRateTimesTimeOnTheirOwnMaterial) {
    GameObject& board = Board();
    game::ScrollingUV& scroll = board.AddComponent<game::ScrollingUV>();
    // 150 / 60 = 2.5 s, so the expected offset of 2.5 means a default rate of 1 on x and 0 on y.
    Frames(150);  // 2.5 s
    EXPECT_NEAR(OffsetOf(board).x, 2.5f, 1e-3f) << "never wrapped";
    EXPECT_NEAR(OffsetOf(board).y, 0.0f, 1e-6f);
    EXPECT_EQ(shared->MainTextureOffset(), Vector2(0, 0)) << "the other board keeps the shared material still";
    scroll.uvAnimationRate = {0, -0.5f};
    // 60 frames at half scale are 0.5 s of game time: -0.5 * 0.5 = -0.25. Y was still 0 until
    // here, so nothing earlier adds to it.
    Time::SetTimeScale(0.5f);
    Frames(60);
    EXPECT_NEAR(OffsetOf(board).y, -0.25f, 1e-3f) << "game time: half speed in slow motion";
}

TEST_F(Effects, ABoardWithoutItsRendererOrMaterialSaysSoOnceAndStandsStill) {
    Make("Bare").AddComponent<game::ScrollingUV>();
    GameObject& board = Board();
    // The board has one material, so 3 and -1 miss it on either side of the valid range.
    board.AddComponent<game::ScrollingUV>().materialIndex = 3;
    board.AddComponent<game::ScrollingUV_Banner>().materialIndex = -1;
    // About 6.7 s, longer than the banner's 5 s rest, so a banner that ignored the bad index would
    // have begun to glide. It also gives a message repeated per frame time to push the counts
    // above 1.
    Frames(400);
    EXPECT_EQ(log.Count("ScrollingUV on 'Bare': no renderer"), 1);
    EXPECT_EQ(log.Count("ScrollingUV on 'Board': no material 3"), 1);
    EXPECT_EQ(log.Count("ScrollingUV_Banner on 'Board': no material -1"), 1);
    EXPECT_EQ(shared->MainTextureOffset(), Vector2(0, 0));
}

TEST_F(Effects, TheBannerRestsThenGlidesOnePanelAndRestsAgain) {
    GameObject& board = Board();
    board.AddComponent<game::ScrollingUV_Banner>();
    struct Step {
        float at;  // seconds since the start
        float offset;
    };
    // 5 s still; 0.25 s to glide a panel at one texture width per second; 5 s rest; again.
    const Step steps[] = {{4.9f, 0.0f}, {5.1f, 0.1f}, {5.5f, 0.25f}, {10.0f, 0.25f}, {10.4f, 0.4f}, {10.8f, 0.5f},
                          {15.4f, 0.5f}, {16.2f, 0.75f}};
    float now = 0.0f;
    for (const Step& s : steps) {
        // The first step runs 4.9 * 60 = 294 frames, the next 12. The clock below advances by the
        // frames really run, so rounding in one step does not carry into the next.
        const int frames = static_cast<int>(std::lround((s.at - now) / harness::kFrame));
        Frames(frames);
        now += static_cast<float>(frames) * harness::kFrame;
        // One frame of glide moves 1/60, about 0.017, so the tolerance allows roughly one frame of
        // drift in when a glide starts.
        EXPECT_NEAR(OffsetOf(board).x, s.offset, 0.02f) << "at " << s.at << " s";
    }
    // At 16.2 s the third glide, from 15.5 to 15.75 s, is over. An overshoot kept from any glide
    // would show here, as the offsets add up.
    EXPECT_FLOAT_EQ(OffsetOf(board).x, 0.75f) << "each glide lands on its panel exactly";
}

TEST_F(Effects, TheBannerKeepsItsRhythmInRealTimeWhenTheGameIsPaused) {
    GameObject& board = Board();
    board.AddComponent<game::ScrollingUV_Banner>();
    Time::SetTimeScale(0.0f);
    // Six seconds of real time, past the 5 s rest, while game time stands still.
    Frames(360);
    const float stalled = OffsetOf(board).x;
    Time::SetTimeScale(1.0f);
    // Half a second is enough for the 0.25 s glide but far too short for another 5 s rest, so
    // reaching 0.25 proves the rest ran out during the pause.
    Frames(30);
    EXPECT_EQ(stalled, 0.0f) << "a glide moves in game time";
    EXPECT_NEAR(OffsetOf(board).x, 0.25f, 1e-5f) << "but the wait before it was real time";
}

class Shine : public Effects {
protected:
    Shine() {
        GameObject& o = Make("Title");
        image = &o.AddComponent<UiImage>();
        shiner = &o.AddComponent<game::Shiner>();
        // Progress runs from 0 to 1 at 2 per second, so a sweep lasts half a second.
        shiner->m_Speed = 2.0f;
        // Equal ends leave the random pause no choice but one second, which makes the frame counts
        // below predictable.
        shiner->m_Range = {1.0f, 1.0f};
    }
    // The fallback of -1 keeps a missing value from passing as a rest at 0. The image has no
    // material until a frame has run, so call this only after Frames().
    float Progress() const { return image->material->GetFloat(UiMaterial::TimeController, -1.0f); }
    UiImage* image;
    game::Shiner* shiner;
};

TEST_F(Shine, ASweepAtSpeedTwoTakesHalfASecondThenRestsForItsPause) {
    Frames(1);
    ASSERT_NE(image->material, nullptr) << "an image without a material gets a shine of its own";
    EXPECT_EQ(Progress(), 0.0f);
    Frames(57);  // just before the one-second pause ends
    EXPECT_EQ(Progress(), 0.0f);
    // 75 frames in all, or 1.25 s: 0.25 s of sweep at speed 2 gives 0.5. A frame moves it by
    // 0.033, so the tolerance covers two frames.
    Frames(17);  // a quarter second into the sweep
    EXPECT_NEAR(Progress(), 0.5f, 0.07f);
    // 95 frames, about 1.58 s; the sweep ended at 1.5 s.
    Frames(20);  // past its end
    EXPECT_EQ(Progress(), 0.0f);
    EXPECT_EQ(shiner->m_CurrentTime, 0.0f);
    // 135 frames, or 2.25 s, still inside the pause that lasts until about 2.5 s.
    Frames(40);
    EXPECT_EQ(Progress(), 0.0f) << "resting until the next pause is over";
    Frames(30);
    EXPECT_GT(Progress(), 0.0f) << "and sweeping again";
}

TEST_F(Shine, ItsPausesLeaveTheSharedGeneratorAlone) {
    // Unequal ends force real random draws. A cycle is at most 0.4 + 0.5 = 0.9 s, so the 5 s below
    // hold several of them.
    shiner->m_Range = {0.1f, 0.4f};
    Random::InitState(77);
    const Random::State before = Random::GetState();
    Frames(300);
    const Random::State after = Random::GetState();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.s[i], before.s[i]);
}

TEST_F(Effects, APinnedMarkerStaysOnItsSpotUnderAMovingParent) {
    GameObject& carrier = Make("Carrier");
    GameObject& marker = Make("Marker", &carrier.GetTransform());
    marker.GetTransform().SetLocalPosition({1, 0, 0});
    game::GuiTextStatic& pin = marker.AddComponent<game::GuiTextStatic>();
    // Moved before the first frame, yet the marker returns to (1, 0, 0): the pin holds the spot
    // the marker had when the component was added.
    carrier.GetTransform().SetPosition({0, 0, 5});
    Frames(1);
    EXPECT_EQ(marker.GetTransform().Position(), Vector3(1, 0, 0));
    // Local to the carrier, now at z = 5, so the new world spot is (0, 2, 5). It applies at once,
    // without a frame.
    pin.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(marker.GetTransform().Position(), Vector3(0, 2, 5));
    carrier.GetTransform().SetPosition({3, 0, 0});
    Frames(1);
    EXPECT_EQ(marker.GetTransform().Position(), Vector3(0, 2, 5));
    pin.SetPosition({7, 7, 7});
    Frames(1);
    EXPECT_EQ(marker.GetTransform().Position(), Vector3(7, 7, 7));
}

TEST_F(Effects, TheFrameRateLabelShowsZeroUntilAFrameIsTimedThenConverges) {
    EXPECT_EQ(game::FPS::Label(0.0f), "0.0 ms (0 fps)") << "no division by zero on the first frame";
    // Both sizes fit two percent of the screen height, rounded down: 21.6 to 21 and 19.2 to 19.
    EXPECT_EQ(game::FPS::FontSize(1080), 21);
    EXPECT_EQ(game::FPS::FontSize(960), 19);
    UiSystem& ui = engine.Make<UiSystem>(engine);
    Screen::SetSize(540, 960);
    game::FPS& fps = Make("FPS").AddComponent<game::FPS>();
    // A frame of zero length draws the label while the measured time is still 0.
    Frames(1, 0.0f);
    // The label last, over its white outline: the same text a step off all around.
    ASSERT_EQ(ui.LastGuiLabels().size(), 9u);
    EXPECT_EQ(ui.LastGuiLabels().back().text, "0.0 ms (0 fps)");
    // The timed value approaches the frame length over many frames, hence 200 of them before it is
    // compared. 1000 / 60 = 16.67 ms is printed as 16.7.
    Frames(200, 1.0f / 60.0f);
    EXPECT_NEAR(fps.deltaTime, 1.0f / 60.0f, 1e-5f);
    const std::vector<GuiLabelCall>& labels = ui.LastGuiLabels();
    ASSERT_EQ(labels.size(), 9u);
    const GuiLabelCall& label = labels.back();
    EXPECT_EQ(label.text, "16.7 ms (60 fps)");
    EXPECT_EQ(label.fontSize, 19.0f);
    EXPECT_EQ(label.guiRect, (Rect{2, 2, 540, 19}));
    EXPECT_EQ(label.color, Color(0, 0, 0.5f, 1));
    // Stops before the last entry, which is the label itself. The eight others must be white, at
    // most 2 units away on each axis and never exactly under the label.
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i].text, label.text);
        EXPECT_EQ(labels[i].color, Color(1, 1, 1, 1));
        EXPECT_LE(std::fabs(labels[i].guiRect.x - label.guiRect.x), 2.0f);
        EXPECT_LE(std::fabs(labels[i].guiRect.y - label.guiRect.y), 2.0f);
        EXPECT_NE(labels[i].guiRect, label.guiRect);
    }
}

}  // namespace
